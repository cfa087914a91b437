// Route tree items and their commands, and the segment flight with a
// distance table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/locations/Locations.h"
#include "app/view/route/Route.h"
#include "tests/app/view/MovementFixture.h"

namespace orvtest {
namespace route_items_test {
namespace {

// The camera as a route sees it, recorded; its stop runs the stop command
// of the route it plays, as the camera's stop ends the played item.
class RecordingCamera : public IRouteCamera {
 public:
  // Null for both this and the army, so whatever these tests reach in the route has to manage
  // without them.
  CRender* GetRender() const override { return nullptr; }
  CArmy2* GetArmy() const override { return nullptr; }
  void AlignPlane(int, int) override { calls.push_back("AlignPlane"); }
  void AlignPlaneToCamera(int) override { calls.push_back("AlignPlaneToCamera"); }
  int PushPopPosition(int push) override {
    calls.push_back(push ? "Push" : "Pop");
    return 1;
  }
  // The nested command runs before Stop returns, so the route's state can change in the middle of
  // the caller's own command. The play test depends on this.
  void Stop() override {
    calls.push_back("Stop");
    if (playing) playing->OnCommand(CTreeData::kCmdStop);
  }
  int SetMode(int mode, int kind) override {
    calls.push_back("SetMode(" + std::to_string(mode) + "," + std::to_string(kind) + ")");
    return 1;
  }
  // Only x is recorded, cut to a whole number, so a jump to longitude 40 reads "Jump(40)". Tests
  // tell waypoints apart by it.
  int JumpToPosition(double x, double, double, double, double, double) override {
    calls.push_back("Jump(" + std::to_string(int(x)) + ")");
    return 1;
  }
  // Left out of the record, so the tests can compare the whole list of calls without it.
  void SetCameraDeltas(double, double) override {}
  double GetSpeedScale() override { return 1; }
  double GetViewYaw() const override { return 0; }
  double GetMaxSpeed() const override { return 1000; }
  double GetMinAltitude() const override { return 0; }
  void SetCurrentPlay(CTreeData* item) override { playing = item; }
  CTreeData* GetCurrentPlay() const override { return playing; }
  std::vector<std::string> calls;
  CTreeData* playing = nullptr;
};

class ItemMessages : public IRouteMessages {
 public:
  void DisplayMessage(unsigned long, unsigned long, const CString&) override {}
  void DeleteMessage(unsigned long, unsigned long serial) override { deleted.push_back(serial); }
  void SetMessageInUse(unsigned long serial) override { used.push_back(serial); }
  std::vector<unsigned long> deleted, used;
};

class RouteItemsTest : public ::testing::Test {
 protected:
  // The statics are shared by all routes in the process, so they are cleared before each test's
  // camera and messages are attached.
  void SetUp() override {
    CRoute::ResetStaticsForTests();
    route.AttachCamera(&camera);
    route.AttachMessages(&messages);
  }
  // The waypoints lie one degree of longitude apart: a count of 3 from x0 20 gives 20, 21 and 22.
  // The differing starts let a test see which route a point came from.
  CRouteData* Waypoints(int count, double x0 = 10) {
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypeWaypoints);
    item->SetManager(&route);
    for (int i = 0; i < count; ++i) item->AddWaypoint(x0 + i, 100, 45, 0, 0, 0, 50, 0, 0, CString());
    route.AppendRoute(item);
    return item;
  }
  // The camera and messages are declared before the route, so they are destroyed after it and its
  // pointers to them hold for its whole life.
  RecordingCamera camera;
  ItemMessages messages;
  CRoute route;
};

TEST_F(RouteItemsTest, ItemsAndCommands) {
  // Emptiness by type and kind.
  CRouteData fresh(1);
  EXPECT_TRUE(fresh.IsEmpty()) << "a new item";
  fresh.SetManager(&route);
  fresh.AddWaypoint(1, 2, 3, 0, 0, 0, 10, 0, 0, "5_77");
  EXPECT_FALSE(fresh.IsEmpty()) << "one waypoint";
  // No type was set on this item: adding the waypoint is what made it kind 4.
  EXPECT_EQ(fresh.m_nKind, 4);
  EXPECT_EQ(fresh.m_Points[0].m_nMsg, 77) << "the serial after the underscore";
  fresh.AddWaypoint(1, 2, 3, 0, 0, 0, 10, 0, 0, "");
  EXPECT_EQ(fresh.m_Points[1].m_nMsg, -1);
  CRouteData pattern(1);
  pattern.SetType(CRouteData::kTypePattern);
  // A pattern has no waypoints to count, so its kind decides: it is empty at 5, the kind SetType
  // leaves here, and filled at 0 though it still has no points.
  EXPECT_TRUE(pattern.IsEmpty()) << "a pattern of kind 5";
  pattern.m_nKind = 0;
  EXPECT_FALSE(pattern.IsEmpty()) << "a pattern of kind 0";

  // The record: the identity part first, then the tree part.
  fresh.SetSerial(100001);
  const std::string record = static_cast<const char*>(fresh.GetStringToSave());
  const std::string identity = static_cast<const char*>(fresh.CSerialNum::GetStringToSave());
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(record.rfind(identity, 0), 0u) << record;
  EXPECT_NE(record.find("InTr2"), std::string::npos) << record;

  // Messages: only those set are deleted.
  CRouteData messagesItem(1);
  messagesItem.SetManager(&route);
  messagesItem.AddWaypoint(1, 2, 3, 0, 0, 0, 10, 0, 0, "0_12");
  messagesItem.AddWaypoint(1, 2, 3, 0, 0, 0, 10, 0, 0, "");
  // The answer is 2 though only serial 12 reaches the messages, so it is not the number of
  // messages deleted. The waypoint with an empty string holds -1 and is passed over.
  EXPECT_EQ(messagesItem.DeleteMessages(), 2);
  EXPECT_EQ(messages.deleted, (std::vector<unsigned long>{12}));
}

TEST_F(RouteItemsTest, DeletingRenumbersAndForgetsThePlayedPoints) {
  CRouteData* a = Waypoints(2);
  Waypoints(3, 20);
  CRouteData* c = Waypoints(2, 30);
  // The middle one of three routes goes, so c moves from index 2 to 1 and its own list index has
  // to follow.
  route.CommandID(CTreeData::kCmdDelete, 1, CString());
  ASSERT_EQ(route.GetNumberOfRoutes(), 2);
  EXPECT_EQ(route.GetRouteData(0), a);
  EXPECT_EQ(route.GetRouteData(1), c);
  EXPECT_EQ(c->m_nListIndex, 1);
  EXPECT_EQ(route.GetCurrentRoute(), 0);

  // The last route played and selected, then deleted: nothing of it stays.
  route.UnLoad();
  // The pointers a and c are not used from here on, as their routes were unloaded.
  CRouteData* only = Waypoints(3);
  route.SetSelectedRoute(0);
  route.StartRoute(0);
  // Shows that the route really held the played points, so the null after the delete means they
  // were let go.
  ASSERT_NE(route.GetPoints(), nullptr);
  route.CommandID(CTreeData::kCmdDelete, 0, CString());
  (void)only;
  EXPECT_EQ(route.GetPoints(), nullptr);
  EXPECT_EQ(route.GetLastPoint(), -1);
  EXPECT_EQ(route.GetSelectedRoute(), -1);
  EXPECT_EQ(route.GetCurrentRoute(), -1);
  CRoutePoint point;
  // Index 0 was valid before the delete, so the 0 here shows that points are no longer handed out
  // once their route is gone.
  EXPECT_EQ(route.GetRoutePoint(0, point), 0);
}

TEST_F(RouteItemsTest, PlayRestoresTheCameraWhenTheStopRanMeanwhile) {
  CRouteData* first = Waypoints(2);
  CRouteData* second = Waypoints(2, 30);
  first->OnCommand(CTreeData::kCmdFly);
  EXPECT_EQ(camera.playing, first);
  EXPECT_EQ(route.IsPlaying(0), 1);
  // Clearing the record makes front() and back() below refer to the second play alone.
  camera.calls.clear();
  // Playing the second while the first plays: the camera's stop ends the
  // first with its stop command, so the saved position comes back.
  second->OnCommand(CTreeData::kCmdFly);
  // Only the two ends are pinned: the position is saved before the first route is stopped, and
  // restored as the last call.
  EXPECT_EQ(camera.calls.front(), "Push");
  EXPECT_EQ(camera.calls.back(), "Pop");
  EXPECT_EQ(route.IsPlaying(1), 1);

  // An empty route does not play; the pattern commands wait for the mark.
  CRouteData empty(1);
  empty.SetManager(&route);
  camera.calls.clear();
  empty.OnCommand(CTreeData::kCmdFly);
  // Not even a Push is made, so emptiness is tested before the camera is touched.
  EXPECT_TRUE(camera.calls.empty());
  for (unsigned command : {34026u, 34027u, 34028u, 34029u}) {
    // The temporary route is switched on before each command, so the 0 below shows that the
    // command switched it off. The command makes its route current and raises the selection flag,
    // but starts no motion.
    route.SetTemporaryRoute(1, 0);
    route.SetSelectedRoute(1);
    route.CommandID(command, 1, CString());
    EXPECT_EQ(route.IsTemporaryRoute(), 0) << command;
    EXPECT_EQ(route.IsPlaying(-1), 0) << command;
    EXPECT_EQ(route.GetCurrentRoute(), 1) << command;
    EXPECT_EQ(route.m_bMotionSelection, 1) << command;
    // Takes the pending selection back, so the flag found after the next command was raised by
    // that command.
    route.CancelMotionSelection();
  }
}

TEST_F(RouteItemsTest, FirstAndLastWaypointJumps) {
  Waypoints(3, 40);
  route.SetSelectedRoute(0);
  // 34013 goes to the first waypoint, at 40, and 34012 to the last, at 40 + 2 = 42. Each aligns
  // the plane before it jumps.
  route.CommandID(34013, 0, CString());
  route.CommandID(34012, 0, CString());
  EXPECT_EQ(camera.calls, (std::vector<std::string>{"AlignPlane", "Jump(40)", "AlignPlane", "Jump(42)"}));
}

TEST_F(RouteItemsTest, EnumerationAndMapPoints) {
  // An empty list steps the walk on (it used to throw on index 0).
  POS_TOKEN token;
  token.phase = CRoute::kRoutesPhase;
  EXPECT_STREQ(route.GetNextObject(token), "");
  EXPECT_EQ(token.phase, CRoute::kRoutesPhase + 1);

  CRouteData* a = Waypoints(2);
  CRouteData* b = Waypoints(3, 20);
  a->SetSerialNumber();
  b->SetSerialNumber();
  // The token carries the walk's position as well as its phase, so a new walk needs a fresh one.
  token = POS_TOKEN{};
  token.phase = CRoute::kRoutesPhase;
  EXPECT_STREQ(route.GetNextObject(token), a->GetUniqSerial());
  // The phase stays while routes remain and moves on in the same call that returns the last one,
  // so the caller needs no extra empty call to leave the list.
  EXPECT_EQ(token.phase, CRoute::kRoutesPhase);
  EXPECT_STREQ(route.GetNextObject(token), b->GetUniqSerial());
  EXPECT_EQ(token.phase, CRoute::kRoutesPhase + 1) << "after the last route";
  token.phase = CRoute::kRoutesPhase;
  // The position holds a list index in the form of a pointer. With two routes, 7 is out of range,
  // which is thrown as an int.
  token.position = reinterpret_cast<void*>(std::intptr_t(7));
  EXPECT_THROW(route.GetNextObject(token), int);
  // The bad position is still in the token, but in another phase it is not looked at and the
  // answer is just empty.
  token.phase = 2;
  EXPECT_STREQ(route.GetNextObject(token), "");

  // Map points: the selected route's, or the played ones.
  route.SetSelectedRoute(1);
  // Playing is switched off by hand, so the map points come from the selected route.
  route.m_bPlaying = 0;
  EXPECT_EQ(route.GetNumPointsForMap(), 3);
  CRoutePoint point;
  ASSERT_EQ(route.GetRoutePointForMap(2, point), 1);
  // Route 1 starts at 20, so its point 2 lies at 22. Index 3 is one past the end and gives 0.
  EXPECT_EQ(point.m_dX, 22);
  EXPECT_EQ(route.GetRoutePointForMap(3, point), 0);
  route.StartRoute(0);
  // Route 1 is still the selected one, yet the count is that of route 0: the played points come
  // before the selection.
  EXPECT_EQ(route.GetNumPointsForMap(), 2) << "while playing";
}

// The segment flight with a distance table.
class RouteTableTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    CRoute::ResetStaticsForTests();
    g_nCycleCount = kDt;
  }
  // Each row gives x, y, speed and the time from the previous point, and must hold all four, as
  // they are read without a bounds check. The height is 100 throughout.
  CRouteData* Points(const std::vector<std::vector<double>>& rows, int roundTrip = 0) {
    auto* item = new CRouteData(1);
    item->SetType(CRouteData::kTypeWaypoints);
    item->m_bRoundTrip = roundTrip;
    for (const std::vector<double>& r : rows) {
      CRoutePoint p;
      p.m_dX = r[0], p.m_dY = r[1], p.m_dHeight = 100, p.m_dSpeed = r[2], p.m_dTimeFromPrev = r[3];
      AppendRoutePoint(item->m_Points, item->m_nLastPoint, p);
    }
    route.AppendRoute(item);
    return item;
  }
};

