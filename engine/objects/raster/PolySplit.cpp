// Cutting a polygon in two along a vertical or horizontal line.
#include "engine/objects/raster/PolySplit.h"

#include <cstddef>
#include <new>
#include <vector>

#include "engine/objects/raster/ShellSort.h"

namespace {

// An edge seen along the cut's axis: its end with the smaller coordinate
// (along, across), the other end's coordinate along, the differences, and
// its index.
struct tCutEdge {
  double along, across, otherAlong, dAlong, dAcross;
  int index;
};

// axis 0 cuts at x = at (edges ordered by x), axis 1 at y = at.
int Split(const PolyLine2D* polygon, int axis, double at, PolyLine2D** first, PolyLine2D** second) {
  if (!polygon || !polygon->m_pPoints || !first || !second) return 0;
  const int n = polygon->m_nSize;
  if (n < 2) return 0;
  const auto alongOf = [axis](const dPoint2D& p) { return axis == 0 ? p.x : p.y; };
  const auto acrossOf = [axis](const dPoint2D& p) { return axis == 0 ? p.y : p.x; };
  std::vector<tCutEdge> edges;
  edges.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    dPoint2D a = polygon->m_pPoints[i], b = polygon->m_pPoints[(i + 1) % n];
    if (alongOf(b) < alongOf(a)) std::swap(a, b);
    edges.push_back({alongOf(a), acrossOf(a), alongOf(b), alongOf(b) - alongOf(a), acrossOf(b) - acrossOf(a), i});
  }
  raster::ShellSort(edges.data(), n, [](const tCutEdge& a, const tCutEdge& b) { return a.along < b.along; });
  std::vector<tCutEdge> crossing;
  for (const tCutEdge& e : edges)
    if (e.along < at && at < e.otherAlong) crossing.push_back(e);
  if (crossing.size() != 2) return 0;
  raster::ShellSort(crossing.data(), 2, [](const tCutEdge& a, const tCutEdge& b) { return a.across < b.across; });
  dPoint2D cut[2];
  for (int k = 0; k < 2; ++k) {
    const tCutEdge& e = crossing[size_t(k)];
    const double across = e.across + (at - e.along) * e.dAcross / e.dAlong;
    cut[k] = axis == 0 ? dPoint2D{at, across} : dPoint2D{across, at};
  }
  const int e = crossing[0].index, f = crossing[1].index;
  const bool codes = polygon->m_pCodes != nullptr;
  // Room for the cut points and the corners between the two edges; the
  // corners of each side follow the edge it starts from round the ring.
  PolyLine2D* a = new (std::nothrow) PolyLine2D((f - e + n) % n + 2, codes);
  PolyLine2D* b = new (std::nothrow) PolyLine2D((e - f + n) % n + 2, codes);
  PolyLine2D source;  // BuildOutPoly counts the source's points in use
  source.m_pPoints = polygon->m_pPoints;
  source.m_pCodes = polygon->m_pCodes;
  source.m_nCount = source.m_nSize = n;
  const bool built = a && b && BuildOutPoly(&source, e, f, cut[0], cut[1], a) && BuildOutPoly(&source, f, e, cut[1], cut[0], b);
  source.m_pPoints = nullptr;
  source.m_pCodes = nullptr;
  source.m_nCount = source.m_nSize = 0;
  if (!built) {
    delete a;
    delete b;
    return 0;
  }
  *first = a;
  *second = b;
  return 2;
}

}  // namespace

int BuildOutPoly(const PolyLine2D* source, int from, int to, dPoint2D p, dPoint2D q, PolyLine2D* out) {
  const int n = source ? source->m_nCount : 0;
  if (!out || n <= 0 || from < 0 || to < 0 || from >= n || to >= n) return 0;
  const int inner = (to - from + n) % n;
  if (!out->m_pPoints || out->m_nSize < inner + 2) return 0;
  const bool codes = source->m_pCodes && out->m_pCodes;
  out->m_pPoints[0] = p;
  if (codes) out->m_pCodes[0] = source->m_pCodes[from];
  for (int k = 1; k <= inner; ++k) {
    const int s = (from + k) % n;
    out->m_pPoints[k] = source->m_pPoints[s];
    if (codes) out->m_pCodes[k] = source->m_pCodes[s];
  }
  out->m_pPoints[inner + 1] = q;
  if (out->m_pCodes) out->m_pCodes[inner + 1] = -1;
  out->m_nCount = inner + 2;
  return 1;
}

int DrawClippedPolyX(const PolyLine2D* polygon, double x, PolyLine2D** first, PolyLine2D** second) {
  return Split(polygon, 0, x, first, second);
}

int DrawClippedPolyY(const PolyLine2D* polygon, double y, PolyLine2D** first, PolyLine2D** second) {
  return Split(polygon, 1, y, first, second);
}
