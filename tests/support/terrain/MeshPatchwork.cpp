#include "tests/support/terrain/MeshPatchwork.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "engine/render/terrain/mesh/GlbConnectTheBox.h"
#include "engine/render/terrain/mesh/GlbIndicesGrid.h"

namespace orvtest {

double PatchHeight(double x, double z) {
  return 400.0 * std::sin(x / 9000.0 + 0.3) * std::cos(z / 7000.0) + 150.0 * std::sin((x - 2.0 * z) / 17000.0) +
         30.0 * std::sin(x / 1300.0) * std::cos(z / 1100.0);
}

double PatchSide(int level) { return kPatchRootSide / static_cast<double>(1 << level); }

namespace {

// The (u, v) of grid t's vertices in the grid's numbering.
std::vector<std::pair<float, float>> GridUV(int t) {
  if (t == 0) return {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, {0.f, 1.f}, {1.f, 1.f}};
  const int n = 1 << t;
  std::vector<std::pair<float, float>> uv;
  uv.reserve(size_t(n + 1) * (n + 1));
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c <= n; ++c) uv.emplace_back(static_cast<float>(c) / n, static_cast<float>(r) / n);
  }
  return uv;
}

// The point of a built mesh's surface (its morph target) at texture position
// (u, v), as CRectMesh::GetPoint(u, v, 2) finds it: the first of its
// triangles, inner ones first, whose texture triangle holds the point, with
// the same arithmetic. GetPoint tries every triangle for each point, and a
// patchwork asks it for every vertex of every box (a million triangle tests
// for a box of 33 x 33 vertices); here the triangles are sorted into a grid
// of cells by the extent of their texture triangles, and a point tries only
// its cell's, in the same order, so that it finds the same triangle.
class SurfaceLookup {
 public:
  explicit SurfaceLookup(const CRectMesh& mesh)
      : m_Triangles(mesh.Indices()), m_Target(mesh.MorphTarget()), m_Start(size_t(kCells) + 1, 0) {
    // Two passes over the triangles: the first counts each cell's, the
    // second files them, in the triangles' order, into one array where each
    // cell's run begins at m_Start[cell] (a patchwork makes a lookup for
    // every box it builds; a vector per cell cost more than the finds).
    const int count = mesh.m_InnerTriangles + mesh.m_SideTriangleCount;
    for (int t = 0; t < count; ++t) ForCells(t, [this](int cell, int) { ++m_Start[cell + 1]; });
    for (int cell = 0; cell < kCells; ++cell) m_Start[cell + 1] += m_Start[cell];
    m_Filed.resize(m_Start[kCells]);
    std::vector<int> next(m_Start.begin(), m_Start.end() - 1);
    for (int t = 0; t < count; ++t) ForCells(t, [&](int cell, int triangle) { m_Filed[next[cell]++] = triangle; });
  }

  // Null where no triangle holds the point.
  const float* Find(float u, float v) {
    const int cell = Cell(v) * kSide + Cell(u);
    for (int at = m_Start[cell]; at < m_Start[cell + 1]; ++at) {
      const int t = m_Filed[at];
      const unsigned short* tri = m_Triangles + 3 * t;
      const float* a = &m_Target[tri[0]].u;
      const float* b = &m_Target[tri[1]].u;
      const float* c = &m_Target[tri[2]].u;
      float s = 0, w = 0;
      if (!CRectMesh::insidetri(u, v, a[0], a[1], b[0], b[1], c[0], c[1], s, w)) continue;
      const float* pa = &m_Target[tri[0]].x;
      const float* pb = &m_Target[tri[1]].x;
      const float* pc = &m_Target[tri[2]].x;
      for (int k = 0; k < 3; ++k) m_Point[k] = pa[k] + (pb[k] - pa[k]) * s + (pc[k] - pa[k]) * w;
      return m_Point;
    }
    return nullptr;
  }

 private:
  static constexpr int kSide = 16, kCells = kSide * kSide;
  static constexpr float kMargin = 1e-3f;
  static int Cell(float x) { return std::clamp(static_cast<int>(std::floor(x * kSide)), 0, kSide - 1); }

