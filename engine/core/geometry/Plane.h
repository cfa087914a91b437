// C_Plane: a plane in 3D, A x + B y + C z + D = 0, made from three points or
// from the first usable triple of a point list. It gives the plane's height
// above a point of the first two coordinates; the polygon clipper uses it to
// give clipped corners the height of a sloping polygon.
//
// Made from points, (A, B, C) is a unit normal whose sign makes the first of C,
// D, B that is not about zero negative (C < 0 for every plane that is not
// upright). P1 is the first point; P2 = P1 + U and P3 = P1 + V, where U and V
// are unit axes in the plane (U along the second point, V perpendicular to it,
// away from the third point's side). A plane that failed to build is not valid
// and only Check is meaningful on it.
//
// Thread rules: none; a plane is used by one thread at a time.
#pragma once

#include "engine/core/geometry/Geometry2D.h"

class PolyLine2D;
class PolyLine3D;

class C_Plane {
 public:
  C_Plane();
  C_Plane(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3);
  C_Plane(dPoint3D p1, dPoint3D p2, dPoint3D p3);
  // The plane through points 0, i and k of the list: i the first point apart
  // from point 0, k the first after i apart from the line through both. Not
  // valid when there is no such triple.
  C_Plane(const dPoint3D* points, int n);
  explicit C_Plane(const PolyLine3D* polygon);
  // The plane A x + B y + C z + D = 0, coefficients kept as given.
  C_Plane(double a, double b, double c, double d);

  // 1 and the plane becomes valid when the points define a plane, else 0.
  int SetPoints(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3);
  int SetPoints(dPoint3D p1, dPoint3D p2, dPoint3D p3);
  int SetPoints(const dPoint3D* points, int n);
  // Stores the coefficients unchanged (not normalised) and builds the axes
  // from three points of the plane; 1 when valid, 0 when the coefficients
  // name no plane.
  int SetABCD(double a, double b, double c, double d);
  int GetABCD(double* a, double* b, double* c, double* d) const;
  int Check() const { return m_bValid; }
  // The plane's height at (x, y); 0 for an upright plane (abs(C) < 1e-10).
  double GetZ(double x, double y) const;
  // Sets the point's z to the plane's height and returns 1; 0 and the point
  // unchanged for an upright plane.
  int GetZ(dPoint3D* point) const;
  // abs(A x + B y + C z + D) / sqrt(A^2 + B^2 + C^2).
  double DistancePointPlane(dPoint3D p) const;
  // The point's mirror image in the plane (for a unit normal): p - 2 n (n . p + D).
  dPoint3D ProjectPointOnPlane(dPoint3D p) const;
  // Plane coordinates ((p - P1) . U, (p - P1) . V), and back.
  dPoint2D ConvertToPlaneCoordinates(dPoint3D p) const;
  dPoint3D ConvertFromPlaneCoordinates(dPoint2D q) const;
  // The polygon converted point by point into out, which is released and
  // given room for the input's points (with codes when the input has codes,
  // copied). 1.
  int ConvertPolygonToPlaneCoordinates(const PolyLine3D* in, PolyLine2D* out) const;
  int ConvertPolygonFromPlaneCoordinates(const PolyLine2D* in, PolyLine3D* out) const;
  int ProjectPolygonOnPlane(const PolyLine3D* in, PolyLine3D* out) const;
  // Every point's z becomes the plane's height at its x, y; 0 and nothing
  // changed for an upright plane.
  int PolygonChangeZ(PolyLine3D* polygon) const;
  // 1 when every point lies within max(tolerance, 1e-10) of the plane.
  int CheckIfPolygonOnPlane(const PolyLine3D* polygon, double tolerance) const;
  // 1 when every point's z is within max(tolerance, 1e-10) of the plane's
  // height at its x, y; 0 for an upright plane, which gives no height.
  int CheckIfPolygonZOnPlane(const PolyLine3D* polygon, double tolerance) const;
  // The angle in radians between the normal and the (x, y) plane,
  // atan(C / sqrt(A^2 + B^2)); +-pi/2 for a plane of constant z.
  double GetZangle() const;

  dPoint3D P1, P2, P3;
  double A, B, C, D;
  dPoint3D U, V;
  int m_bValid;

 private:
  int BuildAxes();
  int BuildCoefficients();
  int Normalise();
};
