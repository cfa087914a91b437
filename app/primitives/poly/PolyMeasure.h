// The segment tests of the polygon measurements: points (only x and y
// count), twice the signed area of a triangle, and whether three points are
// collinear (|twice the area| below 0.001), a point lies on a segment, two
// segments cross properly or touch at all.
// The measurements themselves (GetLength, CheckIntersection, GetArea,
// GetAreaString, GetGeneralInfoString) are members of CPrimitive2Poly,
// defined in PolyMeasure.cpp.
// Threads: any; pure functions.
#pragma once

struct C3Point {
  double x = 0, y = 0, z = 0;
};

// The tolerance of the collinearity test on twice the signed area.
inline constexpr double kCollinearArea2 = 0.001;

double Area2(const C3Point& a, const C3Point& b, const C3Point& c);
bool Collinear(const C3Point& a, const C3Point& b, const C3Point& c);
// 1 when a, b, c are collinear and c lies between a and b (by x, or by y
// when a and b share their x), ends included.
int Between(const C3Point& a, const C3Point& b, const C3Point& c);
// 1 when segments ab and cd cross properly (no three of the points
// collinear, each segment's ends on opposite sides of the other).
int IntersectProp(const C3Point& a, const C3Point& b, const C3Point& c, const C3Point& d);
// 1 when ab and cd cross properly or an end of one lies on the other.
int Intersect(const C3Point& a, const C3Point& b, const C3Point& c, const C3Point& d);
