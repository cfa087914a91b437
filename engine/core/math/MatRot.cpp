/*
 * Both overloads take cosine and sine in double, then call the header's template.
 */
#include "engine/core/math/MatRot.h"

#include <cmath>

void MatRot(double& x, double& y, double angle) {
  MatRot(x, y, std::cos(angle), std::sin(angle));
}

void MatRot(float& x, float& y, double angle) {
  MatRot(x, y, static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
}
