/*
 * Builds, composes, applies and blends rotation quaternions. Composition and vector rotation both
 * run through the one Hamilton product. lerp ends in normalize, so its linear blend also comes out
 * at unit length.
 */
#include "engine/core/math/Quaternion.h"

#include <cmath>

quaternion::quaternion(const vector& axis, float angle) {
  const float s = std::sin(angle / 2);
  w = std::cos(angle / 2);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
}

quaternion& quaternion::normalize() {
  const float length = std::sqrt(dot(*this));
  // Also catches a NaN length, which fails the comparison.
  if (!(length > 1e-7f)) {
    *this = quaternion();
    return *this;
  }
  w /= length;
  x /= length;
  y /= length;
  z /= length;
  return *this;
}

quaternion quaternion::operator*(const quaternion& q) const {
  return {w * q.w - x * q.x - y * q.y - z * q.z,
          w * q.x + x * q.w + y * q.z - z * q.y,
          w * q.y - x * q.z + y * q.w + z * q.x,
          w * q.z + x * q.y - y * q.x + z * q.w};
}

quaternion& quaternion::operator*=(const quaternion& q) {
  *this = *this * q;
  return *this;
}

void quaternion::ApplyRotation(vector* out, const vector& v) const {
  // The conjugate serves as the inverse, which holds only at unit length: a quaternion of length 2
  // would also scale v by 4.
  const quaternion r = *this * quaternion(0, v.x, v.y, v.z) * quaternion(w, -x, -y, -z);
  *out = vector(r.x, r.y, r.z);
}

quaternion quaternion::lerp(const quaternion& q, float t) const {
  quaternion to = q;
  float d = dot(q);
  if (d < 0) {
    // The same rotation the other way round: take the shorter arc.
    to = quaternion(-q.w, -q.x, -q.y, -q.z);
    d = -d;
  }
  float a = 1 - t;
  float b = t;
  // Near d = 1 the divisor s vanishes, and the weights would become 0 / 0; below this bound s
  // stays above 0.14.
  if (d < 0.99f) {
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    a = std::sin((1 - t) * theta) / s;
    b = std::sin(t * theta) / s;
  }
  quaternion r(a * w + b * to.w, a * x + b * to.x, a * y + b * to.y, a * z + b * to.z);
  return r.normalize();
}
