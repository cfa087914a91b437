// The camera's mode machine and commands: stopping movements by kind,
// stopping in each mode, the route mode's refusal, the location spot made
// for a played location, the jump to an object, the window's fly in and
// out over the sky, the object tree's play commands, and starters given
// numbers that cannot be used.
#include "tests/app/view/MovementFixture.h"

#include <algorithm>
#include <limits>

#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/tree/InfoTree.h"
#include "app/locations/LocationData.h"

namespace modes_test {
namespace {

using orvtest::kNoId;
using orvtest::MovementTest;
using orvtest::TestObject;
using orvtest::TestVehicle;


// Puts one camera through its commands and reads back its mode, its movement and its fields. A
// test places the camera with LookAt or writes the fields it needs directly, then gives the
// command, and runs frames only where the end of a flight matters. The camera, input, route,
// object store and page services are the fixture's and are new for each test. g_bMousePause and
// CLomixGeneral::m_bTerrainLoaded live outside it, so a test that depends on them sets them first.
// Points in arrays run x, height, y, while FlyTo takes the latitude as its second argument.
class ModesTest : public MovementTest {
 protected:
  void ZoomPoint() {
    input.m_ptZoomCenter[0] = 10, input.m_ptZoomCenter[1] = 0, input.m_ptZoomCenter[2] = 45;
  }
  // Starts a movement of a kind (1 fly-to of an object, 2 zoom, 4 aspire,
  // 8 drift, 16 fly-around).
  void Start(unsigned long kind, unsigned objectId) {
    // The same view before every kind: free flight, 1500 m from the point that ZoomPoint, the
    // aspire and the fly-around also use.
    LookAt(10, 0, 45, 1500, 0, -40);
    const double centre[3] = {10, 0, 45}, none[3] = {0, 0, 0};
    switch (kind) {
      case 1: ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 0, objectId, 0, 0), 1); break;
      case 2: ZoomPoint(); ASSERT_EQ(plane.Zoom(100, 0, 0.05), 1); break;
      case 4: ASSERT_EQ(plane.Aspire(10, 500, 45, 0, -30, 3000), 1); break;
      case 8: ASSERT_EQ(plane.Drift(90, 100), 1); break;
      case 16: ASSERT_EQ(plane.FlyAround(centre, none, 20, 0, 0), 1); break;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. A kind without a case
    // starts nothing and fails here if no movement was running.
    ASSERT_NE(plane.GetMovement(), nullptr);
  }
};

TEST_F(ModesTest, StopMovementByKind) {
  TestVehicle car;
  // 0.01 degrees of longitude at latitude 45 is about 790 m, so the car stands east of the point
  // looked at.
  car.m_dX = 10.01, car.m_dY = 45, car.m_dAbsHeight = 100;
  const unsigned id = army.AddToArmy(&car, nullptr);
  const unsigned long kinds[] = {1, 2, 4, 8, 16};
  for (unsigned long kind : kinds) {
    SCOPED_TRACE(kind);
    Start(kind, id);
    // The kinds are bits of a mask and 31 is all five together. For the aspire, 31 & ~4 = 27 names
    // every kind but the running one, so even a forced stop must pass it by.
    plane.StopMovement(31 & ~kind, 1);
    EXPECT_NE(plane.GetMovement(), nullptr) << "other kinds leave it";
    if (kind == 1) {
      plane.StopMovement(1, 0);
      EXPECT_NE(plane.GetMovement(), nullptr) << "following an object goes on unless forced";
    }
    // Forced, because the object fly-to has just withstood the unforced stop. It also leaves no
    // movement for the next kind.
    plane.StopMovement(kind, 1);
    EXPECT_EQ(plane.GetMovement(), nullptr);
  }
  // A fly-to without an object stops without force.
  LookAt(10, 0, 45, 1500, 0, -40);
  ASSERT_EQ(plane.FlyTo(10.02, 45, 0, 500, 0, -45, CString("FlyToLocation")), 1);
  plane.StopMovement(1, 0);
  EXPECT_EQ(plane.GetMovement(), nullptr);
}

TEST_F(ModesTest, StopKeepsTheZoomPointOnlyForAZoom) {
  struct Row {
    const char* what;
    unsigned long kind;
    bool kept;
  } rows[] = {{"zooming", 2, true}, {"drifting", 8, false}, {"nothing running", 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Kind 0 starts nothing. The Stop of the row before has ended its movement, so the last row
    // really begins idle.
    if (row.kind) Start(row.kind, kNoId);
    // Set after the start and in every row, so that the drift and the idle camera have a point to
    // lose as well.
    ZoomPoint();
    plane.Stop();
    EXPECT_EQ(input.m_ptZoomCenter[0] == 10, row.kept);
  }
}

// Stop moves an angle between body and camera without turning the view: from yaw 30 + 20 and pitch
// 10 + 5, each row still adds up to 50 and 15. With mouse yaw on, the camera's 20 goes into the
// body (50, 0), otherwise both stay (30, 20). With mouse pitch off, the body's 10 goes into the
// camera (0, 15), otherwise both stay (10, 5).
TEST_F(ModesTest, StopFoldsByMode) {
  struct Row {
    const char* what;
    int mode, mousePitch, mouseYaw;
    double yaw, pitch, deltaYaw, deltaPitch;  // after the stop
  } rows[] = {
      {"free flight", 0, 0, 1, 50, 0, 0, 15},
      {"free flight, mouse pitch", 0, 1, 1, 50, 10, 0, 5},
      {"free flight, no mouse yaw", 0, 0, 0, 30, 0, 20, 15},
      {"following", 3, 0, 1, 50, 0, 0, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Written directly instead of through SetMode, so Stop meets the bare mode with no movement or
    // attached object behind it.
    plane.m_PlaneMode = static_cast<CPlane::PLANE_MODE>(row.mode);
    plane.m_bMousePitch = row.mousePitch;
    plane.m_bMouseYaw = row.mouseYaw;
    plane.m_dYaw = 30, plane.m_dPitch = 10, plane.m_dCameraDeltaYaw = 20, plane.m_dCameraDeltaPitch = 5;
    plane.m_dSpeed = 40, plane.m_dRoll = 3, plane.m_dRollRate = 2;
    // Cleared in each row, so the 1 expected below can come only from this Stop.
    g_bMousePause = 0;
    plane.Stop();
    EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
    EXPECT_NEAR(plane.m_dYaw, row.yaw, 1e-12);
    EXPECT_NEAR(plane.m_dPitch, row.pitch, 1e-12);
    EXPECT_NEAR(plane.m_dCameraDeltaYaw, row.deltaYaw, 1e-12);
    EXPECT_NEAR(plane.m_dCameraDeltaPitch, row.deltaPitch, 1e-12);
    EXPECT_EQ(plane.m_dSpeed, 0);
    EXPECT_EQ(plane.m_dRoll, 0);
    EXPECT_EQ(g_bMousePause, 1);
  }
  // The route mode ends its flight and its pattern route, and stays.
  plane.m_PlaneMode = CPlane::kModeRoute;
  // The flag is raised first, so finding it down afterwards is the work of Stop.
  route.SetTemporaryRoute(1, 0);
  route.m_nModeIndex = 0;
  plane.m_dSpeed = 100;
  g_bMousePause = 0;
  plane.Stop();
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
  EXPECT_EQ(plane.m_dSpeed, 0) << "the pattern's flight stops";
  EXPECT_EQ(route.IsTemporaryRoute(), 0);
  EXPECT_EQ(route.GetModeIndex(), CRoute::kPatternNone);
  EXPECT_EQ(g_bMousePause, 1);
}

TEST_F(ModesTest, RouteModeWithoutTerrainUnderThePoint) {
  TestVehicle car;
  car.m_dX = 10.01, car.m_dY = 45, car.m_dAbsHeight = 100;
  const unsigned id = army.AddToArmy(&car, nullptr);
  // Gives the route mode an old mode with a running movement to close.
  Start(1, id);
  // Looking up: the window point shows the sky.
  plane.m_dCameraDeltaPitch = 30;
  // The fixture's pick follows the view angles, which this call derives from the camera's angles.
  // Without it the pick would still use the view from before the change.
  plane.SetCameraViewpoint();
  // The fixture's pick ignores the window coordinates and looks along the view's centre, so (5, 5)
  // matters only as a point other than (0, 0). The refusal does not bring back the mode that was
  // left.
  EXPECT_EQ(plane.SetMode(CPlane::kModeRoute, 0, kNoId, 5, 5), 0);
  EXPECT_EQ(plane.GetMovement(), nullptr) << "the old mode was closed";
  // At window point (0, 0) the pattern starts from where the camera is.
  EXPECT_EQ(plane.SetMode(CPlane::kModeRoute, 0, kNoId, 0, 0), 1);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
  EXPECT_EQ(app.inputModes.back(), 2);
  // Over the terrain the route manager takes the motion pattern.
  plane.m_PlaneMode = CPlane::kModeFree;
  LookAt(10, 0, 45, 1500, 0, -40);
  route.SetTemporaryRoute(0, 0);
  // The second argument is the motion pattern, which comes back as the route's mode index.
  EXPECT_EQ(plane.SetMode(CPlane::kModeRoute, 2, kNoId, 320, 240), 1);
  EXPECT_EQ(route.GetModeIndex(), 2) << "a line";
  // LookAt aimed the centre of the view at (10, 0, 45), so the pick meets the ground there.
  EXPECT_NEAR(route.m_dRefX, 10, 1e-6) << "around the terrain point under the centre";
  EXPECT_NEAR(route.m_dRefY, 45, 1e-6);
}

TEST_F(ModesTest, PlayedLocationGetsASpotAheadOfItsViewpoint) {
  CLocationData location(1);
  double* v = location.m_ViewPoint;
  v[CLocationData::kVpX] = 10, v[CLocationData::kVpY] = 45, v[CLocationData::kVpHeight] = 800;
  v[CLocationData::kVpYaw] = 60;  // the user's heading
  v[CLocationData::kVpPitch] = -20;
  v[CLocationData::kVpCameraDeltaPitch] = -10;
  LookAt(11, 0, 46, 2000, 0, -40);
  // The item has to be set before the mode: the call below names no object, so the location can be
  // found only as the current play.
  plane.SetCurrentPlay(&location);
  ASSERT_EQ(plane.SetMode(CPlane::kModeAttached, 9, kNoId, 0, 0), 1);
  ASSERT_EQ(location.m_bHasSpot, 1);
  // The expected spot lies 1000 m along the stored view. The heading 60 becomes the engine's yaw
  // 360 - 60 = 300, and the pitches of body and camera add up to -20 - 10 = -30.
  double x = 10, h = 800, y = 45, yaw = 300;
  OvLomixGeoMove(&x, &h, &y, -30, &yaw, 0, 0, 0, 1000, 0);
  const CSpot& spot = location.m_Spot;
  const double made[3] = {spot.m_dX, spot.m_dAbsoluteHeight, spot.m_dY}, want[3] = {x, h, y};
  EXPECT_LT(Straight(made, want), 1e-6);
  EXPECT_EQ(spot.m_nHeightType, CSpot::kAbsolute);
  EXPECT_EQ(spot.m_dDistance, 1000);
  EXPECT_NEAR(spot.m_dPitch, -30, 0.01) << "the view along the stored direction";
  // The remainder folds whole turns away, so a yaw stored as -60 passes as 300.
  EXPECT_NEAR(std::remainder(spot.m_dYaw - 300, 360.0), 0, 0.01);
  EXPECT_NE(dynamic_cast<CFlyTo*>(plane.GetMovement()), nullptr);
  // At most 1000 frames of 1/30 s, about 33 s of flight. A flight cut off by the limit would show
  // in the distance below.
  RunMovement(1000);
  const std::vector<double> camera = CameraPoint();
  const double from[3] = {10, 800, 45};
  EXPECT_LT(Straight(camera.data(), from), 1) << "the flight ends at the stored viewpoint";
  // The location is a local and goes before the fixture's camera does, so the camera must let go
  // of the pointer here.
  plane.SetCurrentPlay(nullptr);
}

// A played location whose flight cannot start (here: no window to aim
// through) leaves the camera in free flight, not following nothing.
TEST_F(ModesTest, PlayedLocationWhoseFlightCannotStartEndsInFreeFlight) {
  CLocationData location(1);
  double* v = location.m_ViewPoint;
  v[CLocationData::kVpX] = 10, v[CLocationData::kVpY] = 45, v[CLocationData::kVpHeight] = 800;
  LookAt(11, 0, 46, 2000, 0, -40);
  view.renderWindow = false;
  plane.SetCurrentPlay(&location);
  EXPECT_EQ(plane.SetMode(CPlane::kModeAttached, 9, kNoId, 0, 0), 0);
  EXPECT_EQ(plane.GetMovement(), nullptr);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  // The camera drops the item by itself, so there is nothing to clear before the location goes.
  EXPECT_EQ(plane.m_pCurrentPlay, nullptr) << "the play ended";
  view.renderWindow = true;
}

TEST_F(ModesTest, JumpToAnObject) {
  EXPECT_EQ(plane.JumpToID(kNoId), 0);
  TestObject tower;
  tower.m_dX = 10.02, tower.m_dY = 45, tower.m_dAbsHeight = 50, tower.m_dRadius = 300;
  const unsigned id = army.AddToArmy(&tower, nullptr);
  LookAt(10, 0, 45, 1500, 0, -40);
  plane.m_AttachMode = 5;
  EXPECT_EQ(plane.JumpToID(id), 1);
  // A jump is done within the call: no frame has run and no movement is left.
  EXPECT_EQ(plane.GetMovement(), nullptr);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  const double o[3] = {10.02, 50, 45};
  const std::vector<double> camera = CameraPoint();
  // The camera stands off by the object's m_dRadius, 300 m, to within a thousandth.
  EXPECT_NEAR(Straight(o, camera.data()), 300, 0.3);
  // OffView reads the view angles, so they are brought up to date first.
  plane.SetCameraViewpoint();
  EXPECT_LT(OffView(10.02, 50, 45), 0.01);
}

TEST_F(ModesTest, FlyOutOverTheSkyUsesTheIdealPoint) {
  LookAt(10, 0, 45, 1500, 0, -40);
  plane.m_dCameraDeltaPitch = 20;  // above the horizon
  plane.SetCameraViewpoint();
  CLomixGeneral::m_bTerrainLoaded = 1;
  // The pick succeeds but reports the sky and a point of zeros, so it gives no terrain point to
  // fly to.
  view.pick = [](int, int, double* point, int* type, void**) {
    point[0] = point[1] = point[2] = 0;
    *type = CRender::kHitSky;
    return true;
  };
  view.camera[0] = plane.m_dX, view.camera[1] = plane.m_dHeight, view.camera[2] = plane.m_dY;
  view.viewYaw = plane.m_dViewYaw, view.viewPitch = plane.m_dViewPitch;
  view.heightAboveGround = plane.m_dHeight;
  int type = 0;
  const _LomixVec ideal = OvGetIdealWorldPointFromRenderWindow(320, 240, &type);
  // The result is 0 although a fly-to starts, so the movement itself is checked instead.
  EXPECT_EQ(plane.FlyInOut(nullptr, 320, 240, 0, 0), 0);
  auto* fly = dynamic_cast<CFlyTo*>(plane.GetMovement());
  ASSERT_NE(fly, nullptr);
  // The vector holds the height in its y, so its z is compared with the spot's m_dY.
  EXPECT_NEAR(fly->GetSpot().m_dX, ideal.x, 1e-9);
  EXPECT_NEAR(fly->GetSpot().m_dY, ideal.z, 1e-9);
  // The flag is static and would otherwise stay set for the tests that follow.
  CLomixGeneral::m_bTerrainLoaded = 0;
}

TEST_F(ModesTest, TreeCommandsActOnTheSelectedItem) {
  CLocationData location(1);
  location.m_Spot.m_dX = 10.01, location.m_Spot.m_dY = 45;
  location.m_Spot.m_nHeightType = CSpot::kAbsolute;
  location.m_Spot.m_dDistance = 500, location.m_Spot.m_dPitch = -45;
  location.m_bHasSpot = 1;
  LookAt(10, 0, 45, 1500, 0, -40);
  // Without the object tree nothing is available and nothing happens.
  EXPECT_EQ(plane.UpdatePlay(), 0);
  plane.OnPlay();
  plane.OnRotatePlay();
  EXPECT_EQ(plane.GetMovement(), nullptr);
  {
    InstallGroups();  // groups get their group data, as the application does
    CInfoTree tree;
    // The page services hand this tree out as control 1, which is how the play commands get to it.
    app.tree = &tree;
    EXPECT_EQ(plane.UpdatePlay(), 0) << "nothing selected";
    const HTREEITEM item = tree.Add(&location, 0, 0, TVI_ROOT);
    const HTREEITEM tour = tree.AddGroup("Tour", TVI_ROOT, 0, 1);
    ASSERT_NE(item, 0u);
    ASSERT_NE(tour, 0u);
    tree.m_TreeCtrl.SelectItem(tour);
    EXPECT_EQ(plane.UpdatePlay(), 1) << "a locked group plays";
    plane.OnPlay();
    EXPECT_EQ(plane.m_pCurrentPlay, nullptr) << "the group is flown, not made the item played";
    tree.m_TreeCtrl.SelectItem(item);
    EXPECT_EQ(plane.UpdatePlay(), 1);
    EXPECT_EQ(plane.UpdateRotatePlay(), 1) << "a location with a spot circles";
    EXPECT_EQ(plane.UpdateRewind(), 0);
    plane.OnPlay();
    EXPECT_EQ(plane.m_pCurrentPlay, &location);
    EXPECT_NE(dynamic_cast<CFlyTo*>(plane.GetMovement()), nullptr) << "the location is flown to";
    EXPECT_EQ(plane.UpdateStop(), 1);
    // Given while the fly-to still runs: the camera changes to the route mode and the location
    // stays the item played.
    plane.OnRotatePlay();
    EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeRoute) << "circling it";
    EXPECT_EQ(plane.m_pCurrentPlay, &location);
    plane.OnStop();
    EXPECT_EQ(plane.m_pCurrentPlay, nullptr);
    // The location was declared outside this block and outlives the tree. It is taken out, and the
    // services forget the tree, before the tree is destroyed.
    tree.Remove(&location);
    app.tree = nullptr;
  }
}

// Pause and stop are offered while a waypoint route plays, not while a
// pattern route (type 2) plays; stop also while an item is played.
TEST_F(ModesTest, PauseAndStopAreOfferedForAPlayingWaypointRoute) {
  const struct {
    const char* what;
    int playing, type, pause;
  } rows[] = {
      {"nothing plays", 0, CRouteData::kTypeWaypoints, 0},
      {"a waypoint route plays", 1, CRouteData::kTypeWaypoints, 1},
      {"a pattern route plays", 1, CRouteData::kTypePattern, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Only the two fields that the offers depend on are set; no route is actually flown.
    route.m_bPlaying = row.playing;
    route.m_nCurrentRouteType = row.type;
    EXPECT_EQ(plane.UpdatePause(), row.pause);
    // No item is played in these rows, so stop has the route as its only reason and must agree
    // with pause.
    EXPECT_EQ(plane.UpdateStop(), row.pause);
  }
  route.m_bPlaying = 0;
}

TEST_F(ModesTest, APlaceBeyondThePoleIsRefused) {
  LookAt(10, 0, 45, 1500, 0, -40);
  const std::vector<double> before = Fields();
  // The latitude 95 is the only unusable number here; the other values are ordinary.
  EXPECT_EQ(plane.FlyTo(10, 95, 0, 500, 30, -40, CString("FlyToLocation")), 0);
  EXPECT_EQ(plane.JumpToPosition(10, 95, 500, 0, 0, 0), 0);
  EXPECT_EQ(boxes.size(), 2u) << "warnings 20050 and 20088";
  // The fields include whether a movement runs, so equality also shows that nothing was started.
  EXPECT_EQ(Fields(), before);
  EXPECT_EQ(plane.JumpToPosition(10, 90, 500, 0, 0, 0), 1) << "the pole itself is a place";
}

TEST_F(ModesTest, UnusableNumbersStartNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double good[] = {10.01, 45, 0, 500, 30, -40};
  // 1e300 is finite, so a test for NaN and infinity alone would let it through; the size has to be
  // checked too.
  for (double bad : {nan, inf, -inf, 1e300}) {
    SCOPED_TRACE(bad);
    // Passes 0 to 5 spoil one argument of FlyTo each, pass 6 the height of the fly-around's centre
    // and pass 7 its speed.
    for (int i = 0; i < 8; ++i) {
      LookAt(10, 0, 45, 1500, 0, -40);
      const std::vector<double> before = Fields();
      // Emptied in each pass, so that exactly one warning can be expected from each refused FlyTo.
      boxes.clear();
      double a[6];
      std::copy(std::begin(good), std::end(good), a);
      if (i < 6) {
        a[i] = bad;
        EXPECT_EQ(plane.FlyTo(a[0], a[1], a[2], a[3], a[4], a[5], CString("FlyToLocation")), 0) << i;
        EXPECT_EQ(boxes.size(), 1u) << "warning 20050";
      } else {
        const double centre[3] = {10, bad, 45}, start[3] = {0, 0, 0};
        // In pass 7 the array of zeros serves as the centre too, which leaves the speed as the
        // only bad number.
        EXPECT_EQ(plane.FlyAround(i == 6 ? centre : start, start, i == 6 ? 20 : bad, 1, 0), 0);
      }
      // NaN equals nothing, itself included, so a NaN that slipped into a field would fail this
      // comparison as well.
      EXPECT_EQ(Fields(), before) << i;
    }
    LookAt(10, 0, 45, 1500, 0, -40);
    // One snapshot serves all seven calls, since none of them may change a field.
    const std::vector<double> before = Fields();
    EXPECT_EQ(plane.Drift(bad, 10), 0);
    EXPECT_EQ(plane.Drift(90, bad), 0);
    EXPECT_EQ(plane.Aspire(bad, 100, 45, 0, 0, 1000), 0);
    EXPECT_EQ(plane.Aspire(10, 100, 45, bad, 0, 1000), 0);
    EXPECT_EQ(plane.Aspire(10, 100, 45, 0, bad, 1000), 0);
    EXPECT_EQ(plane.Zoom(bad, 0, 0.05), 0);
    EXPECT_EQ(plane.Zoom(100, 0, bad), 0);
    EXPECT_EQ(Fields(), before);
  }
}

}  // namespace
}  // namespace modes_test
