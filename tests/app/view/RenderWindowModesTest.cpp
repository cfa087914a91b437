// The render window's navigation by a world point (drag, rotation, point
// of interest, the drift after a release, the screen-to-world synchroniser)
// over a flat ground at height 0 that the picks meet along the view's rays;
// its input modes, popup commands and double click; the tooltip window
// moved by the mouse; and the panel container.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/view/panels/PanelContainerWnd.h"
#include "app/view/window/RenderToolTip.h"
#include "tests/app/objects/moveable/TestAttachment.h"
#include "tests/app/view/RenderWindowFixture.h"
#include "tests/support/gdi/RecordingDC.h"
#include "tests/support/window/RecordingWnd.h"
#include "wximpl/geometry/Rect.h"

namespace render_window_modes_test {
namespace {

constexpr double kRad = 0.017453292519943295;
// The angle of one pixel of the 600-pixel view.
const double kPixelTan = 2 * std::tan(26.5 * kRad) / kWidth;

class RenderWindowModes : public RenderWindowTest {
 protected:
  void SetUp() override {
    RenderWindowTest::SetUp();
    // The ground at height 0 where the ray through the window point meets
    // it; sky above the horizon.
    render.m_PickSeam = [this](int x, int y, int* kind, double* point, unsigned* id) {
      Sync();
      double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
      OvGetCameraToCursorRay(x, y, 1000000, a, b);
      *id = CArmy2::kNoObject;
      if (b[1] >= a[1]) {
        *kind = 32;
        for (int i = 0; i < 3; ++i) point[i] = b[i];
        return true;
      }
      const double t = a[1] / (a[1] - b[1]);
      for (int i = 0; i < 3; ++i) point[i] = a[i] + t * (b[i] - a[i]);
      *kind = 1;
      if (objectAt && objectAt(x, y)) *id = objectId;
      return true;
    };
    Loaded();
    Look(1000, -45);
  }
  // The camera at (0, 0, height) looking north with the view pitch.
  void Look(double height, double pitch) {
    Place(0, 0, height);
    plane.m_dCameraDeltaPitch = pitch;
    plane.SetCameraViewpoint();
    Sync();
  }
  // What the window's rays are built from follows the camera.
  void Sync() {
    view.camera[0] = plane.m_dX;
    view.camera[1] = plane.m_dHeight;
    view.camera[2] = plane.m_dY;
    view.viewYaw = plane.m_dViewYaw;
    view.viewPitch = plane.m_dViewPitch > 180 ? plane.m_dViewPitch - 360 : plane.m_dViewPitch;
  }
  // The mouse moves to p with the buttons of flags held, and one steering
  // frame follows.
  int Move(UINT flags, CPoint p) {
    MouseAt(p.x, p.y);
    window.OnMouseMove(flags, p);
    return Steer(p);
  }
  // One steering frame with the cursor at p.
  int Steer(CPoint p) {
    MouseAt(p.x, p.y);
    Sync();
    double pitch = 0, yaw = 0, third = 0;
    const int answer = window.GetMouseInfo(&pitch, &yaw, &third, 0);
    Sync();
    return answer;
  }
  // The ground point under the window point.
  bool GroundAt(CPoint p, double* g) {
    int kind = 0;
    unsigned id = CArmy2::kNoObject;
    return render.Screen2World(p.x, p.y, &g[0], &g[2], &g[1], &kind, id, nullptr) && kind != 32;
  }
  std::vector<const CPlane::tMoveCall*> Moves(const std::string& name) {
    std::vector<const CPlane::tMoveCall*> out;
    for (const auto& m : plane.m_Moves)
      if (m.name == name) out.push_back(&m);
    return out;
  }

