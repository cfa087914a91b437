// CMeterMove: the movement model of a flat metric database: points are
// (x, height, z) in metres, distances are straight lines. The mirror flags
// say whether the database's x and z axes run backwards. Threads: see
// CGeoMovement.
#pragma once

#include "engine/core/geo/GeoMovement.h"

class CMeterMove : public CGeoMovement {
 public:
  // Base at (0, 0, 0) with all angles 0.
  CMeterMove(int mirrorX, int mirrorZ);

  void SetBase(const Point3* base, double pitch, double yaw, double roll) override;
  // Starts again from the base (its point, yaw and orientation), then
  // position := base + a first axis + b second axis - c third axis; pitch and
  // roll stay as they are.
  void MovePosition(double a, double b, double c) override;
  void GetNewPosition(Point3* position, double* yaw) override;
  // yaw = atan2(from.x - to.x, s (from.z - to.z)) with s = -1 when mirrorZ is
  // set; the pitch of the straight line between them.
  void AimToPosition(const Point3* to, double* pitch, double* yaw) override;
  void AimToPosition(const Point3* from, const Point3* to, double* pitch, double* yaw) override;
  double CalcDist(const Point3* a, const Point3* b) override;
  // (0, 0, 0) for a count of 0 or less.
  void Average(const double* points, int count, double* result) override;

 protected:
  CMat baseOrientation;  // the frame of the last SetBase
  double baseYaw = 0;
  Point3 basePoint;
};
