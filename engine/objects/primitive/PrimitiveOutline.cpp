// The outline analysis of a filled primitive: the turn of three vertices,
// the winding of the outline, the convexity test, the ear clipping that
// triangulates a concave outline in its flattest plane, and the removal of
// segments the outline runs along twice (the bridges joining holes).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/objects/primitive/Primitive.h"

namespace {

// RemoveDuplicateEdges' work data: the vertex order (grown to the largest
// vertex count seen) and the vertices the comparison reads.
std::vector<int> originalorder;
const double* g_vertex_data = nullptr;

bool SamePoint(const double* v, int a, int b) {
  return v[3 * a] == v[3 * b] && v[3 * a + 1] == v[3 * b + 1] && v[3 * a + 2] == v[3 * b + 2];
}

// The doubled turn f of (a, b, c) in (x, z): minus the usual signed area.
double Turn(const stVector& a, const stVector& b, const stVector& c) {
  return 0.5 * ((c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z));
}

int Sign(double f, double tolerance) { return f > tolerance ? 1 : (f < -tolerance ? -1 : 0); }

// True when v[q] keeps (a, b, c) from being cut off as an ear: it lies
// inside the triangle or on one of its sides without being one of its
// corners. A vertex on a side matters: the diagonal (a, c) through a reflex
// corner would leave the rest of the outline touching itself, and the next
// ear would then cover ground outside the outline. A degenerate triangle
// covers nothing, so only a vertex strictly inside blocks it (none can).
bool BlocksEar(const stVector* v, int q, int a, int b, int c) {
  const stVector &p = v[q], &A = v[a], &B = v[b], &C = v[c];
  const double o = Turn(A, B, C);
  if (o == 0) return CPrimitive::InsideTri(v, q, a, b, c) != 0;
  for (const stVector* corner : {&A, &B, &C})
    if (p.x == corner->x && p.z == corner->z) return false;
  return Turn(A, B, p) * o >= 0 && Turn(B, C, p) * o >= 0 && Turn(C, A, p) * o >= 0;
}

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

int CPrimitive::SameSide(const stVector* v, int p, int q, int a, int b) {
  const double ex = v[b].x - v[a].x, ez = v[b].z - v[a].z;
  const double sp = (v[p].x - v[a].x) * ez - (v[p].z - v[a].z) * ex;
  const double sq = ez * (v[q].x - v[a].x) - ex * (v[q].z - v[a].z);
  return sp * sq > 0 ? 1 : 0;
}

int CPrimitive::InsideTri(const stVector* v, int p, int a, int b, int c) {
  return SameSide(v, p, a, b, c) && SameSide(v, p, b, a, c) && SameSide(v, p, c, a, b) ? 1 : 0;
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

void CPrimitive::AddSubPoly(const stVector*, int a, int b, int c) {
  if (m_pTriangles == nullptr || m_nTriangles >= m_nVertices) return;
  uint16_t* t = m_pTriangles + 3 * m_nTriangles++;
  t[0] = uint16_t(a);
  t[1] = uint16_t(b);
  t[2] = uint16_t(c);
}

void CPrimitive::SwitchXY() {
  for (int i = 0; i < m_nVertices; ++i) std::swap(m_pVertices[3 * i], m_pVertices[3 * i + 1]);
}

void CPrimitive::SwitchZY() {
  for (int i = 0; i < m_nVertices; ++i) std::swap(m_pVertices[3 * i + 2], m_pVertices[3 * i + 1]);
}

int CPrimitive::CheckConvex(double tolerance) {
  m_nTriangles = 0;
  delete[] m_pTriangles;
  m_pTriangles = nullptr;
  const int n = m_nVertices;
  if ((m_nKind != kPrimVector && m_nKind != kPrimBuilding) || n < 4 || m_pVertices == nullptr) return 0;
  if (n > kMaxIndexedVertices) return LOMIX_ERR_TOO_FEW_VERTICES;
  // Examine the outline in the plane of its two largest extents.
  double low[3] = {m_pVertices[0], m_pVertices[1], m_pVertices[2]}, high[3] = {low[0], low[1], low[2]};
  for (int i = 1; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], m_pVertices[3 * i + k]);
      high[k] = std::max(high[k], m_pVertices[3 * i + k]);
    }
  const double dx = high[0] - low[0], dy = high[1] - low[1], dz = high[2] - low[2];
  if (dx == 0 && dy == 0 && dz == 0) return 0;
  void (CPrimitive::*swap)() = nullptr;
  if (dy > dz && dx > dz)
    swap = &CPrimitive::SwitchZY;
  else if (dy > dx && dz > dx)
    swap = &CPrimitive::SwitchXY;
  if (swap != nullptr) (this->*swap)();

