// The engine's 2D geometry functions.
#include "engine/core/geometry/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double AtLeastEpsilon(double tolerance) { return tolerance < kGeomEpsilon ? kGeomEpsilon : tolerance; }

// The z component of (b - a) x (p - a).
double Cross(dPoint2D a, dPoint2D b, dPoint2D p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool Near(dPoint2D a, dPoint2D b, double tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

}  // namespace

double triangle2D_area(dPoint2D p0, dPoint2D p1, dPoint2D p2) {
  return ((p2.x - p0.x) * (p1.y - p0.y) - (p1.x - p0.x) * (p2.y - p0.y)) / 2.0;
}

int direction_of_triangle2D(dPoint2D p0, dPoint2D p1, dPoint2D p2) {
  const double area = triangle2D_area(p0, p1, p2);
  if (area > 0) return 1;
  if (area < 0) return -1;
  return 0;
}

int is_on_same_side(dPoint2D p1, dPoint2D p2, dPoint2D a, dPoint2D b) {
  return Cross(a, b, p1) * Cross(a, b, p2) >= 0 ? 1 : 0;
}

int is_point_inside_triangle(dPoint2D p, dPoint2D a, dPoint2D b, dPoint2D c) {
  const int failed = !is_on_same_side(p, b, a, c) + !is_on_same_side(p, a, b, c) + !is_on_same_side(p, c, a, b);
  return failed == 0 ? 1 : -failed;
}

int is_point2D_on_segment(const double& x1, const double& y1, const double& x2, const double& y2,
                          const double& px, const double& py, double tolerance) {
  const double tol = AtLeastEpsilon(tolerance);
  const dPoint2D p{px, py};
  if (Near(p, {x1, y1}, tol)) return kOnSegmentFirstEnd;
  if (Near(p, {x2, y2}, tol)) return kOnSegmentSecondEnd;
  if (px < std::min(x1, x2) - tol || px > std::max(x1, x2) + tol || py < std::min(y1, y2) - tol ||
      py > std::max(y1, y2) + tol)
    return kOnSegmentNo;
  if (std::fabs(x1 - x2) < kGeomEpsilon) return std::fabs(px - x2) < tol ? kOnSegmentInside : kOnSegmentNo;
  if (distance_point_line(x1, y1, 0, x2, y2, 0, px, py, 0) > tol) return kOnSegmentNo;
  // Within half the length of the perpendicular bisector.
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double along = ((px - (x1 + x2) / 2) * dx + (py - (y1 + y2) / 2) * dy) / length;
  return std::fabs(along) <= length / 2 ? kOnSegmentInside : kOnSegmentNo;
}

namespace {

// Step 3 of intersect2segments: a point of one segment on the other. The codes
// give the answer for "at the other's first end", "inside", "at its second end".
int EndOnSegment(const dPoint2D& p, const dPoint2D& s1, const dPoint2D& s2, double tol, int atFirst, int inside,
                 int atSecond) {
  switch (is_point2D_on_segment(s1.x, s1.y, s2.x, s2.y, p.x, p.y, tol)) {
    case kOnSegmentFirstEnd: return atFirst;
    case kOnSegmentSecondEnd: return atSecond;
    case kOnSegmentInside: return inside;
    default: return 0;
  }
}

bool InRange(double v, double a, double b) {
  return v >= std::min(a, b) - kGeomEpsilon && v <= std::max(a, b) + kGeomEpsilon;
}

}  // namespace

int intersect2segments(const dPoint2D* a1, const dPoint2D* a2, const dPoint2D* b1, const dPoint2D* b2,
                       dPoint2D* out, double tolerance) {
  const double tol = AtLeastEpsilon(tolerance);
  const double denominator = (a2->y - a1->y) * (b2->x - b1->x) - (b2->y - b1->y) * (a2->x - a1->x);
  const bool parallel = std::fabs(denominator) < kGeomEpsilon;
  if (parallel) {
    // -1 (a segment a of no length) is no distance: the end tests below
    // find where such a point touches b.
    const double apart = distance_point_line(a1->x, a1->y, 0, a2->x, a2->y, 0, b1->x, b1->y, 0);
    if (apart != -1 && !(apart <= tol)) return kSegmentsApart;
  }
  if (Near(*a1, *b1, tol)) return 13;
  if (Near(*a1, *b2, tol)) return 14;
  if (Near(*a2, *b1, tol)) return 23;
  if (Near(*a2, *b2, tol)) return 24;
  if (int c = EndOnSegment(*a1, *b1, *b2, tol, 13, 15, 14)) return c;
  if (int c = EndOnSegment(*b1, *a1, *a2, tol, 13, 53, 23)) return c;
  if (int c = EndOnSegment(*a2, *b1, *b2, tol, 23, 25, 24)) return c;
  if (int c = EndOnSegment(*b2, *a1, *a2, tol, 14, 54, 24)) return c;
  // Parallel segments without a contact have no crossing to compute.
  if (parallel) return kSegmentsApart;
  const double rx = a2->x - a1->x, ry = a2->y - a1->y, sx = b2->x - b1->x, sy = b2->y - b1->y;
  const double t = ((b1->x - a1->x) * sy - (b1->y - a1->y) * sx) / (rx * sy - ry * sx);
  const dPoint2D p{a1->x + t * rx, a1->y + t * ry};
  *out = p;
  const bool within = InRange(p.x, a1->x, a2->x) && InRange(p.y, a1->y, a2->y) && InRange(p.x, b1->x, b2->x) &&
                      InRange(p.y, b1->y, b2->y);
  return within ? kSegmentsCross : kSegmentsApart;
}

double distance_point_line(double x1, double y1, double z1, double x2, double y2, double z2, double px,
                           double py, double pz) {
  const double ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
  const double length2 = ux * ux + uy * uy + uz * uz;
  if (length2 < kGeomEpsilon) return -1;
  const double wx = px - x1, wy = py - y1, wz = pz - z1;
  const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
  return std::sqrt(cx * cx + cy * cy + cz * cz) / std::sqrt(length2);
}

double distance_point2D_point2D(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double angle_between_2_lines(const double* a1, const double* a2, const double* b1, const double* b2) {
  double dot = 0, la = 0, lb = 0;
  for (int i = 0; i < 3; ++i) {
    const double u = a2[i] - a1[i], v = b2[i] - b1[i];
    dot += u * v;
    la += u * u;
    lb += v * v;
  }
  return dot / (std::sqrt(la) * std::sqrt(lb));
}

int is_2_rects_intersect(dPoint2D aMin, dPoint2D aMax, dPoint2D bMin, dPoint2D bMax, double tolerance) {
  tolerance = AtLeastEpsilon(tolerance);
  if (aMin.x > bMax.x + tolerance || aMin.y > bMax.y + tolerance) return 0;
  if (bMin.x > aMax.x + tolerance || bMin.y > aMax.y + tolerance) return 0;
  return 1;
}

int is_2_boxes_intersect(dPoint3D aMin, dPoint3D aMax, dPoint3D bMin, dPoint3D bMax, double tolerance) {
  if (!is_2_rects_intersect({aMin.x, aMin.y}, {aMax.x, aMax.y}, {bMin.x, bMin.y}, {bMax.x, bMax.y}, tolerance))
    return 0;
  tolerance = AtLeastEpsilon(tolerance);
  return aMin.z > bMax.z + tolerance || bMin.z > aMax.z + tolerance ? 0 : 1;
}

int project_point_on_line(double x1, double y1, double x2, double y2, double px, double py, double& outX,
                          double& outY) {
  if (std::fabs(x1 - x2) < kGeomEpsilon) {
    outX = x1;
    outY = py;
    return 1;
  }
  if (std::fabs(y1 - y2) < kGeomEpsilon) {
    outX = px;
    outY = y1;
    return 1;
  }
  const double m = (y2 - y1) / (x2 - x1);
  const double k = -1 / m;
  if (std::fabs(m - k) < kGeomEpsilon) return 0;
  outX = (py - k * px - (y1 - m * x1)) / (m - k);
  outY = y1 - m * x1 + m * outX;
  return 1;
}

namespace {

void Order(dRect2D* r) {
  if (r->x1 > r->x2) std::swap(r->x1, r->x2);
  if (r->y1 > r->y2) std::swap(r->y1, r->y2);
}

}  // namespace

int dIntersectRect(dRect2D* out, dRect2D* a, dRect2D* b) {
  Order(a);
  Order(b);
  if (a->x1 > b->x2 || b->x1 > a->x2 || a->y1 > b->y2 || b->y1 > a->y2) return 0;
  *out = {std::max(a->x1, b->x1), std::max(a->y1, b->y1), std::min(a->x2, b->x2), std::min(a->y2, b->y2)};
  return 1;
}

double Round(double x, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::floor(x * scale + 0.5) / scale;
}

namespace {

enum : int { kCodeBelow = 1, kCodeAbove = 2, kCodeRight = 4, kCodeLeft = 8 };

int OutCode(double x, double y, double minX, double minY, double maxX, double maxY) {
  int code = y > maxY ? kCodeAbove : (y < minY ? kCodeBelow : 0);
  code |= x > maxX ? kCodeRight : (x < minX ? kCodeLeft : 0);
  return code;
}

// The value a fraction t of the way from o to v; huge coordinates whose
// difference overflows take the form that cannot.
double Along(double o, double v, double t) {
  const double r = o + (v - o) * t;
  return std::isfinite(r) ? r : o * (1 - t) + v * t;
}

// Moves the end (x, y) of the segment from (ox, oy) onto the rectangle side
// its outcode names first.
void MoveEnd(int code, double& x, double& y, double ox, double oy, double minX, double minY, double maxX,
             double maxY) {
  if (code & (kCodeAbove | kCodeBelow)) {
    const double to = (code & kCodeAbove) ? maxY : minY;
    x = Along(ox, x, (to - oy) / (y - oy));
    y = to;
  } else {
    const double to = (code & kCodeRight) ? maxX : minX;
    y = Along(oy, y, (to - ox) / (x - ox));
    x = to;
  }
}

}  // namespace

int LineIntersect(double& x1, double& y1, double /*z1*/, double& x2, double& y2, double /*z2*/, double minX,
                  double minY, double maxX, double maxY) {
  // An end that is no number, or a rectangle that is none, would never reach
  // the rectangle's sides: nothing of the segment is inside.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return 0;
  if (!(minX <= maxX && minY <= maxY)) return 0;
  int c1 = OutCode(x1, y1, minX, minY, maxX, maxY);
  int c2 = OutCode(x2, y2, minX, minY, maxX, maxY);
  // In exact arithmetic each end needs at most two moves; rounding can leave an
  // end a hair outside after them, so the moves are bounded and the ends are
  // then clamped onto the rectangle.
  for (int moves = 0; moves < 4; ++moves) {
    if ((c1 | c2) == 0) return 1;
    if (c1 & c2) return 0;
    if (c1) {
      MoveEnd(c1, x1, y1, x2, y2, minX, minY, maxX, maxY);
      c1 = OutCode(x1, y1, minX, minY, maxX, maxY);
    } else {
      MoveEnd(c2, x2, y2, x1, y1, minX, minY, maxX, maxY);
      c2 = OutCode(x2, y2, minX, minY, maxX, maxY);
    }
  }
  if (c1 & c2) return 0;
  x1 = std::clamp(x1, minX, maxX);
  y1 = std::clamp(y1, minY, maxY);
  x2 = std::clamp(x2, minX, maxX);
  y2 = std::clamp(y2, minY, maxY);
  return 1;
}
