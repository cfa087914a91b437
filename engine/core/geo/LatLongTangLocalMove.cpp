/*
 * Lets the flat movement model take and return geographic points. A base passes through sphere
 * metres into plane metres, the inherited code moves position there, and GetNewPosition converts
 * it back to degrees. The two matrices are stored as given, so SetTransforms must get a pair that
 * undo each other, before SetBase, because the base is kept as a plane point.
 */
#include "engine/core/geo/LatLongTangLocalMove.h"

#include <algorithm>

#include "engine/core/geo/LatLongMove.h"

namespace {

void SetIdentity(double t[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t[r][c] = r == c ? 1 : 0;
}

// Each output component is a row of t's rotation times p.
Point3 Rotate(const double t[4][4], const Point3& p) {
  return {t[0][0] * p.x + t[0][1] * p.y + t[0][2] * p.z,
          t[1][0] * p.x + t[1][1] * p.y + t[1][2] * p.z,
          t[2][0] * p.x + t[2][1] * p.y + t[2][2] * p.z};
}

Point3 Translated(const double t[4][4], const Point3& p) {
  return {p.x + t[3][0], p.y + t[3][1], p.z + t[3][2]};
}

}  // namespace

CLatLongTangLocalMove::CLatLongTangLocalMove(int mirrorX, int mirrorZ)
    : CMeterMove(mirrorX, mirrorZ) {
  SetIdentity(toPlane);
  SetIdentity(toEarth);
}

void CLatLongTangLocalMove::SetTransforms(const Transform plane, const Transform earth) {
  std::copy(&plane[0][0], &plane[0][0] + 16, &toPlane[0][0]);
  std::copy(&earth[0][0], &earth[0][0] + 16, &toEarth[0][0]);
}

int CLatLongTangLocalMove::LatLong2Meter(const Point3* in, Point3* out) {
  // Converting moves a sphere model's current point, so a fresh one is used and this model's
  // position stays as it is.
  CLatLongMove sphere(0, 0);
  Point3 earth;
  sphere.LatLong2Meter(in, &earth);
  *out = Rotate(toPlane, Translated(toPlane, earth));
  return 1;
}

int CLatLongTangLocalMove::Meter2LatLong(const Point3* in, Point3* out) {
  CLatLongMove sphere(0, 0);
  // Rotates first and translates second, the reverse of LatLong2Meter. Without rotation, a toPlane
  // translation of (0, 0, -5) takes z 8 to 3, and toEarth needs (0, 0, 5) to bring back 8.
  const Point3 earth = Translated(toEarth, Rotate(toEarth, *in));
  return sphere.Meter2LatLong(&earth, out);
}

void CLatLongTangLocalMove::SetBase(const Point3* base, double pitch, double yaw, double roll) {
  Point3 plane;
  LatLong2Meter(base, &plane);
  CMeterMove::SetBase(&plane, pitch, yaw, roll);
}

void CLatLongTangLocalMove::GetNewPosition(Point3* out, double* outYaw) {
  Meter2LatLong(&position, out);
  out->x = WrapDegrees(out->x);
  *outYaw = WrapDegrees(yaw);
}
