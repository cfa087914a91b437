#include "engine/core/geo/GeoMovement.h"

#include <algorithm>
#include <cmath>

int CGeoMovement::LatLong2Meter(const Point3*, Point3*) { return 0; }

int CGeoMovement::Meter2LatLong(const Point3*, Point3*) { return 0; }

void CGeoMovement::CalculateMat() {
  orientation.Init(1, 1);
  orientation.RotXYZ(pitch * kDegToRad, yaw * kDegToRad, roll * kDegToRad);
  for (int r = 0; r < 3; ++r) {
    if (mirrorZ) orientation.m[3 * r + 2] = -orientation.m[3 * r + 2];
    if (mirrorX) orientation.m[3 * r] = -orientation.m[3 * r];
  }
}

double CGeoMovement::PitchOf(double dh, double d) {
  if (!(d > 0)) return 0;
  return std::asin(std::clamp(dh / d, -1.0, 1.0)) * kRadToDeg;
}

double WrapDegrees(double value) {
  const double w = value + 180;
  if (w >= 0) return std::fmod(w, 360) - 180;
  return 180 - std::fmod(std::fabs(w), 360);
}
