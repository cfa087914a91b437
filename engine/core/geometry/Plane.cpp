// C_Plane: building from points and heights.
#include "engine/core/geometry/Plane.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/geometry/PolyLine3D.h"

namespace {

dPoint3D Sub(dPoint3D a, dPoint3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
dPoint3D Add(dPoint3D a, dPoint3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
dPoint3D CrossProduct(dPoint3D a, dPoint3D b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(dPoint3D a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The unit vector along a; a vector whose components are all about zero is
// scaled up first. False when it has no length.
bool UnitOf(dPoint3D a, dPoint3D* unit) {
  if (std::fabs(a.x) < kGeomEpsilon && std::fabs(a.y) < kGeomEpsilon && std::fabs(a.z) < kGeomEpsilon)
    a = {a.x / kGeomEpsilon, a.y / kGeomEpsilon, a.z / kGeomEpsilon};
  const double length = Length(a);
  if (!(length >= kGeomEpsilon)) return false;
  *unit = {a.x / length, a.y / length, a.z / length};
  return true;
}

}  // namespace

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

int C_Plane::SetPoints(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                       double z3) {
  return SetPoints(dPoint3D{x1, y1, z1}, dPoint3D{x2, y2, z2}, dPoint3D{x3, y3, z3});
}

int C_Plane::SetPoints(dPoint3D p1, dPoint3D p2, dPoint3D p3) {
  m_bValid = 0;
  P1 = p1;
  P2 = p2;
  P3 = p3;
  if (!BuildAxes() || !BuildCoefficients() || !Normalise()) return 0;
  m_bValid = 1;
  return 1;
}

int C_Plane::SetPoints(const dPoint3D* points, int n) {
  m_bValid = 0;
  if (!points || n < 3) return 0;
  const dPoint3D& p0 = points[0];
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
  const dPoint3D v = CrossProduct(u, n);
  if (!UnitOf(u, &U) || !UnitOf(v, &V)) return 0;
  P2 = Add(P1, U);
  P3 = Add(P1, V);
  return 1;
}

int C_Plane::BuildCoefficients() {
  const double x1 = P1.x, y1 = P1.y, z1 = P1.z, x2 = P2.x, y2 = P2.y, z2 = P2.z, x3 = P3.x, y3 = P3.y, z3 = P3.z;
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

double C_Plane::GetZ(double x, double y) const {
  if (std::fabs(C) < kGeomEpsilon) return 0;
  return -(A * x + B * y + D) / C;
}

int C_Plane::GetZ(dPoint3D* point) const {
  if (std::fabs(C) < kGeomEpsilon) return 0;
  point->z = GetZ(point->x, point->y);
  return 1;
}
