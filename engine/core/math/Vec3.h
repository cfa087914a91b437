// Small helpers on three-component double vectors held as arrays
// (double[3]): difference, dot and cross products, length and
// normalisation. Plain functions; any thread.
#pragma once

#include <cmath>

namespace vec3 {

// out = a - b.
inline void Sub(const double* a, const double* b, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

inline double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out = a x b; out must not be a or b.
inline void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

inline double Length(const double* p) { return std::sqrt(Dot(p, p)); }

// Divides v by its length; a vector of length 0 stays as it is.
inline void Normalise(double* v) {
  const double length = Length(v);
  if (length <= 0) return;
  for (int k = 0; k < 3; ++k) v[k] /= length;
}

}  // namespace vec3
