// Queries on a built box mesh: the surface point at a texture position and
// the nearest vertex distance. Every read of the drawable buffer uses the
// vertex size and texture offset the mesh was built with, never the current
// device's.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/render/terrain/mesh/RectMesh.h"

namespace {

float s_Point[3];  // GetPoint's result, shared by every mesh

constexpr int kKindSource = 1;
constexpr int kKindTarget = 2;

}  // namespace

const float* CRectMesh::TriangleUV(int kind, int i) const {
  if (kind == kKindSource) return &m_MorphSource[i].u;
  if (kind == kKindTarget) return &m_MorphTarget[i].u;
  return VertexUV(i);
}

const float* CRectMesh::TrianglePosition(int kind, int i) const {
  if (kind == kKindSource) return &m_MorphSource[i].x;
  if (kind == kKindTarget) return &m_MorphTarget[i].x;
  return VertexPosition(i);
}

float* CRectMesh::FindPoint(float u, float v, int kind, const unsigned short* tri, int count) {
  for (int t = 0; t < count; ++t, tri += 3) {
    const float* a = TriangleUV(kind, tri[0]);
    const float* b = TriangleUV(kind, tri[1]);
    const float* c = TriangleUV(kind, tri[2]);
    float s = 0, w = 0;
    if (!insidetri(u, v, a[0], a[1], b[0], b[1], c[0], c[1], s, w)) continue;
    const float* pa = TrianglePosition(kind, tri[0]);
    const float* pb = TrianglePosition(kind, tri[1]);
    const float* pc = TrianglePosition(kind, tri[2]);
    for (int k = 0; k < 3; ++k) s_Point[k] = pa[k] + (pb[k] - pa[k]) * s + (pc[k] - pa[k]) * w;
    return s_Point;
  }
  return nullptr;
}

float* CRectMesh::GetPoint(float u, float v, int kind) {
  if (kind > kKindTarget || m_VertexCount == 0) return nullptr;
  float* p = FindPoint(u, v, kind, Indices(), m_InnerTriangles);
  if (!p) p = FindPoint(u, v, kind, SideTriangles(), m_SideTriangleCount);
  return p;
}

