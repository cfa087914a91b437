// The camera's frame step and flight model at a fixed frame time, with
// ground heights from a function, and its direct positioning: the keys by
// camera mode, the rates and their decays, the altitude limits, surfaces,
// route following, panning, rotation, the direct zoom, and values that are
// not finite or viewpoints the engine refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/units/Units.h"
#include "app/objects/tree/TreeData.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"

namespace flight_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDt = 0.1;

class FlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    CComMethodCall::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 0;
    });
    std::strcpy(render.m_Extent.units, "Meters");
    render.m_Extent.x1 = -100000;
    render.m_Extent.y1 = -100000;
    render.m_Extent.x2 = 100000;
    render.m_Extent.y2 = 100000;
    render.TakeExtent();
    render.m_HeightSeam = [this](double x, double y, int kind, double* h) {
      *h = kind == CRender::kHeightSurface ? (surface ? surface(x, y) : ground(x, y))
           : kind == CRender::kHeightMesh   ? (mesh ? mesh(x, y) : ground(x, y))
                                            : ground(x, y);
      return true;
    };
    entries.Answer({"SetCameraPosition"}, 0);
    plane.Attach(&render, &general);
    plane.AttachView(&input, &route);
    SetFrameClock(&clock);
    EndFrameTime();
    g_bMousePause = 0;
    Place(0, 0, 10000);
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
    g_bMousePause = 0;
    SetFrameClock(nullptr);
  }
  void Place(double x, double y, double height, double yaw = 0, double pitch = 0) {
    plane.m_dX = x;
    plane.m_dY = y;
    plane.m_dHeight = height;
    plane.m_dYaw = yaw;
    plane.m_dPitch = pitch;
    plane.m_dRoll = 0;
    plane.m_dCameraDeltaYaw = plane.m_dCameraDeltaPitch = 0;
    plane.m_dOldX = x;
    plane.m_dOldY = height;
    plane.m_dOldZ = y;
    plane.m_dSurfaceHeight = plane.m_dGroundHeight = ground(x, y);
    plane.m_dLastAbsY = height;
    plane.m_dPrevHeightAboveGround = 0;
    plane.SetCameraViewpoint();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      plane.MainLoop();
      EndFrameTime();
    }
  }
  void Hold(int key, bool down = true) { input.SetKey(key, down); }
  int Stops() const {
    int n = 0;
    for (const auto& m : plane.m_Moves) n += m.name == "Stop";
    return n;
  }

  CFixedFrameClock clock{kDt};
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::RecordingEntries entries;
  std::vector<std::string> shown;
  std::function<double(double, double)> ground = [](double, double) { return 0.0; };
  std::function<double(double, double)> mesh, surface;
  CRender render;
  CLomixGeneral general;
  CViewInput input;
  CRoute route;
  CPlane plane;
};

