// Invariants of a polygon clip result.
#include "tests/support/clip/ClipCheck.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace clipcheck {

namespace {

// Sums the trapezoids between each side and the x axis. The unit square (0,0), (1,0), (1,1), (0,1)
// gets 2 from its top side and 0 from the others, so its area is 1; the other direction gives -1.
template <class Point>
double Area(const Point* p, int n) {
  double twice = 0;
  for (int i = 0; i < n; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    twice += (a.x - b.x) * (a.y + b.y);
  }
  return twice / 2;
}

// The largest coordinate in play, at least 1, so that the tolerance grows with the data and the
// scale can be divided by.
template <class Point>
double Scale(const std::vector<Point>& polygon, const dRect2D& r) {
  double m = std::max({1.0, std::fabs(r.x1), std::fabs(r.x2), std::fabs(r.y1), std::fabs(r.y2)});
  for (const Point& p : polygon) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
  return m;
}

// Whether q lies on segment a-b within tol (distance and extent), computed on
// coordinates divided by the scale so that huge ones cannot overflow.
template <class Point>
bool OnSegment(Point a, Point b, Point q, double tol, double scale) {
  for (Point* p : {&a, &b, &q}) p->x /= scale, p->y /= scale;
  tol /= scale;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // A segment of no length has no direction to project on, and len2 is a divisor below.
  if (len2 == 0) return std::fabs(q.x - a.x) <= tol && std::fabs(q.y - a.y) <= tol;
  // t is the place of q's foot on the line, 0 at a and 1 at b; times the length it becomes a
  // distance that tol can bound. For a (0,0), b (4,0) and q (5,0), t is 1.25 and q lies 1 past b.
  const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
  const double len = std::sqrt(len2);
  if (t * len < -tol || (t - 1) * len > tol) return false;
  const double cross = std::fabs(dx * (q.y - a.y) - dy * (q.x - a.x)) / len;
  return cross <= tol;
}

// Checks only the coordinate that the edge fixes; Check tests separately that each point lies
// within the rectangle.
template <class Point>
bool OnEdge(const dRect2D& r, int code, const Point& a, double tol) {
  switch (code) {
    case -1: return std::fabs(a.x - r.x1) <= tol;
    case -2: return std::fabs(a.y - r.y1) <= tol;
    case -3: return std::fabs(a.x - r.x2) <= tol;
    case -4: return std::fabs(a.y - r.y2) <= tol;
    default: return false;
  }
}

template <class Point, class Poly>
std::string Check(const std::vector<Point>& polygon, bool indexCodes, const dRect2D& r, const Poly* pieces,
                  int count, bool simple) {
  std::ostringstream why;
  why.precision(17);
  const double scale = Scale(polygon, r);
  const double tol = 1e-9 * scale;
  const double inputArea = Area(polygon.data(), static_cast<int>(polygon.size()));
  const int n = static_cast<int>(polygon.size());
  for (int k = 0; k < count; ++k) {
    const Poly& piece = pieces[k];
    if (piece.m_nCount != piece.m_nSize) return why << "piece " << k << " not exactly sized", why.str();
    if (!piece.m_pCodes) return why << "piece " << k << " has no codes", why.str();
    bool hasInputEdge = false;
    for (int i = 0; i < piece.m_nCount; ++i) {
      const Point& a = piece.m_pPoints[i];
      const Point& b = piece.m_pPoints[(i + 1) % piece.m_nCount];
      const int code = piece.m_pCodes[i];
      // Exact, unlike the edge tests below: a point may not stick out even by a rounding error.
      if (a.x < r.x1 || a.x > r.x2 || a.y < r.y1 || a.y > r.y2)
        return why << "piece " << k << " point " << i << " (" << a.x << ", " << a.y << ") outside", why.str();
      if (code < 0) {
        if (!OnEdge(r, code, a, tol) || !OnEdge(r, code, b, tol))
          return why << "piece " << k << " segment " << i << " code " << code << " not on its edge", why.str();
        continue;
      }
      hasInputEdge = true;
      if (!indexCodes) {
        if (code != 0) return why << "piece " << k << " code " << code << " without input codes", why.str();
        continue;
      }
      // Negative codes have been dealt with above, so this bound makes code a valid index into the
      // polygon.
      if (code >= n) return why << "piece " << k << " code " << code << " out of range", why.str();
      const Point& s = polygon[code];
      const Point& e = polygon[(code + 1) % n];
      if (!OnSegment(s, e, a, tol, scale) || !OnSegment(s, e, b, tol, scale))
        return why << "piece " << k << " segment " << i << " (" << a.x << ", " << a.y << ")-(" << b.x << ", " << b.y
                   << ") not on input segment " << code,
               why.str();
    }
    const double area = Area(piece.m_pPoints, piece.m_nCount);
    // A piece made of rectangle edges alone, as when the polygon covers the rectangle, has no
    // input direction to keep. Tiny areas are passed over because rounding can decide their sign:
    // with coordinates up to 1000, tol is 1e-6 and the limit 1e-10.
    if (simple && hasInputEdge && std::fabs(area) > tol * tol * 100 && (area > 0) != (inputArea > 0))
      return why << "piece " << k << " turned round (area " << area << ")", why.str();
  }
  return std::string();
}

}  // namespace

double SignedArea(const dPoint2D* p, int n) { return Area(p, n); }
double SignedArea(const dPoint3D* p, int n) { return Area(p, n); }

std::string CheckPieces(const std::vector<dPoint2D>& polygon, bool indexCodes, const dRect2D& r,
                        const PolyLine2D* pieces, int count, bool simple) {
  return Check(polygon, indexCodes, r, pieces, count, simple);
}

std::string CheckPieces(const std::vector<dPoint3D>& polygon, bool indexCodes, const dRect2D& r,
                        const PolyLine3D* pieces, int count, bool simple) {
  return Check(polygon, indexCodes, r, pieces, count, simple);
}

double IntersectionArea(const std::vector<dPoint2D>& polygon, const dRect2D& r) {
  std::vector<dPoint2D> cur = polygon, next;
  for (int e = 0; e < 4 && !cur.empty(); ++e) {
    // Signed distance to the current edge's line, zero or more on the side that is kept.
    auto value = [&](const dPoint2D& p) {
      switch (e) {
        case 0: return p.x - r.x1;
        case 1: return p.y - r.y1;
        case 2: return r.x2 - p.x;
        default: return r.y2 - p.y;
      }
    };
    next.clear();
    for (size_t i = 0; i < cur.size(); ++i) {
      const dPoint2D& a = cur[(i + cur.size() - 1) % cur.size()];
      const dPoint2D& b = cur[i];
      const double va = value(a), vb = value(b);
      // The side crosses the line. From x = -1 to x = 3 with x1 = 0, va is -1 and vb is 3, so t is
      // 0.25 and the new point is at x = 0. It goes in before b to keep the ring's order.
      if ((va >= 0) != (vb >= 0)) {
        const double t = va / (va - vb);
        next.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
      if (vb >= 0) next.push_back(b);
    }
    cur.swap(next);
  }
  return cur.empty() ? 0 : std::fabs(Area(cur.data(), static_cast<int>(cur.size())));
}

}  // namespace clipcheck
