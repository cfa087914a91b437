// The tangent plane of a "LatLongTangLocal" system: x east, y up, z south,
// the base point at the origin, and conversions that return every nearby
// point, at base points all round the globe.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/LatLongMove.h"
#include "engine/core/geo/GeoSystem.h"

namespace {

constexpr double kTolerance = 1e-6;  // metres

// The extremes matter: 179.9 lies close enough to the date line, and 89.9 to the pole (about 11
// km), for the longer walks below to cross them.
const double kLongitudes[] = {-170, -30, 0, 30, 179.9};
const double kLatitudes[] = {-60, 0, 45, 89.9};

// Converts with a plain sphere model, separate from the tangent system under test. Points are
// compared in these earth-centred metres because near a pole a tiny distance can be a large
// difference in longitude.
Point3 Earth(const Point3& geo) {
  CLatLongMove sphere(0, 0);
  Point3 out;
  sphere.LatLong2Meter(&geo, &out);
  return out;
}

Point3 Geo(const Point3& earth) {
  CLatLongMove sphere(0, 0);
  Point3 out;
  sphere.Meter2LatLong(&earth, &out);
  return out;
}

double Distance(const Point3& a, const Point3& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The point reached from (lon, lat) at the given height by walking `arc`
// metres along the great circle that leaves it at `bearing` degrees (0 north,
// 90 east).
Point3 Walk(double lon, double lat, double height, double bearing, double arc) {
  const double l = lon * kDegToRad, p = lat * kDegToRad, b = bearing * kDegToRad;
  // Unit vectors at the start point, in axes where y runs through the north pole, longitude 0 lies
  // on +z and longitude 90 on -x. At longitude 0, latitude 0 they are up (0, 0, 1), north (0, 1,
  // 0) and east (-1, 0, 0).
  const double up[3] = {-std::cos(p) * std::sin(l), std::sin(p), std::cos(p) * std::cos(l)};
  const double north[3] = {std::sin(p) * std::sin(l), std::cos(p), -std::sin(p) * std::cos(l)};
  const double east[3] = {-std::cos(l), 0, -std::sin(l)};
  // The arc is measured at height 0: the height lengthens the radius but leaves the angle t as it
  // is.
  const double t = arc / kEarthRadius, r = kEarthRadius + height;
  double e[3];
  for (int i = 0; i < 3; ++i) {
    const double heading = north[i] * std::cos(b) + east[i] * std::sin(b);
    // Turns the up vector by t towards the heading. Both are unit vectors at right angles, so the
    // result keeps the length r and the height does not change along the walk.
    e[i] = r * (up[i] * std::cos(t) + heading * std::sin(t));
  }
  return Geo({e[0], e[1], e[2]});
}

class TangentFrameTest : public testing::Test {
 protected:
  void SetUp() override { ResetGeoDatabaseForTest(); }

  static Point3 ToPlane(CGeoSystem& system, const Point3& geo) {
    Point3 out;
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the test goes on
    // after a failed conversion.
    EXPECT_EQ(system.GetMovement()->LatLong2Meter(&geo, &out), 1);
    return out;
  }
  static Point3 FromPlane(CGeoSystem& system, const Point3& plane) {
    Point3 out;
    EXPECT_EQ(system.GetMovement()->Meter2LatLong(&plane, &out), 1);
    return out;
  }
  static void ExpectPlane(const Point3& got, double x, double y, double z) {
    EXPECT_NEAR(got.x, x, kTolerance);
    EXPECT_NEAR(got.y, y, kTolerance);
    EXPECT_NEAR(got.z, z, kTolerance);
  }
};

TEST_F(TangentFrameTest, AxesPointEastUpAndSouth) {
  for (double lon : kLongitudes) {
    for (double lat : kLatitudes) {
      SCOPED_TRACE(testing::Message() << "base " << lon << ", " << lat);
      const double base[3] = {lon, 0, lat};
      // The base is given as longitude, height, latitude, the same order as x, y, z of a
      // geographic Point3.
      CGeoSystem system(nullptr, "LatLongTangLocal", nullptr, nullptr, base);
      ExpectPlane(ToPlane(system, {lon, 0, lat}), 0, 0, 0);
      ExpectPlane(ToPlane(system, {lon, 10, lat}), 0, 10, 0);
      // One metre along the great circles north and east: the drop below the
      // plane is 1 / (2 R), far below the tolerance.
      ExpectPlane(ToPlane(system, Walk(lon, lat, 0, 0, 1)), 0, 0, -1);
      ExpectPlane(ToPlane(system, Walk(lon, lat, 0, 90, 1)), 1, 0, 0);
      // Bearing 225 is south-west, so one metre splits into 0.707 west, which is negative x, and
      // 0.707 south, which is positive z.
      ExpectPlane(ToPlane(system, Walk(lon, lat, 0, 225, 1)), -std::sqrt(0.5), 0, std::sqrt(0.5));
      const Point3 back = FromPlane(system, {0, 0, 0});
      EXPECT_LT(Distance(Earth(back), Earth({lon, 0, lat})), kTolerance);
    }
  }
}

TEST_F(TangentFrameTest, ConversionsReturnEveryNearbyPoint) {
  const double arcs[] = {0, 0.01, 10, 1000, 50000, 100000};
  const double bearings[] = {0, 60, 135, 200, 290};
  const double heights[] = {0, 500, -50};
  for (double lon : kLongitudes) {
    for (double lat : kLatitudes) {
      // A base height other than 0 puts the origin 120 m above the sphere, so the round trip also
      // has to carry the base's own height.
      const double base[3] = {lon, 120, lat};
      CGeoSystem system(nullptr, "LatLongTangLocal", nullptr, nullptr, base);
      for (double arc : arcs) {
        for (double bearing : bearings) {
          for (double height : heights) {
            SCOPED_TRACE(testing::Message() << "base " << lon << ", " << lat << " arc " << arc
                                            << " bearing " << bearing << " height " << height);
            // At 100 km the surface has dropped some 780 m below the plane, so these points lie
            // well off y = 0 and still have to come back within the tolerance.
            const Point3 geo = Walk(lon, lat, height, bearing, arc);
            const Point3 back = FromPlane(system, ToPlane(system, geo));
            EXPECT_LT(Distance(Earth(back), Earth(geo)), kTolerance);
          }
        }
      }
    }
  }
}

TEST_F(TangentFrameTest, MovesRunInThePlane) {
  const double base[3] = {30, 0, 45};
  CGeoSystem system(nullptr, "LatLongTangLocal", nullptr, nullptr, base);
  double x = 30, y = 0, z = 45, yaw = 0;
  // 100 m forward at yaw 0 is 100 m north in the plane.
  system.ChangePoint(&x, &y, &z, 0, &yaw, 0, 0, 0, 100);
  // ChangePoint returns degrees and a height, so the result is taken back into the plane. A
  // straight 100 m there ends about 0.8 mm above the sphere, which is why the expected point is
  // written in plane metres and not built with Walk.
  const Point3 north = ToPlane(system, {x, y, z});
  ExpectPlane(north, 0, 0, -100);
  EXPECT_EQ(yaw, 0);
  // The arguments count as metres in the plane, not degrees: 3 and 4 give 5.
  double d = system.CalcDist(0, 0, 0, 3, 0, 4);
  EXPECT_DOUBLE_EQ(d, 5);
}

TEST_F(TangentFrameTest, WithoutABasePointThePlaneIsEarthCentred) {
  CGeoSystem system(nullptr, "LatLongTangLocal", nullptr, nullptr, nullptr);
  for (const Point3& geo : {Point3{90, 0, 0}, Point3{-45, 300, 60}, Point3{0, 0, -90}}) {
    SCOPED_TRACE(testing::Message() << geo.x << ", " << geo.y << ", " << geo.z);
    const Point3 plane = ToPlane(system, geo);
    EXPECT_LT(Distance(plane, Earth(geo)), kTolerance);
    // Longitude means nothing at the south pole, the last of the points, so the round trip is
    // compared as positions and not as degrees.
    EXPECT_LT(Distance(Earth(FromPlane(system, plane)), Earth(geo)), kTolerance);
  }
}

}  // namespace