  std::function<bool(int, int)> objectAt;
  unsigned objectId = CArmy2::kNoObject;
};

TEST_F(RenderWindowModes, TheGrabbedGroundStaysUnderTheCursorAndTheReleaseDrifts) {
  g_nCycleCount = 0.05;
  const CPoint a(kCx, kCy + 60);
  MouseAt(a.x, a.y);
  window.OnLButtonDown(0x100, a);
  EXPECT_EQ(Steer(a), 1);
  ASSERT_TRUE(window.m_DragInfo.bActive);
  const double grab[3] = {window.m_DragInfo.ptGrab[0], window.m_DragInfo.ptGrab[1], window.m_DragInfo.ptGrab[2]};
  const CPoint path[] = {{kCx + 20, kCy + 50}, {kCx + 45, kCy + 30}, {kCx + 60, kCy}, {kCx + 30, kCy - 40}};
  double velocity[3] = {0, 0, 0};
  for (const CPoint& p : path) {
    const double before[3] = {plane.m_dX, plane.m_dHeight, plane.m_dY};
    EXPECT_EQ(Move(0x100, p), 1);
    double under[3] = {0, 0, 0};
    ASSERT_TRUE(GroundAt(p, under));
    const double horizontal = std::hypot(under[0] - plane.m_dX, under[2] - plane.m_dY);
    const double range = std::hypot(horizontal, plane.m_dHeight);
    // The ground size of one pixel at the grabbed point.
    const double pixel = range * kPixelTan / (plane.m_dHeight / range);
    EXPECT_LT(std::hypot(under[0] - grab[0], under[2] - grab[2]), pixel) << p.x << "," << p.y;
    EXPECT_DOUBLE_EQ(plane.m_dHeight, 1000);
    // The drag velocity as the steps give it.
    const double d[3] = {before[0] - plane.m_dX, 0, before[2] - plane.m_dY};
    const bool small = std::hypot(d[0], d[2]) < 1;
    for (int i = 0; i < 3; ++i) velocity[i] = small ? d[i] : 0.7 * velocity[i] + 0.3 * d[i];
  }
  plane.m_Moves.clear();
  window.OnLButtonUp(0x100, path[3]);
  const auto drifts = Moves("Drift");
  ASSERT_EQ(drifts.size(), 1u);
  const double moved[3] = {grab[0] + velocity[0], grab[1], grab[2] + velocity[2]};
  double pitch = 0, heading = 0;
  OvLomixGeoAim(moved[0], moved[1], moved[2], grab[0], grab[1], grab[2], &pitch, &heading, nullptr);
  const double speed = std::hypot(velocity[0], velocity[2]) / g_nCycleCount / 3;
  EXPECT_NEAR(drifts[0]->args[0], heading, 0.5);
  EXPECT_NEAR(drifts[0]->args[1], speed, speed * 0.005);
  EXPECT_FALSE(window.m_DragInfo.bActive);
}

TEST_F(RenderWindowModes, DragsThatMoveNothing) {
  struct {
    const char* what;
    double pitch;
    CPoint press, to;
  } rows[] = {
      // A press on the sky starts no drag.
      {"sky", 0, {kCx, 20}, {kCx + 40, 60}},
      // The ray of the new point meets the grab plane 400 km away.
      {"beyond reach", -1, {kCx, kCy}, {kCx, kCy - 10}},
  };
  for (const auto& row : rows) {
    Look(1000, row.pitch);
    MouseAt(row.press.x, row.press.y);
    window.OnLButtonDown(0x100, row.press);
    Steer(row.press);
    Steer(row.to);
    EXPECT_EQ(plane.m_dX, 0) << row.what;
    EXPECT_EQ(plane.m_dY, 0) << row.what;
    window.OnLButtonUp(0x100, row.to);
  }
}

TEST_F(RenderWindowModes, ARestingMouseSlowsTheDrag) {
  const struct {
    double dt, factor;
  } rows[] = {{0.1, 0.25}, {0.2, 0.05}, {0.3, 0.05}};
  for (const auto& row : rows) {
    g_nCycleCount = row.dt;
    window.m_DragInfo.bActive = 1;
    window.m_DragInfo.ptLast = CPoint(10, 10);
    window.m_DragInfo.velocity[0] = 8;
    window.m_DragInfo.velocity[2] = -4;
    window.HandleDragMode(CPoint(10, 10));
    EXPECT_NEAR(window.m_DragInfo.velocity[0], 8 * row.factor, 1e-12) << row.dt;
    EXPECT_NEAR(window.m_DragInfo.velocity[2], -4 * row.factor, 1e-12) << row.dt;
  }
}

TEST_F(RenderWindowModes, TheRotationTurnsAboutTheViewCentre) {
  g_nCycleCount = 0.05;
  Look(1000, -30);
  const CPoint press(kCx, kCy + 50);
  window.OnMButtonDown(0x200, press);
  MouseAt(press.x, press.y);
  EXPECT_EQ(Steer(press), 1);
  ASSERT_TRUE(window.m_DragRotateInfo.bActive);
  EXPECT_EQ(window.m_DragRotateInfo.nVerticalSign, 1);
  const double* pivot = window.m_DragRotateInfo.ptPivot;
  const double distance = window.m_DragRotateInfo.dDistance;
  for (const CPoint& p : {CPoint(kCx - 30, kCy + 50), CPoint(kCx - 80, kCy + 60), CPoint(kCx - 120, kCy + 40)}) {
    Move(0x200, p);
    const double straight =
        std::sqrt(std::pow(plane.m_dX - pivot[0], 2) + std::pow(plane.m_dY - pivot[2], 2) +
                  std::pow(plane.m_dHeight - pivot[1], 2));
    EXPECT_NEAR(straight, distance, distance * 0.001);
    double centre[3] = {0, 0, 0};
    ASSERT_TRUE(GroundAt(CPoint(kCx, kCy), centre));
    const double range = std::hypot(std::hypot(centre[0] - plane.m_dX, centre[2] - plane.m_dY), plane.m_dHeight);
    const double pixel = range * kPixelTan / (plane.m_dHeight / range);
    EXPECT_LT(std::hypot(centre[0] - pivot[0], centre[2] - pivot[2]), pixel);
  }
  EXPECT_EQ(window.m_DragRotateInfo.dDirection, 1);
  plane.m_Moves.clear();
  window.OnMButtonUp(0x200, CPoint(kCx - 120, kCy + 40));
  // The release while the mouse moved carries on as a fly-around.
  ASSERT_EQ(Moves("FlyAround").size(), 1u);
  EXPECT_NE(Moves("FlyAround")[0]->args[6], 0);
}

TEST_F(RenderWindowModes, TheRotationsSignsAndLimits) {
  const struct {
    const char* what;
    CPoint press, to;
    int verticalSign;
    double direction;
  } rows[] = {
      {"lower half", {kCx, kCy + 50}, {kCx - 20, kCy + 50}, 1, 1},
      {"upper half turns the other way", {kCx, kCy - 50}, {kCx - 20, kCy - 50}, -1, -1},
      {"vertical ten times the horizontal", {kCx, kCy + 50}, {kCx - 1, kCy + 61}, 1, 0},
  };
  for (const auto& row : rows) {
    Look(1000, -30);
    window.OnMButtonDown(0x200, row.press);
    Steer(row.press);
    Move(0x200, row.to);
    EXPECT_EQ(window.m_DragRotateInfo.nVerticalSign, row.verticalSign) << row.what;
    EXPECT_EQ(window.m_DragRotateInfo.dDirection, row.direction) << row.what;
    plane.m_Moves.clear();
    window.OnMButtonUp(0x200, row.to);
    const auto around = Moves("FlyAround");
    if (row.direction == 0) {
      EXPECT_TRUE(around.empty() || around[0]->args[6] == 0) << row.what;
    }
  }
  // The pitch from the pivot stays within 0-89 however far the mouse goes.
  Look(1000, -30);
  window.OnMButtonDown(0x200, CPoint(kCx, kCy + 10));
  Steer(CPoint(kCx, kCy + 10));
  Steer(CPoint(kCx + 1, kHeight - 1));
  const double* pivot = window.m_DragRotateInfo.ptPivot;
  double pitch = 0, heading = 0;
  OvLomixGeoAim(pivot[0], pivot[1], pivot[2], plane.m_dX, plane.m_dHeight, plane.m_dY, &pitch, &heading, nullptr);
  EXPECT_LE(pitch, 89.0 + 1e-6);
  EXPECT_GE(pitch, 0.0);
  window.OnMButtonUp(0x200, CPoint(kCx + 1, kHeight - 1));
}

// The start keeps the press point as the last x and the press y; the last
// window point is the step's own, written by each rotation step only.
TEST_F(RenderWindowModes, TheRotationsStartLeavesTheStepsLastPoint) {
  Look(1000, -30);
  window.m_DragRotateInfo.ptLast = CPoint(-7, -9);
  ASSERT_EQ(window.SetDragRotateParameters(CPoint(kCx + 5, kCy + 50)), 1);
  EXPECT_EQ(window.m_DragRotateInfo.nLastX, kCx + 5);
  EXPECT_EQ(window.m_DragRotateInfo.nPressY, kCy + 50);
  EXPECT_EQ(window.m_DragRotateInfo.ptLast.x, -7);
  EXPECT_EQ(window.m_DragRotateInfo.ptLast.y, -9);
  window.HandleDragRotateMode(CPoint(kCx - 5, kCy + 50));
  EXPECT_EQ(window.m_DragRotateInfo.ptLast.x, kCx - 5);
  window.m_DragRotateInfo.bActive = 0;
}

// A rotation about a pivot at the camera (distance 0) carries on at the
// capped rate when it moved, and at speed 0 (not a NaN) when it did not.
TEST_F(RenderWindowModes, ARotationAboutAPivotAtTheCameraCarriesOn) {
  g_nCycleCount = 0.05;
  Look(1000, -30);
  const double kDegrees = 57.29578778556;
  const struct {
    double velocity;
    double speed;
  } rows[] = {{3, std::asin(0.9) * kDegrees * 300 * 0.05}, {0, 0}};
  for (const auto& row : rows) {
    auto& r = window.m_DragRotateInfo;
    r.bActive = 1;
    r.dDistance = 0;
    r.dDirection = 1;
    r.velocity[0] = row.velocity, r.velocity[1] = r.velocity[2] = 0;
    plane.m_Moves.clear();
    window.TryEnterDrift();
    const auto around = Moves("FlyAround");
    ASSERT_EQ(around.size(), 1u) << row.velocity;
    EXPECT_NEAR(around[0]->args[6], row.speed, 1e-9) << row.velocity;
    r.bActive = 0;
  }
}

TEST_F(RenderWindowModes, ARotationStartedOnTheSkyPivotsAroundTheBestViewPoint) {
  // A level view: the centre sees the horizon, so the pivot is the ground
  // three quarters down the view.
  Look(1000, 0);
  const CPoint press(kCx, kCy + 40);
  window.OnMButtonDown(0x200, press);
  Steer(press);
  ASSERT_TRUE(window.m_DragRotateInfo.bActive);
  double best[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(CPoint(kCx, kHeight / 4 * 3), best));
  const double* pivot = window.m_DragRotateInfo.ptPivot;
  EXPECT_NEAR(pivot[0], best[0], 1e-6);
  EXPECT_NEAR(pivot[2], best[2], 1e-6);
  double toPivot = 0, heading = 0;
  OvLomixGeoAim(0, 1000, 0, pivot[0], pivot[1], pivot[2], &toPivot, &heading, nullptr);
  EXPECT_NEAR(window.m_DragRotateInfo.dPitchOffset, 0 - toPivot, 1e-9);
  // The camera keeps looking level as it turns round the pivot.
  Move(0x200, CPoint(kCx - 40, kCy + 40));
  EXPECT_NEAR(view.viewPitch, 0, 0.01);
  window.OnMButtonUp(0x200, CPoint(kCx - 40, kCy + 40));
}

TEST_F(RenderWindowModes, TurnsOfAHundredAndTenDegreesRunAtFortyAndFour) {
  const double yaw = 0, pitch = -5;
  Look(1000, pitch);
  // A point at a heading of 100 degrees (a heading h lies along
  // (-sin h, -cos h) on this flat terrain), 10 degrees lower than the view.
  const double range = 2000;
  const double down = 15 * kRad;
  const double px = -range * std::cos(down) * std::sin(100 * kRad), py = -range * std::cos(down) * std::cos(100 * kRad);
  const double ph = 1000 - range * std::sin(down);
  render.m_PickSeam = [&](int, int, int* kind, double* point, unsigned* id) {
    *kind = 1;
    *id = CArmy2::kNoObject;
    point[0] = px;
    point[1] = ph;
    point[2] = py;
    return true;
  };
  window.m_nNavMode = CRenderWnd::kNavPoi;
  window.OnLButtonDown(0x100, CPoint(kCx, kCy));
  Steer(CPoint(kCx, kCy));
  ASSERT_TRUE(window.m_bPoiActive);
  EXPECT_NEAR(window.m_dPoiTargetYaw - yaw, 100, 0.5);
  EXPECT_NEAR(window.m_dPoiYawSpeed, 40, 1e-9);
  EXPECT_NEAR(window.m_dPoiPitchSpeed, -4, 0.25);
  // The camera turns at those speeds until it looks at the point; then the
  // orbit centre is the point.
  g_nCycleCount = 0.1;
  double x = 0, y = 0, h = 0, r = 0;
  int frames = 0;
  while (!window.GetPOIForRotateSubMode(x, y, h, r) && frames < 100) {
    ++frames;
    EXPECT_EQ(x, 0);
    EXPECT_EQ(r, 0);
  }
  EXPECT_NEAR(frames, 100 / 40.0 / 0.1, 1.5);
  EXPECT_DOUBLE_EQ(x, px);
  EXPECT_DOUBLE_EQ(y, py);
  EXPECT_DOUBLE_EQ(h, ph);
  EXPECT_NEAR(r, range, 1e-6);
}

TEST_F(RenderWindowModes, APointOfInterestFollowsAMovingObjectHalfwayEachFrame) {
  Look(1000, -30);
  // An attached object stands on the ground under the click and moves.
  orvtest::TestAttachment object;
  object.m_bAttached = 1;
  const CPoint at(kCx + 30, kCy + 40);
  double ground[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(at, ground));
  object.m_dX = ground[0];
  object.m_dY = ground[2];
  objectId = army.AddToArmy(&object, nullptr);
  objectAt = [](int, int) { return true; };
  window.m_nNavMode = CRenderWnd::kNavPoi;
  MouseAt(at.x, at.y);
  window.OnLButtonDown(0x100, at);
  Steer(at);
  ASSERT_TRUE(window.m_bPoiActive);
  ASSERT_EQ(window.m_nPoiObject, objectId);
  // Each frame the orbit centre moves halfway from where it was to the
  // object, which it orbits at the camera's distance.
  double centre[3] = {window.m_ptPoiCenter[0], window.m_ptPoiCenter[1], window.m_ptPoiCenter[2]};
  for (int frame = 1; frame <= 4; ++frame) {
    object.m_dX += 40;
    object.m_dY -= 25;
    double x = 0, y = 0, h = 0, r = 0;
    ASSERT_EQ(window.GetPOIForRotateSubMode(x, y, h, r), 1) << frame;
    const double* point = window.m_ptPoiPoint;
    EXPECT_DOUBLE_EQ(point[0], object.m_dX) << frame;
    EXPECT_DOUBLE_EQ(point[1], object.m_dY) << frame;
    EXPECT_NEAR(x, (centre[0] + object.m_dX) / 2, 1e-9) << frame;
    EXPECT_NEAR(y, (centre[1] + object.m_dY) / 2, 1e-9) << frame;
    EXPECT_NEAR(h, (centre[2] + point[2]) / 2, 1e-9) << frame;
    EXPECT_NEAR(r, Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, point[0], point[2], point[1], 0), 1e-6)
        << frame;
    centre[0] = x, centre[1] = y, centre[2] = h;
  }
  window.OnLButtonUp(0x100, at);
  army.RemoveObject(objectId, 0, nullptr);
}

TEST_F(RenderWindowModes, AViewWithoutWidthStartsNoPointOfInterest) {
  host.PlacePlugin(0, 0, 0, 300);
  window.Attach(host.Info());
  view.clientWidth = 0;
  view.clientHeight = 300;
  EXPECT_EQ(window.SetPoiParameters(CPoint(0, 100)), 0);
  EXPECT_FALSE(window.m_bPoiActive);
  window.m_ScreenToWorldSync.Init(1, 10, 5, 20, 0, 0, 100, nullptr);
  double x = 0, y = 150;
  EXPECT_EQ(window.m_ScreenToWorldSync.Update(&x, &y), 0);
  EXPECT_TRUE(std::isfinite(window.m_ScreenToWorldSync.m_ptLast[1]));
}

TEST_F(RenderWindowModes, TheSynchroniserMovesThePointAlongItsVertical) {
  Look(1000, -30);
  const double point[3] = {0, 0, 1500};  // x, height, y: ahead on the ground
  auto& sync = window.m_ScreenToWorldSync;
  EXPECT_EQ(sync.Init(1, point[0], point[1], point[2], 2, kCx, kCy, nullptr), 0);
  for (int row : {kCy - 80, kCy - 10, kCy + 40}) {
    double x = kCx, y = row;
    sync.Update(&x, &y);
    // The independent ray through the row meets the vertical through the point.
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    OvGetCameraToCursorRay(kCx, row, 1000000, a, b);
    const double t = (point[2] - a[2]) / (b[2] - a[2]);
    const double expected = a[1] + t * (b[1] - a[1]);
    EXPECT_NEAR(sync.m_ptLast[1], expected, 0.01) << row;
    EXPECT_NEAR(sync.m_dLastAboveGround, expected - point[1] + 2, 0.01) << row;
  }
  // Type 0 follows the pick with the pivot offsets: the signed distances
  // from the point to the pivot (positive where the point lies east or
  // north of it), so the point keeps its place beside the pivot.
  orvtest::TestMoveable object;
  EXPECT_EQ(sync.Init(0, point[0], point[1], point[2], 0, kCx, kCy, &object), 1);
  sync.SetInitialPivotPoint(point[0] + 10, point[1], point[2] - 5);
  EXPECT_NEAR(sync.m_dPivotOffset[0], -10, 1e-6);
  EXPECT_NEAR(sync.m_dPivotOffset[1], 5, 1e-6);
  double x = kCx, y = kCy;
  EXPECT_EQ(sync.Update(&x, &y), 1);
  double centre[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(CPoint(kCx, kCy), centre));
  EXPECT_NEAR(sync.m_ptLast[0], centre[0] - 10, 0.01);
  EXPECT_NEAR(sync.m_ptLast[2], centre[2] + 5, 0.01);
}

// --- Input modes ---

class RecordingTool : public IMeasurementTool {
 public:
  explicit RecordingTool(std::vector<std::string>* log) : m_log(log) {}
  void SetMode(unsigned mode) override { m_log->push_back("SetMode " + std::to_string(mode)); }
  int IsMeasuring() override { return 1; }
  void Stop() override { m_log->push_back("Stop"); }
  void Draw(int message) override { m_log->push_back("Draw " + std::to_string(message)); }
  std::vector<std::string>* m_log;
};

class RecordingFactory : public IMeasurementFactory {
 public:
  std::unique_ptr<IMeasurementTool> CreateMeasurement(CRenderWnd&) override {
    log.push_back("CreateMeasurement");
    return std::make_unique<RecordingTool>(&log);
  }
  unsigned CreateAreaMeasure(CRenderWnd&) override {
    log.push_back("CreateAreaMeasure");
    return CArmy2::kNoObject;
  }
  std::vector<std::string> log;
};

TEST_F(RenderWindowModes, ClosingTheProjectEndsARunningMeasurement) {
  RecordingFactory factory;
  window.SetMeasurementFactory(&factory);
  window.SetInputMode(5);
  window.SetMeasurementMode(33327);
  ASSERT_NE(window.GetMeasurement(), nullptr);
  window.UnLoad();
  EXPECT_EQ(window.GetMeasurement(), nullptr) << "its marks go with the project";
  EXPECT_FALSE(window.m_bMeasuring);
}

TEST_F(RenderWindowModes, EachInputModesPromptAndCursor) {
  const char* kPattern = "Mark the ground reference point for the motion pattern";
  const struct {
    int mode;
    const char* prompt;  // null: the status text is left alone
    int cursor;          // -1: unchanged
  } rows[] = {
      {0, nullptr, 12},
      {1, kPattern, -1}, {2, kPattern, -1}, {3, kPattern, -1}, {4, kPattern, -1},
      {5, "", 15},
      {6, nullptr, 9},
      {7, nullptr, 11},
      {8, "Click on the terrain to set the sea level or manually enter desired height.", 11},
      {9, "Mark the camera position on the ground", 15},
      {10, "Mark the Hot Link area on the ground", 15},
      {11, "", 15},
  };
  for (const auto& row : rows) {
    window.SetInputMode(0);
    window.m_Cursor.m_DefaultCursor = 99;
    app.messageTexts.clear();
    window.SetInputMode(row.mode);
    EXPECT_EQ(window.m_nInputMode, row.mode);
    if (row.prompt) {
      ASSERT_FALSE(app.messageTexts.empty()) << row.mode;
      EXPECT_EQ(app.messageTexts.back(), row.prompt) << row.mode;
    } else {
      EXPECT_TRUE(app.messageTexts.empty()) << row.mode;
    }
    EXPECT_EQ(window.m_Cursor.m_DefaultCursor, row.cursor == -1 ? 99 : row.cursor) << row.mode;
    // Leaving 0 or 7 leaves the status text; leaving any other sets a blank.
    app.messageTexts.clear();
    window.SetInputMode(0);
    if (row.mode == 0 || row.mode == 7)
      EXPECT_TRUE(app.messageTexts.empty()) << row.mode;
    else
      EXPECT_EQ(app.messageTexts, std::vector<std::string>{" "}) << row.mode;
  }
}

TEST_F(RenderWindowModes, ClicksOfTheInputModes) {
  plane.m_Moves.clear();
  // 1-4: the camera follows the temporary route's pattern from the click.
  for (int mode = 1; mode <= 4; ++mode) {
    window.SetInputMode(mode);
    plane.m_Moves.clear();
    window.OnLButtonDown(0x100, CPoint(kCx, kCy + 50));
    const auto modes = Moves("SetMode");
    ASSERT_FALSE(modes.empty()) << mode;
    EXPECT_EQ(modes[0]->args[0], 1) << mode;
    EXPECT_EQ(modes[0]->args[1], mode - 1) << mode;
    EXPECT_TRUE(route.IsTemporaryRoute()) << mode;
    window.OnLButtonUp(0x100, CPoint(kCx, kCy + 50));
    plane.SetMode(CPlane::kModeFree, 0, CArmy2::kNoObject, 0, 0);
    route.SetTemporaryRoute(0, 0);
  }
  // 6: jump to the clicked ground keeping height and orientation.
  Look(1000, -30);
  window.SetInputMode(6);
  double ground[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(CPoint(kCx + 40, kCy + 40), ground));
  window.OnLButtonDown(0x100, CPoint(kCx + 40, kCy + 40));
  EXPECT_NEAR(plane.m_dX, ground[0], 1e-6);
  EXPECT_NEAR(plane.m_dY, ground[2], 1e-6);
  EXPECT_DOUBLE_EQ(plane.m_dHeight, 1000);
  EXPECT_EQ(window.m_nInputMode, 0);
  window.OnLButtonUp(0x100, CPoint(kCx + 40, kCy + 40));
  // 9 on the sky stays with its target; on the ground attaches the camera.
  Look(1000, 0);
  window.m_nCameraTargetObject = 42;
  window.SetInputMode(9);
  render.m_PickSeam = [](int, int y, int* kind, double* p, unsigned* id) {
    *id = CArmy2::kNoObject;
    *kind = y < kCy ? 32 : 1;
    p[0] = 10, p[1] = 0, p[2] = 20;
    return y >= kCy;
  };
  window.OnLButtonDown(0x100, CPoint(kCx, 10));
  EXPECT_EQ(window.m_nInputMode, 9);
  EXPECT_EQ(window.m_nCameraTargetObject, 42u);
  window.OnLButtonUp(0x100, CPoint(kCx, 10));
  plane.m_Moves.clear();
  window.OnLButtonDown(0x100, CPoint(kCx, kHeight - 10));
  const auto modes = Moves("SetMode");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes[0]->args[0], 3);
  EXPECT_EQ(modes[0]->args[1], 7);
  EXPECT_EQ(modes[0]->args[2], 42);
  EXPECT_EQ(window.m_nInputMode, 0);
  EXPECT_EQ(window.m_nCameraTargetObject, CRenderWnd::kNone);
}

