// The geodesy entries as callers drive them: conversions with and without a
// coordinate system, the tangent plane, moves that follow each database
// opening, distances and aims by the global system, and bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"

namespace {

_MPTGEOCOORD Database(const char* units, double x1, double y1, double x2, double y2) {
  _MPTGEOCOORD geo = {};
  std::strncpy(geo.units, units, sizeof geo.units - 1);
  geo.x1 = x1;
  geo.y1 = y1;
  geo.x2 = x2;
  geo.y2 = y2;
  return geo;
}

const _MPTGEOCOORD kGlobe = Database("LatLongGlobe", -180, 90, 180, -90);
const _MPTGEOCOORD kFlat = Database("Meters", 0, 0, 10000, 10000);

class LomixGeoTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
  }
  void TearDown() override { g_GeoSystem.ResetForTest(); }
};

struct Geo {
  double longitude, height, latitude;
};

Geo ToLatLong(double x, double y, double z, void* handle = nullptr, int* result = nullptr) {
  Geo g = {-1, -1, -1};
  const int r = LomixGeoMetric2LatLong(x, y, z, &g.longitude, &g.height, &g.latitude, handle);
  if (result) *result = r;
  return g;
}

struct EdgeCase {
  const char* what;
  std::function<void()> check;
};

// The edge cases, on a globe and then on a flat database in one process: the
// conversions do not depend on the open database, the moves follow it.
TEST_F(LomixGeoTest, EdgeCasesOnAGlobeThenAFlatDatabase) {
  const double base[3] = {35, 120, 32};  // longitude, height, latitude
  bool globe = true;
  const EdgeCase cases[] = {
      {"metric to lat-long without a handle: longitude 0 and -180",
       [] {
         const Geo zero = ToLatLong(0, 0, kEarthRadius);
         EXPECT_NEAR(zero.longitude, 0, 1e-9);
         EXPECT_NEAR(zero.height, 0, 1e-6);
         EXPECT_NEAR(zero.latitude, 0, 1e-9);
         EXPECT_NEAR(ToLatLong(0, 0, -kEarthRadius).longitude, -180, 1e-9);
       }},
      {"longitude 90 to metric and back",
       [] {
         double x = 0, y = 0, z = 0;
         ASSERT_EQ(LomixGeoLatLong2Metric(90, 0, 0, &x, &y, &z), 0);
         EXPECT_NEAR(x, -kEarthRadius, 1e-6);
         EXPECT_NEAR(y, 0, 1e-6);
         EXPECT_NEAR(z, 0, 1e-6);
         EXPECT_NEAR(ToLatLong(x, y, z).longitude, 90, 1e-9);
       }},
      {"the tangent plane's origin is its base point",
       [&base] {
         void* tangent = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&tangent, "", "LatLongTangLocal", "", "", base), 0);
         double x = -1, y = -1, z = -1;
         ASSERT_EQ(LomixGeoLatLong2Metric(base[0], base[1], base[2], &x, &y, &z, tangent), 0);
         EXPECT_NEAR(x, 0, 1e-6);
         EXPECT_NEAR(y, 0, 1e-6);
         EXPECT_NEAR(z, 0, 1e-6);
         int result = -1;
         const Geo back = ToLatLong(0, 0, 0, tangent, &result);
         EXPECT_EQ(result, 0);
         EXPECT_NEAR(back.longitude, base[0], 1e-9);
         EXPECT_NEAR(back.height, base[1], 1e-6);
         EXPECT_NEAR(back.latitude, base[2], 1e-9);
         EXPECT_EQ(LomixGeoReleaseCoordSys(tangent), 0);
       }},
      {"a null yaw moves with yaw 0 and writes no yaw",
       [&globe] {
         const double x0 = globe ? 10 : 500, z0 = globe ? 20 : 600;
         double x = x0, y = 5, z = z0;
         ASSERT_EQ(LomixGeoMove(&x, &y, &z, 10, nullptr, 0, 30, 4, 1000), 0);
         double xs = x0, ys = 5, zs = z0, yaw = 0;
         ASSERT_EQ(LomixGeoMove(&xs, &ys, &zs, 10, &yaw, 0, 30, 4, 1000), 0);
         EXPECT_EQ(x, xs);
         EXPECT_EQ(y, ys);
         EXPECT_EQ(z, zs);
         EXPECT_NE(z, z0);
       }},
      {"the move follows the open database",
       [&globe] {
         // 1000 m forward with yaw 0 from (10, 0, 20): north by 1000 m.
         double x = 10, y = 0, z = 20, yaw = 0;
         ASSERT_EQ(LomixGeoMove(&x, &y, &z, 0, &yaw, 0, 0, 0, 1000), 0);
         EXPECT_NEAR(x, 10, 1e-9);
         EXPECT_NEAR(z, globe ? 20 + 1000 / kMetresPerDegree : 20 - 1000, 1e-6);
         // A created system follows it too.
         void* named = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&named, "", "Meters", "", "", nullptr), 0);
         double xn = 10, yn = 0, zn = 20;
         ASSERT_EQ(LomixGeoMove(&xn, &yn, &zn, 0, nullptr, 0, 0, 0, 1000, named), 0);
         EXPECT_EQ(zn, z);
         LomixGeoReleaseCoordSys(named);
       }},
      {"a tangent-plane handle still measures by the global system",
       [&base] {
         void* tangent = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&tangent, "", "LatLongTangLocal", "", "", base), 0);
         const double a[3] = {35, 0, 32}, b[3] = {36, 0, 32.5};
         double global = -1, withHandle = -1;
         ASSERT_EQ(LomixGeoDist(&global, a, b), 0);
         ASSERT_EQ(LomixGeoDist(&withHandle, a, b, tangent), 0);
         EXPECT_EQ(withHandle, global);
         double pitch = -1, yaw = -1, handlePitch = -2, handleYaw = -2;
         LomixGeoAim(a, b, &pitch, &yaw);
         LomixGeoAim(a, b, &handlePitch, &handleYaw, tangent);
         EXPECT_EQ(handlePitch, pitch);
         EXPECT_EQ(handleYaw, yaw);
         LomixGeoReleaseCoordSys(tangent);
       }},
      {"releasing null does nothing", [] { EXPECT_EQ(LomixGeoReleaseCoordSys(nullptr), 0); }},
      {"setting a system does nothing",
       [] {
         EXPECT_EQ(LomixGeoSetCoordSys(nullptr), 0);
         EXPECT_EQ(g_GeoSystem.GetMovement() != nullptr, true);
       }},
      {"a flat system cannot convert and leaves the outputs",
       [&globe] {
         void* named = nullptr;
         ASSERT_EQ(LomixGeoCreateCoordSys(&named, "", "Meters", "", "", nullptr), 0);
         // Without a model yet: lat-long to metric fails, metric to lat-long
         // falls back on the sphere.
         double x = 7, y = 8, z = 9;
         EXPECT_EQ(LomixGeoLatLong2Metric(1, 2, 3, &x, &y, &z, named), LOMIX_ERR_GENERIC);
         EXPECT_EQ(x, 7);
         int result = -1;
         EXPECT_NEAR(ToLatLong(0, 0, kEarthRadius, named, &result).longitude, 0, 1e-9);
         EXPECT_EQ(result, 0);
         // A move gives it the open database's model.
         double mx = 0, my = 0, mz = 0;
         LomixGeoMove(&mx, &my, &mz, 0, nullptr, 0, 0, 0, 1, named);
         const int expected = globe ? 0 : LOMIX_ERR_GENERIC;
         EXPECT_EQ(LomixGeoLatLong2Metric(0, 0, 0, &x, &y, &z, named), expected);
         const Geo kept = ToLatLong(0, 0, kEarthRadius, named, &result);
         EXPECT_EQ(result, expected);
         if (!globe) {
           EXPECT_EQ(kept.longitude, -1);
         }
         LomixGeoReleaseCoordSys(named);
       }},
      {"a null point or output is refused",
       [] {
         const double p[3] = {0, 0, 0};
         double d = 0, a = 0, b = 0, out[3];
         EXPECT_EQ(LomixGeoCreateCoordSys(nullptr, "", "LatLongTangLocal", "", "", p),
                   LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoDist(nullptr, p, p), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoDist(&d, nullptr, p), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoMove(&a, nullptr, &b, 0, nullptr, 0, 1, 1, 1), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoAim(p, nullptr, &a, &b), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoAim(p, p, &a, nullptr), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoAverage(nullptr, 2, out), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoAverage(p, 1, nullptr), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoAverage(nullptr, 0, out), 0);
         EXPECT_EQ(LomixGeoMetric2LatLong(0, 0, 1, &a, nullptr, &b), LOMIX_ERR_NULL_HANDLE);
         EXPECT_EQ(LomixGeoLatLong2Metric(0, 0, 0, nullptr, &a, &b), LOMIX_ERR_NULL_HANDLE);
       }},
  };
  for (const _MPTGEOCOORD* database : {&kGlobe, &kFlat}) {
    GeoDatabaseOpened(database);
    globe = database == &kGlobe;
    for (const EdgeCase& c : cases) {
      SCOPED_TRACE(testing::Message() << database->units << ": " << c.what);
      c.check();
    }
  }
}

