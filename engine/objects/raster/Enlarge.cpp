// Widening of polygons and polylines.
#include "engine/objects/raster/Enlarge.h"

#include <algorithm>
#include <cmath>

// Computes offset vectors for widening outlines and leaves the input points unmoved: a miter
// offset stored per polygon vertex, or one polyline segment's scaled normal returned through
// pointers.
void EnlargePolygonPoint(int i, double h, int winding, const PolyLine2D* polygon, int n, PolyLine2D* offsets) {
  if (!polygon || !offsets || n <= 0 || i < 0 || i >= n || n > polygon->m_nSize || i >= offsets->m_nSize) return;
  const dPoint2D* p = polygon->m_pPoints;
  // For winding -1 the neighbours exchange places and the walk is reversed.
  const int prev = ((i + n - winding) % n + n) % n, next = ((i + winding + n) % n + n) % n;
  const dPoint2D a0 = p[prev], pi = p[i], b0 = p[next];
  double a = std::hypot(pi.x - a0.x, pi.y - a0.y);
  double b = std::hypot(b0.x - pi.x, b0.y - pi.y);
  const double c = std::hypot(b0.x - a0.x, b0.y - a0.y);
  dPoint2D offset{0, 0};
  // Where the outline folds back, the longer edge nearly equals the other two triangle sides
  // together; one neighbour coinciding with the vertex also counts.
  const bool spike = a > b ? a / (b + c) > 0.99 : b / (c + a) > 0.99;
  if (!spike) {
    a = std::max(a, 1e-7);
    b = std::max(b, 1e-7);
    const double d1x = (pi.x - a0.x) / a, d1y = (pi.y - a0.y) / a;
    const double d2x = (b0.x - pi.x) / b, d2y = (b0.y - pi.y) / b;
    double s = d1x * d2y - d1y * d2x;
    // Straight on, r's numerator vanishes too, so this divisor leaves just the normal.
    if (s == 0) s = 1e-7;
    // With d1 (1, 0), d2 (0, 1) and h 1, r is 1 and the offset (-1, 1).
    const double r = h * (d1x * d1x + d1y * d1y - d1x * d2x - d1y * d2y) / s;
    offset = {-h * d2y + r * d2x, h * d2x + r * d2y};
  }
  offsets->m_pPoints[i] = offset;
  if (offsets->m_nCount <= i) offsets->m_nCount = i + 1;
}

void EnlargePolylineEdge(int i, int j, double h, const PolyLine2D* polyline, double* ox, double* oy) {
  *ox = *oy = 0;
  if (!polyline || i < 0 || j < 0 || i >= polyline->m_nSize || j >= polyline->m_nSize) return;
  // Measured from j to i: i (0, 0), j (2, 0), h 1 give (0, 1); swapping the indices flips the
  // sign.
  const double dx = polyline->m_pPoints[i].x - polyline->m_pPoints[j].x;
  const double dy = polyline->m_pPoints[i].y - polyline->m_pPoints[j].y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  *ox = dy * h / length;
  *oy = -dx * h / length;
}