TEST_F(RenderWindowModes, MeasurementsAndObjectsTakingTheMouse) {
  RecordingFactory factory;
  window.SetMeasurementFactory(&factory);
  // The page's toggle, twice: back to navigation without a tool.
  for (int i = 0; i < 2; ++i) {
    if (window.m_bMeasuring && window.m_nMeasurementMode == 33327) {
      window.SetInputMode(0);
      window.SetMeasurementMode(static_cast<unsigned>(-1));
    } else {
      window.SetInputMode(5);
      window.SetMeasurementMode(33327);
    }
  }
  EXPECT_EQ(window.m_nInputMode, 0);
  EXPECT_EQ(window.GetMeasurement(), nullptr);
  EXPECT_FALSE(window.m_bMeasuring);
  // 5 -> 5 stops the running measurement; the page hears of editing only
  // when the mode changes (an object holds the input).
  window.SetInputMode(5);
  window.SetMeasurementMode(33330);
  factory.log.clear();
  window.m_nInputMoveable = 1;
  app.inputModes.clear();
  window.SetInputMode(5);
  EXPECT_EQ(factory.log, std::vector<std::string>{"Stop"});
  EXPECT_TRUE(app.inputModes.empty());
  window.SetInputMode(0);
  window.SetInputMode(5);
  EXPECT_EQ(app.inputModes, (std::vector<int>{0, 3}));
  window.m_nInputMoveable = CRenderWnd::kNone;
  window.SetInputMode(0);
  window.SetMeasurementMode(static_cast<unsigned>(-1));
  // An object that is not in the store takes nothing.
  EXPECT_EQ(window.RegisterInputMoveable(777), 0);
  EXPECT_EQ(window.m_nInputMode, 0);
  EXPECT_EQ(window.m_nInputMoveable, CRenderWnd::kNone);
}

