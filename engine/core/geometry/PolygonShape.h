// The polygon routines behind PolyLine2D and PolyLine3D, on plain point
// arrays of n corners (the edge from the last corner back to the first is
// implied): turning direction, convexity, ear clipping and the
// point-in-polygon test. The block rasteriser calls them with a polygon's
// capacity as its corner count.
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/geometry/Geometry2D.h"

// Results of polygon_convexity (PolyLine2D::IsConvex).
enum : int { kPolygonNotConvex = 0, kPolygonConvex = 1, kPolygonDegenerate = 2 };

// The turning direction (1 clockwise, -1 counter-clockwise, with y up) at the
// first corner of smallest x, else of smallest y, largest y, largest x; 0 when
// all four lie in line with their neighbours or n <= 0.
int polygon_direction(const dPoint2D* p, int n);
// kPolygonConvex when no corner turns against the direction (corners in line
// allowed), kPolygonNotConvex, or kPolygonDegenerate for n <= 2 or no
// direction; *dir receives the direction (0 for n <= 2).
int polygon_convexity(const dPoint2D* p, int n, int* dir);
// Ear clipping of a polygon turning in direction dir (1 or -1) into index
// triples of its corners (3 x (n - 2) ints): a candidate turning the
// polygon's way is an ear when no other working corner lies in it (corners
// and edges count as inside). 1 with *count triangles, or 0 with *count 0
// after a full round of wrong turns, more rejections in a row than corners,
// or fewer than three distinct corners.
int polygon_clip_ears(const dPoint2D* p, int n, int dir, int* triangles, int* count);

// Results of the point-in-polygon test.
enum : int { kOutsidePolygon = 0, kInsidePolygon = 1, kOnPolygonEdge = -1, kOnPolygonCorner = -2 };

// Where (x, y) lies in the polygon of the points' x and y: on a corner or an
// edge (within tol, at least 1e-10), else by the crossings of the vertical
// line through x. A vertical edge within tol of that line moves the line a
// hair to the right and the count starts again; a corner the line passes is
// counted once unless it is an extreme of the outline in x.
namespace polygonshape {

// A small list of crossings, on the heap only for many.
class Crossings {
 public:
  void clear() { m_n = 0; }
  void push_back(double v) {
    if (m_n < kInline) {
      m_inline[m_n++] = v;
      return;
    }
    if (m_n == kInline) m_heap.assign(m_inline, m_inline + kInline);
    m_heap.push_back(v);
    ++m_n;
  }
  double* begin() { return m_n <= kInline ? m_inline : m_heap.data(); }
  double* end() { return begin() + m_n; }
  size_t size() const { return size_t(m_n); }

 private:
  static constexpr int kInline = 32;
  double m_inline[kInline];
  std::vector<double> m_heap;
  int m_n = 0;
};

// What edge s-e (followed by corner next) adds at the vertical line x: false
// with any crossing added, true when the edge is vertical and within tol of
// the line, so the line must move.
template <class Point>
bool AddCrossing(const Point& s, const Point& e, const Point& next, double x, double tol, bool mayMove,
                 Crossings& crossings) {
  if (std::fabs(s.x - e.x) < kGeomEpsilon) return mayMove && std::fabs(x - s.x) < tol;
  if (std::fabs(x - s.x) < kGeomEpsilon) return false;  // counted as the previous edge's end
  if (std::fabs(x - e.x) < kGeomEpsilon) {
    const bool extreme = (next.x >= e.x && s.x > e.x) || (next.x <= e.x && s.x < e.x);
    if (!extreme) crossings.push_back(e.y);
    return false;
  }
  if ((x > s.x && x < e.x) || (x < s.x && x > e.x))
    crossings.push_back((x * (e.y - s.y) + s.y * e.x - e.y * s.x) / (e.x - s.x));
  return false;
}

}  // namespace polygonshape

// Where (x, y) lies in the polygon of the points' x and y: on a corner or an
// edge (within tol, at least 1e-10), else by the crossings of the vertical
// line through x. A vertical edge within tol of that line moves the line a
// hair to the right and the count starts again; a corner the line passes is
// counted once unless it is an extreme of the outline in x.
//
// The corner and edge tests and the first count share one walk over the
// edges; an edge whose x range lies more than twice the tolerance from x
// answers neither.
template <class Point>
int point_in_ring(const Point* p, int n, double x, double y, double tol) {
  if (n <= 0) return kOutsidePolygon;
  tol = std::max(tol, kGeomEpsilon);
  const double margin = 2 * tol;
  polygonshape::Crossings crossings;
  bool move = false;
  for (int i = 0; i < n; ++i) {
    const Point& s = p[i];
    const Point& e = p[i + 1 == n ? 0 : i + 1];
    if (x < std::min(s.x, e.x) - margin || x > std::max(s.x, e.x) + margin) continue;
    switch (is_point2D_on_segment(s.x, s.y, e.x, e.y, x, y, tol)) {
      case kOnSegmentFirstEnd:
      case kOnSegmentSecondEnd: return kOnPolygonCorner;
      case kOnSegmentInside: return kOnPolygonEdge;
      default: break;
    }
    if (!move) move = polygonshape::AddCrossing(s, e, p[(i + 2) % n], x, tol, true, crossings);
  }
  // The line moves by a relative 1e-10 a try; a tolerance much larger than
  // that (or an x near zero) would need very many tries, so after a bounded
  // number the vertical edges are no longer tested against the line.
  for (int tries = 1; move; ++tries) {
    x = x == 0 ? kGeomEpsilon : x * 1.0000000001;
    move = false;
    crossings.clear();
    for (int i = 0; i < n && !move; ++i)
      move = polygonshape::AddCrossing(p[i], p[(i + 1) % n], p[(i + 2) % n], x, tol, tries < 256, crossings);
  }
  if (crossings.size() == 0) return kOutsidePolygon;
  std::sort(crossings.begin(), crossings.end());
  const double* c = crossings.begin();
  const size_t m = crossings.size();
  if (y < c[0] || y > c[m - 1]) return kOutsidePolygon;
  for (size_t k = 0; k + 1 < m; ++k)
    if (y <= c[k + 1]) return k % 2 == 0 ? kInsidePolygon : kOutsidePolygon;
  return kOutsidePolygon;
}
