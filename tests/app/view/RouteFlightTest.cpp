// Waypoint flights on the engine's globe: the spline through the waypoints,
// the speed along a straight segment, round trips and messages, lifted
// midpoints, skipped segments of no length, and a speed beyond a lap a
// frame.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "app/view/route/Route.h"
#include "tests/app/view/MovementFixture.h"

namespace orvtest {
namespace route_flight_test {
namespace {

// The messages shown, and a stop of the route on one of them.
class RecordingMessages : public IRouteMessages {
 public:
  // The stop is made from inside the callback, so the route is stopped while it is still working
  // on the frame that showed the message.
  void DisplayMessage(unsigned long, unsigned long serial, const CString&) override {
    shown.push_back(serial);
    if (route && static_cast<long>(serial) == stopAt) route->Stop();
  }
  // Both numbers go into one value, so instance 1 with serial 7 is kept as 1007. This stays
  // readable as long as serials are below 1000.
  void DeleteMessage(unsigned long instance, unsigned long serial) override {
    deleted.push_back(instance * 1000 + serial);
  }
  void SetMessageInUse(unsigned long serial) override { used.push_back(serial); }
  std::vector<unsigned long> shown, deleted, used;
  CRoute* route = nullptr;
  // With -1, or with a null route, messages are recorded and nothing is stopped.
  long stopAt = -1;
};

struct Waypoint {
  // x is the longitude and y the latitude in degrees. The speed is in metres per second, which the
  // straight segment test checks against geodesic distances.
  double x, y, height, speed;
  int msg = -1;
};

class RouteFlightTest : public MovementTest {
 protected:
  // The statics are cleared after the base set-up, so that no state of an earlier test reaches
  // this one. The cycle count is set to kDt because the tests work out the expected distance of a
  // frame from it.
  void SetUp() override {
    MovementTest::SetUp();
    CRoute::ResetStaticsForTests();
    route.AttachMessages(&messages);
    messages.route = &route;
    g_nCycleCount = kDt;
  }
  // The recorder is a member of this class and is destroyed before the base fixture, so the route
  // has to let go of it first.
  void TearDown() override {
    route.AttachMessages(nullptr);
    MovementTest::TearDown();
  }

  // The item is created here and handed to the route. No test deletes it, and the returned pointer
  // should not be used after UnLoad.
  CRouteData* AddRoute(const std::vector<Waypoint>& points, int roundTrip = 0, int relative = 0) {
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypeWaypoints);
    item->m_bRoundTrip = roundTrip;
    item->m_bRelativeHeight = relative;
    for (const Waypoint& w : points) {
      CRoutePoint p;
      p.m_dX = w.x, p.m_dY = w.y, p.m_dHeight = w.height, p.m_dSpeed = w.speed, p.m_nMsg = w.msg;
      // AppendRoutePoint also gets the index of the last point, so the points are added through it
      // and not pushed into the vector directly.
      AppendRoutePoint(item->m_Points, item->m_nLastPoint, p);
    }
    route.AppendRoute(item);
    return item;
  }
  // One frame of the route: 1 with the pose in vp.
  int Step() {
    // The jump flag is cleared for each frame, so a value left by the frame before is not passed
    // in again.
    jump = 0;
    return route.PlayNextPoint(vp, deltaYaw, deltaPitch, jump);
  }
  // GeographicLib takes the latitude before the longitude, hence y before x in the call.
  static double Ground(double x1, double y1, double x2, double y2) {
    double s12 = 0;
    Sphere().Inverse(y1, x1, y2, x2, s12);
    return s12;
  }