// The camera's fields that any placement may touch, as their bits.
std::vector<std::uint64_t> Fields(const CPlane& p) {
  std::vector<double> values = {p.m_dX,       p.m_dY,        p.m_dHeight,          p.m_dYaw,
                                p.m_dPitch,   p.m_dRoll,     p.m_dCameraDeltaYaw,  p.m_dCameraDeltaPitch,
                                p.m_dViewYaw, p.m_dViewPitch, p.m_dSpeed,          double(p.m_PlaneMode)};
  if (const _MPTVIEWPOINT* vp = p.GetViewPoint())
    values.insert(values.end(), {vp->x, vp->height, vp->y, vp->pitch, vp->yaw, vp->roll});
  std::vector<std::uint64_t> bits;
  for (double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  return bits;
}

TEST_F(FlightTest, StartWaitFreezesTheCameraAfterTheFirstFrame) {
  plane.m_dWaitSeconds = plane.m_dWaitRemaining = 2;
  plane.m_dSpeed = 100;
  plane.m_bAdjustSpeedToAltitude = 0;
  std::vector<bool> moved;
  for (int frame = 0; frame < 23; ++frame) {
    const double y = plane.m_dY, x = plane.m_dX;
    plane.MainLoop();
    moved.push_back(plane.m_dX != x || plane.m_dY != y);
  }
  EXPECT_TRUE(moved[0]) << "the first frame after a load runs";
  for (int frame = 1; frame <= 20; ++frame) EXPECT_FALSE(moved[frame]) << "frame " << frame;
  EXPECT_TRUE(moved[21]);
  EXPECT_TRUE(moved[22]);
}

TEST_F(FlightTest, HeldKeysAndReleasedRates) {
  // "A" for a second at 5000 m: the gain halves, the speed is capped.
  Place(0, 0, 5000);
  Hold('A');
  Frames(10);
  EXPECT_NEAR(plane.m_dSpeed, 1000, 1e-9);
  Hold('A', false);

  // The left arrow released: the yaw rate falls by "Turn De Accel" per
  // second and stops at exactly 0.
  plane.m_dSpeed = 0;
  plane.m_dYawRate = 45;
  plane.m_dPrevYawRate = 45;
  std::vector<double> rates;
  for (int i = 0; i < 6; ++i) {
    plane.MainLoop();
    rates.push_back(plane.m_dYawRate);
  }
  const std::vector<double> want = {35, 25, 15, 5, 0, 0};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(rates[i], want[i], 1e-9) << i;
  EXPECT_EQ(rates.back(), 0.0);

  // A roll of 30 degrees at 500 m/s drifts the yaw 25 degrees a second (the
  // degree sine's factor 0.01745329 takes a hair off).
  plane.m_bAdjustSpeedToAltitude = 0;
  Place(0, 0, 10000, 10);
  plane.m_dRoll = 30;
  plane.m_dSpeed = 500;
  Frames(10);
  EXPECT_NEAR(plane.m_dYaw, 10 + 25 * CUnits::DSIN(30) / 0.5, 1e-9);

  // A project's negative "Roll Max Speed" bounds the roll rate by its size
  // (before, std::clamp took the reversed bounds and set the rate to +20).
  plane.m_dRoll = 0;
  plane.m_dSpeed = 0;
  plane.m_dRollDeAccel = 0;
  for (const double rate : {-50.0, 50.0, -5.0}) {
    SCOPED_TRACE(rate);
    plane.m_dRollMaxSpeed = -20;
    plane.m_dRollRate = rate;
    plane.MainLoop();
    EXPECT_DOUBLE_EQ(plane.m_dRollRate, std::clamp(rate, -20.0, 20.0));
  }
}

// The key table: which keys act in which camera mode and sub-mode, and the
// Shift factor each mode gives.
TEST_F(FlightTest, KeysByCameraMode) {
  struct Row {
    const char* what;
    int mode, subMode;
    std::vector<int> keys;
    std::function<double(const CPlane&)> field;
    double want;
  } rows[] = {
      {"shift+A, free", 0, 0, {16, 'A'}, [](const CPlane& p) { return p.m_dSpeed; }, 2000 * kDt * 4},
      {"shift+A, route", 1, 0, {16, 'A'}, [](const CPlane& p) { return p.m_dSpeed; }, 2000 * kDt * 2},
      {"A, object", 3, 5, {'A'}, [](const CPlane& p) { return p.m_dSpeed; }, 0},
      {"Z, free uses De Accel", 0, 0, {'Z'}, [](const CPlane& p) { return p.m_dSpeed; }, -400 * kDt},
      {"Y, route uses Accel", 1, 0, {'Y'}, [](const CPlane& p) { return p.m_dSpeed; }, -2000 * kDt},
      {"page down, free", 0, 0, {34}, [](const CPlane& p) { return p.m_dCameraDeltaPitch; }, -90},
      {"page down, route", 1, 0, {34}, [](const CPlane& p) { return p.m_dCameraDeltaPitch; }, 7},
      {"page up, free", 0, 0, {33}, [](const CPlane& p) { return p.m_dCameraDeltaPitch; }, 0},
      {"home, free", 0, 0, {36}, [](const CPlane& p) { return p.m_dYaw; }, 0},
      {"home, object", 3, 5, {36}, [](const CPlane& p) { return p.m_dYaw; }, 33},
      {"end, free", 0, 0, {35}, [](const CPlane& p) { return p.m_dYaw; }, 180},
      {"up, free: the camera delta", 0, 0, {38}, [](const CPlane& p) { return p.m_dCameraDeltaPitch; }, 7 + 40 * kDt},
      {"left, free: the rate", 0, 0, {37}, [](const CPlane& p) { return p.m_dYawRate; }, 30 * kDt},
      {"up, object sub-mode 6", 3, 6, {38}, [](const CPlane& p) { return p.m_dCameraDeltaPitch; }, 7 + 40 * kDt},
      {"left, object sub-mode 6", 3, 6, {37}, [](const CPlane& p) { return p.m_dCameraDeltaYaw; }, 50 * kDt},
      {"up, object sub-mode 5", 3, 5, {38}, [](const CPlane& p) { return p.m_dCameraDeltaPitch; }, 7},
      {"S, free", 0, 0, {'S'}, [](const CPlane& p) { return p.m_dElevationStep; }, 1000 * kDt},
      {"W, object", 3, 5, {'W'}, [](const CPlane& p) { return p.m_dFollowDistance; }, 300 - 30 * 3 * 0.5},
      {"shift+W, object", 3, 5, {16, 'W'}, [](const CPlane& p) { return p.m_dFollowDistance; }, 300 - 30 * 3 * 2.0},
      {"space, free", 0, 0, {32}, [this](const CPlane&) { return double(Stops()); }, 1},
      {"space, route", 1, 0, {32}, [this](const CPlane&) { return double(Stops()); }, 1},
      {"space, object", 3, 5, {32}, [this](const CPlane&) { return double(Stops()); }, 1},
  };
  for (const Row& row : rows) {
    plane.m_Moves.clear();
    std::memset(input.m_Keyboard, 0, sizeof input.m_Keyboard);
    route.m_nModeIndex = 0;
    plane.m_PlaneMode = static_cast<CPlane::PLANE_MODE>(row.mode);
    plane.m_AttachMode = row.subMode;
    plane.m_dSpeed = 0;
    plane.m_dYawRate = 0;
    plane.m_dYaw = 33;
    plane.m_dCameraDeltaYaw = 0;
    plane.m_dCameraDeltaPitch = 7;
    plane.m_dElevationStep = 0;
    plane.m_dFollowDistance = 300;
    plane.m_dMinSpeed = -1000;
    plane.m_dHeight = 10000;  // speed scale 1
    plane.m_dPrevHeightAboveGround = 0;
    for (int key : row.keys) Hold(key);
    plane.HandleKeys();
    EXPECT_NEAR(row.field(plane), row.want, 1e-9) << row.what;
  }
}

TEST_F(FlightTest, TurnInputsByKindAndTarget) {
  render.m_dZoom = 2;  // a magnified view turns half as fast
  struct Row {
    const char* what;
    bool yaw;
    int kind, target;
    double rate, delta;
  } rows[] = {
      {"yaw absolute on the rates", true, 1, 0, 50 / 2.0, 0},
      {"yaw absolute on the camera", true, 1, 1, 0, 50 * kDt / 2},
      {"yaw accelerating on the rates", true, 0, 0, 30 * kDt / 2, 0},
      {"yaw kind 2 changes nothing", true, 2, 0, 0, 0},
      {"yaw by the settings: the rates", true, 1, 2, 50 / 2.0, 0},
      {"pitch absolute on the rates is not zoomed", false, 1, 0, 40, 0},
      {"pitch absolute on the camera", false, 1, 1, 0, 40 * kDt / 2},
      {"pitch accelerating on the rates", false, 0, 0, 40 * kDt / 2, 0},
      {"pitch by the settings: the camera", false, 2, 2, 0, 40 * kDt / 2},
  };
  for (const Row& row : rows) {
    plane.m_dYawRate = plane.m_dPitchRate = 0;
    plane.m_dCameraDeltaYaw = plane.m_dCameraDeltaPitch = 0;
    plane.m_bYawInput = plane.m_bPitchInput = 0;
    if (row.yaw) {
      plane.SetYaw(1, row.kind, row.target);
      EXPECT_NEAR(plane.m_dYawRate, row.rate, 1e-12) << row.what;
      EXPECT_NEAR(plane.m_dCameraDeltaYaw, row.delta, 1e-12) << row.what;
      EXPECT_EQ(plane.m_bYawInput, 1) << row.what;
    } else {
      plane.SetPitch(1, row.kind, row.target);
      EXPECT_NEAR(plane.m_dPitchRate, row.rate, 1e-12) << row.what;
      EXPECT_NEAR(plane.m_dCameraDeltaPitch, row.delta, 1e-12) << row.what;
      EXPECT_EQ(plane.m_bPitchInput, 1) << row.what;
    }
  }
}

TEST_F(FlightTest, SliderByMode) {
  plane.m_dSlideSpeed = 1000;
  plane.SetSlider(1, 0);
  EXPECT_NEAR(plane.m_dSlideStep, -1000 * kDt, 1e-9) << "free flight slides by b";

  plane.m_PlaneMode = CPlane::kModeRoute;
  struct Row {
    double radius, b, wantRadius;
  } rows[] = {{100, 1, 95}, {100, -1, 105}, {1.02, 1, 1}, {29000, -1, 30000}};
  for (const Row& row : rows) {
    route.m_nModeIndex = 0;
    route.m_dRadius = row.radius;
    route.m_dSpeed = 10;
    plane.SetSlider(row.b, 0);
    EXPECT_NEAR(route.GetRadius(), row.wantRadius, 1e-9) << row.radius << " " << row.b;
    EXPECT_NEAR(route.GetSpeed(), 10 * row.wantRadius / row.radius, 1e-9) << "the period is kept";
  }

  plane.m_PlaneMode = CPlane::kModeAttached;
  plane.m_AttachMode = 7;
  render.m_nZoomIndex = 2;
  plane.SetSlider(1, 0);
  EXPECT_EQ(render.m_nZoomIndex, 3);
  plane.SetSlider(-1, 0);
  EXPECT_EQ(render.m_nZoomIndex, 2);
  plane.m_AttachMode = 5;
  for (double start : {0.0, 999999.0}) {
    plane.m_dFollowDistance = start;
    plane.SetSlider(-1, 0);
    EXPECT_GE(plane.m_dFollowDistance, 0);
    EXPECT_LE(plane.m_dFollowDistance, 1000000);
  }
}

TEST_F(FlightTest, AltitudeLimitsAndEncodedHeights) {
  ground = [](double, double) { return 50.0; };
  struct Row {
    const char* what;
    double height, want;
    int stops;
  } rows[] = {
      {"100 m above ground, encoded", 100 - 8000000, 150, 0},
      {"above the greatest altitude", 40000, 50 + 30000, 1},
      {"below the least altitude", 20, 60, 0},
  };
  for (const Row& row : rows) {
    Place(0, 0, row.height);
    plane.m_Moves.clear();
    plane.m_dSpeed = 0;
    plane.MainLoop();
    EXPECT_NEAR(plane.m_dHeight, row.want, 1e-9) << row.what;
    EXPECT_EQ(Stops(), row.stops) << row.what;
  }
  // The displayed mesh may lie above the data's ground.
  mesh = [](double, double) { return 80.0; };
  Place(0, 0, 55);
  plane.MainLoop();
  EXPECT_NEAR(plane.m_dHeight, 82.8, 1e-9);
}

// An item played that notes the commands it is sent; it may throw, as a
// page's handler can.
class PlayedItem : public CTreeData {
 public:
  PlayedItem() : CTreeData(0) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
  void OnCommand(unsigned command) override {
    commands.push_back(command);
    if (throws) throw std::runtime_error("the page's handler failed");
  }
  std::vector<unsigned> commands;
  bool throws = false;
};

TEST_F(FlightTest, StopEndsWhatTheCameraDoesByMode) {
  struct Row {
    const char* what;
    int mode, mouseYaw, mousePitch, useRouteSpeed, recording;
    bool throws;
    // Expected: pitch, camera delta pitch, yaw, camera delta yaw, speed,
    // roll, roll rate, mode, whether the item was told and forgotten.
    double pitch, deltaPitch, yaw, deltaYaw, speed, roll, rollRate;
    int mode_after;
    bool itemEnded;
  } rows[] = {
      {"free, mouse turns the body", 0, 1, 0, 0, 0, false, 0, 15, 50, 0, 0, 0, 0, 0, true},
      {"free, mouse pitches the body", 0, 0, 1, 0, 0, false, 10, 5, 30, 20, 0, 0, 0, 0, true},
      {"free, the item's handler throws", 0, 1, 0, 0, 0, true, 0, 15, 50, 0, 0, 0, 0, 0, true},
      {"object followed: back to free flight", 3, 1, 0, 0, 0, false, 0, 15, 50, 0, 0, 0, 0, 0, true},
      // Switching the pattern off folds the camera delta yaw into the yaw.
      {"route: the flight stops", 1, 1, 0, 0, 0, false, 10, 5, 50, 0, 0, 0, 0, 1, true},
      {"route with its own speed", 1, 1, 0, 1, 0, false, 10, 5, 50, 0, 100, 15, 3, 1, true},
      {"recording a route keeps the item", 0, 1, 0, 0, 1, false, 0, 15, 50, 0, 0, 0, 0, 0, false},
  };
  for (const Row& row : rows) {
    Place(0, 0, 1000);
    PlayedItem item;
    item.throws = row.throws;
    plane.SetCurrentPlay(&item);
    plane.m_PlaneMode = static_cast<CPlane::PLANE_MODE>(row.mode);
    plane.m_bMouseYaw = row.mouseYaw;
    plane.m_bMousePitch = row.mousePitch;
    plane.m_dPitch = 10;
    plane.m_dCameraDeltaPitch = 5;
    plane.m_dYaw = 30;
    plane.m_dCameraDeltaYaw = 20;
    plane.m_dSpeed = 100;
    plane.m_dRoll = 15;
    plane.m_dRollRate = 3;
    route.UnLoad();
    if (row.useRouteSpeed) {
      // A waypoint route that flies at its own speeds (not a pattern).
      auto* item = new CRouteData(1);
      item->SetType(CRouteData::kTypeWaypoints);
      route.AppendRoute(item);
    }
    route.m_nModeIndex = CRoute::kPatternRoute;
    route.m_dSpeed = 100;
    route.m_bTemporaryRoute = row.useRouteSpeed ? 0 : 1;
    route.m_bRecording = row.recording;
    input.m_ptZoomCenter[0] = input.m_ptZoomCenter[1] = input.m_ptZoomCenter[2] = 500;
    g_bMousePause = 0;

    plane.Stop();

    EXPECT_EQ((std::vector<double>{plane.m_dPitch, plane.m_dCameraDeltaPitch, plane.m_dYaw, plane.m_dCameraDeltaYaw,
                                   plane.m_dSpeed, plane.m_dRoll, plane.m_dRollRate}),
              (std::vector<double>{row.pitch, row.deltaPitch, row.yaw, row.deltaYaw, row.speed, row.roll, row.rollRate}))
        << row.what;
    EXPECT_EQ(plane.m_PlaneMode, row.mode_after) << row.what;
    EXPECT_EQ(item.commands, row.itemEnded ? std::vector<unsigned>{CTreeData::kCmdStop} : std::vector<unsigned>{})
        << row.what;
    EXPECT_EQ(plane.m_pCurrentPlay, row.itemEnded ? nullptr : &item) << row.what;
    EXPECT_EQ(route.m_bTemporaryRoute, row.mode == 1 || row.useRouteSpeed ? 0 : 1) << row.what << ": a route flight leaves its temporary route";
    EXPECT_EQ(g_bMousePause, 1) << row.what;
    EXPECT_EQ(std::vector<double>(input.m_ptZoomCenter, input.m_ptZoomCenter + 3), (std::vector<double>{-1, -1, -1}))
        << row.what << ": the zoom point is forgotten";
    plane.SetCurrentPlay(nullptr);
  }
}

TEST_F(FlightTest, StoppingEveryFrameKeepsItsRecordBounded) {
  // Space held, and the camera pressed against its greatest altitude: one
  // stop per frame for a long flight.
  Hold(32);
  Place(0, 0, 40000);
  plane.m_Moves.clear();
  for (int i = 0; i < 5000; ++i) {
    plane.m_dHeight = 40000;
    plane.MainLoop();
  }
  EXPECT_LE(plane.m_Moves.size(), CPlane::kMoveRecordLimit);
  ASSERT_FALSE(plane.m_Moves.empty());
  EXPECT_EQ(plane.m_Moves.back().name, "Stop");
}

TEST_F(FlightTest, SurfacesStopTheCamera) {
  plane.m_bAdjustSpeedToAltitude = 0;
  // The direction yaw 0 flies, found by one frame over open ground.
  Place(0, 0, 20);
  plane.m_dSpeed = 100;
  plane.MainLoop();
  const double ux = plane.m_dX / 10, uy = plane.m_dY / 10;
  ASSERT_NEAR(std::hypot(ux, uy), 1, 1e-9);
  const auto ahead = [ux, uy](double x, double y) { return x * ux + y * uy; };

  // A building whose roof lies 100 m up, 50 m ahead of the camera at 20 m.
  surface = [ahead](double x, double y) { return ahead(x, y) > 50 ? 100.0 : 0.0; };
  Place(0, 0, 20);
  plane.m_dSpeed = 100;
  double last = 0;
  bool stopped = false;
  for (int frame = 0; frame < 20 && !stopped; ++frame) {
    last = ahead(plane.m_dX, plane.m_dY);
    plane.m_Moves.clear();
    plane.MainLoop();
    stopped = Stops() > 0;
  }
  ASSERT_TRUE(stopped);
  EXPECT_NEAR(last - ahead(plane.m_dX, plane.m_dY), 2, 1e-6) << "2 m behind the previous position";
  EXPECT_LE(ahead(plane.m_dX, plane.m_dY), 50) << "never inside the footprint";
  EXPECT_EQ(plane.m_dSpeed, 0);

  // A gentle slope lifts the camera onto the surface.
  surface = [ahead](double x, double y) { return ahead(x, y) > 0 ? 30 + ahead(x, y) * 0.05 : 0.0; };
  Place(0, 0, 20);
  plane.m_dSurfaceHeight = 25;
  plane.m_dSpeed = 10;
  plane.MainLoop();
  EXPECT_NEAR(plane.m_dHeight, 30 + ahead(plane.m_dX, plane.m_dY) * 0.05, 1e-6);
  EXPECT_GT(plane.m_dHeight, 30);
}

TEST_F(FlightTest, RouteFollowing) {
  // A straight two-waypoint route: its first frame stands on waypoint 0.
  auto* item = new CRouteData(1);
  item->SetType(CRouteData::kTypeWaypoints);
  item->m_bUseRouteElevation = item->m_bUseRouteCameraOffset = item->m_bChangeFlightPitch = 0;
  item->m_bUseRouteSpeed = 1;
  for (double x : {100.0, 1100.0}) {
    CRoutePoint point;
    point.m_dX = x, point.m_dY = 200, point.m_dHeight = 700;
    point.m_dPitch = 12, point.m_dYaw = 40, point.m_dRoll = 5, point.m_dSpeed = 33, point.m_dCameraPitch = 8;
    AppendRoutePoint(item->m_Points, item->m_nLastPoint, point);
  }
  route.AppendRoute(item);
  route.StartRoute(0);
  plane.m_PlaneMode = CPlane::kModeRoute;
  plane.m_dYawRate = 10;
  plane.m_dPrevYawRate = 10;
  plane.m_dTurnDeAccel = 50;
  Place(0, 0, 500, 20, 3);
  plane.Move();
  EXPECT_NEAR(plane.m_dX, 100, 1e-6);
  EXPECT_NEAR(plane.m_dY, 200, 1e-6);
  EXPECT_EQ(plane.m_dHeight, 500) << "without the route's elevation";
  EXPECT_EQ(plane.m_dPitch, 0) << "without the route's pitch";
  EXPECT_NEAR(plane.m_dRoll, 5, 1e-9);
  EXPECT_NEAR(plane.m_dYaw, 20 + (10 - 50 * kDt) * kDt, 1e-9) << "turning by the decayed yaw rate";
  EXPECT_NEAR(plane.m_dSpeed, 33, 1e-9);

  // The route's elevation, pitch and camera offset; a jump repeats the
  // pose of the last frame.
  item->m_bUseRouteElevation = item->m_bUseRouteCameraOffset = item->m_bChangeFlightPitch = 1;
  item->m_bUseRouteSpeed = 0;
  route.m_bJump = 1;
  const int applied = entries.Count("SetCameraPosition");
  plane.Move();
  EXPECT_EQ(route.m_bJump, 0);
  EXPECT_NEAR(plane.m_dHeight, 700, 1e-6);
  EXPECT_NEAR(plane.m_dYaw, 40, 1e-9);
  EXPECT_NEAR(plane.m_dPitch, 20, 1e-9) << "the delta pitch added";
  EXPECT_EQ(entries.Count("SetCameraPosition"), applied + 1);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree) << "a jump flies on freely";

  // The end of a route without a round trip leaves for free flight with
  // the pitch folded into the camera delta.
  item->m_bUseRouteElevation = item->m_bUseRouteCameraOffset = item->m_bChangeFlightPitch = 0;
  route.StartRoute(0);
  route.m_nCurrentPoint = route.m_nLastPoint + 1;
  plane.m_PlaneMode = CPlane::kModeRoute;
  plane.m_dPitch = 15;
  plane.m_dCameraDeltaPitch = 0;
  plane.m_dCameraDeltaYaw = 30;
  plane.m_dYaw = 10;
  plane.Move();
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  EXPECT_NEAR(plane.m_dCameraDeltaPitch, 15, 1e-9);
  EXPECT_NEAR(plane.m_dPitch, 0, 1e-9);
  EXPECT_NEAR(plane.m_dYaw, 40, 1e-9);

  // A waypoint message that stops the route ("ImmediateTermination") ends
  // the step before any clamp.
  struct StoppingMessages : IRouteMessages {
    CRoute* route = nullptr;
    void DisplayMessage(unsigned long, unsigned long, const CString&) override { route->Stop(); }
    void DeleteMessage(unsigned long, unsigned long) override {}
    void SetMessageInUse(unsigned long) override {}
  } messages;
  messages.route = &route;
  route.AttachMessages(&messages);
  item->m_Points[0].m_nMsg = 5;
  route.StartRoute(0);
  plane.m_PlaneMode = CPlane::kModeRoute;
  Place(500000, 0, -50);
  EXPECT_EQ(plane.Move(), 1);
  EXPECT_EQ(plane.m_dX, 500000) << "outside the extent, unclamped";
  EXPECT_EQ(plane.m_dHeight, -50) << "below the ground, unclamped";
  route.AttachMessages(nullptr);
}

