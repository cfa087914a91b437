// Stitching neighbouring box meshes: a crack test on random patchworks, the
// same stitched vertices whatever boxes were built or stitched before, the
// corner welding of equal neighbours, the coarse side that is denser than its
// finer neighbours, a neighbour 64 columns away, boxes that do not touch, and
// the skirt hung under the stitched sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/terrain/mesh/GlbConnectTheBox.h"
#include "engine/render/terrain/mesh/RectMesh.h"
#include "tests/support/terrain/CpuGlbDevices.h"
#include "tests/support/terrain/MeshPatchwork.h"

using namespace orvtest;

namespace stitch_test {
namespace {

using Point = std::array<double, 3>;

Point World(const CRectMesh& m, int vertex) {
  const float* p = m.VertexPosition(vertex);
  return {p[0] + m.m_Centre[0], p[1] + m.m_Centre[1], p[2] + m.m_Centre[2]};
}

std::vector<Point> SidePoints(const CRectMesh& m, int side) {
  std::vector<Point> pts;
  for (int j = 0; j <= m.m_SideCount[side]; ++j) pts.push_back(World(m, m.Side(side)[j].vertex));
  return pts;
}

double SegmentDistance(const Point& p, const Point& a, const Point& b) {
  Point ab, ap;
  double len2 = 0, dot = 0;
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ap[k] = p[k] - a[k];
    len2 += ab[k] * ab[k];
    dot += ab[k] * ap[k];
  }
  const double w = len2 > 0 ? std::clamp(dot / len2, 0.0, 1.0) : 0.0;
  double d2 = 0;
  for (int k = 0; k < 3; ++k) d2 += (ap[k] - w * ab[k]) * (ap[k] - w * ab[k]);
  return std::sqrt(d2);
}

double PolylineDistance(const Point& p, const std::vector<Point>& line) {
  double best = 1e300;
  for (size_t j = 0; j + 1 < line.size(); ++j) best = std::min(best, SegmentDistance(p, line[j], line[j + 1]));
  return best;
}

struct Extent {
  double x0, x1, z0, z1;
};

Extent BoxExtent(const GlbBox& b) {
  const double s = PatchSide(b.Level());
  return {b.Column() * s, b.Column() * s + s, b.Row() * s, b.Row() * s + s};
}

// Along-side range of the common edge of side s of the box of extent a
// with the box of extent b, or none.
bool CommonEdge(const Extent& a, const Extent& b, int s, double& lo, double& hi) {
  const bool touches = (s == 0 && b.z1 == a.z0) || (s == 1 && b.x0 == a.x1) || (s == 2 && b.z0 == a.z1) ||
                       (s == 3 && b.x1 == a.x0);
  if (!touches) return false;
  lo = (s & 1) ? std::max(a.z0, b.z0) : std::max(a.x0, b.x0);
  hi = (s & 1) ? std::min(a.z1, b.z1) : std::min(a.x1, b.x1);
  return hi > lo;
}

// The side the Connect rule moves: the denser one per unit length, the finer
// one on a tie.
bool Moves(const GlbBox& x, int sx, const GlbBox& y, int sy) {
  const double dx = x.mesh.m_SideCount[sx] / PatchSide(x.Level());
  const double dy = y.mesh.m_SideCount[sy] / PatchSide(y.Level());
  if (dx != dy) return dx > dy;
  return x.Level() >= y.Level();
}

// Every side vertex of the moved side of each touching pair, within the
// common edge, lies on the other side's polyline. Returns the worst distance
// and describes it.
double WorstCrack(const CMeshPatchwork& p, std::string& where) {
  double worst = 0;
  // Each box's extent once: every box is paired with every other below.
  std::vector<Extent> extents;
  extents.reserve(p.drawn.size());
  for (const GlbBox* b : p.drawn) extents.push_back(BoxExtent(*b));
  for (size_t i = 0; i < p.drawn.size(); ++i) {
    const GlbBox* x = p.drawn[i];
    for (size_t j = 0; j < p.drawn.size(); ++j) {
      const GlbBox* y = p.drawn[j];
      for (int s = 0; s < 4; ++s) {
        double lo, hi;
        const int sy = (s + 2) % 4;
        if (i == j || !CommonEdge(extents[i], extents[j], s, lo, hi) || !Moves(*x, s, *y, sy)) continue;
        const std::vector<Point> line = SidePoints(y->mesh, sy);
        for (const Point& q : SidePoints(x->mesh, s)) {
          const double along = (s & 1) ? q[2] : q[0];
          if (along < lo - 1e-6 || along > hi + 1e-6) continue;
          const double d = PolylineDistance(q, line);
          if (d > worst) {
            worst = d;
            where = "box L" + std::to_string(x->Level()) + " (" + std::to_string(x->Column()) + "," +
                    std::to_string(x->Row()) + ") side " + std::to_string(s) + " vs L" + std::to_string(y->Level()) +
                    " (" + std::to_string(y->Column()) + "," + std::to_string(y->Row()) + ")";
          }
        }
      }
    }
  }
  return worst;
}

class Stitch : public ::testing::Test {
 protected:
  void SetUp() override { CRectMesh::m_Device = &device; }
  void TearDown() override { CRectMesh::m_Device = nullptr; }
  CCpuGlbDevice24 device;
};

struct CrackCase {
  uint32_t seed;
  bool randomMorph;
};

void PrintTo(const CrackCase& c, std::ostream* os) {
  *os << "seed " << c.seed << (c.randomMorph ? ", random morph" : ", morph 1");
}

class CrackTest : public Stitch, public ::testing::WithParamInterface<CrackCase> {};

TEST_P(CrackTest, EveryMovedSideVertexLiesOnItsNeighboursPolyline) {
  PatchworkOptions o;
  o.seed = GetParam().seed;
  o.randomMorph = GetParam().randomMorph;
  CMeshPatchwork p(o);
  ASSERT_GT(p.drawn.size(), 4u);
  std::string where;
  const double before = WorstCrack(p, where);
  p.Stitch();
  const double after = WorstCrack(p, where);
  EXPECT_LE(after, 1e-3) << where << " (before stitching " << before << " m)";
  EXPECT_GT(before, 1e-2) << "the patchwork had no crack to mend";
}

std::vector<CrackCase> CrackCases() {
  std::vector<CrackCase> cases;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    cases.push_back({seed, false});
    cases.push_back({seed, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RandomPatchworks, CrackTest, ::testing::ValuesIn(CrackCases()),
                         [](const auto& info) {
                           return "Seed" + std::to_string(info.param.seed) +
                                  (info.param.randomMorph ? "RandomMorph" : "Morph1");
                         });

// The drawable buffers of the drawn boxes, one after another.
std::vector<unsigned char> DrawnBytes(const CMeshPatchwork& p) {
  std::vector<unsigned char> bytes;
  for (const GlbBox* b : p.drawn) {
    const CRectMesh& m = b->mesh;
    bytes.insert(bytes.end(), m.VertexBuffer(), m.VertexBuffer() + m.m_VertexCount * m.m_VertexSize);
  }
  return bytes;
}

// Builds the box's mesh again as the patchwork built it, as the earth model
// does when a box's block arrives after its neighbours were drawn.
void Rebuild(GlbBox* box) {
  int quadrant = 0;
  while (box->parent && box->parent->sons[quadrant] != box) ++quadrant;
  BuildPatchBox(box, static_cast<int>(box->mesh.m_GridExponent), box->parent, quadrant);
}

struct ReframeCase {
  const char* name;
  uint32_t seed;
  bool randomMorph;
  int rebuildEvery;  // every n-th drawn box is rebuilt before the second frame; 0 none
  int rebuildFirst;  // the first one rebuilt
};

// A frame's stitching starts from the boxes' own surfaces: a second frame,
// with some boxes rebuilt in between and the others keeping the positions the
// first frame stitched, gives every drawn vertex exactly the value a single
// frame over freshly built boxes gives.
TEST_F(Stitch, AFrameStitchesTheSameVerticesWhateverWasBuiltOrStitchedBefore) {
  const ReframeCase cases[] = {
      {"nothing rebuilt", 3, false, 0, 0},
      {"nothing rebuilt, random morph", 4, true, 0, 0},
      {"every other box rebuilt", 5, false, 2, 0},
      {"every third box rebuilt, random morph", 6, true, 3, 1},
      {"one box rebuilt", 7, false, 1000000, 5},
  };
  for (const ReframeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PatchworkOptions o;
    o.seed = c.seed;
    o.randomMorph = c.randomMorph;
    CMeshPatchwork once(o);
    once.Stitch();
    CMeshPatchwork twice(o);
    twice.Stitch();
    const std::vector<unsigned char> first = DrawnBytes(twice);
    ASSERT_TRUE(first == DrawnBytes(once));
    int rebuilt = 0;
    for (size_t i = c.rebuildFirst; c.rebuildEvery > 0 && i < twice.drawn.size(); i += c.rebuildEvery) {
      Rebuild(twice.drawn[i]);
      ++rebuilt;
    }
    EXPECT_EQ(rebuilt > 0, c.rebuildEvery > 0);
    if (rebuilt > 0) {
      EXPECT_FALSE(DrawnBytes(twice) == first) << "the rebuilt boxes are unstitched";
    }
    twice.Morph();
    twice.Stitch();
    EXPECT_TRUE(DrawnBytes(twice) == first);
  }
}

// Boxes of one level and grid: shared corners are averaged, the other shared
// side vertices become the neighbour's exactly.
TEST_F(Stitch, EqualNeighboursShareTheirSideVerticesAndAverageTheCorners) {
  GlbBox left, right;
  left.mesh.m_Level = right.mesh.m_Level = 4;
  left.mesh.m_Column = 6;
  right.mesh.m_Column = 7;
  left.mesh.m_Row = right.mesh.m_Row = 3;
  BuildPatchBox(&left, 3, nullptr, 0, 1.0);
  BuildPatchBox(&right, 3, nullptr, 0, 1.3);  // other heights: the sides differ
  for (GlbBox* b : {&left, &right}) {
    b->mesh.m_Morph = 1.0f;
    b->mesh.Morph(0);
  }
  const std::vector<Point> l0 = SidePoints(left.mesh, kRectSideRight);
  const std::vector<Point> r0 = SidePoints(right.mesh, kRectSideLeft);
  CGlbBoxIndex index;
  index.Insert(&left);
  index.Insert(&right);
  for (int flags : kGlbConnectPasses) {
    GlbConnectTheBox(&left, flags, index);
    GlbConnectTheBox(&right, flags, index);
  }
  const std::vector<Point> l1 = SidePoints(left.mesh, kRectSideRight);
  const std::vector<Point> r1 = SidePoints(right.mesh, kRectSideLeft);
  ASSERT_EQ(l1.size(), r1.size());
  for (size_t j = 0; j < l1.size(); ++j) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(l1[j][k], r1[j][k], 1e-4) << "vertex " << j;
  }
  for (size_t j : {size_t{0}, l1.size() - 1}) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(l1[j][k], 0.5 * (l0[j][k] + r0[j][k]), 1e-4) << "corner " << j;
  }
  // The inner side vertices are the fixed neighbour's, the one connected from.
  for (size_t j = 1; j + 1 < l1.size(); ++j) EXPECT_NEAR(l1[j][1], r0[j][1], 1e-4);
  EXPECT_NE(l0[1][1], r0[1][1]);
  EXPECT_EQ(left.mesh.m_SideState[kRectSideRight] & 0xFF, 0);
  EXPECT_EQ(right.mesh.m_SideState[kRectSideLeft] & 0xFF, 0xFF);
}

// The skirt hangs under the sides as stitching left them: every segment of
// every side has a triangle facing each way whose third vertex lies exactly
// the skirt's offset below the segment's end, after the joins moved it.
TEST_F(Stitch, TheSkirtHangsUnderTheStitchedSides) {
  GlbBox left, right;
  left.mesh.m_Level = right.mesh.m_Level = 4;
  left.mesh.m_Column = 6;
  right.mesh.m_Column = 7;
  left.mesh.m_Row = right.mesh.m_Row = 3;
  BuildPatchBox(&left, 3, nullptr, 0, 1.0);
  BuildPatchBox(&right, 3, nullptr, 0, 1.3);  // other heights: stitching moves a side
  const double down[3] = {0.0, -0.25, 0.0};
  for (GlbBox* b : {&left, &right}) {
    b->mesh.SetSkirt(down);
    b->mesh.m_Morph = 1.0f;
    b->mesh.Morph(0);
  }
  const std::vector<Point> before = SidePoints(left.mesh, kRectSideRight);
  CGlbBoxIndex index;
  index.Insert(&left);
  index.Insert(&right);
  for (int flags : kGlbConnectPasses) {
    GlbConnectTheBox(&left, flags, index);
    GlbConnectTheBox(&right, flags, index);
  }
  ASSERT_NE(SidePoints(left.mesh, kRectSideRight)[1][1], before[1][1]);
  for (GlbBox* b : {&left, &right}) {
    CRectMesh& m = b->mesh;
    m.HangSkirt();
    const unsigned short* skirt = m.Indices() + 3 * size_t(m.m_InnerTriangles + m.m_SideTriangleCount);
    const int skirtTriangles = m.DrawnTriangles() - m.m_InnerTriangles - m.m_SideTriangleCount;
    for (int s = 0; s < 4; ++s)
      for (int j = 0; j < m.m_SideCount[s]; ++j) {
        const int v0 = m.Side(s)[j].vertex, v1 = m.Side(s)[j + 1].vertex;
        int facing[2] = {0, 0};
        for (int t = 0; t < skirtTriangles; ++t) {
          const unsigned short* tri = skirt + 3 * t;
          for (int r = 0; r < 3; ++r) {
            const int a = tri[r], b2 = tri[(r + 1) % 3], c = tri[(r + 2) % 3];
            if (!((a == v0 && b2 == v1) || (a == v1 && b2 == v0))) continue;
            ++facing[a == v0 ? 0 : 1];
            const float* end = m.VertexPosition(v1);
            const float* hung = m.VertexPosition(c);
            for (int k = 0; k < 3; ++k)
              EXPECT_EQ(hung[k], end[k] + float(down[k])) << "side " << s << " segment " << j;
          }
        }
        EXPECT_EQ(facing[0], 1) << "side " << s << " segment " << j;
        EXPECT_EQ(facing[1], 1) << "side " << s << " segment " << j;
      }
  }
}

// A coarse box with a 32 x 32 grid beside two finer boxes with 2 x 2 grids:
// the coarse side moves, each part onto the finer box along it, and nothing
// reads past a finer box's side list.
TEST_F(Stitch, ADenserCoarseSideSnapsOntoEachFinerNeighbourAlongIt) {
  GlbBox coarse, upper, lower;
  coarse.mesh.m_Level = 3;
  coarse.mesh.m_Column = 2;
  coarse.mesh.m_Row = 1;
  upper.mesh.m_Level = lower.mesh.m_Level = 4;
  upper.mesh.m_Column = lower.mesh.m_Column = 6;
  upper.mesh.m_Row = 2;
  lower.mesh.m_Row = 3;
  BuildPatchBox(&coarse, 5, nullptr, 0);
  BuildPatchBox(&upper, 1, nullptr, 0);
  BuildPatchBox(&lower, 1, nullptr, 0);
  CGlbBoxIndex index;
  for (GlbBox* b : {&coarse, &upper, &lower}) {
    b->mesh.m_Morph = 1.0f;
    b->mesh.Morph(0);
    index.Insert(b);
  }
  for (int flags : kGlbConnectPasses) {
    for (GlbBox* b : {&coarse, &upper, &lower}) GlbConnectTheBox(b, flags, index);
  }
  const std::vector<Point> upperLine = SidePoints(upper.mesh, kRectSideLeft);
  const std::vector<Point> lowerLine = SidePoints(lower.mesh, kRectSideLeft);
  const double middle = (upper.Row() + 1) * PatchSide(4);
  for (const Point& q : SidePoints(coarse.mesh, kRectSideRight)) {
    const double d = std::min(q[2] <= middle ? PolylineDistance(q, upperLine) : 1e300,
                              q[2] >= middle ? PolylineDistance(q, lowerLine) : 1e300);
    EXPECT_LE(d, 1e-3) << "z " << q[2];
  }
}

// The right neighbour at the box's level is missing, a box of that level 64
// columns further exists, and a coarser box covers the neighbour's place:
// the side is stitched to the coarser box and the far box is left alone.
TEST_F(Stitch, AMissingNeighbourIsFoundCoarserNotSixtyFourColumnsAway) {
  GlbBox box, coarse, far;
  box.mesh.m_Level = far.mesh.m_Level = 7;
  box.mesh.m_Column = 11;
  far.mesh.m_Column = 12 + 64;
  box.mesh.m_Row = far.mesh.m_Row = 10;
  coarse.mesh.m_Level = 6;
  coarse.mesh.m_Column = 6;
  coarse.mesh.m_Row = 5;
  BuildPatchBox(&box, 5, nullptr, 0);
  BuildPatchBox(&far, 5, nullptr, 0);
  BuildPatchBox(&coarse, 1, nullptr, 0);
  CGlbBoxIndex index;
  for (GlbBox* b : {&box, &coarse, &far}) {
    b->mesh.m_Morph = 1.0f;
    b->mesh.Morph(0);
    index.Insert(b);
  }
  const std::vector<Point> farBefore = SidePoints(far.mesh, kRectSideLeft);
  const std::vector<Point> line = SidePoints(coarse.mesh, kRectSideLeft);
  std::string unused;
  double before = 0;
  for (const Point& q : SidePoints(box.mesh, kRectSideRight)) before = std::max(before, PolylineDistance(q, line));
  ASSERT_GT(before, 1e-2);
  for (int flags : kGlbConnectPasses) GlbConnectTheBox(&box, flags, index);
  for (const Point& q : SidePoints(box.mesh, kRectSideRight)) EXPECT_LE(PolylineDistance(q, line), 1e-3);
  EXPECT_EQ(box.mesh.m_SideState[kRectSideRight] & 0xFF, 1);
  EXPECT_EQ(SidePoints(far.mesh, kRectSideLeft), farBefore);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(far.mesh.m_SideState[s], -1);
}

struct ApartCase {
  const char* name;
  int level, column, row;  // of the other box; this box is level 5 at (8, 8)
};

TEST_F(Stitch, BoxesThatDoNotTouchAreLeftUnchanged) {
  const ApartCase cases[] = {
      {"same level two columns right", 5, 10, 8},
      {"same level diagonal", 5, 9, 9},
      {"same level 64 columns right", 5, 9 + 64, 8},
      {"coarser above, 64 columns off", 4, 36, 3},
      {"coarser above, beside the box", 4, 6, 3},
      {"coarser, right of the box by a whole box", 4, 5, 4},
      {"finer, beyond the right corner", 6, 18, 15},
  };
  for (const ApartCase& c : cases) {
    GlbBox box, other;
    box.mesh.m_Level = 5;
    box.mesh.m_Column = box.mesh.m_Row = 8;
    other.mesh.m_Level = c.level;
    other.mesh.m_Column = c.column;
    other.mesh.m_Row = c.row;
    BuildPatchBox(&box, 4, nullptr, 0);
    BuildPatchBox(&other, 2, nullptr, 0);
    auto bytes = [](const CRectMesh& m) {
      return std::vector<unsigned char>(m.VertexBuffer(), m.VertexBuffer() + m.m_VertexCount * m.m_VertexSize);
    };
    const auto a0 = bytes(box.mesh), b0 = bytes(other.mesh);
    for (int snap : {0, 1}) {
      EXPECT_EQ(box.mesh.Connect(nullptr, &other.mesh, snap), kRectNotTouching) << c.name;
      EXPECT_EQ(other.mesh.Connect(nullptr, &box.mesh, snap), kRectNotTouching) << c.name;
    }
    EXPECT_EQ(bytes(box.mesh), a0) << c.name;
    EXPECT_EQ(bytes(other.mesh), b0) << c.name;
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(box.mesh.m_SideState[s], -1) << c.name;
      EXPECT_EQ(other.mesh.m_SideState[s], -1) << c.name;
    }
  }
}

}  // namespace
}  // namespace stitch_test