TEST_F(RouteTableTest, DistanceTable) {
  Points({{10, 45, 10, -1}, {10.01, 45, 30, -1}});
  // The current point is the end of the segment, so 1 means the stretch from point 0 to point 1.
  route.m_nCurrentPoint = 1;
  double x[4], h[4], y[4];
  CRoutePoint p0, p1;
  route.CalcCoefficient(x, h, y, p0, p1, 1);
  // Column 1 of the table holds the speed and column 0 the distance covered so far. Row 50 is the
  // middle of the segment, where (10 + 30) / 2 = 20.
  EXPECT_NEAR(route.m_DistanceTable[50][1], 20, 1e-9) << "speeds 10 and 30 meet at 20 halfway";
  EXPECT_EQ(route.m_MidPoints.size(), 35u);
  const double end = route.m_DistanceTable[99][0];
  ASSERT_GT(end, 0);

  // An answer of 1 means past the end, -1 before the start and 0 inside the segment. In the second
  // row half the distance of row 1 gives t = 0.01 / 2 = 0.005, and so a speed of 10 + 20 * 0.005 =
  // 10.1.
  struct Row {
    const char* what;
    double factor, dist, startT;
    int answer;
    double t, speed;
  } rows[] = {
      {"forward past row 99", 1, end + 1, 0, 1, -7, -7},
      {"forward inside row 0 to 1", 1, route.m_DistanceTable[1][0] / 2, 0, 0, 0.005, 10.1},
      {"backward from row 99 (mended)", -1, end + 1, 0.995, 0, 0.99, route.m_DistanceTable[99][1]},
      {"backward below 0", -1, -1, 0.5, -1, -7, -7},
  };
  for (const Row& row : rows) {
    route.m_dPlaySpeedFactor = row.factor;
    // The start values of -7 show that t and the speed are left alone when the distance falls
    // outside the segment.
    double t = -7, speed = -7;
    EXPECT_EQ(route.ConvertDistanceToSplineParameter(row.dist, row.startT, t, speed), row.answer) << row.what;
    EXPECT_NEAR(t, row.t, 1e-3) << row.what;
    EXPECT_NEAR(speed, row.speed, 0.05) << row.what;
  }
}

