// CLatLongMove: the movement model on the sphere of radius kEarthRadius.
// Points are (longitude, height, latitude) in degrees and metres. Earth-
// centred metres: x = -r cos(lat) sin(lon), y = r sin(lat), z = r cos(lat)
// cos(lon), with r = kEarthRadius + height (y towards the north pole, z
// through longitude 0).
//
// The model keeps a current point; LatLong2Meter, Meter2LatLong, CalcDist,
// AimToPosition and Average move it as a side effect. Threads: see
// CGeoMovement.
#pragma once

#include "engine/core/geo/GeoMovement.h"

class CLatLongMove : public CGeoMovement {
 public:
  // Base at (0, 0, 0) with all angles 0.
  CLatLongMove(int mirrorX, int mirrorZ);

  // Makes in the current point and writes its earth-centred metres. 1.
  int LatLong2Meter(const Point3* in, Point3* out) override;
  // Makes in (earth-centred metres) the current point and writes its
  // (longitude, height, latitude). The longitude is not wrapped: it lies in
  // [-270, 90]; it is 0 at a pole. The earth's centre gives (0, -kEarthRadius,
  // 0). 1.
  int Meter2LatLong(const Point3* in, Point3* out) override;
  void SetBase(const Point3* base, double pitch, double yaw, double roll) override;
  // From the base: c along the frame's third axis, then -a along the first,
  // then -b along the second, each step along a great circle (its vertical
  // part changing the radius), the yaw corrected for the turn of the local
  // north on the way.
  void MovePosition(double a, double b, double c) override;
  // The current point, longitude and yaw wrapped (WrapDegrees).
  void GetNewPosition(Point3* position, double* yaw) override;
  void AimToPosition(const Point3* to, double* pitch, double* yaw) override;
  void AimToPosition(const Point3* from, const Point3* to, double* pitch, double* yaw) override;
  // The arc at the mean radius combined with the height difference; the
  // straight line below about 2.24 m.
  double CalcDist(const Point3* a, const Point3* b) override;
  // The mean direction of the points on the sphere and their mean height; a
  // count of 0 or less leaves result as it is.
  void Average(const double* points, int count, double* result) override;

 protected:
  // Sets the current point from geographic degrees and metres.
  void SetCurrent(const Point3& geo);
  // Sets longitude and latitude from the unit vector position, and height
  // from radius.
  void SetCurrentFromPosition();
  // The current point in degrees and metres.
  Point3 Current() const;
  // One step of MovePosition along the frame's axis row by amount.
  void Step(int row, double amount, bool f1, bool f2);
  // After a step: turns the yaw by the angle between the great circle that
  // was travelled (normal n) and the axis's great circle at the new point.
  void CorrectHeading(const Point3& axis, const Point3& n, bool f1, bool f2);

  CMat baseOrientation;
  double baseYaw = 0;
  double longitude = 0;  // radians
  double height = 0;     // metres
  double latitude = 0;   // radians
  Point3 direction;      // unit vector of the current step
  double radius = kEarthRadius;
  double baseLongitude = 0;  // radians
  double baseHeight = 0;
  double baseLatitude = 0;  // radians
  double moveA = 0;
  double moveB = 0;
  double moveC = 0;
};
