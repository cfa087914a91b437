// MatRot: the planar rotation of a coordinate pair that every orientation
// matrix of the engine is built from (one pair of columns per row at a time).
// Pure functions; any thread.
#pragma once

// Rotates (x, y) in place by angle radians: x := x cos a - y sin a,
// y := y cos a + x sin a, both from the old values.
void MatRot(double& x, double& y, double angle);
// The same on floats: the cosine and sine are computed in double and rounded
// to float, the arithmetic is done in float.
void MatRot(float& x, float& y, double angle);

// The same with the angle's cosine c and sine s given, for a caller that
// turns several pairs by one angle (a matrix's three rows) and so computes
// them once.
template <typename T>
inline void MatRot(T& x, T& y, T c, T s) {
  const T x0 = x;
  const T y0 = y;
  x = x0 * c - y0 * s;
  y = y0 * c + x0 * s;
}