TEST_F(RouteTableTest, PlaySpeedFactorAndSpeedAtHeight) {
  struct Row {
    int limit;
    std::vector<double> steps;
  } rows[] = {{4, {1.2, 1.44, 1.728, 2.0736, 2.48832, 2.985984, 3.5831808, 4, 4}}, {-2, {-1.2, -1.44, -1.728, -2, -2}}};
  for (const Row& row : rows) {
    // A limit of 0 puts the factor back to 1, so each row starts from the same place.
    route.SetPlaySpeedFactor(0);
    EXPECT_EQ(route.m_dPlaySpeedFactor, 1.0);
    for (double want : row.steps) {
      // The call returns the limit, not the factor reached. Each call multiplies by 1.2 and holds
      // at the limit: 3.5831808 * 1.2 is about 4.3 and becomes 4. With a negative limit the first
      // call turns 1 into -1.2.
      EXPECT_EQ(route.SetPlaySpeedFactor(row.limit), row.limit);
      EXPECT_NEAR(route.m_dPlaySpeedFactor, want, 1e-9) << row.limit;
    }
  }
  // Ground at 200 puts the two heights below at 100 and 1000 above it.
  relief = [](double, double) { return 200.0; };
  EXPECT_EQ(route.SpeedAtHeight(10, 300, 45), 100);
  EXPECT_NEAR(route.SpeedAtHeight(10, 1200, 45), 816, 1e-9);
}