// The cursor a mouse move over the view shows in each input mode: jumping,
// picking and the page's own mode show their own; marking and editing show
// the marking cursor (the vertex cursor while a vertex is edited) and leave
// it while the middle button turns the view; a running measurement shows
// its own cursor, or follows the mouse (its Draw of a move) under the
// marking cursor.
TEST_F(RenderWindowModes, TheCursorOfAMouseMoveInEachInputMode) {
  RecordingFactory factory;
  window.SetMeasurementFactory(&factory);
  constexpr int kKept = 99;  // a kind no mode shows
  constexpr unsigned kOff = static_cast<unsigned>(-1), kDistance = 33327, kLocation = 33325, kOwn = 33335;
  struct Row {
    int mode;
    unsigned measurement;
    int vertex, middle;
    int cursor;
    bool draws;
  } rows[] = {
      {0, kOff, -1, 0, kKept, false},  // navigation in drag mode keeps the cursor
      {6, kOff, -1, 0, 9, false},       {6, kDistance, 2, 1, 9, false},
      {7, kOff, -1, 0, 11, false},      {8, kOff, -1, 1, 11, false},
      {11, kOff, -1, 0, 26, false},     {11, kDistance, -1, 0, 26, false},
  };
  std::vector<Row> table(std::begin(rows), std::end(rows));
  for (int mode : {1, 2, 3, 4, 5, 9, 10}) {
    table.push_back({mode, kOff, -1, 0, 15, false});
    table.push_back({mode, kOff, 4, 0, 22, false});
    table.push_back({mode, kOff, -1, 1, kKept, false});
    table.push_back({mode, kDistance, -1, 0, 15, true});
    table.push_back({mode, kDistance, 4, 0, 15, true});
    table.push_back({mode, kDistance, -1, 1, kKept, false});
    table.push_back({mode, kLocation, -1, 0, 21, false});
    table.push_back({mode, kOwn, 4, 0, 34, false});
  }
  const CPoint at(kCx + 20, kCy + 20);
  for (const Row& row : table) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", measurement " << int(row.measurement)
                                    << ", vertex " << row.vertex << ", middle " << row.middle);
    window.SetInputMode(0);
    window.SetMeasurementMode(kOff);
    if (row.measurement != kOff) {
      window.SetInputMode(5);
      window.SetMeasurementMode(row.measurement);
      ASSERT_TRUE(window.m_bMeasuring);
    }
    window.m_nInputMode = row.mode;
    window.m_nEditVertex = row.vertex;
    window.m_bMButtonDown = row.middle;
    window.m_Cursor.m_bMiddleSteering = row.middle;
    window.m_Cursor.SetCursor(static_cast<CURSOR_TYPE>(kKept));
    factory.log.clear();
    MouseAt(at.x, at.y);
    window.OnMouseMove(row.middle ? 0x200 : 0, at);
    EXPECT_EQ(window.m_Cursor.m_Cursor, row.cursor);
    const bool drew = std::count(factory.log.begin(), factory.log.end(), "Draw 8") > 0;
    EXPECT_EQ(drew, row.draws);
    window.m_bMButtonDown = 0;
    window.m_Cursor.m_bMiddleSteering = 0;
    window.m_nEditVertex = -1;
    window.m_nInputMode = 0;
  }
  window.SetMeasurementMode(kOff);
}

