// The outline analysis of a filled primitive: the turn of three vertices,
// the winding of the outline, the convexity test, the triangulation of a
// concave outline in its flattest plane by the shared ear clipper, and the
// removal of segments the outline runs along twice (the bridges joining
// holes).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/geometry/EarClip.h"
#include "engine/core/geometry/PolygonShape.h"
#include "engine/objects/primitive/Primitive.h"

namespace {

// RemoveDuplicateEdges' work data: the vertex order (grown to the largest
// vertex count seen) and the vertices the comparison reads.
std::vector<int> originalorder;
int originalordersize = 0;  // the entries originalorder holds
const double* g_vertex_data = nullptr;

bool SamePoint(const double* v, int a, int b) {
  return v[3 * a] == v[3 * b] && v[3 * a + 1] == v[3 * b + 1] && v[3 * a + 2] == v[3 * b + 2];
}

// The doubled turn f of (a, b, c) in (x, z): minus the usual signed area.
double Turn(const stVector& a, const stVector& b, const stVector& c) {
  return 0.5 * ((c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z));
}

int Sign(double f, double tolerance) { return f > tolerance ? 1 : (f < -tolerance ? -1 : 0); }

}  // namespace

// Vertices compare by x, then y, then z; identical vertices by index.
extern "C" int find_same_vertex(const void* a, const void* b) {
  const int i = *static_cast<const int*>(a), j = *static_cast<const int*>(b);
  for (int k = 0; k < 3; ++k) {
    const double d = g_vertex_data[3 * i + k] - g_vertex_data[3 * j + k];
    if (d != 0) return d < 0 ? -1 : 1;
  }
  return i < j ? -1 : (i > j ? 1 : 0);
}

int CPrimitive::TriArea(const stVector* v, int a, int b, int c, double tolerance) {
  return Sign(Turn(v[a], v[b], v[c]), tolerance);
}

int CPrimitive::TriArea(const stVertex* v, int a, int b, int c) {
  const double f = 0.5 * ((double(v[c].x) - v[a].x) * (double(v[b].y) - v[a].y) -
                          (double(v[b].x) - v[a].x) * (double(v[c].y) - v[a].y));
  return Sign(f, 1e-5);
}

int CPrimitive::TriPoly(int count, double tolerance) {
  if (count == -1) count = m_nVertices - 1;
  if (count < 3 || count > m_nVertices) return 0;
  const stVector* v = reinterpret_cast<const stVector*>(m_pVertices);
  int extremes[4] = {0, 0, 0, 0};  // smallest x, smallest z, largest z, largest x
  for (int i = 1; i < count; ++i) {
    if (v[i].x < v[extremes[0]].x) extremes[0] = i;
    if (v[i].z < v[extremes[1]].z) extremes[1] = i;
    if (v[i].z > v[extremes[2]].z) extremes[2] = i;
    if (v[i].x > v[extremes[3]].x) extremes[3] = i;
  }
  for (int i : extremes) {
    const int turn = TriArea(v, (i - 1 + count) % count, i, (i + 1) % count, tolerance);
    if (turn != 0) return turn;
  }
  return 0;
}

int CPrimitive::SameSide(const stVector* v, int p, int q, int a, int b) {
  const double dx = v[b].x - v[a].x, dz = v[b].z - v[a].z;
  const double sp = (v[p].x - v[a].x) * dz - (v[p].z - v[a].z) * dx;
  const double sq = dz * (v[q].x - v[a].x) - dx * (v[q].z - v[a].z);
  return sp * sq > 0 ? 1 : 0;
}

int CPrimitive::InsideTri(const stVector* v, int p, int a, int b, int c) {
  return SameSide(v, p, a, b, c) && SameSide(v, p, b, a, c) && SameSide(v, p, c, a, b) ? 1 : 0;
}

void CPrimitive::AddSubPoly(const stVector* /*v*/, int a, int b, int c) {
  if (m_pTriangles == nullptr || m_nTriangles >= m_nVertices) return;
  uint16_t* t = m_pTriangles + 3 * size_t(m_nTriangles);
  t[0] = uint16_t(a), t[1] = uint16_t(b), t[2] = uint16_t(c);
  ++m_nTriangles;
}

void CPrimitive::SwitchXY() {
  for (int i = 0; m_pVertices != nullptr && i < m_nVertices; ++i) std::swap(m_pVertices[3 * i], m_pVertices[3 * i + 1]);
}

void CPrimitive::SwitchZY() {
  for (int i = 0; m_pVertices != nullptr && i < m_nVertices; ++i)
    std::swap(m_pVertices[3 * i + 2], m_pVertices[3 * i + 1]);
}

