// The shared geometry: angles between vectors, a segment crossing a plane,
// aiming with the pitch corrected for the globe's curve, distances, heights
// above ground or absolute, and the world point a window point stands for
// over the sky on a flat map and on a globe.
#include "app/base/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "engine/api/geo/LomixGeo.h"
#include "tests/app/base/FakeAppServices.h"

namespace {

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { CLomixGeneral::ResetForTests(); }
  void TearDown() override {
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
};

TEST_F(GeometryTest, AnglesBetweenVectors) {
  const struct {
    const char* name;
    double a[3], b[3];
    double want;
  } rows[] = {
      {"itself", {1, 2, 3}, {1, 2, 3}, 0},
      {"opposite, with the viewer's factor", {1, 2, 3}, {-2, -4, -6}, 180.0000259887551},
      {"perpendicular", {1, 0, 0}, {0, 0, 5}, 90.00001299437755},
      {"a zero vector", {0, 0, 0}, {1, 1, 1}, 0},
      {"below a thousandth of a degree", {1, 0, 0}, {1, 1e-6, 0}, 0},
  };
  for (const auto& row : rows) EXPECT_NEAR(OvGetAngleBetweenVectors(row.a, row.b), row.want, 1e-9) << row.name;
}

TEST_F(GeometryTest, SegmentsCrossingAPlane) {
  const double origin[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  const struct {
    const char* name;
    double a[3], b[3];
    int want;
    double point[3];  // written when want is 1
  } rows[] = {
      {"lying in the plane", {0, 0, 0}, {5, 0, 3}, 2, {}},
      {"parallel above it", {0, 2, 0}, {5, 2, 3}, 0, {}},
      {"crossing it", {1, -1, 1}, {3, 3, 5}, 1, {1.5, 0, 2}},
      {"ending on it", {4, 6, 2}, {7, 0, 1}, 1, {7, 0, 1}},
      {"stopping short of it", {0, 5, 0}, {0, 1, 0}, 0, {}},
      {"pointing away from it", {0, 1, 0}, {0, 5, 0}, 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double out[3] = {-7, -7, -7};
    EXPECT_EQ(OvIntersectPlaneSegment(row.a, row.b, origin, up, out), row.want);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(out[k], row.want == 1 ? row.point[k] : -7) << k;
  }
}

TEST_F(GeometryTest, AimingCorrectsThePitchForTheGlobe) {
  view.geographic = true;
  const struct {
    const char* name;
    double from[3], to[3];
    double wantCorrected;
    bool wantYawZero;
  } rows[] = {
      {"straight above", {10, 5000, 45}, {10, 0, 45}, -90, false},
      {"straight below", {10, 0, 45}, {10, 5000, 45}, 90, false},
      // Along the surface the line of sight dips by half the arc.
      {"one degree along the equator", {0, 0, 0}, {1, 0, 0}, -0.5, false},
      {"a hair apart: yaw 0", {10, 5000, 45}, {10 + 5e-7, 0, 45}, -90, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double pitch = -1, yaw = 77, corrected = -1;
    EXPECT_EQ(OvLomixGeoAim(row.from[0], row.from[1], row.from[2], row.to[0], row.to[1], row.to[2], &pitch, &yaw,
                            &corrected),
              0);
    EXPECT_NEAR(corrected, row.wantCorrected, 1e-3);
    if (row.wantYawZero) {
      EXPECT_EQ(yaw, 0);
    }
    // The other form writes the corrected pitch over the pitch.
    double pitch2 = -1, yaw2 = 0;
    OvLomixGeoAim(row.from[0], row.from[1], row.from[2], row.to[0], row.to[1], row.to[2], &pitch2, &yaw2, 1);
    EXPECT_DOUBLE_EQ(pitch2, corrected);
  }
  // On a flat map the corrected pitch is the engine's.
  view.geographic = false;
  double pitch = 0, yaw = 0, corrected = 0;
  const double a[3] = {0, 100, 0}, b[3] = {100, 0, 0};
  double enginePitch = 0, engineYaw = 0;
  LomixGeoAim(a, b, &enginePitch, &engineYaw);
  EXPECT_EQ(OvLomixGeoAim(0, 100, 0, 100, 0, 0, &pitch, &yaw, &corrected), 0);
  EXPECT_DOUBLE_EQ(corrected, enginePitch);
  EXPECT_DOUBLE_EQ(pitch, enginePitch);
}

TEST_F(GeometryTest, DistancesByTheEngineOrStraightInMetres) {
  const double a[3] = {3, 10, 4}, b[3] = {-5, 40, 20};
  double engine = 0;
  LomixGeoDist(&engine, a, b);
  EXPECT_DOUBLE_EQ(Distance3(3, 10, 4, -5, 40, 20, 0), engine);
  EXPECT_DOUBLE_EQ(Distance3(3, 10, 4, -5, 40, 20, 1), std::sqrt(8.0 * 8 + 30 * 30 + 16 * 16));
  // On a globe, earth-centred metres: a quarter turn along a meridian is
  // the radius times the square root of two.
  view.geographic = true;
  double x = 0, y = 0, z = 0;
  LomixGeoLatLong2Metric(0, 0, 0, &x, &y, &z);
  const double radius = std::sqrt(x * x + y * y + z * z);
  EXPECT_NEAR(Distance3(0, 0, 0, 0, 0, 90, 1), radius * std::sqrt(2.0), 1e-6 * radius);
}

// The terrain height the fake height entry answers, or its failure.
double g_ground = 0;
int g_heightCode = 0;

TEST_F(GeometryTest, HeightsConvertBothWaysAndStayWhereTheEngineHasNone) {
  tLomixEntries table = LomixEngineEntries();
  table.MPTGetHeight = [](_MPTVIEWPOINT*, double* height, int, double, double*, unsigned long, int*, void**) {
    if (g_heightCode == 0) *height = g_ground;
    return g_heightCode;
  };
  SetLomixEntries(&table);
  CLomixGeneral bridge;
  app.lomixGeneral = &bridge;
  CLomixGeneral::m_bTerrainLoaded = 1;
  std::snprintf(view.extent.units, sizeof view.extent.units, "Meters");
  view.extent.x1 = 0;
  view.extent.y1 = 0;
  view.extent.x2 = 1000;
  view.extent.y2 = -1000;
  const struct {
    const char* name;
    int toAbsolute;
    double ground;
    int code;
    double height, want;
    int wantCode;
  } rows[] = {
      {"to absolute", 1, 120, 0, 10, 130, 0},
      {"to above ground", 0, 120, 0, 130, 10, 0},
      {"no height there", 1, 120, -23, 10, 10, -23},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_ground = row.ground;
    g_heightCode = row.code;
    double height = row.height;
    EXPECT_EQ(OvConvertHeight(row.toAbsolute, 500, -500, &height, 0), row.wantCode);
    EXPECT_DOUBLE_EQ(height, row.want);
  }
}

// A pick that answers the sky, or the ground at a fixed point.
int g_pickKind = 32;

class IdealPointTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    CLomixGeneral::m_bTerrainLoaded = 1;
    view.pick = [](int, int, double* point, int* type, void**) {
      *type = g_pickKind;
      point[0] = 11;
      point[1] = 22;
      point[2] = 33;
      return true;
    };
    view.clientWidth = 400;
    view.clientHeight = 300;
    view.screenLeft = 50;
    view.screenTop = 20;
  }
};

// The straight distance between the camera and a point, in metres of the
// terrain (earth-centred on a globe).
double Straight(const orvtest::FakeViewServices& v, const _LomixVec& p) {
  return Distance3(v.camera[0], v.camera[1], v.camera[2], p.x, p.y, p.z, 1);
}

TEST_F(IdealPointTest, OverTheSkyOfAFlatMapTheRayEndsAtTheHeightAboveGround) {
  g_pickKind = 32;
  view.camera[0] = 100;
  view.camera[1] = 700;
  view.camera[2] = -200;
  view.heightAboveGround = 500;
  view.viewYaw = 30;
  view.viewPitch = -10;
  int type = 0xFF;
  // The window's centre: 500 m forward along the view.
  const _LomixVec centre = OvGetIdealWorldPointFromRenderWindow(200, 150, &type);
  EXPECT_EQ(type, 32);
  EXPECT_NEAR(Straight(view, centre), 500, 1e-6);
  double pitch = 0, yaw = 0;
  const double from[3] = {view.camera[0], view.camera[1], view.camera[2]}, to[3] = {centre.x, centre.y, centre.z};
  LomixGeoAim(from, to, &pitch, &yaw);
  EXPECT_NEAR(pitch, -10, 1e-6);
  EXPECT_NEAR(yaw, 30, 1e-6);
  // Off the centre the sideways and vertical offsets are scaled by 500 too:
  // 2 tan(26.5 degrees) / 400 per pixel.
  const double f = 2 * std::tan(26.5 * 0.01745329) / 400;
  const _LomixVec corner = OvGetIdealWorldPointFromRenderWindow(200 - 100, 150 + 40, &type);
  EXPECT_NEAR(Straight(view, corner), 500 * std::sqrt(1 + (100 * f) * (100 * f) + (40 * f) * (40 * f)), 1e-6);
}

TEST_F(IdealPointTest, OverTheSkyOfAGlobeTheRayEndsBeforeTheHorizon) {
  g_pickKind = 32;
  view.geographic = true;
  view.camera[0] = 10;
  view.camera[1] = 1000;
  view.camera[2] = 45;
  view.heightAboveGround = 1000;
  view.viewYaw = 30;
  view.viewPitch = -10;
  const struct {
    const char* name;
    double horizonX;  // the horizon point's x, the rest as the camera's
    bool none;        // no horizon point
  } rows[] = {
      {"a near horizon: 0.8 of its distance", 10.02, false},
      {"a far horizon: ten times the height", 12, false},
      {"no horizon point: ten times the height", 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    static double s_horizonX;
    static bool s_none;
    s_horizonX = row.horizonX;
    s_none = row.none;
    view.horizon = [](int, int, double* p) {
      if (s_none) return false;
      p[0] = s_horizonX;
      p[1] = 1000;
      p[2] = 45;
      return true;
    };
    double want = 10 * 1000;
    if (!row.none) {
      double d = 0;
      const double cam[3] = {10, 1000, 45}, hor[3] = {row.horizonX, 1000, 45};
      LomixGeoDist(&d, cam, hor);
      if (d <= 10 * 1000) want = 0.8 * d;
    }
    int type = 0;
    const _LomixVec p = OvGetIdealWorldPointFromRenderWindow(200, 150, &type);
    EXPECT_NEAR(Straight(view, p), want, 1e-6 * want);
  }
}

TEST_F(IdealPointTest, GroundFailedPicksAndNoTerrain) {
  g_pickKind = 0;
  int type = 0;
  _LomixVec p = OvGetIdealWorldPointFromRenderWindow(10, 10, &type);
  EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{11, 22, 33}));
  view.pick = nullptr;
  p = OvGetIdealWorldPointFromRenderWindow(10, 10, &type);
  EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{0, 0, 0}));
  CLomixGeneral::m_bTerrainLoaded = 0;
  view.pick = [](int, int, double* point, int* type, void**) {
    *type = 0;
    point[0] = 1;
    return true;
  };
  p = OvGetIdealWorldPointFromRenderWindow(10, 10, &type);
  EXPECT_EQ((std::vector<double>{p.x, p.y, p.z}), (std::vector<double>{0, 0, 0}));
}

}  // namespace
