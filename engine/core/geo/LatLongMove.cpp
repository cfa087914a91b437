#include "engine/core/geo/LatLongMove.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = 90.0 * kDegToRad;
// A plane normal counts as found from this length on.
constexpr double kMinNormal = 1e-9;
// Below this squared chord (about 2.24 m) a distance is the straight line.
constexpr double kStraightLineSquared = 5.0;

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Point3 Cross(const Point3& u, const Point3& w) {
  return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

double Length(const Point3& p) { return std::hypot(p.x, p.y, p.z); }

Point3 Scaled(const Point3& p, double s) { return {p.x * s, p.y * s, p.z * s}; }

// The normal u x w, normalised; false when it is shorter than kMinNormal.
bool Normal(const Point3& u, const Point3& w, Point3* n) {
  *n = Cross(u, w);
  const double length = Length(*n);
  if (length < kMinNormal) return false;
  n->Div(length);
  return true;
}

// The unit vector from the earth's centre towards (lon, lat), radians.
Point3 UnitVector(double lon, double lat) {
  return {-std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
}

// A vector of the local frame at (lon, lat) in earth coordinates: the
// identity turned about y by the longitude and about x by 90 degrees plus the
// latitude, applied to v.
Point3 LocalToEarth(double lon, double lat, const Point3& v) {
  CMat m;
  m.Roty(lon).Rotx(kHalfPi + lat);
  Point3 out;
  m.Mult(&v, &out);
  return out;
}

// The inverse of LocalToEarth.
Point3 EarthToLocal(double lon, double lat, const Point3& v) {
  CMat m;
  m.Rotx(-(kHalfPi + lat)).Roty(-lon);
  Point3 out;
  m.Mult(&v, &out);
  return out;
}

Point3 Row(const CMat& m, int r) { return {m.m[3 * r], m.m[3 * r + 1], m.m[3 * r + 2]}; }

}  // namespace

CLatLongMove::CLatLongMove(int mirrorX, int mirrorZ) : CGeoMovement(mirrorX, mirrorZ) {
  const Point3 origin;
  CLatLongMove::SetBase(&origin, 0, 0, 0);
  SetCurrent(origin);
}

void CLatLongMove::SetCurrent(const Point3& geo) {
  longitude = geo.x * kDegToRad;
  height = geo.y;
  latitude = geo.z * kDegToRad;
  radius = kEarthRadius + height;
  position = UnitVector(longitude, latitude);
}

void CLatLongMove::SetCurrentFromPosition() {
  const Point3& p = position;
  // atan2 keeps full precision near the poles and near +-90 degrees of
  // longitude, where the equivalent asin forms lose half their digits.
  latitude = std::atan2(p.y, std::hypot(p.x, p.z));
  if (std::fabs(std::cos(latitude)) <= 1e-15) {
    longitude = 0;  // a pole
  } else {
    longitude = std::atan2(-p.x, p.z);
    // West of -90 or east of 90 the longitude runs on below -180: [-270, 90].
    if (p.z < 0 && longitude > 0) longitude -= 4 * kHalfPi;
  }
  height = radius - kEarthRadius;
}

Point3 CLatLongMove::Current() const {
  return {longitude * kRadToDeg, height, latitude * kRadToDeg};
}

int CLatLongMove::LatLong2Meter(const Point3* in, Point3* out) {
  SetCurrent(*in);
  *out = Scaled(position, radius);
  return 1;
}

int CLatLongMove::Meter2LatLong(const Point3* in, Point3* out) {
  radius = Length(*in);
  if (radius > 0) {
    position = Scaled(*in, 1 / radius);
  } else {
    // The earth's centre has no direction: latitude and longitude 0.
    position = {0, 0, 1};
  }
  SetCurrentFromPosition();
  *out = Current();
  return 1;
}

void CLatLongMove::SetBase(const Point3* base, double pitch, double yaw, double roll) {
  this->pitch = pitch;
  this->yaw = yaw;
  this->roll = roll;
  CalculateMat();
  baseLongitude = base->x * kDegToRad;
  baseHeight = base->y;
  baseLatitude = base->z * kDegToRad;
  baseYaw = yaw;
  baseOrientation = orientation;
}

void CLatLongMove::MovePosition(double a, double b, double c) {
  longitude = baseLongitude;
  height = baseHeight;
  latitude = baseLatitude;
  radius = kEarthRadius + height;
  position = UnitVector(longitude, latitude);
  yaw = baseYaw;
  orientation = baseOrientation;
  OrientationWritten();
  moveA = a;
  moveB = b;
  moveC = c;
  Step(2, c, std::sin(yaw * kDegToRad) < 0, c < 0);
  Step(0, -a, std::sin((yaw + 90) * kDegToRad) < 0, a > 0);
  Step(1, -b, std::sin(yaw * kDegToRad) < 0, b < 0);
}

void CLatLongMove::Step(int row, double amount, bool f1, bool f2) {
  if (amount == 0) return;
  const Point3 axis = Row(orientation, row);
  const Point3 v = LocalToEarth(longitude, latitude, axis);
  Point3 n;
  const bool turns = Normal(position, v, &n);
  if (turns) {
    direction = Cross(n, position);
    direction.Div(Length(direction));
  } else {
    direction = v;  // straight up or down: only the radius changes
  }
  const double e = kHalfPi - std::acos(std::clamp(Dot(position, v), -1.0, 1.0));
  const double r0 = radius;
  const double r1 = r0 + amount * std::sin(e);
  radius = r1;
  const double theta = amount * std::cos(e) / ((r0 + r1) / 2);
  position = Scaled(position, std::cos(theta));
  const Point3 along = Scaled(direction, std::sin(theta));
  position = {position.x + along.x, position.y + along.y, position.z + along.z};
  position.Div(Length(position));
  SetCurrentFromPosition();
  if (turns) CorrectHeading(axis, n, f1, f2);
}

void CLatLongMove::CorrectHeading(const Point3& axis, const Point3& n, bool f1, bool f2) {
  const Point3 w = LocalToEarth(longitude, latitude, axis);
  Point3 k;
  if (!Normal(position, w, &k)) return;
  // The angle between k and n (acos of their dot product), as atan2 so that
  // a heading that did not turn gives 0 and not the 1.5e-8 of acos(1 - ulp).
  double delta = std::atan2(Length(Cross(k, n)), Dot(k, n));
  if (delta == 0) return;
  if (latitude < 0) delta = -delta;
  if (f1) delta = -delta;
  if (f2) delta = -delta;
  yaw += delta * kRadToDeg;
  CalculateMat();
}

void CLatLongMove::GetNewPosition(Point3* out, double* outYaw) {
  *out = Current();
  out->x = WrapDegrees(out->x);
  *outYaw = WrapDegrees(yaw);
}

void CLatLongMove::AimToPosition(const Point3* to, double* outPitch, double* outYaw) {
  const Point3 base = {baseLongitude * kRadToDeg, baseHeight, baseLatitude * kRadToDeg};
  AimToPosition(&base, to, outPitch, outYaw);
}

void CLatLongMove::AimToPosition(const Point3* from, const Point3* to, double* outPitch,
                                 double* outYaw) {
  Point3 scratch;
  LatLong2Meter(to, &scratch);
  const Point3 pt = position;
  LatLong2Meter(from, &scratch);
  const Point3 pf = position;
  Point3 n;
  if (!Normal(pf, pt, &n)) {
    *outYaw = 0;  // the same or the opposite point
  } else {
    Point3 m = Cross(n, pf);
    m.Div(Length(m));
    const Point3 v = EarthToLocal(longitude, latitude, m);
    // asin(v.x), or 180 - asin(v.x) when v.z < 0, as one atan2: (-90, 270].
    double y = std::atan2(v.x, v.z);
    if (v.z < 0 && y < 0) y += 4 * kHalfPi;
    *outYaw = y * kRadToDeg;
  }
  *outPitch = PitchOf(to->y - from->y, CalcDist(from, to));
}

double CLatLongMove::CalcDist(const Point3* a, const Point3* b) {
  const double ra = kEarthRadius + a->y;
  const double rb = kEarthRadius + b->y;
  Point3 pa, pb;
  LatLong2Meter(a, &pa);
  const Point3 ua = position;
  LatLong2Meter(b, &pb);
  const Point3 ub = position;
  const Point3 chord = {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
  if (Dot(chord, chord) < kStraightLineSquared) return Length(chord);
  // The central angle: acos of the dot product of the unit vectors, taken as
  // atan2 so that short arcs keep their precision.
  const double angle = std::atan2(Length(Cross(ua, ub)), Dot(ua, ub));
  const double arc = std::fabs(angle) * (ra + rb) / 2;
  return std::hypot(arc, ra - rb);
}

void CLatLongMove::Average(const double* points, int count, double* result) {
  if (count <= 0) return;
  Point3 sum;
  double heights = 0;
  for (int i = 0; i < count; ++i) {
    const double* p = points + 3 * i;
    const Point3 u = UnitVector(p[0] * kDegToRad, p[2] * kDegToRad);
    sum = {sum.x + u.x * kEarthRadius, sum.y + u.y * kEarthRadius, sum.z + u.z * kEarthRadius};
    heights += p[1];
  }
  sum.Div(count);
  Point3 geo;
  Meter2LatLong(&sum, &geo);
  result[0] = WrapDegrees(geo.x);
  result[1] = heights / count;
  result[2] = geo.z;
}