TEST_F(RenderWindowModes, ACursorRequestFromOutsideTheViewChangesNothing) {
  window.m_Cursor.SetCursor(CURSOR_VIEW);
  MouseAt(kWidth + 50, kHeight + 50);
  CWnd::ResetCapture();
  window.SetCursor(22);
  EXPECT_EQ(window.m_Cursor.m_Cursor, CURSOR_VIEW);
  MouseAt(kCx, kCy);
  window.SetCursor(22);
  EXPECT_EQ(window.m_Cursor.m_Cursor, 22);
}

TEST_F(RenderWindowModes, OnlyOneCameraModeCallIsSwallowed) {
  window.SetInputMode(6);
  window.OnInternalSetCameraMode(0, 1);
  window.OnInternalSetCameraMode(0, 0);
  EXPECT_EQ(window.m_nInputMode, 6);
  window.OnInternalSetCameraMode(0, 0);
  EXPECT_EQ(window.m_nInputMode, 0);
}

TEST_F(RenderWindowModes, PopupCommandsAtThePopupPoint) {
  window.EmulatePopupClick(CPoint(120, 340));
  const struct {
    void (CRenderWnd::*command)();
    double in, jump;
  } rows[] = {{&CRenderWnd::On3dPopupFlyto, 1, 0},
              {&CRenderWnd::On3dPopupFlyOut, 0, 0},
              {&CRenderWnd::On3dPopupJumpIn, 1, 1},
              {&CRenderWnd::On3dPopupJumpOut, 0, 1}};
  for (const auto& row : rows) {
    plane.m_Moves.clear();
    (window.*row.command)();
    const auto calls = Moves("FlyInOut");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->args, (std::vector<double>{120, 340, row.in, row.jump}));
  }
  // A pattern on an object that vanished answers 0 and starts nothing.
  window.m_nPopupObject = 4711;
  plane.m_Moves.clear();
  EXPECT_EQ(window.RouteRange(0, 1), 0);
  EXPECT_TRUE(plane.m_Moves.empty());
  EXPECT_FALSE(route.IsTemporaryRoute());
}