TEST_F(LomixGeoTest, OneDegreeOfLongitudeAtTheEquator) {
  GeoDatabaseOpened(&kGlobe);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  double d = 0;
  ASSERT_EQ(LomixGeoDist(&d, a, b), 0);
  EXPECT_NEAR(d, 111319.49, 0.01);
}

TEST_F(LomixGeoTest, AimAndDistanceAreTheGlobalSystems) {
  std::mt19937 random(1215);
  std::uniform_real_distribution<double> longitude(-180, 180), latitude(-80, 80), height(0, 3000);
  for (const _MPTGEOCOORD* database : {&kGlobe, &kFlat}) {
    GeoDatabaseOpened(database);
    for (int i = 0; i < 200; ++i) {
      const double a[3] = {longitude(random), height(random), latitude(random)};
      const double b[3] = {longitude(random), height(random), latitude(random)};
      double pitch = 0, yaw = 0, expectedPitch = 1, expectedYaw = 1;
      ASSERT_EQ(LomixGeoAim(a, b, &pitch, &yaw), 0);
      g_GeoSystem.AimToPoint(a[0], a[1], a[2], b[0], b[1], b[2], &expectedPitch, &expectedYaw);
      EXPECT_EQ(pitch, expectedPitch);
      EXPECT_EQ(yaw, expectedYaw);
      double d = -1;
      ASSERT_EQ(LomixGeoDist(&d, a, b), 0);
      EXPECT_EQ(d, g_GeoSystem.CalcDist(a[0], a[1], a[2], b[0], b[1], b[2]));
    }
  }
}

