// The geodesy entries as callers drive them: conversions with and without a
// coordinate system, the tangent plane, moves that follow each database
// opening, distances and aims by the global system, and bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/api/geo/LomixGeo.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Constants.h"
#include "tests/engine/api/geo/GeodesyEdgeCases.h"
#include "tests/engine/core/geo/GeoStateFixture.h"

namespace {

const _MPTGEOCOORD kGlobe = orvtest::GeoDatabaseRecord("LatLongGlobe", -180, 90, 180, -90);
const _MPTGEOCOORD kFlat = orvtest::GeoDatabaseRecord("Meters", 0, 0, 10000, 10000);

class LomixGeoTest : public orvtest::GeoStateTest {};

using geoedge::Geo;
using geoedge::ToLatLong;

// The edge cases, on a globe and then on a flat database in one process: the
// conversions do not depend on the open database, the moves follow it.
TEST_F(LomixGeoTest, EdgeCasesOnAGlobeThenAFlatDatabase) {
  for (const _MPTGEOCOORD* database : {&kGlobe, &kFlat}) {
    GeoDatabaseOpened(database);
    SCOPED_TRACE(database->units);
    geoedge::CheckEdgeCases();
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