// The left double click (never delivered here, so called directly): the
// camera's movement stops, the page hears kind 3, and only in input mode 0
// the click becomes the popup point and the camera flies in towards it.
TEST_F(RenderWindowModes, ALeftDoubleClickStopsAndFliesToThePoint) {
  const struct {
    int inputMode;
    bool flies;
  } rows[] = {{0, true}, {6, false}};
  const CPoint at(kCx + 40, kCy + 70), before(7, 9);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.inputMode);
    window.SetInputMode(row.inputMode);
    window.m_ptPopup = before;
    ASSERT_EQ(plane.Drift(0, 50), 1);
    plane.m_Moves.clear();
    app.mouse.clear();
    window.OnLButtonDblClk(0x100, at);
    ASSERT_FALSE(plane.m_Moves.empty());
    EXPECT_EQ(plane.m_Moves[0].name, "Stop") << "the drift stopped first";
    EXPECT_EQ(app.mouse, (std::vector<std::string>{"3 256 " + std::to_string(at.x) + "," + std::to_string(at.y)}));
    const auto flights = Moves("FlyInOut");
    if (row.flies) {
      ASSERT_EQ(flights.size(), 1u);
      EXPECT_EQ(flights[0]->args, (std::vector<double>{double(at.x), double(at.y), 1, 0}));
      EXPECT_EQ(window.m_ptPopup, at);
    } else {
      EXPECT_TRUE(flights.empty());
      EXPECT_EQ(window.m_ptPopup, before);
      EXPECT_EQ(plane.GetMovement(), nullptr);
    }
    plane.Stop();
  }
  window.SetInputMode(0);
}

