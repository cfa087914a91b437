// The fly-around, the drift, the aspire and the zoom movement on the
// engine's globe: each against the geometry it promises and the rule by
// which it ends.
#include "tests/app/view/MovementFixture.h"

#include <algorithm>

namespace movement_kinds_test {
namespace {

using orvtest::MovementTest;

class MovementKindsTest : public MovementTest {
 protected:
  // The frame time changed for the rest of the test.
  void FrameTime(double dt) {
    other = std::make_unique<CFixedFrameClock>(dt);
    SetFrameClock(other.get());
    EndFrameTime();
  }
  std::unique_ptr<CFixedFrameClock> other;
};

TEST_F(MovementKindsTest, FlyAroundKeepsItsRadiusForAFullTurn) {
  LookAt(10, 0, 45, 1500, 0, -30);
  const double centre[3] = {10, 0, 45};
  const double none[3] = {0, 0, 0};
  ASSERT_EQ(plane.FlyAround(centre, none, 30, 0, 0), 1);
  const std::vector<double> start = CameraPoint();
  const double r = Straight(centre, start.data());
  for (int frame = 0; frame < 12 * 30; ++frame) {
    Frame();
    ASSERT_NE(plane.GetMovement(), nullptr);
    const std::vector<double> here = CameraPoint();
    EXPECT_NEAR(Straight(centre, here.data()) / r, 1, 1e-6);
    EXPECT_LT(OffView(10, 0, 45), 1e-3) << "looking at the centre";
  }
  const std::vector<double> end = CameraPoint();
  EXPECT_LT(Straight(start.data(), end.data()), 1e-3 * r) << "a full turn comes back";
}

TEST_F(MovementKindsTest, FlyAroundStopsExactlyAtItsHeading) {
  struct Row {
    double speed, heading;
  } rows[] = {{30, 100}, {-45, 250}, {17, 3}, {90, 181.5}};
  const double centre[3] = {-40, 0, -30};
  const double none[3] = {0, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.speed << " to " << row.heading);
    LookAt(-40, 0, -30, 2000, 20, -35);
    ASSERT_EQ(plane.FlyAround(centre, none, row.speed, 1, row.heading), 1);
    double previous = plane.m_dYaw;
    int frames = 0;
    while (plane.GetMovement() && frames < 2000) {
      previous = plane.m_dYaw;
      Frame();
      ++frames;
    }
    EXPECT_EQ(plane.GetMovement(), nullptr);
    EXPECT_NEAR(CPlane::GetShortArcDirection(row.heading, plane.m_dYaw), 0, 1e-9);
    // The frame before had not passed it: it lay on the near side.
    const double before = CPlane::GetShortArcDirection(previous, row.heading);
    EXPECT_GT(before * row.speed, 0) << "not one frame past";
    EXPECT_LE(std::fabs(before), std::fabs(row.speed) * kDt * 1.01);
  }
}

TEST_F(MovementKindsTest, FlyAroundRefusesOrEnds) {
  LookAt(10, 0, 45, 1500, 0, -30);
  const std::vector<double> here = CameraPoint();
  const std::vector<double> before = Fields();
  EXPECT_EQ(plane.FlyAround(here.data(), here.data(), 30, 0, 0), 0) << "radius 0";
  EXPECT_EQ(plane.GetMovement(), nullptr);
  // 20 km up, circling a point 1 m away: slowly ends at once, fast goes on.
  plane.m_dHeight = 20000;
  plane.m_dGroundHeight = 0;
  for (double speed : {1.0, 10.0}) {
    double c[3] = {plane.m_dX, 20000, plane.m_dY};
    double yaw = 90;
    OvLomixGeoMove(&c[0], &c[1], &c[2], 0, &yaw, 0, 0, 0, 1, 0);
    const double start[3] = {plane.m_dX, 20000, plane.m_dY};
    ASSERT_EQ(plane.FlyAround(c, start, speed, 0, 0), 1);
    Frame();
    EXPECT_EQ(plane.GetMovement() != nullptr, speed >= 5) << speed;
    plane.Stop();
  }
  (void)before;
}

// A zoom while the camera circles changes only the circle: the radius
// shrinks by the distance (grows for a negative one, never below 1 m), the
// camera stays where it is until the next frame and the fly-around goes on
// at the new radius.
TEST_F(MovementKindsTest, AZoomDuringAFlyAroundChangesItsRadius) {
  LookAt(10, 0, 45, 1500, 0, -30);
  const double centre[3] = {10, 0, 45};
  const double none[3] = {0, 0, 0};
  ASSERT_EQ(plane.FlyAround(centre, none, 30, 0, 0), 1);
  Frame();
  auto* around = dynamic_cast<CFlyAround*>(plane.GetMovement());
  ASSERT_NE(around, nullptr);
  const double r = around->GetRadius();
  ASSERT_NEAR(r, 1500, 0.01);
  // The radius after each zoom; 0: the least radius, 1 m, where the camera
  // would stand half a metre above the ground and the flight model lifts
  // it, so only the radius is compared.
  const struct {
    double distance, radius;
  } rows[] = {{300, r - 300}, {-500, r + 200}, {r + 199.5, 0}, {-99, 100}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    const std::vector<double> before = Fields();
    plane.m_bMovedByProgram = 0;
    EXPECT_EQ(plane.Zoom(row.distance, centre[0], centre[2], centre[1], 0xFFFFFFFFu, 0), 1);
    EXPECT_EQ(Fields(), before) << "nothing else happens";
    EXPECT_EQ(plane.m_bMovedByProgram, 0);
    ASSERT_EQ(plane.GetMovement(), around);
    EXPECT_NEAR(around->GetRadius(), row.radius ? row.radius : 1, 1e-9);
    for (int frame = 0; frame < 10; ++frame) {
      Frame();
      ASSERT_EQ(plane.GetMovement(), around) << "the fly-around goes on";
      const std::vector<double> here = CameraPoint();
      if (row.radius) {
        EXPECT_NEAR(Straight(centre, here.data()), row.radius, 1e-6 * row.radius) << frame;
      }
    }
  }
}

// While the zoom movement runs, the zoom works on its own distance: here a
// zoom out in height mode tilts the view below -15 degrees on its way,
// where a distance measured afresh would be the one to the zoom point.
TEST_F(MovementKindsTest, TheRunningZoomAnswersTheZoomDistance) {
  LookAt(10, 0, 45, 5000, 0, -10);
  for (double& v : input.m_ptZoomCenter) v = 0;
  input.m_ptZoomCenter[0] = 10, input.m_ptZoomCenter[2] = 45;
  ASSERT_EQ(plane.Zoom(3000, 0, 0.05), 1);
  ASSERT_EQ(plane.GetZoomMovement()->IsHeightMode(), 1);
  bool tilted = false;
  int frames = 0;
  while (plane.GetMovement() && frames < 200) {
    Frame();
    ++frames;
    if (!plane.GetMovement()) break;
    tilted = tilted || plane.m_dViewPitch < -15;
    EXPECT_EQ(plane.GetCurrentZoomDistance(), plane.GetZoomMovement()->GetCurrentDistance()) << frames;
  }
  EXPECT_TRUE(tilted) << "the case where the two differ was reached";
  EXPECT_EQ(plane.GetMovement(), nullptr);
  // Ended, the distance is measured again: the zoom forgot its point, so
  // the height above ground.
  EXPECT_DOUBLE_EQ(plane.GetCurrentZoomDistance(), plane.GetHeightAboveGround());
}

// Without a running zoom, the zoom works on the height above the ground
// in a flat view and where the view's centre shows the sky (its zoom point
// is then only a point ahead along the view), else on the distance to the
// zoom point.
TEST_F(MovementKindsTest, TheZoomDistanceOverTheSkyIsTheHeight) {
  const struct {
    const char* what;
    double height, pitch;
    bool heightAbove;
  } rows[] = {
      {"looking down at the ground", 1000, -40, false},
      {"a flat view", 1000, -10, true},
      {"the sky at the centre", 1e7, -40, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(10, 0, 45, 1, 0, row.pitch);
    plane.m_dHeight = row.height;
    plane.SetCameraViewpoint();
    // The render window's zoom point: the point ahead along the view, ten
    // times the height away.
    double z[3] = {plane.m_dX, plane.m_dHeight, plane.m_dY}, yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&z[0], &z[1], &z[2], plane.m_dViewPitch, &yaw, 0, 0, 0, 10 * row.height, 1);
    for (int i = 0; i < 3; ++i) input.m_ptZoomCenter[i] = z[i];
    const double expected = row.heightAbove ? plane.GetHeightAboveGround()
                                             : Distance3(z[0], z[1], z[2], plane.m_dX, plane.m_dHeight, plane.m_dY, 0);
    EXPECT_DOUBLE_EQ(plane.GetCurrentZoomDistance(), expected);
    EXPECT_NE(plane.GetHeightAboveGround(), Distance3(z[0], z[1], z[2], plane.m_dX, plane.m_dHeight, plane.m_dY, 0));
  }
}

// A jump to a terrain point far over the globe: the camera arrives on the
// way to the point and looks straight at it.
TEST_F(MovementKindsTest, AJumpToATerrainPointLooksAtItOnTheGlobe) {
  const struct {
    double distance, height, heading;
  } rows[] = {{400000, 300000, 70}, {150000, 250000, 200}, {1200000, 600000, 330}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    plane.m_PlaneMode = CPlane::kModeFree;
    plane.m_dX = 10, plane.m_dY = 45, plane.m_dHeight = row.height;
    plane.m_dYaw = plane.m_dPitch = plane.m_dRoll = plane.m_dCameraDeltaYaw = plane.m_dCameraDeltaPitch = 0;
    double px = 10, ph = 0, py = 45, yaw = 360 - row.heading;
    OvLomixGeoMove(&px, &ph, &py, 0, &yaw, 0, 0, 0, row.distance, 0);
    ph = 0;
    ASSERT_EQ(plane.JumpToTerrainPoint(px, py, ph), 1);
    EXPECT_LT(OffView(px, ph, py), 1e-3) << "the view meets the point";
  }
}

// Turning round a point of interest far over the globe keeps the point at
// the view's centre.
TEST_F(MovementKindsTest, RotatingRoundAFarPointLooksAtIt) {
  const struct {
    double distance, heading, pitch, u, v;
  } rows[] = {{150000, 40, -35, 0, 1}, {400000, 190, -50, 0.5, -1}, {100000, 280, -20, -0.3, 0.4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    LookAt(10, 0, 45, row.distance, row.heading, row.pitch);
    input.m_POI[0] = 10, input.m_POI[1] = 45, input.m_POI[2] = 0;
    input.m_POI[3] = Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 10, 0, 45, 1);
    for (int i = 0; i < 5; ++i) {
      plane.SetPositionForPOI(row.u, row.v);
      plane.SetCameraViewpoint();
      EXPECT_LT(OffView(10, 0, 45), 1e-3) << i;
    }
  }
}

TEST_F(MovementKindsTest, DriftEndsSlowOrHigh) {
  FrameTime(0.1);
  struct Row {
    const char* what;
    double speed, height;
    bool goesOn;
  } rows[] = {
      {"0.4 m/s: 4 cm a frame", 0.4, 50, false},
      {"1 m/s at 99 m", 1, 99, true},
      {"1 m/s at 101 m", 1, 101, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(10, 0, 45, 1500, 0, -30);
    plane.m_dHeight = row.height;
    plane.m_dGroundHeight = 0;
    ASSERT_EQ(plane.Drift(0, row.speed), 1);
    Frame();
    EXPECT_EQ(plane.GetMovement() != nullptr, row.goesOn);
    plane.Stop();
  }
}

TEST_F(MovementKindsTest, DriftFollowsAGreatCircle) {
  FrameTime(0.1);
  struct Row {
    double lon, lat, heading;
  } rows[] = {{10, 45, 60}, {-179.99, -30, 270}, {0, 80, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.lon << "," << row.lat << " heading " << row.heading);
    plane.m_dX = row.lon, plane.m_dY = row.lat, plane.m_dHeight = 50;
    plane.m_dYaw = 360 - row.heading + 20;  // the body turned 20 degrees off the track
    plane.m_dPitch = plane.m_dRoll = plane.m_dCameraDeltaYaw = plane.m_dCameraDeltaPitch = 0;
    plane.m_PlaneMode = CPlane::kModeFree;
    ASSERT_EQ(plane.Drift(360 - row.heading, 100), 1);
    for (int frame = 0; frame < 1000; ++frame) Frame();  // 10 km
    ASSERT_NE(plane.GetMovement(), nullptr);
    const double ground = 10000 * orvtest::kEarthRadius / (orvtest::kEarthRadius + 50);
    double lat2 = 0, lon2 = 0, azi2 = 0;
    orvtest::Sphere().Direct(row.lat, row.lon, row.heading, ground, lat2, lon2, azi2);
    double miss = 0;
    orvtest::Sphere().Inverse(plane.m_dY, plane.m_dX, lat2, lon2, miss);
    EXPECT_LT(miss, 0.05);
    EXPECT_NEAR(std::remainder(360 - plane.m_dYaw - (azi2 - 20), 360.0), 0, 1e-4) << "the body turns with the track";
    plane.Stop();
  }
}

TEST_F(MovementKindsTest, AspireArrivesInItsTime) {
  LookAt(10, 0, 45, 1500, 0, -30);
  double tx = plane.m_dX, th = plane.m_dHeight + 300, ty = plane.m_dY, yaw = 77;
  OvLomixGeoMove(&tx, &th, &ty, 0, &yaw, 0, 0, 0, 1000, 0);
  ASSERT_EQ(plane.Aspire(tx, th, ty, 120, -20, 2000), 1);
  const double target[3] = {tx, th, ty};
  int frames = 0;
  while (plane.GetMovement() && frames < 1000) {
    const std::vector<double> here = CameraPoint();
    if (frames < 59) {
      EXPECT_GT(Straight(here.data(), target), 1) << "not there before its time: frame " << frames;
    }
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 60, 1);
  const std::vector<double> here = CameraPoint();
  EXPECT_LT(Straight(here.data(), target), 1e-6);
  EXPECT_NEAR(plane.m_dViewYaw, 120, 1e-9);
  EXPECT_NEAR(plane.m_dViewPitch, -20, 1e-9);
}

TEST_F(MovementKindsTest, AspirePassingTheTargetStandsOnIt) {
  LookAt(10, 0, 45, 1500, 0, -30);
  double tx = plane.m_dX, th = plane.m_dHeight, ty = plane.m_dY, yaw = 0;
  OvLomixGeoMove(&tx, &th, &ty, 0, &yaw, 0, 0, 0, 900, 0);
  // 50 ms for 900 m: the second step would pass it by 300 m.
  ASSERT_EQ(plane.Aspire(tx, th, ty, plane.m_dViewYaw, plane.m_dViewPitch, 50), 1);
  Frame();
  EXPECT_NE(plane.m_dY, ty) << "one step short";
  Frame();
  EXPECT_EQ(plane.m_dX, tx);
  EXPECT_EQ(plane.m_dY, ty);
  EXPECT_EQ(plane.m_dHeight, th);
}

TEST_F(MovementKindsTest, ZoomShrinksItsDistanceAFixedShareAFrame) {
  CZoom zoom(&plane);
  EXPECT_NEAR(zoom.GetNewZoom(1000, 0.95), 950, 1e-9);
  EXPECT_NEAR(zoom.GetNewZoom(1000, 1.05), 1050, 1e-9);
  EXPECT_EQ(zoom.GetNewZoom(1.4e7, 1.7), CPlane::kMaxZoomDistance);
}

TEST_F(MovementKindsTest, ZoomChoosesHeightOrPoint) {
  struct Row {
    const char* what;
    double height, pitch;
    int heightMode;
  } rows[] = {
      {"looking down at the ground", 1000, -40, 0},
      {"a flat view", 1000, -10, 1},
      {"the sky at the centre", 1e7, -40, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(10, 0, 45, 1, 0, row.pitch);
    plane.m_dHeight = row.height;
    plane.SetCameraViewpoint();
    for (double& v : input.m_ptZoomCenter) v = 0;
    input.m_ptZoomCenter[0] = 10, input.m_ptZoomCenter[2] = 45;
    ASSERT_EQ(plane.Zoom(100, 0, 0.05), 1);
    ASSERT_NE(plane.GetZoomMovement(), nullptr);
    EXPECT_EQ(plane.GetZoomMovement()->IsHeightMode(), row.heightMode);
    plane.Stop();
  }
}

TEST_F(MovementKindsTest, PointZoomKeepsItsPointAtTheCentre) {
  LookAt(10, 0, 45, 1000, 30, -45);
  double z[3] = {0, 0, 0};
  int type = 0;
  unsigned id = 0;
  Pick(320, 240, &type, z, &id);
  for (int i = 0; i < 3; ++i) input.m_ptZoomCenter[i] = z[i];
  ASSERT_EQ(plane.Zoom(200, 0, 0.05), 1);
  EXPECT_EQ(plane.GetZoomMovement()->IsHeightMode(), 0);
  double last = 1000;
  int frames = 0;
  while (plane.GetMovement() && frames < 200) {
    Frame();
    ++frames;
    const std::vector<double> here = CameraPoint();
    const double d = Straight(z, here.data());
    if (plane.GetMovement()) {
      EXPECT_NEAR(d / last, 0.95, 1e-6) << "5 % a frame";
      EXPECT_LT(OffView(z[0], z[1], z[2]), 0.05) << "the point stays at the centre";
    }
    last = d;
  }
  EXPECT_EQ(plane.GetMovement(), nullptr);
  const std::vector<double> here = CameraPoint();
  EXPECT_NEAR(Straight(z, here.data()), 200, 1e-6) << "exact at the end";
  EXPECT_EQ(input.m_ptZoomCenter[0], z[0]) << "the zoom point is kept";
}

// On the globe, far from the point: a zoom in and back out runs the camera
// along its line of sight and back, so it returns to where it was and the
// point stays at the view's centre all the way.
TEST_F(MovementKindsTest, PointZoomOnTheGlobeStaysOnTheLineOfSight) {
  const struct {
    double distance, pitch;
  } rows[] = {{1e3, -70}, {1e3, -20}, {1e4, -70}, {1e4, -20}, {1e5, -70}, {1e5, -20}, {5e5, -70}, {5e5, -20}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.distance << " m at pitch " << row.pitch);
    LookAt(10, 0, 45, row.distance, 30, row.pitch);
    const std::vector<double> start = CameraPoint();
    double z[3] = {0, 0, 0};
    int type = 0;
    unsigned id = 0;
    Pick(320, 240, &type, z, &id);
    ASSERT_EQ(type, 1);
    for (int i = 0; i < 3; ++i) input.m_ptZoomCenter[i] = z[i];
    // Back out to the straight distance it started from.
    const double away = Straight(z, start.data());
    double worst = 0;
    for (double target : {away / 4, away}) {
      plane.ResetZoom();
      ASSERT_EQ(plane.Zoom(target, 0, 0.05), 1);
      ASSERT_EQ(plane.GetZoomMovement()->IsHeightMode(), 0);
      RunMovement(500, [&] {
        double c[3] = {0, 0, 0};
        Pick(320, 240, &type, c, &id);
        worst = std::max(worst, Straight(c, z));
      });
      ASSERT_EQ(plane.GetMovement(), nullptr);
      const std::vector<double> here = CameraPoint();
      EXPECT_NEAR(Straight(z, here.data()), target, 1e-6 * target);
    }
    const std::vector<double> end = CameraPoint();
    EXPECT_LT(Straight(start.data(), end.data()), 1) << "back where it was";
    EXPECT_LT(worst, 1) << "the point stays at the centre";
  }
}

// A zoom out in height mode from the ground, or from below it, starts from
// the least distance: from 0 the distance would never grow.
TEST_F(MovementKindsTest, ZoomOutFromTheGroundEnds) {
  for (double height : {0.0, -3.0}) {
    SCOPED_TRACE(height);
    LookAt(10, 0, 45, 1, 0, -5);
    plane.m_dHeight = height;
    plane.m_dGroundHeight = 0;
    plane.SetCameraViewpoint();
    for (double& v : input.m_ptZoomCenter) v = 0;
    input.m_ptZoomCenter[0] = 10, input.m_ptZoomCenter[2] = 45;
    ASSERT_EQ(plane.Zoom(100, 0, 0.05), 1);
    ASSERT_EQ(plane.GetZoomMovement()->IsHeightMode(), 1);
    EXPECT_LT(RunMovement(1000), 1000);
    EXPECT_EQ(plane.GetMovement(), nullptr);
    EXPECT_NEAR(plane.m_dHeight, 100, 5) << "the last step before the target";
  }
}

TEST_F(MovementKindsTest, ForgottenZoomPointEndsTheZoom) {
  LookAt(10, 0, 45, 1000, 30, -45);
  for (int i = 0; i < 3; ++i) input.m_ptZoomCenter[i] = 0;
  input.m_ptZoomCenter[0] = 10, input.m_ptZoomCenter[2] = 45;
  ASSERT_EQ(plane.Zoom(200, 0, 0.05), 1);
  Frame();
  ASSERT_NE(plane.GetMovement(), nullptr);
  input.ForgetZoomCentre();
  Frame();
  EXPECT_EQ(plane.GetMovement(), nullptr);
}

}  // namespace
}  // namespace movement_kinds_test