// Values that are not finite, from the page or a project, leave every
// field of the camera as it was.
TEST_F(FlightTest, ValuesThatAreNotFiniteLeaveTheCamera) {
  Place(100, 200, 800, 30, 10);
  plane.m_dSpeed = 50;
  const std::vector<std::uint64_t> before = Fields(plane);
  for (double bad : {kNaN, kInf, -kInf}) {
    const std::size_t warnings = shown.size();
    const _MPTVIEWPOINT record{bad, 800, 200, 0, 0, 0};
    const _MPTVIEWPOINT good{100, 800, 200, 0, 0, 0};
    EXPECT_EQ(plane.MovePosition(100, bad, 800, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(plane.MovePosition(100, 200, 800, 0, 0, 0, 0, bad), 0);
    EXPECT_EQ(plane.JumpToPosition(&record, 0), 0);
    EXPECT_EQ(plane.JumpToPosition(&good, bad), 0);
    EXPECT_EQ(plane.JumpToPosition(100, 200, bad, 0, 0, 0), 0);
    EXPECT_EQ(plane.JumpToPosition(100, 200, 800, 0, 0, bad), 0);
    EXPECT_EQ(plane.JumpToTerrainPoint(bad, 200, 0), 0);
    EXPECT_EQ(plane.Zoom(bad, 100, 300, 0, 0, 0), 0);
    EXPECT_EQ(plane.Zoom(10, 100, bad, 0, 0, 0), 0);
    plane.SetSpeed(bad);
    EXPECT_EQ(Fields(plane), before) << bad;
    EXPECT_EQ(shown.size(), warnings + 3) << "the jumps warn";
  }
}

// A viewpoint the engine refuses (its database closing) is recorded and
// shown; the viewer goes on and the camera stays where it was.
TEST_F(FlightTest, RefusedViewpointKeepsTheCamera) {
  Place(100, 200, 800, 30, 10);
  const std::vector<std::uint64_t> before = Fields(plane);
  entries.Answer({"SetCameraPosition"}, -24);
  const _MPTVIEWPOINT record{900, 500, 900, 0, 0, 0};
  EXPECT_EQ(plane.JumpToPosition(&record, 0), 0);
  EXPECT_EQ(plane.JumpToPosition(900, 900, 500, 0, 0, 0), 0);
  EXPECT_EQ(Fields(plane), before);
  EXPECT_EQ(general.GetLastResult(), -24);
  EXPECT_FALSE(shown.empty()) << "outside a page call the user sees it";
}

TEST_F(FlightTest, JumpsAndTheSavedSlot) {
  // A place off a flat terrain is refused with a warning.
  Place(0, 0, 500);
  EXPECT_EQ(plane.JumpToPosition(200000, 0, 500, 0, 0, 0), 0);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(plane.m_dX, 0);
  // The test counts whole units: half a unit past the edge is on it.
  EXPECT_EQ(plane.JumpToPosition(100000.5, 0, 500, 0, 0, 0), 1);
  EXPECT_EQ(shown.size(), 1u);
  Place(0, 0, 500);

  // Looking at a terrain point from a quarter of its distance.
  const double d = Distance3(0, 500, 0, 4000, 0, 0, 0);
  ASSERT_EQ(plane.JumpToTerrainPoint(4000, 0, 0), 1);
  const double s = std::min(0.5 * 500, 0.25 * d);
  EXPECT_NEAR(Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 4000, 0, 0, 0), s, 1e-6);
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(plane.m_dX, plane.m_dHeight, plane.m_dY, 4000, 0, 0, &aimPitch, &aimYaw, nullptr);
  EXPECT_NEAR(plane.m_dViewPitch, aimPitch, 1e-6);
  EXPECT_NEAR(std::remainder(plane.m_dViewYaw - aimYaw, 360.0), 0, 1e-6);

  // From a route whose body pitches (an arc, a route that changes the
  // flight pitch) the camera still looks at the point.
  Place(0, 0, 500, 0, 20);
  plane.m_PlaneMode = CPlane::kModeRoute;
  ASSERT_EQ(plane.JumpToTerrainPoint(4000, 0, 0), 1);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  OvLomixGeoAim(plane.m_dX, plane.m_dHeight, plane.m_dY, 4000, 0, 0, &aimPitch, &aimYaw, nullptr);
  EXPECT_NEAR(plane.m_dViewPitch, aimPitch, 1e-6);
  EXPECT_NEAR(std::remainder(plane.m_dViewYaw - aimYaw, 360.0), 0, 1e-6);

  // Two pushes, then a pop, return to the second.
  Place(10, 20, 300, 40, 5);
  plane.m_dCameraDeltaPitch = 350;
  plane.PushPopPosition(1);
  Place(30, 40, 600, 80, 0);
  plane.m_dCameraDeltaYaw = 15;
  plane.PushPopPosition(1);
  Place(0, 0, 900);
  plane.PushPopPosition(0);
  EXPECT_EQ(plane.m_dX, 30);
  EXPECT_EQ(plane.m_dY, 40);
  EXPECT_EQ(plane.m_dHeight, 600);
  EXPECT_EQ(plane.m_dYaw, 80);
  EXPECT_EQ(plane.m_dCameraDeltaYaw, 15);
  EXPECT_EQ(plane.m_dCameraDeltaPitch, 0);
}

// The engine record: x, height, y, then the view pitch with the roll mixed
// in by the camera's delta yaw, the view yaw, and the rest of the roll; the
// object mode keeps the view pitch in [0, 360).
TEST_F(FlightTest, ViewpointRecord) {
  struct Row {
    int mode;
    double pitch, deltaPitch, roll, deltaYaw;
    double recordPitch, recordYaw, recordRoll;
  } rows[] = {
      {0, 50, 45, 0, 0, 89.9, 10, 0},
      {0, 200, 0, 0, 0, -89.9, 10, 0},
      {3, 100, 0, 0, 0, 100, 10, 0},
      {3, 300, 0, 0, 0, 300, 10, 0},
      {0, 10, 0, 30, 90, 40, 100, 0},
      {0, 10, 0, 330, 90, -20, 100, 0},
      {0, 10, 0, 30, 0, 10, 10, 30},
  };
  for (const Row& row : rows) {
    plane.m_PlaneMode = static_cast<CPlane::PLANE_MODE>(row.mode);
    Place(1, 2, 3, 10, row.pitch);
    plane.m_dCameraDeltaPitch = row.deltaPitch;
    plane.m_dCameraDeltaYaw = row.deltaYaw;
    plane.m_dRoll = row.roll;
    plane.SetCameraViewpoint();
    const _MPTVIEWPOINT* vp = plane.GetViewPoint();
    ASSERT_NE(vp, nullptr);
    const double got[] = {vp->x, vp->height, vp->y, vp->pitch, vp->yaw, vp->roll};
    const double want[] = {1, 3, 2, row.recordPitch, row.recordYaw, row.recordRoll};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(got[k], want[k], 1e-9) << "field " << k << " mode " << row.mode << " pitch " << row.pitch;
  }
}

TEST_F(FlightTest, AligningFoldsTheCameraDeltas) {
  struct Row {
    const char* what;
    int mode;
    std::function<void(CPlane&)> call;
    double yaw, pitch, deltaYaw, deltaPitch;
  } rows[] = {
      {"align both, free", 0, [](CPlane& p) { p.AlignPlane(1, 1); }, 350, 0, 0, 30},
      {"align yaw only", 0, [](CPlane& p) { p.AlignPlane(1, 0); }, 350, 20, 0, 10},
      {"align in a route does nothing", 1, [](CPlane& p) { p.AlignPlane(1, 1); }, 300, 20, 50, 10},
      {"to the camera", 1, [](CPlane& p) { p.AlignPlaneToCamera(0); }, 350, 30, 0, 0},
      {"to the camera, pitch kept", 0, [](CPlane& p) { p.AlignPlaneToCamera(1); }, 350, 20, 0, 10},
  };
  for (const Row& row : rows) {
    plane.m_PlaneMode = static_cast<CPlane::PLANE_MODE>(row.mode);
    plane.m_dYaw = 300;
    plane.m_dPitch = 20;
    plane.m_dCameraDeltaYaw = 50;
    plane.m_dCameraDeltaPitch = 10;
    row.call(plane);
    EXPECT_NEAR(plane.m_dYaw, row.yaw, 1e-9) << row.what;
    EXPECT_NEAR(plane.m_dPitch, row.pitch, 1e-9) << row.what;
    EXPECT_NEAR(plane.m_dCameraDeltaYaw, row.deltaYaw, 1e-9) << row.what;
    EXPECT_NEAR(plane.m_dCameraDeltaPitch, row.deltaPitch, 1e-9) << row.what;
  }
}

TEST_F(FlightTest, PanningMovesWithTheHeightAndItsRamp) {
  Place(0, 0, 500);
  plane.m_dPanRamp = 1;
  for (int i = 0; i < 10; ++i) plane.SetPositionForPanning(1, 0);
  const double want = 2 * 500 * std::sin(26.5 * M_PI / 180) * 3;
  EXPECT_NEAR(Distance3(0, 500, 0, plane.m_dX, plane.m_dHeight, plane.m_dY, 0), want, want * 0.005);
  EXPECT_NEAR(want, 1339, 1);

  struct Row {
    double u, v, growth;
  } rows[] = {{1, 0, 0.02}, {0.6, 0.8, 0.02}, {0.5, 0, 0.02 + 0.5 * 0.03}, {0, 0, 0.05}};
  for (const Row& row : rows) {
    plane.m_dPanRamp = 0.01;
    plane.SetPositionForPanning(row.u, row.v);
    EXPECT_NEAR(plane.m_dPanRamp, 0.01 + row.growth, 1e-12) << row.u << "," << row.v;
  }
}

TEST_F(FlightTest, RotatingAroundThePointOfInterest) {
  // The camera 1000 m south of the point and 300 m above it.
  Place(0, -1000, 300);
  input.m_POI[0] = 0;
  input.m_POI[1] = 0;
  input.m_POI[2] = 0;
  input.m_POI[3] = 1000;
  const double start = Distance3(0, 300, -1000, 0, 0, 0, 1);
  for (int i = 0; i < 36; ++i) {
    plane.SetPositionForPOI(0, 1);
    plane.SetCameraViewpoint();
  }
  const double end = Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 0, 0, 0, 1);
  EXPECT_NEAR(end, start, start * 0.001);
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(plane.m_dX, plane.m_dHeight, plane.m_dY, 0, 0, 0, &aimPitch, &aimYaw, nullptr);
  EXPECT_NEAR(plane.m_dViewPitch, aimPitch, 1e-6) << "the point stays at the view centre";
  EXPECT_NEAR(std::remainder(plane.m_dViewYaw - aimYaw, 360.0), 0, 1e-6);
  EXPECT_EQ(plane.m_dSpeed, 0);

  // Tilting below the least altitude goes back to the position before it.
  Place(0, -1000, 15);
  const double x = plane.m_dX, y = plane.m_dY, h = plane.m_dHeight;
  plane.SetPositionForPOI(-1, 0);
  EXPECT_NEAR(plane.m_dX, x, 1e-9);
  EXPECT_NEAR(plane.m_dY, y, 1e-9);
  EXPECT_NEAR(plane.m_dHeight, h, 1e-9);
}

