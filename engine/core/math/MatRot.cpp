#include "engine/core/math/MatRot.h"

#include <cmath>

void MatRot(double& x, double& y, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double x0 = x;
  const double y0 = y;
  x = x0 * c - y0 * s;
  y = y0 * c + x0 * s;
}

void MatRot(float& x, float& y, double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  const float x0 = x;
  const float y0 = y;
  x = x0 * c - y0 * s;
  y = y0 * c + x0 * s;
}