  // Calls file(cell, t) for each cell that triangle t's texture triangle,
  // widened by the margin that covers the containment test's tolerance,
  // reaches.
  template <class File>
  void ForCells(int t, File file) const {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* uv = &m_Target[m_Triangles[3 * t + k]].u;
      for (int d = 0; d < 2; ++d) {
        lo[d] = std::min(lo[d], uv[d]);
        hi[d] = std::max(hi[d], uv[d]);
      }
    }
    for (int cy = Cell(lo[1] - kMargin); cy <= Cell(hi[1] + kMargin); ++cy)
      for (int cx = Cell(lo[0] - kMargin); cx <= Cell(hi[0] + kMargin); ++cx) file(cy * kSide + cx, t);
  }

  const unsigned short* m_Triangles;
  const GlbSmallVertex* m_Target;
  std::vector<int> m_Start;  // kCells + 1 offsets into m_Filed
  std::vector<int> m_Filed;  // the cells' triangles, cell after cell
  float m_Point[3] = {};
};

}  // namespace

void BuildPatchBox(GlbBox* box, int t, const GlbBox* parent, int quadrant, double heightScale) {
  CRectMesh& mesh = box->mesh;
  const double side = PatchSide(mesh.m_Level);
  const double left = mesh.m_Column * side, top = mesh.m_Row * side;
  const std::vector<std::pair<float, float>> uv = GridUV(t);
  double lo = 1e300, hi = -1e300;
  for (const auto& [u, v] : uv) {
    const double h = heightScale * PatchHeight(left + u * side, top + v * side);
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  mesh.m_Centre[0] = left + side / 2;
  mesh.m_Centre[1] = (lo + hi) / 2;
  mesh.m_Centre[2] = top + side / 2;
  box->min = lo;
  box->max = hi;
  const float ox = (quadrant == 1 || quadrant == 2) ? 0.5f : 0.f;
  const float oy = (quadrant >= 2) ? 0.5f : 0.f;
  std::vector<GlbFullVertex> target, source;
  target.reserve(uv.size());
  source.reserve(uv.size());
  std::unique_ptr<SurfaceLookup> parentSurface;
  if (parent) parentSurface = std::make_unique<SurfaceLookup>(parent->mesh);
  for (const auto& [u, v] : uv) {
    const double x = left + u * side, z = top + v * side;
    const double h = heightScale * PatchHeight(x, z);
    GlbFullVertex vx{static_cast<float>(x - mesh.m_Centre[0]), static_cast<float>(h - mesh.m_Centre[1]),
                     static_cast<float>(z - mesh.m_Centre[2]), kGlbVertexColour, u, v, u / 2 + ox, v / 2 + oy};
    target.push_back(vx);
    GlbFullVertex sx = vx;
    if (parent) {
      // The parent's surface under the vertex, moved to this box's centre.
      const CRectMesh& pm = parent->mesh;
      if (const float* p = parentSurface->Find(vx.pu, vx.pv)) {
        sx.x = static_cast<float>(p[0] + pm.m_Centre[0] - mesh.m_Centre[0]);
        sx.y = static_cast<float>(p[1] + pm.m_Centre[1] - mesh.m_Centre[1]);
        sx.z = static_cast<float>(p[2] + pm.m_Centre[2] - mesh.m_Centre[2]);
      }
    }
    source.push_back(sx);
  }
  mesh.m_GridExponent = static_cast<float>(t);
  mesh.SetData(target.data(), source.data(), static_cast<int>(target.size()),
               const_cast<unsigned short*>(GlbGridIndices(t)), GlbGridTriangles(t));
  mesh.m_AppliedMorph = 123.456f;
  box->parent = const_cast<GlbBox*>(parent);
  box->blockIndex = -1;
}

CMeshPatchwork::CMeshPatchwork(const PatchworkOptions& options) {
  m_MaxDepth = options.maxDepth;
  m_Cells = options.baseColumns << m_MaxDepth;
  m_CellRows = options.baseRows << m_MaxDepth;
  m_LeafLevel.assign(static_cast<size_t>(m_Cells) * m_CellRows, 0);
  if (options.leafTarget > 0) {
    SplitToTarget(options);
  } else {
    Split(options);
  }
  Balance();
  Build(options.seed * 7919u + 1, options.randomMorph);
}

void CMeshPatchwork::Split(const PatchworkOptions& options) {
  std::mt19937 rng(options.seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::function<void(int, int, int)> visit = [&](int level, int column, int row) {
    const int span = 1 << (m_MaxDepth - level);
    for (int y = 0; y < span; ++y) {
      for (int x = 0; x < span; ++x) m_LeafLevel[(row * span + y) * m_Cells + column * span + x] = level;
    }
    if (level >= m_MaxDepth || chance(rng) >= options.splitChance) return;
    for (int k = 0; k < 4; ++k) visit(level + 1, 2 * column + s_GlbSidxToDx[k], 2 * row + s_GlbSidxToDy[k]);
  };
  for (int row = 0; row < options.baseRows; ++row) {
    for (int column = 0; column < options.baseColumns; ++column) visit(0, column, row);
  }
}

void CMeshPatchwork::SetLeaf(int level, int column, int row) {
  const int span = 1 << (m_MaxDepth - level);
  for (int y = 0; y < span; ++y) {
    for (int x = 0; x < span; ++x) m_LeafLevel[(row * span + y) * m_Cells + column * span + x] = level;
  }
}

void CMeshPatchwork::SplitToTarget(const PatchworkOptions& options) {
  struct Leaf {
    int level, column, row;
  };
  std::vector<Leaf> leaves;
  for (int row = 0; row < options.baseRows; ++row) {
    for (int column = 0; column < options.baseColumns; ++column) leaves.push_back({0, column, row});
  }
  std::mt19937 rng(options.seed);
  while (static_cast<int>(leaves.size()) < options.leafTarget) {
    const size_t pick = std::uniform_int_distribution<size_t>(0, leaves.size() - 1)(rng);
    const Leaf l = leaves[pick];
    if (l.level >= m_MaxDepth) continue;
    leaves.erase(leaves.begin() + static_cast<long>(pick));
    for (int k = 0; k < 4; ++k) {
      leaves.push_back({l.level + 1, 2 * l.column + s_GlbSidxToDx[k], 2 * l.row + s_GlbSidxToDy[k]});
      SetLeaf(l.level + 1, leaves.back().column, leaves.back().row);
    }
  }
}

// Splits leaves until no two touching leaves are more than three levels apart.
void CMeshPatchwork::Balance() {
  auto levelAt = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= m_Cells || y >= m_CellRows) return -1;
    return m_LeafLevel[y * m_Cells + x];
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < m_CellRows; ++y) {
      for (int x = 0; x < m_Cells; ++x) {
        const int level = levelAt(x, y);
        const int span = 1 << (m_MaxDepth - level);
        if (x % span != 0 || y % span != 0) continue;  // not a leaf's first cell
        int finest = -1;
        for (int i = 0; i < span; ++i) {
          finest = std::max({finest, levelAt(x - 1, y + i), levelAt(x + span, y + i), levelAt(x + i, y - 1),
                             levelAt(x + i, y + span)});
        }
        if (finest <= level + 3) continue;
        for (int j = 0; j < span; ++j) {
          for (int i = 0; i < span; ++i) m_LeafLevel[(y + j) * m_Cells + x + i] = level + 1;
        }
        changed = true;
      }
    }
  }
}