int CPrimitive::IsConvex(int* winding, double tolerance) {
  const int w = TriPoly(m_nVertices - 1, tolerance);
  if (winding != nullptr) *winding = w;
  if (w == 0) return 2;
  const int n = m_nVertices - 1;
  const stVector* v = reinterpret_cast<const stVector*>(m_pVertices);
  for (int i = 0; i < n; ++i) {
    const int turn = TriArea(v, i, (i + 1) % n, (i + 2) % n, tolerance);
    if (turn != 0 && turn != w) return 0;
  }
  return 1;
}

int CPrimitive::CheckConvex(double tolerance) {
  m_nTriangles = 0;
  delete[] m_pTriangles;
  m_pTriangles = nullptr;
  const int n = m_nVertices;
  if ((m_nKind != kPrimVector && m_nKind != kPrimBuilding) || n < 4 || m_pVertices == nullptr) return 0;
  if (n > kMaxIndexedVertices) return LOMIX_ERR_TOO_FEW_VERTICES;
  // Examine the outline (without its closing vertex) in the plane of its two
  // largest extents. Repeated corners and a last corner equal to the first
  // are left out; the start follows its corner after a cut; only corners
  // turning against the outline, and not lying on the ear's corners, keep an
  // ear. A full round of wrong turns leaves no triangle; more rejections in a
  // row than corners keep the triangles cut so far.
  const std::vector<dPoint2D> flat =
      FlattenToPlane(n, [this](int i) { return m_pVertices + 3 * i; }, eFlattenRule::kByExtent);
  if (flat.empty()) return 0;
  int winding = 0;
  if (polygon_convexity(flat.data(), n - 1, &winding) == kPolygonConvex) return 0;
  tEarClipOptions options;
  options.step = winding;
  options.tolerance = tolerance;
  options.duplicates = eEarDuplicates::kRepeatsAndLast;
  options.giveUp = eEarGiveUp::kWrongTurnsInARow;
  options.onRejections = eEarOnGiveUp::kKeepPartial;
  options.afterCut = eEarAfterCut::kFollowCorner;
  // Only a corner turning against the outline can lie in an ear of a simple
  // outline, and one on the ear's side blocks it as well as one inside: a
  // cut through a corner that touches the diagonal would leave the rest of
  // the outline touching itself (a hole's bridge), and a later ear would
  // cover ground outside the outline. A test of corners strictly inside
  // alone lets such ears through.
  options.blockers = eEarBlockers::kReflexNotAtCorner;
  std::vector<int> out;
  const eEarResult result = ClipEars(flat.data(), n - 1, winding, options, &out);
  if (result != eEarResult::kTooFewCorners) m_nMaxIndex = 0;
  if (result == eEarResult::kClipped || result == eEarResult::kRejections) {
    m_pTriangles = new uint16_t[3 * size_t(n)];
    const stVector* v = reinterpret_cast<const stVector*>(m_pVertices);
    for (size_t k = 0; k + 2 < out.size(); k += 3) AddSubPoly(v, out[k], out[k + 1], out[k + 2]);
    for (int k = 0; k < 3 * m_nTriangles; ++k) m_nMaxIndex = std::max<int32_t>(m_nMaxIndex, m_pTriangles[k]);
  }
  return 0;
}

int CPrimitive::RemoveDuplicateEdges() {
  const int n = m_nVertices;
  if (n < 4 || m_pVertices == nullptr || n > kMaxIndexedVertices) return 0;
  // Only a list of the n outline segments can be written pair by pair; a
  // list made from triangles (or given by the caller) stays as it is.
  if (m_pEdges != nullptr && m_nEdgeIndices != 2 * n) return 0;
  if (originalordersize < n) {
    originalorder.resize(size_t(n));
    originalordersize = n;
  }
  for (int i = 0; i < n; ++i) originalorder[size_t(i)] = i;
  g_vertex_data = m_pVertices;
  std::qsort(originalorder.data(), size_t(n), sizeof(int), find_same_vertex);
  int removed = 0;
  for (int i = 0; i < n; ++i) {
    const int a = originalorder[size_t(i)], b = originalorder[size_t((i + 1) % n)];
    if (!SamePoint(m_pVertices, a, b) || (a + 1) % n == b) continue;
    const int after = (a + 1) % n, before = (b - 1 + n) % n;
    if (!SamePoint(m_pVertices, after, before)) continue;
    if (m_pEdges == nullptr) {
      m_pEdges = new uint16_t[2 * size_t(n)];
      m_nEdgeIndices = 2 * n;
      for (int e = 0; e < n; ++e) {
        m_pEdges[2 * e] = uint16_t(e);
        m_pEdges[2 * e + 1] = uint16_t((e + 1) % n);
      }
    }
    m_pEdges[2 * a] = m_pEdges[2 * a + 1] = 0;
    m_pEdges[2 * before] = m_pEdges[2 * before + 1] = 0;
    ++removed;
  }
  g_vertex_data = nullptr;
  return removed;
}