void CRectMesh::GetPoints(const float* uv, int count, int kind, float* xyz, bool* found) {
  std::fill(found, found + count, false);
  if (count <= 0 || kind > kKindTarget || m_VertexCount == 0) return;
  auto one = [&](int i) {
    if (const float* p = GetPoint(uv[2 * i], uv[2 * i + 1], kind)) {
      std::copy(p, p + 3, xyz + 3 * i);
      found[i] = true;
    }
  };
  // Interior triangles first, then the side ones: Indices() holds them in
  // that order, as GetPoint tries them.
  const int triangles = m_InnerTriangles + m_SideTriangleCount;
  constexpr int kFewest = 16;
  if (count < kFewest || triangles < kFewest) {
    for (int i = 0; i < count; ++i) one(i);
    return;
  }
  const unsigned short* tri = Indices();
  float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
  for (int t = 0; t < 3 * triangles; ++t) {
    const float* a = TriangleUV(kind, tri[t]);
    for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], a[k]), hi[k] = std::max(hi[k], a[k]);
  }
  if (!(hi[0] >= lo[0] && hi[1] >= lo[1]) || !std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1])) {
    for (int i = 0; i < count; ++i) one(i);
    return;
  }
  // insidetri takes a position whose weights, as rounded, lie in the
  // triangle (its far side widened by 1e-6). For a triangle of area d / 2
  // and side `size`, with coordinates up to `reach`, the rounding moves the
  // position it takes off the triangle by some 1e-7 * reach * size^2 / |d|:
  // at most 1e-4 * reach where |d| >= 1e-3 * size^2. Such a triangle goes
  // into every cell its box widened by `margin` (ten times that) touches;
  // a thinner one into every cell.
  const float reach = std::max({1.0f, std::fabs(lo[0]), std::fabs(lo[1]), std::fabs(hi[0]), std::fabs(hi[1])});
  const float margin = 1e-3f * reach;
  const int cells = std::clamp(static_cast<int>(std::sqrt(static_cast<float>(triangles))), 1, 64);
  const float x0 = lo[0] - margin, y0 = lo[1] - margin;
  const float cw = (hi[0] - lo[0] + 2 * margin) / cells, ch = (hi[1] - lo[1] + 2 * margin) / cells;
  auto cell = [cells](float at, float origin, float side) {
    return std::clamp(static_cast<int>(std::floor((at - origin) / side)), 0, cells - 1);
  };
  // Each cell's triangles, ascending, in one array (cell k's run from
  // start[k] to start[k + 1]): counted in a first pass, placed in a second,
  // so that the grid costs a few allocations whatever its size (a vector
  // for each cell made thousands of them for every box built).
  const size_t cellCount = static_cast<size_t>(cells) * cells;
  std::vector<int> start(cellCount + 1, 0), inCells, everywhere;
  // Calls put(cell) for each cell triangle t goes into; false for a
  // triangle that goes into every cell (or none, when insidetri takes
  // nothing in it).
  auto eachCell = [&](int t, auto&& put) {
    const float* a = TriangleUV(kind, tri[3 * t]);
    const float* b = TriangleUV(kind, tri[3 * t + 1]);
    const float* c = TriangleUV(kind, tri[3 * t + 2]);
    const float d = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    if (d == 0) return true;  // insidetri takes nothing in it
    const float bx0 = std::min({a[0], b[0], c[0]}), bx1 = std::max({a[0], b[0], c[0]});
    const float by0 = std::min({a[1], b[1], c[1]}), by1 = std::max({a[1], b[1], c[1]});
    const float size = std::max(bx1 - bx0, by1 - by0);
    if (std::fabs(d) < 1e-3f * size * size) return false;
    const int i0 = cell(bx0 - margin, x0, cw), i1 = cell(bx1 + margin, x0, cw);
    const int j0 = cell(by0 - margin, y0, ch), j1 = cell(by1 + margin, y0, ch);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) put(static_cast<size_t>(j) * cells + i);
    return true;
  };
  for (int t = 0; t < triangles; ++t)
    if (!eachCell(t, [&](size_t k) { ++start[k + 1]; })) everywhere.push_back(t);
  for (size_t k = 0; k < cellCount; ++k) start[k + 1] += start[k];
  inCells.resize(static_cast<size_t>(start[cellCount]));
  std::vector<int> next(start.begin(), start.end() - 1);
  for (int t = 0; t < triangles; ++t) eachCell(t, [&](size_t k) { inCells[static_cast<size_t>(next[k]++)] = t; });
  for (int q = 0; q < count; ++q) {
    const float u = uv[2 * q], v = uv[2 * q + 1];
    // Off the grid (or not a number) only a thin triangle could take it:
    // every triangle is tried.
    if (!(u >= x0 && u <= hi[0] + margin && v >= y0 && v <= hi[1] + margin)) {
      one(q);
      continue;
    }
    const size_t k = static_cast<size_t>(cell(v, y0, ch)) * cells + cell(u, x0, cw);
    const size_t inCount = static_cast<size_t>(start[k + 1] - start[k]);
    const int* in = inCount > 0 ? &inCells[static_cast<size_t>(start[k])] : nullptr;
    // Both lists ascend: merged, the triangles come in GetPoint's order.
    size_t m = 0, e = 0;
    while (m < inCount || e < everywhere.size()) {
      const int t = e == everywhere.size() || (m < inCount && in[m] < everywhere[e]) ? in[m++] : everywhere[e++];
      float* p = FindPoint(u, v, kind, tri + 3 * t, 1);
      if (p) {
        std::copy(p, p + 3, xyz + 3 * q);
        found[q] = true;
        break;
      }
    }
  }
}

double CRectMesh::GetFrontClip(double x, double y, double z) {
  double best = 3.4028234663852886e38;
  const double rx = x - m_Centre[0], ry = y - m_Centre[1], rz = z - m_Centre[2];
  for (int i = 0; i < m_VertexCount; ++i) {
    const float* p = VertexPosition(i);
    const double dx = p[0] - rx, dy = p[1] - ry, dz = p[2] - rz;
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) best = d2;
  }
  return best == 3.4028234663852886e38 ? best : std::sqrt(best);
}
