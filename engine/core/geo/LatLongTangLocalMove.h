// CLatLongTangLocalMove: the flat metric model laid in the tangent plane at a
// base point. Geographic points (longitude, height, latitude) convert to
// plane metres through earth-centred metres (CLatLongMove's frame):
//   plane = toPlane (E + toPlane translation),
//   E     = toEarth plane + toEarth translation.
// Each transform is a 4 x 4 matrix of doubles: the upper-left 3 x 3 a
// rotation applied row by row, the first three values of the fourth row a
// translation. Until SetTransforms both are the identity, so the plane is the
// earth-centred frame itself. Moves, aims, distances and averages are the
// flat model's, in plane metres. Threads: see CGeoMovement.
#pragma once

#include "engine/core/geo/MeterMove.h"

class CLatLongTangLocalMove : public CMeterMove {
 public:
  using Transform = double[4][4];

  CLatLongTangLocalMove(int mirrorX, int mirrorZ);

  // Installs the two transforms (built by the coordinate system that owns
  // the model).
  void SetTransforms(const Transform toPlane, const Transform toEarth);

  // Geographic point to plane metres. 1.
  int LatLong2Meter(const Point3* in, Point3* out) override;
  // Plane metres to a geographic point (longitude not wrapped). 1.
  int Meter2LatLong(const Point3* in, Point3* out) override;
  // base is geographic; the flat base is its plane point.
  void SetBase(const Point3* base, double pitch, double yaw, double roll) override;
  // The moved point as a geographic point, longitude and yaw wrapped.
  void GetNewPosition(Point3* position, double* yaw) override;

 private:
  double toPlane[4][4];
  double toEarth[4][4];
};