// The times of repeated waypoints add up, here 2 + 3 = 5, until a point in another place is found.
// The answer is 1 if there is such a point and 0 if not, and in the latter case the pause is 0 as
// well. All the rows look forward.
TEST_F(RouteTableTest, PausesAtRepeatedWaypoints) {
  struct Row {
    const char* what;
    std::vector<std::vector<double>> points;
    int roundTrip, backward;
    double factor;
    int answer;
    double pause;
  } rows[] = {
      {"two pauses, then a move", {{10, 45, 50, -1}, {10, 45, 50, 2}, {10, 45, 50, 3}, {10.01, 45, 50, -1}}, 0, 0, 1.0, 1,
       5},
      {"faster play keeps no pause", {{10, 45, 50, -1}, {10, 45, 50, 2}, {10, 45, 50, 3}, {10.01, 45, 50, -1}}, 0, 0,
       1.2, 1, 0},
      {"no move after them", {{10, 45, 50, -1}, {10, 45, 50, 2}, {10, 45, 50, 3}}, 0, 0, 1.0, 0, 0},
      {"a round trip in one place (mended: ends)", {{10, 45, 50, 1}, {10, 45, 50, 2}, {10, 45, 50, 3}}, 1, 0, 1.0, 0,
       0},
  };
  for (const Row& row : rows) {
    route.UnLoad();
    Points(row.points, row.roundTrip);
    route.m_nCurrentPoint = 1;
    route.m_dPlaySpeedFactor = row.factor;
    // Starting from -1 shows that a pause of 0 was written by the call.
    double pause = -1;
    EXPECT_EQ(route.CheckPauseTime(pause, row.backward), row.answer) << row.what;
    EXPECT_EQ(pause, row.pause) << row.what;
  }
}

}  // namespace
}  // namespace route_items_test
}  // namespace orvtest
