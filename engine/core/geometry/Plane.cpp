// C_Plane: building from points or coefficients, heights, distances and
// plane coordinates.
#include "engine/core/geometry/Plane.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"

namespace {

dPoint3D Sub(dPoint3D a, dPoint3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
dPoint3D Add(dPoint3D a, dPoint3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
dPoint3D CrossProduct(dPoint3D a, dPoint3D b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(dPoint3D a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double Dot(dPoint3D a, dPoint3D b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
dPoint3D Scale(dPoint3D a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The unit vector along a; a vector whose components are all about zero is
// scaled up first. False when it has no length.
bool UnitOf(dPoint3D a, dPoint3D* unit) {
  // Tiny vectors are divided by 1e-10 before the length test, so (1e-15, 0, 0) becomes (1e-5, 0,
  // 0) and still yields a direction, while (1e-21, 0, 0) becomes 1e-11 long and is refused.
  if (std::fabs(a.x) < kGeomEpsilon && std::fabs(a.y) < kGeomEpsilon && std::fabs(a.z) < kGeomEpsilon)
    a = {a.x / kGeomEpsilon, a.y / kGeomEpsilon, a.z / kGeomEpsilon};
  const double length = Length(a);
  // Written as a negated >= so that a NaN length is refused too; unit is then left untouched.
  if (!(length >= kGeomEpsilon)) return false;
  *unit = {a.x / length, a.y / length, a.z / length};
  return true;
}

}  // namespace

// The other constructors delegate here first, so a build that is refused or never started leaves
// defined values and m_bValid at 0.
C_Plane::C_Plane() : P1{}, P2{}, P3{}, A(0), B(0), C(0), D(0), U{}, V{}, m_bValid(0) {}

C_Plane::C_Plane(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3)
    : C_Plane() {
  SetPoints(x1, y1, z1, x2, y2, z2, x3, y3, z3);
}

C_Plane::C_Plane(dPoint3D p1, dPoint3D p2, dPoint3D p3) : C_Plane() { SetPoints(p1, p2, p3); }

C_Plane::C_Plane(const dPoint3D* points, int n) : C_Plane() { SetPoints(points, n); }

C_Plane::C_Plane(const PolyLine3D* polygon) : C_Plane() {
  if (polygon) SetPoints(polygon->m_pPoints, polygon->m_nCount);
}

C_Plane::C_Plane(double a, double b, double c, double d) : C_Plane() { SetABCD(a, b, c, d); }

int C_Plane::SetABCD(double a, double b, double c, double d) {
  m_bValid = 0;
  A = a;
  B = b;
  C = c;
  D = d;
  // Each branch solves the equation for a coordinate whose coefficient is not about zero. For (0,
  // 0, 2, -6) the points are (0, 0, 3), (1, 0, 3) and (0, 1, 3).
  if (std::fabs(c) >= kGeomEpsilon) {
    P1 = {0, 0, -d / c};
    P2 = {1, 0, (-a - d) / c};
    P3 = {0, 1, (-b - d) / c};
  } else if (std::fabs(b) >= kGeomEpsilon && std::fabs(a) < kGeomEpsilon) {
    P1 = {0, -d / b, 0};
    P2 = {0, -d / b, 1};
    P3 = {1, -d / b, 0};
  } else if (std::fabs(b) >= kGeomEpsilon) {
    // Upright and oblique to both x and y: P1 and P2 differ only in z, and P3 steps to x = 1. For
    // (1, 1, 0, -2) they are (0, 2, 0), (0, 2, 1) and (1, 1, 1).
    P1 = {0, -d / b, 0};
    P2 = {0, -d / b, 1};
    P3 = {1, (-a - c - d) / b, 1};
  } else if (std::fabs(a) >= kGeomEpsilon) {
    P1 = {-d / a, 0, 0};
    P2 = {-d / a, 0, 1};
    P3 = {-d / a, 1, 0};
  } else {
    // No coefficient can serve as a divisor. A to D already hold the new values, but m_bValid
    // stays 0.
    return 0;
  }
  if (!BuildAxes()) return 0;
  m_bValid = 1;
  return 1;
}

// Returns 1 even when the plane is not valid, so the result does not replace Check.
int C_Plane::GetABCD(double* a, double* b, double* c, double* d) const {
  *a = A;
  *b = B;
  *c = C;
  *d = D;
  return 1;
}

int C_Plane::SetPoints(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                       double z3) {
  return SetPoints(dPoint3D{x1, y1, z1}, dPoint3D{x2, y2, z2}, dPoint3D{x3, y3, z3});
}

int C_Plane::SetPoints(dPoint3D p1, dPoint3D p2, dPoint3D p3) {
  m_bValid = 0;
  P1 = p1;
  P2 = p2;
  P3 = p3;
  // The order matters: BuildCoefficients reads the P2 and P3 that BuildAxes has moved, and
  // Normalise scales what BuildCoefficients stored. A failure at any step leaves m_bValid at 0
  // with the points already replaced.
  if (!BuildAxes() || !BuildCoefficients() || !Normalise()) return 0;
  m_bValid = 1;
  return 1;
}

int C_Plane::SetPoints(const dPoint3D* points, int n) {
  m_bValid = 0;
  if (!points || n < 3) return 0;
  const dPoint3D& p0 = points[0];
  // Compares squared distances, hence 1e-20 for 1e-10. When no point is apart from p0, i ends at
  // n, the second loop does not run and the result is 0.
  int i = 1;
  for (; i < n; ++i) {
    const dPoint3D d = Sub(points[i], p0);
    if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-20) break;
  }
  for (int k = i + 1; k < n; ++k) {
    const dPoint3D& pi = points[i];
    const dPoint3D& pk = points[k];
    if (distance_point_line(p0.x, p0.y, p0.z, pi.x, pi.y, pi.z, pk.x, pk.y, pk.z) > kGeomEpsilon)
      return SetPoints(p0, pi, pk);
  }
  return 0;
}

// U along P2 - P1 and V perpendicular to it in the plane, away from P3's side;
// P2 and P3 become the unit steps from P1.
int C_Plane::BuildAxes() {
  const dPoint3D u = Sub(P2, P1);
  const dPoint3D n = CrossProduct(u, Sub(P3, P1));
  // u x (u x w) points against the part of w perpendicular to u. With P1 at the origin, P2 = (2,
  // 0, 0) and P3 = (0, 3, 0), n is (0, 0, 6) and v is (0, -12, 0), so V = (0, -1, 0). Collinear
  // points give a zero v, which UnitOf refuses.
  const dPoint3D v = CrossProduct(u, n);
  if (!UnitOf(u, &U) || !UnitOf(v, &V)) return 0;
  P2 = Add(P1, U);
  P3 = Add(P1, V);
  return 1;
}

int C_Plane::BuildCoefficients() {
  const double x1 = P1.x, y1 = P1.y, z1 = P1.z, x2 = P2.x, y2 = P2.y, z2 = P2.z, x3 = P3.x, y3 = P3.y, z3 = P3.z;
  // Twice the signed area of the three points seen along z, which is the z component of U x V. As
  // P2 and P3 are unit steps by now, it depends on the plane's tilt and not on how far apart the
  // given points were.
  const double l = (y1 - y2) * x3 + (y2 - y3) * x1 + x2 * (y3 - y1);
  if (std::fabs(l) >= kGeomEpsilon) {
    // The graph z = a x + b y + d through the three points.
    const double a = ((z2 - z1) * (y3 - y1) - (z3 - z1) * (y2 - y1)) / l;
    const double b = ((x2 - x1) * (z3 - z1) - (x3 - x1) * (z2 - z1)) / l;
    A = a;
    B = b;
    C = -1;
    D = z1 - a * x1 - b * y1;
    return 1;
  }
  // Upright: the plane contains the direction of z.
  double s;
  // Here the plane is a line y = s x + (y1 - s x1) in x and y. If U runs along z, P1 and P2 share
  // their x and the slope has to come from P3.
  if (std::fabs(x1 - x2) >= kGeomEpsilon)
    s = (y2 - y1) / (x2 - x1);
  else if (std::fabs(x1 - x3) >= kGeomEpsilon)
    s = (y3 - y1) / (x3 - x1);
  else
    return 0;  // a plane of constant x is not represented
  A = s;
  B = -1;
  C = 0;
  D = y1 - s * x1;
  return 1;
}

int C_Plane::Normalise() {
  double n = std::sqrt(A * A + B * B + C * C);
  if (!(n >= kGeomEpsilon)) return 0;
  // Dividing by a negative n flips all four coefficients together, so the plane itself is
  // unchanged. For y = 3, BuildCoefficients leaves B = -1, C = 0, D = 3; D decides, n becomes -1,
  // and the result is B = 1, D = -3.
  for (double v : {C, D, B}) {
    if (std::fabs(v) > kGeomEpsilon) {
      if (v > 0) n = -n;
      break;
    }
  }
  A /= n;
  B /= n;
  C /= n;
  D /= n;
  return 1;
}

// The 0 for an upright plane looks the same as a real height of 0; the overload taking a point
// tells them apart by its return value.
double C_Plane::GetZ(double x, double y) const {
  if (std::fabs(C) < kGeomEpsilon) return 0;
  return -(A * x + B * y + D) / C;
}

int C_Plane::GetZ(dPoint3D* point) const {
  if (std::fabs(C) < kGeomEpsilon) return 0;
  point->z = GetZ(point->x, point->y);
  return 1;
}

double C_Plane::DistancePointPlane(dPoint3D p) const {
  // The division is needed because SetABCD keeps coefficients unscaled: for (0, 0, 2, -6) a point
  // at z = 5 gives 4 / 2 = 2.
  return std::fabs(A * p.x + B * p.y + C * p.z + D) / std::sqrt(A * A + B * B + C * C);
}

dPoint3D C_Plane::ProjectPointOnPlane(dPoint3D p) const {
  // t is twice the signed distance when the normal has unit length. With (0, 0, -1, 3) and z = 5,
  // t is -4 and the new z is 1, as far below the plane z = 3 as the point was above it.
  const double t = 2 * (A * p.x + B * p.y + C * p.z + D);
  return {p.x - A * t, p.y - B * t, p.z - C * t};
}

dPoint2D C_Plane::ConvertToPlaneCoordinates(dPoint3D p) const {
  const dPoint3D d = Sub(p, P1);
  // The offset along the normal is dropped, so converting back returns the original point only if
  // it lay in the plane.
  return {Dot(d, U), Dot(d, V)};
}

dPoint3D C_Plane::ConvertFromPlaneCoordinates(dPoint2D q) const {
  return Add(P1, Add(Scale(U, q.x / Length(U)), Scale(V, q.y / Length(V))));
}

namespace {

// out is released and given room for in's points, with codes when in has
// them; each point is converted and its code copied (0 without codes).
template <class In, class Out, class Convert>
int ConvertPolygon(const In* in, Out* out, Convert convert) {
  if (!in || !out) return 0;
  out->SetData(in->m_nCount, in->m_pCodes != nullptr);
  // An empty input needs no storage and goes on to succeed with a count of 0.
  if (in->m_nCount > 0 && !out->m_pPoints) return 0;
  for (int i = 0; i < in->m_nCount; ++i) {
    out->m_pPoints[i] = convert(in->m_pPoints[i]);
    if (out->m_pCodes) out->m_pCodes[i] = in->m_pCodes[i];
  }
  out->m_nCount = in->m_nCount;
  return 1;
}

}  // namespace

int C_Plane::ConvertPolygonToPlaneCoordinates(const PolyLine3D* in, PolyLine2D* out) const {
  return ConvertPolygon(in, out, [this](dPoint3D p) { return ConvertToPlaneCoordinates(p); });
}

int C_Plane::ConvertPolygonFromPlaneCoordinates(const PolyLine2D* in, PolyLine3D* out) const {
  return ConvertPolygon(in, out, [this](dPoint2D p) { return ConvertFromPlaneCoordinates(p); });
}

int C_Plane::ProjectPolygonOnPlane(const PolyLine3D* in, PolyLine3D* out) const {
  // ConvertPolygon releases out's storage before it reads in, so working in place needs a copy as
  // the source. The nested call sees two different objects and does not come back here.
  if (in == out) {
    const PolyLine3D copy(*in);
    return ProjectPolygonOnPlane(&copy, out);
  }
  return ConvertPolygon(in, out, [this](dPoint3D p) { return ProjectPointOnPlane(p); });
}

int C_Plane::PolygonChangeZ(PolyLine3D* polygon) const {
  // Upright planes are turned away before the loop, so the GetZ calls below cannot fail halfway
  // through the polygon.
  if (!polygon || std::fabs(C) < kGeomEpsilon) return 0;
  for (int i = 0; i < polygon->m_nCount; ++i) GetZ(&polygon->m_pPoints[i]);
  return 1;
}

int C_Plane::CheckIfPolygonOnPlane(const PolyLine3D* polygon, double tolerance) const {
  if (!polygon) return 0;
  const double tol = std::max(tolerance, kGeomEpsilon);
  for (int i = 0; i < polygon->m_nCount; ++i)
    if (!(DistancePointPlane(polygon->m_pPoints[i]) <= tol)) return 0;
  return 1;
}

int C_Plane::CheckIfPolygonZOnPlane(const PolyLine3D* polygon, double tolerance) const {
  if (!polygon || std::fabs(C) < kGeomEpsilon) return 0;
  const double tol = std::max(tolerance, kGeomEpsilon);
  for (int i = 0; i < polygon->m_nCount; ++i) {
    const dPoint3D& p = polygon->m_pPoints[i];
    // Measures along z, not along the normal, so it is stricter on slopes: a point 1 above the
    // plane z = x is off by 1 here but by about 0.707 in CheckIfPolygonOnPlane.
    if (!(std::fabs(p.z - GetZ(p.x, p.y)) <= tol)) return 0;
  }
  return 1;
}

// The second argument is never negative, so the angle stays within -pi/2 to pi/2, and scaling the
// coefficients by a positive factor does not alter it. Planes built from points have C at or below
// zero: z = x gives -pi/4.
double C_Plane::GetZangle() const { return std::atan2(C, std::sqrt(A * A + B * B)); }