  int winding = 0;
  const stVector* v = reinterpret_cast<const stVector*>(m_pVertices);
  std::vector<int> ring;
  if (IsConvex(&winding, 0) != 1) {
    ring.reserve(size_t(n));
    for (int i = 0; i <= n - 2; ++i) {
      const bool sameAsLast = !ring.empty() && v[i].x == v[ring.back()].x && v[i].z == v[ring.back()].z;
      const bool sameAsFirst =
          i == n - 2 && !ring.empty() && v[i].x == v[ring.front()].x && v[i].z == v[ring.front()].z;
      if (!sameAsLast && !sameAsFirst) ring.push_back(i);
    }
  }
  if (ring.size() >= 3) {
    m_pTriangles = new uint16_t[3 * size_t(n)];
    m_nMaxIndex = 0;
    int j = static_cast<int>(ring.size()), p = 0, k = 0;
    bool abandoned = false;
    // Only a corner that does not turn with the outline can lie in an ear of
    // a simple outline; the others need no test. Kept per ring position.
    auto convexAt = [&](int q) {
      return winding != 0 && TriArea(v, ring[(q - 1 + j) % j], ring[q], ring[(q + 1) % j], 0) == winding;
    };
    std::vector<char> convex(static_cast<size_t>(j));
    for (int q = 0; q < j; ++q) convex[size_t(q)] = convexAt(q);
    while (j > 3) {
      bool found = false;
      for (int step = 0; step < j && !found; ++step) {
        p = (p + winding + j) % j;
        found = TriArea(v, ring[p], ring[(p + 1) % j], ring[(p + 2) % j], tolerance) == winding;
      }
      if (!found) {
        delete[] m_pTriangles;
        m_pTriangles = nullptr;
        m_nTriangles = 0;
        break;
      }
      const int a = ring[p], mid = (p + 1) % j, c = ring[(p + 2) % j], b = ring[mid];
      const double minX = std::min({v[a].x, v[b].x, v[c].x}), maxX = std::max({v[a].x, v[b].x, v[c].x});
      const double minZ = std::min({v[a].z, v[b].z, v[c].z}), maxZ = std::max({v[a].z, v[b].z, v[c].z});
      bool inside = false;
      for (int q = 0; q < j && !inside; ++q) {
        if (convex[size_t(q)] || q == p || q == mid || q == (p + 2) % j) continue;
        const stVector& o = v[ring[q]];
        if (o.x < minX || o.x > maxX || o.z < minZ || o.z > maxZ) continue;
        inside = BlocksEar(v, ring[q], a, b, c);
      }
      if (inside) {
        if (k > j) {
          abandoned = true;
          break;
        }
        ++k;
        continue;
      }
      if (TriArea(v, a, b, c, 0) != 0) AddSubPoly(v, a, b, c);
      ring.erase(ring.begin() + mid);
      convex.erase(convex.begin() + mid);
      if (mid < p) --p;
      --j;
      k = 0;
      convex[size_t(p)] = convexAt(p);
      convex[size_t((p + 1) % j)] = convexAt((p + 1) % j);
    }
    if (m_pTriangles != nullptr && !abandoned && j == 3 && TriArea(v, ring[0], ring[1], ring[2], 0) == winding)
      AddSubPoly(v, ring[0], ring[1], ring[2]);
    if (m_pTriangles != nullptr && m_nTriangles > 0)
      m_nMaxIndex = *std::max_element(m_pTriangles, m_pTriangles + 3 * m_nTriangles);
  }
  if (swap != nullptr) (this->*swap)();
  return 0;
}

int CPrimitive::RemoveDuplicateEdges() {
  const int n = m_nVertices;
  if (n < 4 || m_pVertices == nullptr || n > kMaxIndexedVertices) return 0;
  // Only a list of the n outline segments can be written pair by pair; a
  // list made from triangles (or given by the caller) stays as it is.
  if (m_pEdges != nullptr && m_nEdgeIndices != 2 * n) return 0;
  if (originalorder.size() < size_t(n)) originalorder.resize(size_t(n));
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
