#include "engine/core/geometry/PointInPolygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/geometry/Geometry2D.h"

double BlockPoly[8] = {};

namespace {

// The next x of the crossing scan when x lies within the tolerance of the
// vertical edge at edgeX: x grows away from zero (0 becomes 1e-10, else
// x x 1.0000000001), and at least as far as the tolerance beyond the edge, so
// that the same edge never sends the scan back again. Near x = 0 the growth
// alone would take billions of rounds to leave the edge.
double MoveOffVerticalEdge(double x, double edgeX, double tolerance) {
  const bool up = x >= 0;
  double moved = x == 0 ? kGeomEpsilon : x * 1.0000000001;
  if (up) {
    moved = std::max(moved, edgeX + tolerance);
    while (std::fabs(moved - edgeX) < tolerance) moved = std::nextafter(moved, HUGE_VAL);
  } else {
    moved = std::min(moved, edgeX - tolerance);
    while (std::fabs(moved - edgeX) < tolerance) moved = std::nextafter(moved, -HUGE_VAL);
  }
  return moved;
}

// Collects the y values where the polygon's edges cross the vertical line
// through *x; false (and *x moved off) when *x lies on a vertical edge.
bool CollectCrossings(int count, const double* p, double* x, double tolerance, std::vector<double>& ys) {
  ys.clear();
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count, k = (i + 2) % count;
    const double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * j], by = p[2 * j + 1], cx = p[2 * k];
    if (std::fabs(ax - bx) < kGeomEpsilon) {
      if (std::fabs(*x - ax) < tolerance) {
        *x = MoveOffVerticalEdge(*x, ax, tolerance);
        return false;
      }
      continue;
    }
    if (std::fabs(*x - ax) < kGeomEpsilon) continue;  // handled as the end of the previous edge
    if (std::fabs(*x - bx) < kGeomEpsilon) {
      // B an extremum in x: the line only touches the outline there.
      const bool extremum = (cx >= bx && ax > bx) || (cx <= bx && ax < bx);
      if (!extremum) ys.push_back(by);
      continue;
    }
    if ((ax < *x && *x < bx) || (bx < *x && *x < ax)) ys.push_back((*x * (by - ay) + ay * bx - by * ax) / (bx - ax));
  }
  return true;
}

}  // namespace

int IsPointInsidePolygon(int count, const double* points, double x, double y, double tolerance) {
  if (count <= 0 || !points) return kPolygonOutside;
  const double tol = std::max(tolerance, kGeomEpsilon);
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    switch (IsPoint2DOnSegment(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], x, y, tol)) {
      case kOnSegmentFirstEnd:
      case kOnSegmentSecondEnd: return kPolygonOnVertex;
      case kOnSegmentInside: return kPolygonOnEdge;
      default: break;
    }
  }
  std::vector<double> ys;
  double scanX = x;
  // Each vertical edge moves the scan off itself at most once.
  while (!CollectCrossings(count, points, &scanX, tol, ys)) {
  }
  if (ys.empty()) return kPolygonOutside;
  std::sort(ys.begin(), ys.end());
  if (y < ys.front() || y > ys.back()) return kPolygonOutside;
  for (size_t k = 1; k < ys.size(); ++k)
    if (y <= ys[k]) return k % 2 == 1 ? kPolygonInside : kPolygonOutside;
  return kPolygonOutside;
}

int IsPoint2DOnSegment(const double& ax, const double& ay, const double& bx, const double& by, const double& px,
                       const double& py, double tolerance) {
  const double tol = std::max(tolerance, kGeomEpsilon);
  if (DistancePoint2DPoint2D(px, py, ax, ay) <= tol) return kOnSegmentFirstEnd;
  if (DistancePoint2DPoint2D(px, py, bx, by) <= tol) return kOnSegmentSecondEnd;
  if ((px > ax + tol && px > bx + tol) || (px < ax - tol && px < bx - tol) || (py > ay + tol && py > by + tol) ||
      (py < ay - tol && py < by - tol))
    return kOnSegmentNo;
  if (std::fabs(ax - bx) < kGeomEpsilon) return std::fabs(px - bx) < tol ? kOnSegmentInside : kOnSegmentNo;
  if (!(DistancePointLine(ax, ay, 0, bx, by, 0, px, py, 0) <= tol)) return kOnSegmentNo;
  const double mx = (ax + bx) / 2, my = (ay + by) / 2;
  double qx = mx, qy = my + 1;  // a horizontal segment: the vertical through M
  if (std::fabs(ay - by) > kGeomEpsilon) {
    qx = 0;
    qy = my - (bx - ax) / (ay - by) * mx;
  }
  const double half = DistancePoint2DPoint2D(ax, ay, bx, by) / 2;
  return DistancePointLine(mx, my, 0, qx, qy, 0, px, py, 0) <= half ? kOnSegmentInside : kOnSegmentNo;
}

// The clipping of Geometry2D.h works on copies: only the answer is wanted.
int LineClip(double x0, double y0, double z0, double x1, double y1, double z1, double xmin, double ymin, double xmax,
             double ymax) {
  return LineIntersect(x0, y0, z0, x1, y1, z1, xmin, ymin, xmax, ymax);
}

double DistancePointLine(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                         double pz) {
  return distance_point_line(ax, ay, az, bx, by, bz, px, py, pz);
}

double DistancePoint2DPoint2D(double ax, double ay, double bx, double by) {
  return distance_point2D_point2D(ax, ay, bx, by);
}

int Is2RectsIntersect(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1,
                      double tolerance) {
  // The tolerance as given, with no floor: 0 makes the test exact.
  return ax0 > bx1 + tolerance || ay0 > by1 + tolerance || bx0 > ax1 + tolerance || by0 > ay1 + tolerance ? 0 : 1;
}

int IsPointInsideBlock(double x, double y, double x0, double y0, double x1, double y1, double tolerance) {
  return x0 - tolerance < x && x < x1 + tolerance && y0 - tolerance < y && y < y1 + tolerance ? 1 : 0;
}