// The shown tooltip follows a press or a move over itself: its corner goes
// to the point (on the screen) less the tooltip's height, and it keeps the
// size its text gave it.
TEST_F(RenderWindowModes, TheTooltipMovedByTheMouseKeepsItsSize) {
  CRenderToolTip tip;
  tip.m_strText = "one\r\ntwo words";
  MouseAt(200, 150);
  tip.InitTooltip();
  const int width = 9 * 7 + 6, height = 2 * 16 + 6;
  ASSERT_EQ(tip.GetPlacedRect(), CRect(200, 150 - tip.m_nHeight, 200 + width, 150 - tip.m_nHeight + height));
  const struct {
    void (CRenderToolTip::*handler)(UINT, CPoint);
    CPoint at;
  } rows[] = {{&CRenderToolTip::OnMouseMove, CPoint(30, 40)}, {&CRenderToolTip::OnLButtonDown, CPoint(310, 5)}};
  for (const auto& row : rows) {
    (tip.*row.handler)(0x100, row.at);
    tagPOINT screen{row.at.x, row.at.y};
    tip.ClientToScreen(&screen);
    const CRect placed = tip.GetPlacedRect();
    EXPECT_EQ(placed.left, screen.x);
    EXPECT_EQ(placed.top, screen.y - tip.m_nHeight);
    EXPECT_EQ(placed.right - placed.left, width) << "the size is kept";
    EXPECT_EQ(placed.bottom - placed.top, height);
  }
}

TEST_F(RenderWindowModes, PopupCommandsOnAnObject) {
  orvtest::TestMoveable object;
  objectId = army.AddToArmy(&object, nullptr);
  objectAt = [](int, int) { return true; };
  Look(1000, -30);
  const CPoint at(kCx + 30, kCy + 60);
  window.EmulatePopupClick(at);
  ASSERT_EQ(window.m_nPopupObject, objectId);
  double ground[3] = {0, 0, 0};
  ASSERT_TRUE(GroundAt(at, ground));
  // A race track around the object from the picked point, at the distance
  // and the pitch of the camera seen from there.
  EXPECT_EQ(window.RouteRange(1, 1), 1);
  EXPECT_TRUE(route.IsTemporaryRoute());
  EXPECT_NEAR(route.m_dRefX, ground[0], 1e-6);
  EXPECT_NEAR(route.m_dRefY, ground[2], 1e-6);
  EXPECT_NEAR(route.m_dRefHeight, ground[1], 1e-6);
  EXPECT_NEAR(route.GetRadius(),
              Distance3(ground[0], ground[1], ground[2], plane.m_dX, plane.m_dHeight, plane.m_dY, 0), 1e-6);
  double pitch = 0, heading = 0;
  OvLomixGeoAim(ground[0], ground[1], ground[2], plane.m_dX, plane.m_dHeight, plane.m_dY, &pitch, &heading,
                nullptr);
  EXPECT_NEAR(route.m_dPatternAngle, pitch, 1e-9);
  EXPECT_EQ(plane.m_pCurrentPlay, static_cast<CTreeData*>(&object));
  plane.SetMode(CPlane::kModeFree, 0, CArmy2::kNoObject, 0, 0);
  route.SetTemporaryRoute(0, 0);

  // Fly to the object: camera mode 3, sub-mode 5, for the object.
  plane.m_Moves.clear();
  window.On3dPopupFlytoObject();
  const auto modes = Moves("SetMode");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes[0]->args, (std::vector<double>{3, 5, double(objectId)}));
  // Jump to it: at once, and back in free flight.
  plane.m_Moves.clear();
  window.On3dPopupJumpToObject();
  ASSERT_EQ(Moves("JumpToID").size(), 1u);
  EXPECT_EQ(Moves("JumpToID")[0]->args[0], objectId);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  army.RemoveObject(objectId, 0, nullptr);
}

TEST_F(RenderWindowModes, ThePatternCommandsLetTheUserMarkTheReference) {
  for (unsigned command = 34026; command <= 34029; ++command) {
    window.SetInputMode(0);
    route.CommandID(command, 0, CString());
    EXPECT_EQ(window.m_nInputMode, static_cast<int>(command - 34026 + 1)) << command;
    EXPECT_EQ(route.m_bMotionSelection, 1) << command;
  }
  // The same command again returns to navigation.
  route.CommandID(34029, 0, CString());
  EXPECT_EQ(window.m_nInputMode, 0);
}

// --- The panel container ---

class PanelContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    container.SetClientRect(RECT{0, 0, 800, 600});
    container.SetMainView(&view);
  }
  CPanelContainerWnd container;
  CRecordingWnd view, content, other;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PanelContainer, TheViewsRoom) {
  container.RefreshPanels();
  EXPECT_TRUE(Same(container.GetMainViewRect(), RECT{0, 0, 800, 600}));
  EXPECT_TRUE(Same(container.GetViewableClientRect(), RECT{0, 0, 800, 600}));
  const struct {
    int index;
    CWnd* content;
    int answer;
  } adds[] = {{4, &content, 0}, {0, nullptr, 0}, {0, &content, 1}, {0, &other, 0}, {3, &other, 1}};
  for (const auto& row : adds) EXPECT_EQ(container.AddPanel(row.index, 100, row.content, "Panel"), row.answer);
  EXPECT_TRUE(container.IsPanelExist(0));
  EXPECT_FALSE(container.IsPanelExist(1));
  EXPECT_FALSE(container.IsPanelExist(4));
  // Two bars undocked: 12 pixels each.
  EXPECT_TRUE(Same(container.GetMainViewRect(), RECT{0, 12, 800, 588}));
  CPanelWnd& top = *container.GetPanel(0);
  top.Dock(1, 0);
  EXPECT_EQ(top.m_nPinState, CPanelWnd::kPinDown);
  EXPECT_TRUE(Same(container.GetMainViewRect(), RECT{0, 112, 800, 588}));
  top.Dock(0, 0);
  EXPECT_TRUE(Same(container.GetMainViewRect(), RECT{0, 12, 800, 588}));
  EXPECT_EQ(top.m_nPinState, CPanelWnd::kPinUp);
  top.Dock(1, 1);
  EXPECT_TRUE(Same(top.GetPinRect(), RECT{0, 0, 0, 0}));
}

