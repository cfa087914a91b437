/*
 * Moves a point through flat space by straight-line arithmetic in an oriented frame. SetBase
 * stores a point and frame, MovePosition computes position from them, and GetNewPosition reads it.
 * SetBase leaves position alone, so a new base shows there only after MovePosition.
 */
#include "engine/core/geo/MeterMove.h"

#include <cmath>

CMeterMove::CMeterMove(int mirrorX, int mirrorZ) : CGeoMovement(mirrorX, mirrorZ) {
  const Point3 origin;
  CMeterMove::SetBase(&origin, 0, 0, 0);
  position = basePoint;
}

void CMeterMove::SetBase(const Point3* base, double pitch, double yaw, double roll) {
  this->pitch = pitch;
  this->yaw = yaw;
  this->roll = roll;
  CalculateMat();
  basePoint = *base;
  baseYaw = yaw;
  baseOrientation = orientation;
}

void CMeterMove::MovePosition(double a, double b, double c) {
  position = basePoint;
  yaw = baseYaw;
  orientation = baseOrientation;
  OrientationWritten();
  const double* m = orientation.m;
  // Each row of m is one axis, and c counts against the third: with the identity and base (0, 0,
  // 0), a move of (1, 2, 3) ends at (1, 2, -3).
  position.x += a * m[0] + b * m[3] - c * m[6];
  position.y += a * m[1] + b * m[4] - c * m[7];
  position.z += a * m[2] + b * m[5] - c * m[8];
}

void CMeterMove::GetNewPosition(Point3* out, double* outYaw) {
  *out = position;
  *outYaw = yaw;
}

void CMeterMove::AimToPosition(const Point3* to, double* outPitch, double* outYaw) {
  AimToPosition(&basePoint, to, outPitch, outYaw);
}

void CMeterMove::AimToPosition(const Point3* from, const Point3* to, double* outPitch,
                               double* outYaw) {
  // Unmirrored, a target towards -z gives yaw 0 and one towards -x gives 90; with mirrorZ, yaw 0
  // points towards +z.
  const double s = mirrorZ ? -1.0 : 1.0;
  *outYaw = std::atan2(from->x - to->x, s * (from->z - to->z)) * kRadToDeg;
  *outPitch = PitchOf(to->y - from->y, CalcDist(from, to));
}

double CMeterMove::CalcDist(const Point3* a, const Point3* b) {
  return std::hypot(a->x - b->x, a->y - b->y, a->z - b->z);
}

void CMeterMove::Average(const double* points, int count, double* result) {
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) sum[k] += points[3 * i + k];
  // Written only after the last read, so result may overlap points.
  for (int k = 0; k < 3; ++k) result[k] = count > 0 ? sum[k] / count : 0;
}
