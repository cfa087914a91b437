/*
 * Turns a vector through a temporary quaternion; the second function has no effect.
 */
#include "engine/core/math/Geometry.h"

#include "engine/core/math/Quaternion.h"

vector Geometry::Rotate(float angle, const vector& axis, const vector& v) {
  vector out;
  quaternion(axis, angle).ApplyRotation(&out, v);
  return out;
}

void BVClear87() {}
