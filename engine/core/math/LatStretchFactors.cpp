#include "engine/core/math/LatStretchFactors.h"

#include <cmath>

void LatStretchFactors(double c, double* horizontal, double* vertical) {
  if (!(c > 0)) c = 0;  // also catches NaN
  // Capped when sqrt(1 / c) > 1.55. The cap is applied as (1.55 c, 1.55),
  // which equals c sqrt(1/c) x 1.55 / sqrt(1/c) without ever forming the
  // infinite sqrt(1/c) of a pole.
  const double v = c > 0 ? std::sqrt(1.0 / c) : INFINITY;
  if (v > kMaxLatStretch) {
    *vertical = kMaxLatStretch;
    *horizontal = kMaxLatStretch * c;
    return;
  }
  *vertical = v;
  *horizontal = c * v;
}
