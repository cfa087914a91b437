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
    // Written as the accepting test so that a NaN ray or triangle is refused.
    if (!(std::fabs(det) >= kEpsilon)) return false;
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
  // The accepting test, so that a NaN ray or radius is no hit.
  if (!((g >= 0 || e <= r2) && r2 >= e - g * g)) return 0;
  const double l = std::sqrt(r2 - (e - g * g));
  *t = (r2 < e) ? g - l : g + l;
  for (int k = 0; k < 3; ++k) point[k] = origin[k] + *t * dir[k];
  return 1;
}

int RayTriangleIntersect(const double* origin, const double* dir, const double* a, const double* b, const double* c,
                         double* t, double* u, double* v) {
  TriangleSetup m;
  if (!m.Init(origin, dir, a, b, c)) return 0;
  // The accepting comparisons: a NaN coordinate fails them, so a NaN ray or
  // triangle is no hit (rejecting through < and > would let NaN through).
  const double uu = vec3::Dot(m.s, m.p) * m.inv;
  if (!(uu >= -kEpsilon && uu <= kUpper)) return 0;
  double q[3];
  vec3::Cross(m.s, m.e1, q);
  const double vv = vec3::Dot(dir, q) * m.inv;
  if (!(vv >= -kEpsilon && uu + vv <= kUpper)) return 0;
  const double tt = m.T(q);
  if (std::isnan(tt)) return 0;
  *t = tt;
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
  const double tt = m.T(q);
  if (std::isnan(tt)) return 0;  // a NaN origin meets no plane
  *t = tt;
  return 1;
}

namespace {

void CrossF(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float DotF(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int rayIntersects2Triangles(const float* direction, const float* toOrigin, const float* edge1, const float* edge2,
                            double* t) {
  float p[3];
  CrossF(direction, edge2, p);
  const float det = DotF(edge1, p);
  if (det > -0.00001f && det < 0.00001f) return 0;
  const float u = DotF(toOrigin, p) / det;
  if (u < 0.0f || u > 1.0f) return 0;
  float q[3];
  CrossF(toOrigin, edge1, q);
  const float v = DotF(direction, q) / det;
  if (v < 0.0f || v > 1.0f) return 0;
  const float tt = DotF(edge2, q) / det;
  *t = tt;
  return tt > 0.0f ? 1 : 0;
}

int rayIntersects2TriangleUN(const float* origin, const float* direction, const float* p0, const float* p1,
                             const float* p2, double* t) {
  const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  const float s[3] = {origin[0] - p0[0], origin[1] - p0[1], origin[2] - p0[2]};
  return rayIntersects2Triangles(direction, s, e1, e2, t);
}
