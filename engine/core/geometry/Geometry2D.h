// The engine's point and rectangle records and its 2D (and a few 3D) geometry
// functions: signed triangle area and turning direction, point-in-triangle and
// point-on-segment tests, distances, segment contacts and crossings, rectangle
// overlap and clipping a segment to a rectangle.
//
// Tolerances are absolute: 1e-10 wherever a value is compared with zero or two
// coordinates are compared, and a caller's tolerance is raised to at least
// 1e-10. Orientation: with y pointing up, a clockwise turn is positive.
//
// Thread rules: no state; any thread may call any function.
#pragma once

struct dPoint2D {
  double x;
  double y;
};

struct dPoint3D {
  double x;
  double y;
  double z;
};

// Minimum x, minimum y, maximum x, maximum y.
struct dRect2D {
  double x1;
  double y1;
  double x2;
  double y2;
};

// Results of is_point2D_on_segment.
enum : int {
  kOnSegmentNo = 0,
  kOnSegmentFirstEnd = 1,
  kOnSegmentSecondEnd = 2,
  kOnSegmentInside = 3,
};

// Results of intersect2segments besides the contact codes: the first digit of a
// contact code names a point of segment a (1 = a1, 2 = a2, 5 = inside a), the
// second one of segment b (3 = b1, 4 = b2, 5 = inside b): 13, 14, 23, 24, 15,
// 25, 53, 54.
enum : int {
  kSegmentsApart = 0,
  kSegmentsCross = -1,
};

constexpr double kGeomEpsilon = 1e-10;

// ((x2 - x0)(y1 - y0) - (x1 - x0)(y2 - y0)) / 2: positive for a clockwise turn.
double triangle2D_area(dPoint2D p0, dPoint2D p1, dPoint2D p2);
// The sign of triangle2D_area: 1, 0 or -1 (0 also for a result that is not a number).
int direction_of_triangle2D(dPoint2D p0, dPoint2D p1, dPoint2D p2);
// 1 when p1 and p2 lie on the same side of the line through a and b, or
// either lies on it.
int is_on_same_side(dPoint2D p1, dPoint2D p2, dPoint2D a, dPoint2D b);
// 1 when p lies in the triangle (corners and edges included), else minus the
// number of failed side tests (-1 to -3).
int is_point_inside_triangle(dPoint2D p, dPoint2D a, dPoint2D b, dPoint2D c);
// Where p lies on the segment: kOnSegment* (1 at the first end, 2 at the
// second, 3 between them, 0 off the segment).
int is_point2D_on_segment(const double& x1, const double& y1, const double& x2, const double& y2,
                          const double& px, const double& py, double tolerance);
// Contact of segments a1-a2 and b1-b2: kSegmentsApart, kSegmentsCross (the
// crossing written to out) or a two-digit contact code (see above).
int intersect2segments(const dPoint2D* a1, const dPoint2D* a2, const dPoint2D* b1, const dPoint2D* b2,
                       dPoint2D* out, double tolerance);
// Distance of p from the line through points 1 and 2; -1 when the squared
// length of (2 - 1) is under 1e-10.
double distance_point_line(double x1, double y1, double z1, double x2, double y2, double z2, double px,
                           double py, double pz);
double distance_point2D_point2D(double x1, double y1, double x2, double y2);
// Cosine of the angle between a2 - a1 and b2 - b1. Not guarded: a zero-length
// direction gives NaN, which the polygon code reads as "no angle".
double angle_between_2_lines(const double* a1, const double* a2, const double* b1, const double* b2);
int is_2_rects_intersect(dPoint2D aMin, dPoint2D aMax, dPoint2D bMin, dPoint2D bMax, double tolerance);
int is_2_boxes_intersect(dPoint3D aMin, dPoint3D aMax, dPoint3D bMin, dPoint3D bMax, double tolerance);
// The foot of the perpendicular from p on the line through 1 and 2; 1, or 0
// when the line's slope and its normal's come within 1e-10.
int project_point_on_line(double x1, double y1, double x2, double y2, double px, double py, double& outX,
                          double& outY);
// Orders both rectangles' corners in place; 0 when they do not overlap
// (touching overlaps), else out = the overlap and 1.
int dIntersectRect(dRect2D* out, dRect2D* a, dRect2D* b);
// floor(x * 10^digits + 0.5) / 10^digits.
double Round(double x, int digits);
// Clips the segment to the rectangle in place (Cohen-Sutherland); 1 when a part
// lies inside, 0 when it lies wholly outside or a coordinate is not finite.
// The z values are not used.
int LineIntersect(double& x1, double& y1, double z1, double& x2, double& y2, double z2, double minX,
                  double minY, double maxX, double maxY);
