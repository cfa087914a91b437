#include "engine/core/geo/GeoMovement.h"

#include <algorithm>
#include <cmath>

int CGeoMovement::LatLong2Meter(const Point3*, Point3*) { return 0; }

int CGeoMovement::Meter2LatLong(const Point3*, Point3*) { return 0; }

void CGeoMovement::CalculateMat() {
  // The matrix depends on the angles and mirror flags alone: the same ones
  // again give the same matrix without its sines and cosines.
  // When orientation still holds that matrix (a flat model's frame between
  // moves) there is nothing to copy either.
  if (m_bHasLast && m_LastAngles[0] == pitch && m_LastAngles[1] == yaw && m_LastAngles[2] == roll &&
      m_LastMirror[0] == mirrorX && m_LastMirror[1] == mirrorZ) {
    if (!m_bOrientationIsLast) orientation = m_LastMat;
    m_bOrientationIsLast = true;
    return;
  }
  orientation.Init(1, 1);
  orientation.RotXYZ(pitch * kDegToRad, yaw * kDegToRad, roll * kDegToRad);
  for (int r = 0; r < 3; ++r) {
    if (mirrorZ) orientation.m[3 * r + 2] = -orientation.m[3 * r + 2];
    if (mirrorX) orientation.m[3 * r] = -orientation.m[3 * r];
  }
  m_LastMat = orientation;
  m_LastAngles[0] = pitch, m_LastAngles[1] = yaw, m_LastAngles[2] = roll;
  m_LastMirror[0] = mirrorX, m_LastMirror[1] = mirrorZ;
  m_bHasLast = true;
  m_bOrientationIsLast = true;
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