  RecordingMessages messages;
  _MPTVIEWPOINT vp{};
  double deltaYaw = 0, deltaPitch = 0;
  int jump = 0;
};

// Frames are discrete, so the camera rarely stands exactly on a waypoint. The test therefore asks
// that it comes within one frame's step of each, taking the longest step of the whole flight as
// the bound.
TEST_F(RouteFlightTest, FliesThroughEveryWaypoint) {
  struct Row {
    const char* what;
    std::vector<Waypoint> points;
    int relative;
  } rows[] = {
      {"two waypoints", {{10, 45, 500, 100}, {10.01, 45, 500, 100}}, 0},
      {"five, relative heights",
       {{10, 45, 300, 80}, {10.004, 45.002, 400, 120}, {10.008, 45, 350, 100}, {10.012, 45.003, 500, 60},
        {10.016, 45.001, 300, 90}},
       1},
      {"five, absolute heights",
       {{10, 45, 300, 80}, {10.004, 45.002, 400, 120}, {10.008, 45, 350, 100}, {10.012, 45.003, 500, 60},
        {10.016, 45.001, 300, 90}},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clearing the routes of the row before makes index 0 the route just added.
    route.UnLoad();
    AddRoute(row.points, 0, row.relative);
    route.StartRoute(0);
    std::vector<double> closest(row.points.size(), 1e12);
    std::vector<std::vector<double>> path;
    double largestStep = 0;
    int frames = 0;
    // The cap keeps a flight that never ends from hanging the test: the loop then leaves with
    // 20000 frames, which the check below reports.
    while (Step() && frames < 20000) {
      ++frames;
      if (!path.empty()) largestStep = std::max(largestStep, Ground(path.back()[0], path.back()[1], vp.x, vp.y));
      path.push_back({vp.x, vp.y});
      for (std::size_t i = 0; i < row.points.size(); ++i)
        closest[i] = std::min(closest[i], Ground(row.points[i].x, row.points[i].y, vp.x, vp.y));
    }
    // This has to be an ASSERT, since front() and back() of an empty path are undefined.
    ASSERT_FALSE(path.empty());
    EXPECT_LT(frames, 20000) << "the flight ends";
    EXPECT_NEAR(Ground(path.front()[0], path.front()[1], row.points.front().x, row.points.front().y), 0, 1e-3)
        << "starts at waypoint 0";
    for (std::size_t i = 0; i < row.points.size(); ++i) EXPECT_LE(closest[i], largestStep + 1e-3) << i;
    EXPECT_LE(Ground(path.back()[0], path.back()[1], row.points.back().x, row.points.back().y), largestStep + 1e-3)
        << "ends at the last";
  }
}

TEST_F(RouteFlightTest, StraightSegmentFliesAtItsSpeed) {
  // The segment is about 1.6 km long, so at 100 m/s it lasts some 16 seconds and gives plenty of
  // frames to measure.
  AddRoute({{10, 45, 500, 100}, {10.02, 45, 500, 100}});
  route.StartRoute(0);
  // The first step only supplies a pose to measure from; distances are compared from the second
  // one on.
  ASSERT_EQ(Step(), 1);
  double x = vp.x, y = vp.y;
  int frames = 0;
  while (Step() && frames < 1000) {
    ++frames;
    // An index above 1 means the only segment has been left, so that frame's move is not a full
    // step and is not measured.
    if (route.GetCurrentPoint() > 1) break;
    EXPECT_NEAR(Ground(x, y, vp.x, vp.y) / (100 * kDt), 1, 0.01) << frames;
    x = vp.x, y = vp.y;
  }
  // Without this the test would pass on a flight that ended before anything was measured.
  EXPECT_GT(frames, 10);
}

TEST_F(RouteFlightTest, RoundTripRestartsAndShowsTheFirstMessageAgain) {
  AddRoute({{10, 45, 500, 200, 7}, {10.005, 45, 500, 200}, {10.005, 45.004, 500, 200}}, 1);
  route.StartRoute(0);
  // The first segment ends at waypoint 1, so the comparison starts from 1 and the start of the
  // flight is not counted as a restart.
  int frames = 0, restarts = 0, last = 1;
  while (frames < 3000 && restarts < 2) {
    ASSERT_EQ(Step(), 1) << frames;
    ++frames;
    // The index grows along the route, so a drop can only be the wrap to the next lap.
    if (route.GetCurrentPoint() < last) ++restarts;
    last = route.GetCurrentPoint();
  }
  EXPECT_EQ(restarts, 2);
  ASSERT_GE(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0], 7u);
  EXPECT_EQ(messages.shown[1], 7u) << "waypoint 0's message on the second pass";
}

TEST_F(RouteFlightTest, MessageThatStopsTheRouteThrows) {
  AddRoute({{10, 45, 500, 200, 9}, {10.005, 45, 500, 200}});
  messages.stopAt = 9;
  route.StartRoute(0);
  // The message belongs to waypoint 0, so the very first step shows it, and the stop made in the
  // callback comes out as a thrown string. The route is then started once more because
  // EXPECT_THROW does not hand over the text.
  EXPECT_THROW(Step(), const char*);
  try {
    route.StartRoute(0);
    Step();
  } catch (const char* text) {
    EXPECT_STREQ(text, "ImmediateTermination");
  }
}

TEST_F(RouteFlightTest, MidpointsOverLongSegments) {
  struct Row {
    const char* what;
    double height, speed;
  } rows[] = {{"above the ground", 1000, 300}, {"at height 0 (mended: no division by 0)", 0, 300}};
  for (const Row& row : rows) {
    route.UnLoad();
    // About 6000 km along the equator.
    AddRoute({{0, 0, row.height, row.speed}, {54, 0, row.height, row.speed}});
    route.StartRoute(0);
    // Two waypoints alone would give a last index of 1. An index of 2 means one point was put
    // between them, and it is read at index 1 below.
    ASSERT_EQ(route.GetLastPoint(), 2) << row.what << ": one midpoint";
    CRoutePoint mid;
    ASSERT_EQ(route.GetRoutePoint(1, mid), 1);
    EXPECT_GE(mid.m_dHeight, 5.7e6) << row.what;
    EXPECT_TRUE(std::isfinite(mid.m_dSpeed)) << row.what;
    EXPECT_GT(mid.m_dSpeed, 0) << row.what;
    for (int frame = 0; frame < 20 && Step(); ++frame)
      ASSERT_TRUE(std::isfinite(vp.x) && std::isfinite(vp.height) && std::isfinite(vp.y)) << row.what;
  }
}

TEST_F(RouteFlightTest, TwoPointRoundTripFasterThanALapAFrameKeepsFlying) {
  // 1e12 m/s over a segment of about 400 m: billions of laps a frame.
  AddRoute({{10, 45, 500, 1e12}, {10.005, 45, 500, 1e12}}, 1);
  route.StartRoute(0);
  for (int frame = 0; frame < 5; ++frame) {
    ASSERT_EQ(Step(), 1) << frame;
    // The two bounds together pin the index to 1, the end of the only segment, however many laps a
    // frame covers.
    EXPECT_GE(route.GetCurrentPoint(), 1);
    EXPECT_LE(route.GetCurrentPoint(), 1);
    EXPECT_TRUE(std::isfinite(vp.x) && std::isfinite(vp.y)) << frame;
  }
}

// A two-waypoint round trip starts its one segment over at every lap, as a
// longer route does when it wraps: the play time counts from the lap's start.
TEST_F(RouteFlightTest, TwoPointRoundTripStartsEachLapOver) {
  // About 400 m at 200 m/s: a lap of about two seconds.
  AddRoute({{10, 45, 500, 200}, {10.005, 45, 500, 200}}, 1);
  route.StartRoute(0);
  std::size_t passed = 0;
  for (int frame = 0; frame < 600 && passed < 3; ++frame) {
    ASSERT_EQ(Step(), 1) << frame;
    passed = app.actions.size();
    // Two laps take about four seconds, so a play time that ran on without starting over would
    // pass 3.0 during the second lap.
    EXPECT_LT(route.m_dPlayTime, 3.0) << frame;
  }
  EXPECT_EQ(passed, 3u);
}

// Angles given to the camera lie in [0, 360): one that is not finite is 0,
// and a tiny negative one 0, not 360.
TEST_F(RouteFlightTest, AnglesGivenToTheCameraAreFolded) {
  AddRoute({{10, 45, 500, 200}, {10.005, 45, 500, 200}});
  route.StartRoute(0);
  route.SetJump(1);
  // Adding 360 to -1e-20 rounds to exactly 360 in a double, so a plain shift by a full turn would
  // leave the half-open range.
  route.m_dYaw = -1e-20;
  route.m_dPitch = std::nan("");
  route.m_dRoll = -90;
  ASSERT_EQ(Step(), 1);
  EXPECT_EQ(vp.yaw, 0.0);
  EXPECT_EQ(vp.pitch, 0.0);
  EXPECT_EQ(vp.roll, 270.0);
  const struct {
    double in, out;
  } folds[] = {{370, 10}, {-10, 350}, {360, 0}, {-1e-20, 0}, {INFINITY, 0}, {std::nan(""), 0}};
  for (const auto& f : folds) {
    // CutAngle changes its argument in place and the rows are const, so it works on a copy.
    double a = f.in;
    CRoute::CutAngle(&a);
    EXPECT_EQ(a, f.out) << f.in;
  }
}

TEST_F(RouteFlightTest, SegmentOfNoLengthIsSkipped) {
  AddRoute({{10, 45, 500, 100}, {10, 45, 500, 100}, {10.005, 45, 500, 100}});
  route.StartRoute(0);
  int frames = 0;
  while (Step() && frames < 2000) ++frames;
  EXPECT_LT(frames, 2000);
  // The skipped segment must also be reported. The ASSERT guards the front() below.
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.front().find("same place"), std::string::npos) << boxes.front();
}

}  // namespace
}  // namespace route_flight_test
}  // namespace orvtest
