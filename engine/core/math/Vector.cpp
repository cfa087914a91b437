#include "engine/core/math/Vector.h"

#include <cmath>
#include <initializer_list>

float vector::magnitude() const { return std::sqrt(sqrmag()); }

vector& vector::normalize() {
  const float m = magnitude();
  if (m < 1e-7f) {
    *this = XAxis;
    return *this;
  }
  x /= m;
  y /= m;
  z /= m;
  return *this;
}

bool vector::checknan() const {
  constexpr float kLimit = 10000000.0f;
  for (float c : {x, y, z}) {
    // A NaN fails every comparison, so "not within the limit" catches it.
    if (!(std::fabs(c) <= kLimit)) return true;
  }
  return false;
}
