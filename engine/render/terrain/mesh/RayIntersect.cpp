#include "engine/render/terrain/mesh/RayIntersect.h"

#include <cmath>

namespace {

constexpr double kEpsilon = 1e-6;
constexpr double kUpper = 1.000001;

void Sub(const double* a, const double* b, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The common part of both triangle tests: edges, the determinant and its
// inverse. False when the ray is parallel to the plane.
struct TriangleSetup {
  double e1[3], e2[3], p[3], s[3], inv = 0;
  bool Init(const double* origin, const double* dir, const double* a, const double* b, const double* c) {
    Sub(b, a, e1);
    Sub(c, a, e2);
    Cross(dir, e2, p);
    const double det = Dot(e1, p);
    if (std::fabs(det) < kEpsilon) return false;
    inv = 1.0 / det;
    Sub(origin, a, s);
    return true;
  }
  // The program's sign: positive behind the origin along dir.
  double T(const double* q) const { return -Dot(e2, q) * inv; }
};

}  // namespace

int RaySphereIntersect(const double* origin, const double* dir, double radius, double* point, double* t) {
  point[0] = point[1] = point[2] = 0;
  *t = 0;
  const double g = -Dot(origin, dir);
  const double e = Dot(origin, origin);
  const double r2 = radius * radius;
  if ((g < 0 && e > r2) || r2 < e - g * g) return 0;
  const double l = std::sqrt(r2 - (e - g * g));
  *t = (r2 < e) ? g - l : g + l;
  for (int k = 0; k < 3; ++k) point[k] = origin[k] + *t * dir[k];
  return 1;
}

int RayTriangleIntersect(const double* origin, const double* dir, const double* a, const double* b, const double* c,
                         double* t, double* u, double* v) {
  TriangleSetup m;
  if (!m.Init(origin, dir, a, b, c)) return 0;
  const double uu = Dot(m.s, m.p) * m.inv;
  if (uu < -kEpsilon || uu > kUpper) return 0;
  double q[3];
  Cross(m.s, m.e1, q);
  const double vv = Dot(dir, q) * m.inv;
  if (vv < -kEpsilon || uu + vv > kUpper) return 0;
  *t = m.T(q);
  *u = uu;
  *v = vv;
  return 1;
}

int RayTriangleIntersectMin(const double* origin, const double* dir, const double* a, const double* b,
                            const double* c, double* t) {
  TriangleSetup m;
  if (!m.Init(origin, dir, a, b, c)) return 0;
  double q[3];
  Cross(m.s, m.e1, q);
  *t = m.T(q);
  return 1;
}
