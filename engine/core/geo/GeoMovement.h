// CGeoMovement: the base of the movement models that answer geodetic
// questions in the coordinate model of the open terrain: where a point ends
// up when moved by distances along an oriented frame, the distance between
// two points, the pitch and yaw that aim from one point at another, and the
// average of points. CMeterMove works on a flat metric world, CLatLongMove on
// the sphere of radius kEarthRadius, CLatLongTangLocalMove in the tangent
// plane at a base point.
//
// Points are (x, height, z) in metres in the flat models and (longitude,
// height, latitude) in degrees and metres in the spherical one. Angles given
// and returned are degrees. The frame's axes are the rows of `orientation`:
// a move by (a, b, c) goes a to the right along the first axis (+x, east),
// b along the second (up at zero pitch) and c forward, against the third
// (-z, north on the sphere and in the tangent plane); those directions hold
// at zero angles, and a positive yaw turns forward towards the left (west).
//
// Every MovePosition starts again from the base of the last SetBase, so moves
// never accumulate; GetNewPosition reads the result.
//
// Threads: no lock; the working state lives in the fields, so one object
// serves one thread at a time (the browser's thread).
#pragma once

#include "engine/core/math/Constants.h"
#include "engine/core/math/Mat.h"
#include "engine/core/math/Point3.h"

class CGeoMovement {
 public:
  virtual ~CGeoMovement() = default;

  virtual void SetBase(const Point3* base, double pitch, double yaw, double roll) = 0;
  virtual void MovePosition(double a, double b, double c) = 0;
  // The moved point, and the yaw after the move (degrees).
  virtual void GetNewPosition(Point3* position, double* yaw) = 0;
  // Conversions between geographic points and metres; 1 when done. The base
  // converts nothing: 0, nothing written.
  virtual int LatLong2Meter(const Point3* in, Point3* out);
  virtual int Meter2LatLong(const Point3* in, Point3* out);
  // The pitch and yaw that aim from the base point (or from) at to.
  virtual void AimToPosition(const Point3* to, double* pitch, double* yaw) = 0;
  virtual void AimToPosition(const Point3* from, const Point3* to, double* pitch, double* yaw) = 0;
  virtual double CalcDist(const Point3* a, const Point3* b) = 0;
  // The mean of count consecutive (x, y, z) triples.
  virtual void Average(const double* points, int count, double* result) = 0;

 protected:
  CGeoMovement(int mirrorX, int mirrorZ) : mirrorX(mirrorX), mirrorZ(mirrorZ) {}

  // Rebuilds orientation: the identity turned by pitch (about x), yaw (about
  // y) and roll (about z); then the third column negated when mirrorZ is set
  // and the first column when mirrorX is set.
  void CalculateMat();
  // The pitch of a straight line of length d that climbs dh: asin(dh / d)
  // in degrees, the quotient clamped to [-1, 1]; 0 when d is not positive.
  static double PitchOf(double dh, double d);
  // To be called by a model that writes orientation other than through
  // CalculateMat, so that the next CalculateMat does not take it for its
  // last matrix.
  void OrientationWritten() { m_bOrientationIsLast = false; }

  Point3 position;   // flat: metres; spherical: unit vector towards the point
  CMat orientation;  // the frame's axes, one per row
  double yaw = 0;
  double pitch = 0;
  double roll = 0;
  int mirrorX;  // the database's x axis runs backwards
  int mirrorZ;  // the database's z (north-south) axis runs backwards

 private:
  // The last matrix CalculateMat built and what it was built from: moves
  // from one place in one frame (a vehicle's probes) turn the same angles
  // again and again.
  CMat m_LastMat;
  double m_LastAngles[3] = {0, 0, 0};
  int m_LastMirror[2] = {0, 0};
  bool m_bHasLast = false;
  bool m_bOrientationIsLast = false;  // orientation equals m_LastMat
};

// Wraps a longitude or yaw: w = value + 180; fmod(w, 360) - 180 when w is 0
// or more, else 180 - fmod(|w|, 360).
double WrapDegrees(double value);
