#include "engine/render/terrain/mesh/RayIntersect.h"

#include <cmath>

#include "engine/core/math/Vec3.h"

namespace {

constexpr double kEpsilon = 1e-6;
constexpr double kUpper = 1.000001;


// The common part of both triangle tests: edges, the determinant and its
// inverse. False when the ray is parallel to the plane.
struct TriangleSetup {
  double e1[3], e2[3], p[3], s[3], inv = 0;
  bool Init(const double* origin, const double* dir, const double* a, const double* b, const double* c) {
    vec3::Sub(b, a, e1);
    vec3::Sub(c, a, e2);
    vec3::Cross(dir, e2, p);
    const double det = vec3::Dot(e1, p);
    if (std::fabs(det) < kEpsilon) return false;
    inv = 1.0 / det;
    vec3::Sub(origin, a, s);
    return true;
  }
  // The program's sign: positive behind the origin along dir.
  double T(const double* q) const { return -vec3::Dot(e2, q) * inv; }
};

}  // namespace

int RaySphereIntersect(const double* origin, const double* dir, double radius, double* point, double* t) {
  point[0] = point[1] = point[2] = 0;
  *t = 0;
  const double g = -vec3::Dot(origin, dir);
  const double e = vec3::Dot(origin, origin);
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
  const double uu = vec3::Dot(m.s, m.p) * m.inv;
  if (uu < -kEpsilon || uu > kUpper) return 0;
  double q[3];
  vec3::Cross(m.s, m.e1, q);
  const double vv = vec3::Dot(dir, q) * m.inv;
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
  vec3::Cross(m.s, m.e1, q);
  *t = m.T(q);
  return 1;
}
