// The motion patterns on the engine's globe, started as the render window
// starts them (the temporary route on, the camera's route mode at a window
// point, Play; or a reference with radius and angle; or an object), and
// checked frame by frame against an independent geodesic library.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/view/route/Route.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "tests/app/view/MovementFixture.h"
#include "tests/support/mpt/TestTerrain.h"

namespace orvtest {
namespace route_pattern_test {
namespace {

class RoutePatternTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    CRoute::ResetStaticsForTests();
    plane.m_dMaxSpeed = 1000;
  }

  // The input mode's click: the temporary route on, the camera's route
  // mode around the terrain point under the view centre, then play.
  void StartAtCentre(int kind) {
    route.SetTemporaryRoute(1, 0);
    ASSERT_EQ(plane.SetMode(CPlane::kModeRoute, kind, kNoId, 320, 240), 1);
    route.Play();
  }

  // Elevation angle (degrees) of the camera seen from the reference, over
  // the reference's horizon.
  double Elevation() const {
    double r[3], c[3];
    Metric(route.m_dRefX, route.m_dRefHeight, route.m_dRefY, r);
    Metric(plane.m_dX, plane.m_dHeight, plane.m_dY, c);
    const double v[3] = {c[0] - r[0], c[1] - r[1], c[2] - r[2]};
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double lr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    return std::asin((v[0] * r[0] + v[1] * r[1] + v[2] * r[2]) / (lv * lr)) * 180 / M_PI;
  }
  double FromReference() const {
    const double r[3] = {route.m_dRefX, route.m_dRefHeight, route.m_dRefY};
    const std::vector<double> c = CameraPoint();
    return Straight(r, c.data());
  }
};

TEST_F(RoutePatternTest, CircleKeepsRadiusElevationAndLap) {
  LookAt(10, 0, 45, 1500, 30, -40);
  StartAtCentre(0);
  const double radius = route.GetRadius();
  const double elevation = route.m_dPatternAngle;
  ASSERT_NEAR(radius, 1500, 1);
  EXPECT_NEAR(route.GetSpeed(), 2 * M_PI * radius / 15, 1e-9) << "the default speed: a lap in 15 s";
  const double start = route.m_dPatternHeading;
  double turned = 0, last = start;
  int frames = 0;
  while (turned < 360 && frames < 1000) {
    Frame();
    ++frames;
    ASSERT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
    EXPECT_NEAR(FromReference() / radius, 1, 1e-6) << frames;
    EXPECT_NEAR(Elevation(), elevation, 0.01) << frames;
    EXPECT_LT(OffView(route.m_dRefX, route.m_dRefHeight, route.m_dRefY), 0.05) << frames << ": the view centre";
    turned += CRoute::GetDeltaCircle(last, route.m_dPatternHeading);
    last = route.m_dPatternHeading;
  }
  EXPECT_NEAR(frames, 15 / kDt, 1) << "a lap at the default speed";
}

// Far over the globe the circle starts on the camera's side of the
// reference: its first frame stands at the camera's bearing from the
// reference, turned by no more than the frame's step.
TEST_F(RoutePatternTest, CircleStartsAtTheCamerasBearingOnTheGlobe) {
  const struct {
    double distance, heading, pitch;
  } rows[] = {{150000, 80, -30}, {400000, 250, -45}, {120000, 330, -20}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    CRoute::ResetStaticsForTests();
    route.SetTemporaryRoute(0, 0);
    LookAt(10, 0, 45, row.distance, row.heading, row.pitch);
    const double startX = plane.m_dX, startY = plane.m_dY;
    StartAtCentre(0);
    ASSERT_GT(route.GetRadius(), 100000);
    double before = 0, after = 0, s12 = 0;
    Sphere().Inverse(route.m_dRefY, route.m_dRefX, startY, startX, s12, before, after);
    Frame();
    ASSERT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
    double now = 0;
    Sphere().Inverse(route.m_dRefY, route.m_dRefX, plane.m_dY, plane.m_dX, s12, now, after);
    const double step = std::atan2(route.GetSpeed() * kDt, route.GetRadius()) * 180 / M_PI;
    EXPECT_LE(std::fabs(std::remainder(now - before, 360.0)), step * 1.01);
    plane.Stop();
  }
}

// A circle round a point the camera looks at from far over the globe (a
// saved location's or the page's circle): it starts on the camera's side of
// the point, at the camera's bearing from it.
TEST_F(RoutePatternTest, CircleRoundAPointStartsAtTheCamerasBearingOnTheGlobe) {
  const struct {
    double distance, heading, pitch;
  } rows[] = {{150000, 80, -30}, {400000, 250, -45}, {200000, 130, -60}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    CRoute::ResetStaticsForTests();
    LookAt(10, 0, 45, row.distance, row.heading, row.pitch);
    const double startX = plane.m_dX, startY = plane.m_dY;
    route.SetTemporaryRoute(1, 0);
    route.SetReference(0, 10, 0, 45, 5000, 30);
    route.Play();
    plane.m_PlaneMode = CPlane::kModeRoute;
    Frame();
    ASSERT_EQ(route.GetModeIndex(), 0);
    ASSERT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
    double before = 0, now = 0, after = 0, s12 = 0;
    Sphere().Inverse(45, 10, startY, startX, s12, before, after);
    Sphere().Inverse(45, 10, plane.m_dY, plane.m_dX, s12, now, after);
    const double step = std::atan2(route.GetSpeed() * kDt, route.GetRadius()) * 180 / M_PI;
    EXPECT_LE(std::fabs(std::remainder(now - before, 360.0)), step * 1.01);
    plane.Stop();
  }
}

TEST_F(RoutePatternTest, CircleOnAFlatLatLongTerrainKeepsTheTerrainsUnits) {
  // A flat terrain in longitudes and latitudes: the engine measures and
  // moves in the terrain's own units there, so the circle stands at its
  // radius in those units (a tangent plane would take the radius as
  // metres and put the camera on the reference).
  ResetGeoDatabaseForTest();
  g_GeoSystem.ResetForTest();
  _MPTGEOCOORD flat{};
  std::strcpy(flat.units, "LatLong");
  flat.x1 = 0, flat.x2 = 20, flat.y1 = 40, flat.y2 = 50;
  GeoDatabaseOpened(&flat);
  render.m_bGlobe = 0;
  render.m_bGeographic = 1;
  render.m_Extent = flat;
  route.SetTemporaryRoute(1, 0);
  route.SetReference(0, 10, 0, 45, 0.02, 30);
  route.Play();
  plane.m_PlaneMode = CPlane::kModeRoute;
  for (int frame = 0; frame < 10; ++frame) {
    Frame();
    EXPECT_NEAR(std::hypot(route.m_dX - 10, route.m_dY - 45), 0.02 * std::cos(30 * M_PI / 180), 1e-9) << frame;
  }
}

TEST_F(RoutePatternTest, LineAndRaceTrackSweepTheirAxes) {
  struct Row {
    int kind;
    double width;
  } rows[] = {{2, 0.1}, {1, 0.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    route.SetTemporaryRoute(0, 0);
    LookAt(10, 0, 45, 1000, 70, -30);
    StartAtCentre(row.kind);
    const double r = route.GetRadius();
    EXPECT_NEAR(route.GetSpeed(), 2 * r / 15, 1e-9);
    // The axis turns with the compass by the pattern heading (while the
    // engine's yaw turns against it).
    const double axis = route.m_dPatternHeading;
    double alongMin = 1e9, alongMax = -1e9, crossMax = 0;
    double px = plane.m_dX, py = plane.m_dY;
    // A whole turn of the phase: 2 pi r at the speed 2 r / 15, about 47 s.
    for (int frame = 0; frame < 1450; ++frame) {
      Frame();
      double s12 = 0, azi1 = 0, azi2 = 0, moveAzi = 0, moveAzi2 = 0, moved = 0;
      // From the first frame on the camera is on the pattern.
      Sphere().Inverse(route.m_dRefY, route.m_dRefX, plane.m_dY, plane.m_dX, s12, azi1, azi2);
      const double along = s12 * std::cos((azi1 - axis) * M_PI / 180);
      const double cross = s12 * std::sin((azi1 - axis) * M_PI / 180);
      alongMin = std::min(alongMin, along);
      alongMax = std::max(alongMax, along);
      crossMax = std::max(crossMax, std::fabs(cross));
      Sphere().Inverse(py, px, plane.m_dY, plane.m_dX, moved, moveAzi, moveAzi2);
      if (frame > 0) {
        EXPECT_NEAR(CRoute::GetDeltaCircle(-moveAzi, plane.m_dYaw), 0, 0.5) << frame << ": facing forward";
      }
      px = plane.m_dX, py = plane.m_dY;
    }
    EXPECT_NEAR(alongMax / r, 1, 0.005);
    EXPECT_NEAR(alongMin / r, -1, 0.005);
    EXPECT_NEAR(crossMax / (row.width * r), 1, 0.005);
  }
}

TEST_F(RoutePatternTest, ArcTurnsBackAtTheMinimumAltitude) {
  // The test heights (0 to 3000 m) over a tenth of a degree.
  const mpt::CHeightGrid grid = MakeTestHeights(256, 256);
  relief = [&grid](double x, double y) {
    const int i = std::clamp(int((x - 10) / 0.1 * 255), 0, 255), j = std::clamp(int((y - 45) / 0.1 * 255), 0, 255);
    return double(grid.samples[std::size_t(j) * 256 + std::size_t(i)]) * 3000.0 / 65535.0;
  };
  plane.m_dMinAltitude = 50;
  route.SetTemporaryRoute(1, 0);
  LookAt(10.05, Relief(10.05, 45.05), 45.05, 2000, 0, -60);
  route.SetReference(3, 10.05, 0, 45.05, 2000, 60);
  route.Play();
  plane.m_PlaneMode = CPlane::kModeRoute;
  int rounds = 0, frames = 0;
  while (rounds < 2 && frames < 6000) {
    Frame();
    ++frames;
    // The arc's own clearance over the ground it measured.
    const double ground = Relief(route.m_dX, route.m_dY);
    const int before = rounds;
    rounds = route.GetCurrentRound();
    EXPECT_GE(route.m_dHeight, ground - 1e-6);
    if (rounds != before) {
      EXPECT_EQ(rounds, before + 1) << "one round per reversal";
      EXPECT_GE(route.m_dHeight + 1e-9, 50.0) << "held at the clearance";
    }
  }
  EXPECT_EQ(rounds, 2) << "the arc turned back twice";
}

// An arc of no extent (a saved location at distance 0, or a negative one)
// and the speed slider on it keep the camera and the pattern finite.
TEST_F(RoutePatternTest, ArcOfRadiusZeroOrNegativeStaysFinite) {
  for (const double radius : {0.0, -100.0}) {
    SCOPED_TRACE(radius);
    CRoute::ResetStaticsForTests();
    route.SetTemporaryRoute(1, 0);
    LookAt(10.05, 0, 45.05, 2000, 0, -60);
    route.SetReference(3, 10.05, 0, 45.05, radius, 60);
    route.Play();
    plane.m_PlaneMode = CPlane::kModeRoute;
    for (int frame = 0; frame < 3; ++frame) {
      if (frame == 1) plane.SetSlider(1, 0);
      Frame();
      EXPECT_TRUE(std::isfinite(route.GetSpeed())) << frame;
      EXPECT_TRUE(std::isfinite(route.m_dPatternAngle)) << frame;
      EXPECT_TRUE(std::isfinite(plane.m_dX) && std::isfinite(plane.m_dY) && std::isfinite(plane.m_dHeight)) << frame;
    }
    plane.Stop();
  }
}

TEST_F(RoutePatternTest, ObjectCircleFollowsItsObject) {
  TestVehicle car;
  car.m_dX = 10, car.m_dY = 45, car.m_dAbsHeight = 100, car.m_dHeight = 100;
  car.m_dRadius = 800;
  const unsigned id = army.AddToArmy(&car, nullptr);
  LookAt(10, 100, 45, 3000, 0, -30);
  route.SetTemporaryRoute(1, 1);
  ASSERT_EQ(route.SetReference(0, id), 0);
  route.Play();
  plane.m_PlaneMode = CPlane::kModeRoute;
  EXPECT_EQ(route.GetRadius(), 800);
  EXPECT_EQ(route.m_dPatternAngle, 50);
  for (int frame = 0; frame < 30; ++frame) {
    car.m_dX += 0.0001;
    Frame();
    EXPECT_DOUBLE_EQ(route.m_dRefX, car.m_dX) << "the centre follows the object";
    EXPECT_NEAR(FromReference() / 800, 1, 1e-6);
    EXPECT_NEAR(Elevation(), 50, 0.01);
  }
  army.RemoveObject(id, 0, nullptr);
  Frame();
  EXPECT_EQ(route.IsTemporaryRoute(), 0) << "the pattern ends quietly";
  EXPECT_EQ(route.GetModeIndex(), CRoute::kPatternNone);
}

// An attachable object that gives the camera a point of its own to aim at
// (as a video on the terrain gives the point its view meets the ground).
class AimedVehicle : public TestVehicle {
 public:
  void GetAttachPoint(_MPTVIEWPOINT& out, int mode) override {
    modes.push_back(mode);
    CAttachmentMoveable::GetAttachPoint(out, mode);
    out.x += 0.01;
    out.height += 40;
  }
  std::vector<int> modes;
};

TEST_F(RoutePatternTest, AFollowedObjectIsCircledAroundItsAttachPoint) {
  AimedVehicle car;
  car.m_dX = 10, car.m_dY = 45, car.m_dAbsHeight = 100, car.m_dHeight = 100;
  car.m_dRadius = 800;
  const unsigned id = army.AddToArmy(&car, nullptr);
  LookAt(10, 100, 45, 3000, 0, -30);
  route.SetTemporaryRoute(1, 1);
  ASSERT_EQ(route.SetReference(0, id), 0);
  route.Play();
  plane.m_PlaneMode = CPlane::kModeRoute;
  Frame();
  ASSERT_FALSE(car.modes.empty());
  EXPECT_EQ(car.modes.back(), 5);
  EXPECT_DOUBLE_EQ(route.m_dRefX, 10.01);
  EXPECT_DOUBLE_EQ(route.m_dRefY, 45);
  EXPECT_DOUBLE_EQ(route.m_dRefHeight, 140);
  EXPECT_NEAR(FromReference() / 800, 1, 1e-6);
  army.RemoveObject(id, 0, nullptr);
  Frame();
}

TEST_F(RoutePatternTest, SpeedsOfPatterns) {
  struct Row {
    int kind;
    double radius, speed;
  } rows[] = {{0, 1500, 628.3185307}, {0, 3000, 1000}, {1, 1500, 200}, {2, 1500, 200}, {3, 7500, 1000}};
  for (const Row& row : rows) {
    route.m_dRadius = row.radius;
    EXPECT_NEAR(route.CalculatePatternDefSpeed(row.kind), row.speed, 1e-6) << row.kind << " " << row.radius;
  }
  route.m_dRadius = 1000;
  route.CalculatePatternDefSpeed(0);
  EXPECT_NEAR(route.CalculatePatternNewSpeed(0, 2000), 2 * route.GetSpeed(), 1e-9) << "the same lap time";

  // SetSpeed in a pattern clamps; without a motion kind it is 0.
  route.m_nModeIndex = 0;
  EXPECT_EQ(route.SetSpeed(1, 100, 500), 100);
  // Bounds a project gives reversed ("Min Speed" 100 above "Max Speed" 1)
  // hold the speed between them all the same.
  EXPECT_EQ(route.SetSpeed(100, 1, 50), 50);
  EXPECT_EQ(route.SetSpeed(100, 1, 500), 100);
  EXPECT_EQ(route.SetSpeed(100, 1, -5), 1);
  route.m_nModeIndex = CRoute::kPatternNone;
  EXPECT_EQ(route.SetSpeed(1, 100, 500), 0);

  // Switching the temporary route off leaves kind 5; the next frame ends.
  route.SetTemporaryRoute(1, 0);
  route.m_nModeIndex = 0;
  route.SetTemporaryRoute(0, 0);
  EXPECT_EQ(route.GetModeIndex(), CRoute::kPatternNone);
  _MPTVIEWPOINT vp{};
  double dy = 0, dp = 0;
  int jump = 0;
  EXPECT_EQ(route.PlayNextPoint(vp, dy, dp, jump), 0);
}

TEST_F(RoutePatternTest, StoredPatternStopsAfterItsRounds) {
  auto* item = new CRouteData(1);
  item->SetType(CRouteData::kTypePattern);
  item->m_nKind = 0;
  item->m_nRounds = 2;
  item->m_dRefX = 10, item->m_dRefY = 45;
  item->m_dStartX = 10.006, item->m_dStartY = 45.004, item->m_dElevation = 500;
  item->m_dSpeed = 400;
  route.AppendRoute(item);
  route.StartRoute(0);
  ASSERT_EQ(route.GetModeIndex(), 0);
  EXPECT_EQ(route.GetSpeed(), 400) << "the stored speed";
  _MPTVIEWPOINT vp{};
  double dy = 0, dp = 0;
  int jump = 0, frames = 0;
  while (route.PlayNextPoint(vp, dy, dp, jump) && frames < 10000) ++frames;
  const double lap = 2 * M_PI * route.GetRadius() / 400 / kDt;
  EXPECT_GT(frames, 1.5 * lap);
  EXPECT_LT(frames, 2.5 * lap);
  EXPECT_EQ(route.IsPlaying(-1), 0);
}

TEST(RouteAngles, DeltaCircle) {
  struct Row {
    double a, b, want;
  } rows[] = {{10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {350, 10, 20}};
  for (const Row& row : rows) EXPECT_EQ(CRoute::GetDeltaCircle(row.a, row.b), row.want) << row.a << " " << row.b;
}

}  // namespace
}  // namespace route_pattern_test
}  // namespace orvtest
