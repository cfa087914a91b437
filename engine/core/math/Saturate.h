// Doubles to whole numbers without undefined behaviour: values from callers
// and files may be NaN, infinite or far beyond an integer's range. A value
// is truncated towards zero and saturated at the type's bounds; NaN is 0.
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>

// True when value truncates to a whole number of T without leaving T's range.
template <typename T>
constexpr bool FitsWhole(double value) {
  return value == value && value > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
         value < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
}

// value truncated and held within T's range; NaN is 0.
template <typename T>
constexpr T SaturateCast(double value) {
  if (value != value) return 0;
  if (FitsWhole<T>(value)) return static_cast<T>(value);
  return value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// True when every value is a finite number: the engine's entries refuse NaN
// and infinities from callers before they reach any arithmetic.
inline bool AllFinite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The same for count values at values (a null array holds none).
inline bool AllFinite(const double* values, long long count) {
  for (long long i = 0; values != nullptr && i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}
