// Fly-to flights on the engine's globe: each ends by itself in the frames
// the step law gives (integrated here), arrives at its spot's distance and
// view with the target at the view centre, never sinks below the lowest
// altitude and never pulls back farther than the law allows. The duration
// parameter and the mended cases (points that coincide, numbers that are
// not usable) are checked on the movement itself.
#include "tests/app/view/MovementFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/base/geometry/EPoint.h"
#include "app/locations/LocationData.h"

namespace fly_to_test {
namespace {

using orvtest::MovementTest;


// A ground point at a distance and azimuth from another (metres, degrees).
void Ahead(double lon, double lat, double azimuth, double distance, double* outLon, double* outLat) {
  double azi2 = 0;
  orvtest::Sphere().Direct(lat, lon, azimuth, distance, *outLat, *outLon, azi2);
}

class FlyToTest : public MovementTest {
 protected:
  // The flight's frames, with the checks of every frame; returns the frames
  // and the frame at which the step law, integrated here from the observed
  // distances, says it arrives.
  struct tFlight {
    int frames = 0;
    int predicted = -1;
    double lowestMargin = std::numeric_limits<double>::infinity();
    double farthest = 0;
    double startDistance = 0, startTravel = 0;
  };
  tFlight Fly(const double* target, double spotDistance) {
    tFlight out;
    auto* fly = dynamic_cast<CFlyTo*>(plane.GetMovement());
    if (!fly) return out;
    const double total = fly->GetDuration(), largest = fly->GetMaxDistance();
    const double* a = fly->GetLookAt();
    const std::vector<double> camera = CameraPoint();
    out.startDistance = Straight(a, camera.data());
    out.startTravel = Straight(a, target);
    double t = total;
    for (int frame = 0; frame < 3000 && plane.GetMovement(); ++frame) {
      fly = dynamic_cast<CFlyTo*>(plane.GetMovement());
      const std::vector<double> before = CameraPoint();
      const double d = Straight(fly->GetLookAt(), before.data());
      const double r = std::clamp(d / largest, 0.001, 0.2);
      const double phi = total > 0 ? (1 - t / total) * 3.1415 : 3.1415;
      const double step = (std::sin(phi) + r) * kDt;
      t -= step;
      if (out.predicted < 0 && step >= t) out.predicted = frame + 1;
      Frame();
      ++out.frames;
      out.lowestMargin = std::min(out.lowestMargin, plane.m_dHeight - (Relief(plane.m_dX, plane.m_dY) + plane.m_dMinAltitude));
      if (auto* now = dynamic_cast<CFlyTo*>(plane.GetMovement())) {
        const std::vector<double> here = CameraPoint();
        out.farthest = std::max(out.farthest, Straight(now->GetLookAt(), here.data()));
      }
    }
    (void)spotDistance;
    return out;
  }
};

TEST_F(FlyToTest, FlightsArriveAtTheirSpots) {
  struct Row {
    const char* what;
    double lon, lat;        // the point the camera looks at first
    double azimuth, travel; // where the target lies from it (ground metres)
    const char* kind;
    double distance, heading, pitch;  // the spot (FlyToTerrain: the pitch only)
  } rows[] = {
      {"near", 10, 45, 30, 200, "FlyToLocation", 800, 120, -40},
      {"3 km", 10, 45, 200, 3000, "FlyToLocation", 1500, 300, -60},
      {"300 km", 10, 45, 80, 300000, "FlyToLocation", 2000, 45, -35},
      {"across the date line", 179.95, -20, 90, 12000, "FlyToLocation", 1000, 270, -50},
      {"terrain, near", 10, 45, 135, 500, "FlyToTerrain", 700, 0, -50},
      {"terrain, 300 km", -70, 10, 10, 300000, "FlyToTerrain", 3000, 0, -50},
      {"terrain, across the date line", -179.97, 5, 270, 15000, "FlyToTerrain", 900, 0, -50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(row.lon, 0, row.lat, 1200, 10, -45);
    double tx = 0, ty = 0;
    Ahead(row.lon, row.lat, row.azimuth, row.travel, &tx, &ty);
    const double target[3] = {tx, 0, ty};
    // The side the camera comes from, for the terrain kind.
    double p = 0, fromTarget = 0;
    OvLomixGeoAim(tx, 0, ty, plane.m_dX, plane.m_dHeight, plane.m_dY, &p, &fromTarget, nullptr);
    const bool terrain = std::string(row.kind) == "FlyToTerrain";
    ASSERT_EQ(plane.FlyTo(tx, ty, 0, row.distance, row.heading, row.pitch, CString(row.kind)), 1);
    ASSERT_NE(plane.GetMovement(), nullptr);
    const tFlight flight = Fly(target, row.distance);
    EXPECT_EQ(plane.GetMovement(), nullptr) << "the flight ends by itself";
    EXPECT_NEAR(flight.frames, flight.predicted, 1);
    const std::vector<double> camera = CameraPoint();
    EXPECT_NEAR(Straight(camera.data(), target) / row.distance, 1, 0.001);
    const double heading = terrain ? 360 - (fromTarget + 180) : row.heading;
    EXPECT_NEAR(std::remainder(360 - plane.m_dViewYaw - heading, 360.0), 0, 0.05);
    EXPECT_NEAR(plane.m_dViewPitch, row.pitch, 0.05);
    EXPECT_LT(OffView(tx, 0, ty), 0.01) << "the target at the view centre";
    EXPECT_GE(flight.lowestMargin, -1e-6) << "no frame below the lowest altitude";
    const double bound = std::max({flight.startDistance, 3 * flight.startTravel, row.distance});
    EXPECT_LE(flight.farthest, bound * (1 + 1e-9)) << "no frame pulls back farther than the law";
    EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  }
}

TEST_F(FlyToTest, FlyInAndOutGoFastOrJump) {
  struct Row {
    const char* what;
    int in, jump;
    double factor;
  } rows[] = {{"fly in", 1, 0, 1.0 / 3}, {"fly out", 0, 0, 3}, {"jump in", 1, 1, 1.0 / 3}, {"jump out", 0, 1, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(20, 0, 30, 3000, 200, -50);
    const double target[3] = {20, 0, 30};
    const double yaw = plane.m_dViewYaw;
    app.inputModes.clear();
    EXPECT_EQ(plane.FlyInOut(nullptr, 320, 240, row.in, row.jump), 0);
    auto* fly = dynamic_cast<CFlyTo*>(plane.GetMovement());
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(fly->GetMode(), row.jump ? CFlyTo::kJump : CFlyTo::kFastFly);
    EXPECT_EQ(app.inputModes, std::vector<int>{2});
    const tFlight flight = Fly(target, 3000 * row.factor);
    EXPECT_EQ(plane.GetMovement(), nullptr);
    if (row.jump) {
      EXPECT_EQ(flight.frames, 1) << "a jump ends in its first step";
    }
    EXPECT_NEAR(flight.frames, flight.predicted, 1);
    const std::vector<double> camera = CameraPoint();
    EXPECT_NEAR(Straight(camera.data(), target) / (3000 * row.factor), 1, 0.001);
    EXPECT_NEAR(std::remainder(plane.m_dViewYaw - yaw, 360.0), 0, 0.05) << "the view keeps its heading";
    EXPECT_NEAR(plane.m_dViewPitch, -50, 0.05);
    EXPECT_LT(OffView(20, 0, 30), 0.01);
  }
}

// Far over the globe a jump in or out towards the point at the view centre
// stays in the vertical plane of the line the camera looked along.
TEST_F(FlyToTest, FlyInAndOutStayOnTheLineOfSightOnTheGlobe) {
  const struct {
    double distance, heading;
    int in;
  } rows[] = {{300000, 70, 1}, {150000, 200, 0}, {600000, 310, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.distance << (row.in ? " in" : " out"));
    LookAt(20, 0, 30, row.distance, row.heading, -40);
    double before = 0, after = 0, s12 = 0;
    orvtest::Sphere().Inverse(30, 20, plane.m_dY, plane.m_dX, s12, before, after);
    EXPECT_EQ(plane.FlyInOut(nullptr, 320, 240, row.in, 1), 0);
    RunMovement(10);
    ASSERT_EQ(plane.GetMovement(), nullptr);
    double now = 0;
    orvtest::Sphere().Inverse(30, 20, plane.m_dY, plane.m_dX, s12, now, after);
    EXPECT_NEAR(std::remainder(now - before, 360.0), 0, 1e-6) << "the camera's bearing from the point";
    EXPECT_LT(OffView(20, 0, 30), 0.01);
  }
}

TEST_F(FlyToTest, DurationFollowsTheLargestTerm) {
  // The camera looks down at 50 degrees from 1000 m at (10, 45).
  struct Row {
    const char* what;
    double travel;
    CFlyTo::FLYTO_MODE mode;
    double want;
  } rows[] = {
      {"no travel: the least duration", 0, CFlyTo::kFly, 0.35},
      {"3 km", 3000, CFlyTo::kFly, 1.68},
      {"3 km, fast", 3000, CFlyTo::kFastFly, 1.2},
      {"jump", 3000, CFlyTo::kJump, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(10, 0, 45, 1000, 0, -50);
    CLocationData location(1);
    double tx = 10, ty = 45;
    if (row.travel > 0) Ahead(10, 45, 0, row.travel, &tx, &ty);
    location.m_Spot.m_dX = tx;
    location.m_Spot.m_dY = ty;
    location.m_Spot.m_nHeightType = CSpot::kAbsolute;
    location.m_Spot.m_dDistance = 1000;
    location.m_Spot.m_dYaw = 360;
    location.m_Spot.m_dPitch = -50;
    location.m_bHasSpot = 1;
    CFlyTo fly(&plane);
    ASSERT_EQ(fly.Init(static_cast<unsigned>(-1), &location, row.mode, EPoint<double>()), 1);
    EXPECT_NEAR(fly.GetDuration(), row.want, 1e-4);
  }
}

// The camera's distance from its look-at point follows the pull-back law in
// every frame, from below as from above: d' = base + (d - base) k with
// base = max(3 x the look-at travel still to go, the spot's distance) k +
// the spot's distance (1 - k), where fast fly leaves out the travel. The
// law is integrated here from the observed points and the movement's own
// duration; a flying camera thus first backs away to well beyond where it
// started, while a fast one never does.
TEST_F(FlyToTest, TheDistanceFollowsThePullBackLawInEveryFrame) {
  struct Row {
    const char* what;
    bool fast;  // fast fly in at a ground point the travel away
    double travel, spotDistance;
    bool backsAway;
  } rows[] = {
      {"fly 3 km", false, 3000, 1000, true},
      {"fly 3 km to a farther spot", false, 3000, 4000, false},
      {"fly 300 m", false, 300, 1000, false},
      {"fast fly in 3 km", true, 3000, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LookAt(10, 0, 45, 1200, 0, -45);
    const bool fast = row.fast;
    if (fast) {
      // The clicked window point shows the ground the travel east of the
      // view centre.
      double px = 0, py = 0;
      Ahead(10, 45, 90, row.travel, &px, &py);
      const auto centre = render.m_PickSeam;
      render.m_PickSeam = [&](int x, int y, int* type, double* point, unsigned* id) {
        if (x != 500 || y != 400) return centre(x, y, type, point, id);
        *type = 1, *id = static_cast<unsigned>(-1);
        point[0] = px, point[1] = 0, point[2] = py;
        return true;
      };
      EXPECT_EQ(plane.FlyInOut(nullptr, 500, 400, 1, 0), 0);
      render.m_PickSeam = centre;
    } else {
      double tx = 0, ty = 0;
      Ahead(10, 45, 90, row.travel, &tx, &ty);
      ASSERT_EQ(plane.FlyTo(tx, ty, 0, row.spotDistance, 300, -50, CString("FlyToLocation")), 1);
    }
    const auto* fly = dynamic_cast<CFlyTo*>(plane.GetMovement());
    ASSERT_NE(fly, nullptr);
    ASSERT_EQ(fly->GetMode(), fast ? CFlyTo::kFastFly : CFlyTo::kFly);
    const double total = fly->GetDuration(), largest = fly->GetMaxDistance();
    CSpot spot = fly->GetSpot();
    const double sh = spot.GetHeight(CSpot::kAbsolute, 0);
    std::vector<double> a(fly->GetLookAt(), fly->GetLookAt() + 3);
    // The distance the law gives, carried from frame to frame as the
    // movement carries it; the camera shows it.
    double d = Distance3(a[0], a[1], a[2], plane.m_dX, plane.m_dHeight, plane.m_dY, 0);
    const double start = d;
    const double startTravel = Distance3(a[0], a[1], a[2], spot.m_dX, sh, spot.m_dY, 0);
    ASSERT_NEAR(startTravel, row.travel, 0.01 * row.travel);
    double farthest = d, t = total;
    int frames = 0;
    for (; frames < 3000 && plane.GetMovement() == fly; ++frames) {
      const double travel = Distance3(a[0], a[1], a[2], spot.m_dX, sh, spot.m_dY, 0);
      const double r = std::clamp(d / largest, 0.001, 0.2);
      const double phi = (1 - t / total) * 3.1415;
      const double step = (std::sin(phi) + r) * kDt;
      t -= step;
      const double f = step < t ? step / t : 1, k = 1 - f;
      const double pull = fast ? 0 : 3 * travel;
      const double base = std::max(pull, spot.m_dDistance) * k + spot.m_dDistance * f;
      d = base + (d - base) * k;
      Frame();
      if (plane.GetMovement() != fly) break;
      a.assign(fly->GetLookAt(), fly->GetLookAt() + 3);
      const double seen = Straight(a.data(), CameraPoint().data());
      ASSERT_NEAR(seen / d, 1, 1e-4) << "frame " << frames;
      farthest = std::max(farthest, seen);
    }
    EXPECT_EQ(plane.GetMovement(), nullptr) << "the flight ends by itself";
    EXPECT_GT(frames, 10);
    const double target[3] = {spot.m_dX, sh, spot.m_dY};
    EXPECT_NEAR(Straight(CameraPoint().data(), target) / spot.m_dDistance, 1, 0.001);
    const double rest = std::max(start, spot.m_dDistance);
    if (row.backsAway) {
      EXPECT_GT(farthest, 3 * start) << "backs away while far";
    } else {
      EXPECT_LE(farthest, rest * (1 + 1e-6)) << "no pull-back";
    }
  }
}

TEST_F(FlyToTest, PointsThatCoincideArriveAtOnce) {
  // Camera, look-at point and spot in one place: the largest distance is 0
  // (mended: the flight used to divide 0 by 0 and lose the camera).
  plane.m_dX = 10, plane.m_dY = 45, plane.m_dHeight = 0;
  plane.m_dYaw = 0, plane.m_dCameraDeltaPitch = 0;
  plane.m_dMinAltitude = 0;
  plane.SetCameraViewpoint();
  render.m_PickSeam = [](int, int, int* type, double* point, unsigned* id) {
    *type = 1, *id = static_cast<unsigned>(-1);
    point[0] = 10, point[1] = 0, point[2] = 45;
    return true;
  };
  CLocationData location(1);
  location.m_Spot.m_dX = 10, location.m_Spot.m_dY = 45;
  location.m_Spot.m_nHeightType = CSpot::kAbsolute;
  location.m_Spot.m_dDistance = 0;
  location.m_bHasSpot = 1;
  auto fly = std::make_unique<CFlyTo>(&plane);
  ASSERT_EQ(fly->Init(static_cast<unsigned>(-1), &location, CFlyTo::kFly, EPoint<double>()), 1);
  EXPECT_EQ(fly->GetMaxDistance(), 0);
  EXPECT_EQ(fly->Move(), 0) << "arrived in the first step";
  for (double v : {plane.m_dX, plane.m_dY, plane.m_dHeight, plane.m_dYaw, plane.m_dCameraDeltaPitch})
    EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(plane.m_dX, 10, 1e-9);
  EXPECT_NEAR(plane.m_dY, 45, 1e-9);
}

TEST_F(FlyToTest, KindsAreComparedWithoutCase) {
  LookAt(10, 0, 45, 1000, 0, -50);
  const std::vector<double> before = Fields();
  EXPECT_EQ(plane.FlyTo(10.01, 45, 0, 500, 0, -45, CString("NoSuchKind")), 0);
  EXPECT_EQ(Fields(), before) << "an unknown kind does nothing";
  EXPECT_TRUE(boxes.empty()) << "and says nothing";
  EXPECT_EQ(plane.FlyTo(10.01, 45, 0, 500, 0, -45, CString("circleglobe")), 1);
  EXPECT_EQ(route.m_bTemporaryRoute, 1) << "the circle pattern runs";
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
  LookAt(10, 0, 45, 1000, 0, -50);
  EXPECT_EQ(plane.FlyTo(10.01, 45, 0, 500, 90, -45, CString("flytolocation")), 1);
  EXPECT_NE(dynamic_cast<CFlyTo*>(plane.GetMovement()), nullptr);
  LookAt(10, 0, 45, 1000, 0, -50);
  EXPECT_EQ(plane.FlyTo(10.01, 45, 0, 500, 90, -45, CString("JUMPTOLOCATION")), 1);
  EXPECT_EQ(plane.GetMovement(), nullptr) << "a jump places the camera at once";
  const double target[3] = {10.01, 0, 45};
  const std::vector<double> camera = CameraPoint();
  EXPECT_NEAR(Straight(camera.data(), target), 500, 0.5);
}

}  // namespace
}  // namespace fly_to_test