// The content fills the panel but for its bar: below a top panel's bar,
// above a bottom panel's, down to the panel's bottom edge.
TEST_F(PanelContainer, TheContentFillsThePanelButItsBar) {
  ASSERT_EQ(container.AddPanel(0, 100, &content, "Top"), 1);
  ASSERT_EQ(container.AddPanel(3, 100, &other, "Bottom"), 1);
  const struct {
    int side;
    RECT content;
  } rows[] = {{0, RECT{0, 0, 800, 100}}, {3, RECT{0, 12, 800, 112}}};
  for (const auto& row : rows) {
    CPanelWnd& panel = *container.GetPanel(row.side);
    panel.OnSize(0, 800, 112);
    EXPECT_TRUE(Same(panel.m_rcContent, row.content)) << row.side;
  }
  // No owner of the content here: the panel's own handling, nothing done.
  EXPECT_EQ(container.GetPanel(3)->OnCmdMsg(34000, 0, nullptr, nullptr), 0);
}

// The erase draws a top or bottom panel's bar: its caption in white at
// (bar left + 10, bar top - 1); a panel of another side draws nothing. The
// shared bar pictures are loaded once, by the first top or bottom panel.
TEST_F(PanelContainer, TheBarShowsTheCaption) {
  struct TextDC : orvtest::RecordingDC {
    DWORD SetTextColor(DWORD colour) override {
      calls.push_back("Color " + std::to_string(colour));
      return 0;
    }
    BOOL TextOut(int x, int y, const CString& text) override {
      calls.push_back("Text " + std::to_string(x) + "," + std::to_string(y) + " " + static_cast<const char*>(text));
      return 1;
    }
  };
  CPanelWnd::ResetPicturesForTests();
  CPanelWnd side(&container);
  side.Init(1, 100, nullptr, "Side");
  EXPECT_EQ(CPanelWnd::m_bPicturesLoaded, 0) << "a side panel loads no picture";
  ASSERT_EQ(container.AddPanel(0, 100, &content, "Top"), 1);
  EXPECT_EQ(CPanelWnd::m_bPicturesLoaded, 1);
  CPanelWnd& panel = *container.GetPanel(0);
  panel.FastOpenPanel(1);
  container.RefreshPanels();
  TextDC dc;
  panel.OnEraseBkgnd(&dc);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"Color 16777215", "Text 10,99 Top"}));
  dc.calls.clear();
  side.OnEraseBkgnd(&dc);
  EXPECT_TRUE(dc.calls.empty());
}

TEST_F(PanelContainer, ThePinDocksAndLightsUnderTheCursor) {
  ASSERT_EQ(container.AddPanel(0, 100, &content, "Panel"), 1);
  CPanelWnd& panel = *container.GetPanel(0);
  panel.FastOpenPanel(1);
  container.RefreshPanels();
  // The bar is the panel's bottom 12 rows, the pin its right 28 pixels.
  EXPECT_TRUE(Same(panel.GetBarRect(), RECT{0, 100, 800, 112}));
  EXPECT_TRUE(Same(panel.GetPinRect(), RECT{772, 100, 800, 112}));
  const CPoint pin(780, 105), bar(300, 105);
  panel.OnMouseMove(0, pin);
  EXPECT_EQ(panel.m_nPinState, CPanelWnd::kPinUpHot);
  EXPECT_EQ(CWnd::GetCapture(), &panel);
  panel.OnLButtonUp(0, pin);
  EXPECT_TRUE(panel.m_bDocked);
  EXPECT_EQ(panel.m_nPinState, CPanelWnd::kPinDownHot);
  EXPECT_TRUE(Same(container.GetMainViewRect(), RECT{0, 112, 800, 600}));
  panel.OnMouseMove(0, bar);
  EXPECT_EQ(panel.m_nPinState, CPanelWnd::kPinDown);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // Docked, the panel neither slides nor closes by itself.
  panel.OnLButtonUp(0, bar);
  EXPECT_FALSE(panel.m_bAnimating);
  panel.OnTimer(CPanelWnd::kTimerSlide);
  EXPECT_EQ(panel.m_nCurrentHeight, 112);
  panel.OnLButtonUp(0, pin);
  EXPECT_FALSE(panel.m_bDocked);
  EXPECT_EQ(panel.m_nPinState, CPanelWnd::kPinUp);
  EXPECT_TRUE(Same(container.GetMainViewRect(), RECT{0, 12, 800, 600}));
  CWnd::ResetCapture();
}

TEST_F(PanelContainer, APanelSlidesOpenAndClosesByItself) {
  ASSERT_EQ(container.AddPanel(0, 100, &content, "Panel"), 1);
  CPanelWnd& panel = *container.GetPanel(0);
  panel.StartAnimation();
  int steps = 1;
  while (panel.m_bAnimating && steps < 50) {
    panel.OnTimer(CPanelWnd::kTimerSlide);
    ++steps;
    if (steps == 10) {
      EXPECT_EQ(panel.m_nCurrentHeight, 112);
    }
  }
  EXPECT_EQ(steps, 11);
  EXPECT_FALSE(panel.m_bCollapsed);
  // The automatic close after 3 s plus the extra time.
  EXPECT_EQ(panel.m_nTimerMs[CPanelWnd::kTimerSlide], 3000);
  // The cursor over the panel keeps it open.
  QDPoint over;
  over.h = 400;
  over.v = 50;
  SetGlobalMouse(over);
  panel.OnTimer(CPanelWnd::kTimerSlide);
  EXPECT_FALSE(panel.m_bAnimating);
  EXPECT_EQ(panel.m_nCurrentHeight, 112);
  QDPoint away;
  away.h = 400;
  away.v = 500;
  SetGlobalMouse(away);
  steps = 0;
  do {
    panel.OnTimer(CPanelWnd::kTimerSlide);
    ++steps;
  } while (panel.m_bAnimating && steps < 50);
  EXPECT_EQ(steps, 11);
  EXPECT_EQ(panel.m_nCurrentHeight, 12);
  EXPECT_TRUE(panel.m_bCollapsed);
  // An open request of 5 s keeps it 2 s longer.
  panel.OpenPanel(5000);
  while (panel.m_bAnimating) panel.OnTimer(CPanelWnd::kTimerSlide);
  EXPECT_EQ(panel.m_nTimerMs[CPanelWnd::kTimerSlide], 5000);
}

}  // namespace
}  // namespace render_window_modes_test