TEST_F(FlightTest, DirectZoom) {
  // Looking at the point: d metres closer along the straight line.
  Place(0, -1000, 1000);
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(0, 1000, -1000, 0, 0, 0, &aimPitch, &aimYaw, nullptr);
  plane.m_dYaw = aimYaw;
  plane.m_dCameraDeltaPitch = aimPitch;
  plane.SetCameraViewpoint();
  const double before = Distance3(0, 1000, -1000, 0, 0, 0, 1);
  ASSERT_EQ(plane.Zoom(200, 0, 0, 0, 0, 0), 1);
  const double after = Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 0, 0, 0, 1);
  EXPECT_NEAR(after, before - 200, before * 1e-6);

  // A step that would leave less than 0.3 of the height is halved until it
  // fits.
  const double above = plane.m_dHeight;
  const double straight = after;
  ASSERT_EQ(plane.Zoom(straight * 0.9, 0, 0, 0, 0, 0), 1);
  EXPECT_GE(plane.m_dHeight, 0.3 * above);
  const double moved = straight - Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 0, 0, 0, 1);
  EXPECT_NEAR(moved, straight * 0.45, straight * 1e-6) << "half the step";

  // From the point: the camera backs away along the old line of sight.
  Place(0, -1000, 1000);
  ASSERT_EQ(plane.Zoom(300, 0, 0, 0, 0, 1), 1);
  EXPECT_NEAR(Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 0, 0, 0, 1), 300, 1e-6);
  EXPECT_NEAR(plane.m_dX, 0, 1e-6);
  EXPECT_LT(plane.m_dY, 0) << "on the camera's side";
  EXPECT_GT(plane.m_dHeight, 0);

  // A point that ends up behind the camera within a metre of its ground
  // track: the horizontal move is undone.
  Place(0, 0, 100);
  double fx = 0, fh = 0, fy = 0, fyaw = 0;
  OvLomixGeoMove(&fx, &fh, &fy, 0, &fyaw, 0, 0, 0, 1, 0);  // one metre forward
  plane.m_dCameraDeltaPitch = -89.9;
  plane.SetCameraViewpoint();
  ASSERT_EQ(plane.Zoom(60, -0.5 * fx, -0.5 * fy, 0, 0, 0), 1);
  EXPECT_EQ(plane.m_dX, 0);
  EXPECT_EQ(plane.m_dY, 0);
  EXPECT_NEAR(plane.m_dHeight, 100 - 60 * std::sin(89.9 * M_PI / 180), 1e-6) << "the height change stays";

  // The kept height above ground follows the change.
  Place(0, -1000, 1000);
  plane.m_dYaw = aimYaw;
  plane.m_dCameraDeltaPitch = aimPitch;
  plane.SetCameraViewpoint();
  plane.m_dHoldHeightAboveGround = 1000;
  plane.Zoom(200, 0, 0, 0, 0, 0);
  EXPECT_NEAR(plane.m_dHoldHeightAboveGround, plane.m_dHeight, 1e-6);
}

}  // namespace
}  // namespace flight_test