TEST_F(LomixGeoTest, MovingThenMeasuringBackGivesTheDistance) {
  std::mt19937 random(64);
  std::uniform_real_distribution<double> longitude(-180, 180), latitude(-70, 70), angle(-180, 180),
      pitch(-60, 60), logLength(std::log(0.5), std::log(2000000.0));
  for (const _MPTGEOCOORD* database : {&kGlobe, &kFlat}) {
    GeoDatabaseOpened(database);
    for (int i = 0; i < 300; ++i) {
      const double start[3] = {longitude(random), 100, latitude(random)};
      // From half a metre (measured by the straight line) to 2,000 km.
      const double d = std::exp(logLength(random)) * (i % 2 ? -1 : 1);
      double moved[3] = {start[0], start[1], start[2]}, yaw = angle(random);
      // Along one axis of the frame: forward with a pitch, sideways or up.
      const int axis = i % 3;
      ASSERT_EQ(LomixGeoMove(&moved[0], &moved[1], &moved[2], axis == 0 ? pitch(random) : 0, &yaw,
                             0, axis == 1 ? d : 0, axis == 2 ? d : 0, axis == 0 ? d : 0),
                0);
      double back = -1;
      ASSERT_EQ(LomixGeoDist(&back, start, moved), 0);
      EXPECT_NEAR(back, std::fabs(d), 1e-6 * std::fabs(d))
          << database->units << " sample " << i << " axis " << axis;
    }
  }
}

TEST_F(LomixGeoTest, MetricToLatLongWrapsAcrossTheDateLine) {
  struct Case {
    double longitude, wrapped;
  };
  const Case cases[] = {
      {179.5, 179.5}, {-179.5, -179.5}, {180, -180},  {-180, -180},
      {190, -170},    {-190, 170},      {90.5, 90.5}, {-90.5, -90.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "longitude " << c.longitude);
    double x, y, z;
    ASSERT_EQ(LomixGeoLatLong2Metric(c.longitude, 50, -20, &x, &y, &z), 0);
    const Geo back = ToLatLong(x, y, z);
    EXPECT_NEAR(back.longitude, c.wrapped, 1e-9);
    EXPECT_GE(back.longitude, -180);
    EXPECT_LT(back.longitude, 180);
    EXPECT_NEAR(back.height, 50, 1e-6);
    EXPECT_NEAR(back.latitude, -20, 1e-9);
  }
}

TEST_F(LomixGeoTest, AverageIsTheGlobalSystems) {
  const double points[] = {179, 10, 0, -179, 30, 0};
  double mean[3] = {-1, -1, -1};
  GeoDatabaseOpened(&kGlobe);
  ASSERT_EQ(LomixGeoAverage(points, 2, mean), 0);
  EXPECT_NEAR(std::fabs(mean[0]), 180, 1e-9);  // across the date line, not 0
  EXPECT_NEAR(mean[1], 20, 1e-9);
  GeoDatabaseOpened(&kFlat);
  ASSERT_EQ(LomixGeoAverage(points, 2, mean), 0);
  EXPECT_NEAR(mean[0], 0, 1e-9);
  EXPECT_NEAR(mean[1], 20, 1e-9);
}

}  // namespace
