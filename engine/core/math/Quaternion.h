// quaternion: the engine's single-precision rotation quaternion, stored in
// the order w, x, y, z (w the scalar part). A plain value; any thread.
#pragma once

#include "engine/core/math/Vector.h"

struct quaternion {
  float w = 1;
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr quaternion() = default;
  constexpr quaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}
  // The rotation by angle radians about axis: w = cos(angle / 2) and
  // (x, y, z) = axis sin(angle / 2). The axis is taken as given, not
  // normalised, so only a unit axis gives a unit quaternion.
  quaternion(const vector& axis, float angle);

  // Divides by the length; a length of 1e-7 or less gives (1, 0, 0, 0).
  quaternion& normalize();
  // The Hamilton product this x q: the rotation q first, then this.
  quaternion operator*(const quaternion& q) const;
  quaternion& operator*=(const quaternion& q);
  // out = the vector part of this x (0, v) x (w, -x, -y, -z): v rotated by
  // a unit quaternion. out may be &v.
  void ApplyRotation(vector* out, const vector& v) const;
  // The spherical interpolation from this (t = 0) to q (t = 1) along the
  // shorter arc, normalised; nearly equal quaternions (a dot product of 0.99
  // or more) are blended linearly before normalising.
  quaternion lerp(const quaternion& q, float t) const;

  float dot(const quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
};