void CMeshPatchwork::Build(uint32_t seed, bool randomMorph) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> exponent(0, 5);
  std::uniform_real_distribution<float> morph(0.0f, 1.0f);
  std::function<void(int, int, int, GlbBox*, int)> visit = [&](int level, int column, int row, GlbBox* parent,
                                                               int quadrant) {
    boxes.push_back(std::make_unique<GlbBox>());
    GlbBox* box = boxes.back().get();
    box->mesh.m_Level = level;
    box->mesh.m_Column = column;
    box->mesh.m_Row = row;
    BuildPatchBox(box, exponent(rng), parent, quadrant);
    if (parent) parent->sons[quadrant] = box;
    const int span = 1 << (m_MaxDepth - level);
    if (m_LeafLevel[row * span * m_Cells + column * span] == level) {
      box->mesh.m_Morph = randomMorph ? morph(rng) : 1.0f;
      box->drawMark = 1;
      drawn.push_back(box);
      index.Insert(box);
      return;
    }
    for (int k = 0; k < 4; ++k) visit(level + 1, 2 * column + s_GlbSidxToDx[k], 2 * row + s_GlbSidxToDy[k], box, k);
  };
  const int baseColumns = m_Cells >> m_MaxDepth, baseRows = m_CellRows >> m_MaxDepth;
  for (int row = 0; row < baseRows; ++row) {
    for (int column = 0; column < baseColumns; ++column) visit(0, column, row, nullptr, 0);
  }
  Morph();
}

void CMeshPatchwork::Morph() {
  for (GlbBox* box : drawn) box->mesh.Morph(0);
}

void CMeshPatchwork::Stitch() {
  index.NewFrame();
  for (int flags : kGlbConnectPasses) {
    for (GlbBox* box : drawn) GlbConnectTheBox(box, flags, index);
  }
}

}  // namespace orvtest
