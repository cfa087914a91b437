// Point and polygon tests in the plane, used to decide which terrain blocks a
// changed polygon or line touches: a point-on-segment test, an even-odd
// point-in-polygon test, Cohen-Sutherland line clipping against a rectangle,
// and small distance and rectangle helpers. A polygon is `count` points given
// as consecutive (x, y) pairs of doubles.
//
// Tolerances are absolute and raised to at least 1e-10 where stated.
//
// Thread rules: the functions keep no state and any thread may call them;
// BlockPoly is written by the block test of the terrain refresh on the
// browser's thread.
#pragma once

// The block rectangle of the last BlockInsidePolygon call, as four corner
// points (x0, y0), (x1, y0), (x1, y1), (x0, y1).
extern double BlockPoly[8];

// Results of IsPointInsidePolygon.
enum : int {
  kPolygonOutside = 0,
  kPolygonInside = 1,
  kPolygonOnEdge = -1,
  kPolygonOnVertex = -2,
};

// 1 inside, 0 outside (even-odd rule), -1 on an edge, -2 on a vertex, within
// the tolerance (at least 1e-10).
int IsPointInsidePolygon(int count, const double* points, double x, double y, double tolerance);

// Where P lies on the segment A-B: 1 at A, 2 at B, 3 between them, 0
// elsewhere (the kOnSegment* codes of Geometry2D.h). Between means within the
// tolerance (at least 1e-10) of the line AB and within |AB| / 2 of AB's
// perpendicular bisector; the bisector is the line through the midpoint M and
// its crossing with x = 0, so when M.x is 0 the second condition holds.
int IsPoint2DOnSegment(const double& ax, const double& ay, const double& bx, const double& by, const double& px,
                       const double& py, double tolerance);

// Cohen-Sutherland: 1 when some part of the segment lies in the rectangle
// (borders included), 0 otherwise. The z values are not read.
int LineClip(double x0, double y0, double z0, double x1, double y1, double z1, double xmin, double ymin, double xmax,
             double ymax);

// The distance of P from the 3D line through A and B: |AB x AP| / |AB|; -1
// when |AB|^2 < 1e-10.
double DistancePointLine(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                         double pz);
double DistancePoint2DPoint2D(double ax, double ay, double bx, double by);

// 1 unless ax0 > bx1 + tolerance, ay0 > by1 + tolerance, bx0 > ax1 + tolerance
// or by0 > ay1 + tolerance.
int Is2RectsIntersect(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1,
                      double tolerance);
// 1 when x0 - tolerance < x < x1 + tolerance and y0 - tolerance < y < y1 + tolerance.
int IsPointInsideBlock(double x, double y, double x0, double y0, double x1, double y1, double tolerance);
