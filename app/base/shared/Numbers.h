// The reading of decimal integers from texts the application is given: as
// atoi and "%d" read them, but a number beyond int is clamped to its range
// instead of being undefined. And the test of a position, height, angle,
// distance or speed that comes from outside (a page call, a project record).
#pragma once

#include <climits>
#include <cmath>
#include <cstdlib>

// No coordinate, height, angle, distance or speed of a terrain comes near
// this; larger numbers only overflow the camera's arithmetic.
inline constexpr double kOvPlaceNumberLimit = 1e12;

// Whether an outside number of a place or view can be used: finite and
// within kOvPlaceNumberLimit.
inline bool OvUsablePlaceNumber(double value) {
  return std::isfinite(value) && std::fabs(value) <= kOvPlaceNumberLimit;
}

// The number at the start of text (leading white space skipped); end, when
// given, takes the position after it (text itself when there is none).
inline int OvReadInt(const char* text, char** end = nullptr) {
  const long value = std::strtol(text, end, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
