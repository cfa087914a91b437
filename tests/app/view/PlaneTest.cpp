// The camera placed directly: angles folded into [0, 360), the view kept
// off the vertical, jumps whose missing fields come from the terrain, the
// home read from a project, and the engine's refusal of a viewpoint.
#include "app/view/camera/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/base/units/Units.h"
#include "app/objects/identity/SerialNum.h"
#include "app/view/render/Render.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/support/TempDir.h"

namespace plane_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class PlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    CComMethodCall::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text ? text : "");
      return 0;
    });
    std::strcpy(render.m_Extent.units, "Meters");
    // Corners in either order: the clamp and the centre must not care.
    render.m_Extent.x1 = 2000;
    render.m_Extent.y1 = -500;
    render.m_Extent.x2 = 1000;
    render.m_Extent.y2 = 500;
    render.TakeExtent();
    plane.Attach(&render, &general);
    view.home = [this] { plane.Home(); };
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
    CUnits::ResetForTests();
    CSerialNum::ClearAutoStart();
  }
  // Loads a project text into the camera.
  void LoadText(const std::string& text, bool import = false) {
    COVProfile profile;
    ASSERT_TRUE(profile.SetFile(text.data(), text.size()));
    profile.m_bImport = import ? 1 : 0;
    ASSERT_EQ(plane.Load(profile, 0, 0), 1);
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::RecordingEntries entries;
  std::vector<std::string> shown;
  CRender render;
  CLomixGeneral general;
  CPlane plane;
};

// Writes the camera's sections (with its start mode) and gives the text.
std::string SavedSections(CPlane& plane, const std::string& path) {
  COVProfile writer;
  EXPECT_TRUE(writer.OpenFileForWriting(path.c_str()));
  plane.Save(writer);
  plane.SaveStartMode(writer);
  writer.EndWritingFile();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PlaneCutAngle, AnyFiniteAngleFoldsIntoOneTurn) {
  struct Case {
    double in, out;
  } cases[] = {{0, 0},         {359.5, 359.5}, {360, 0},      {-90, 270}, {725, 5},
               {-1e-18, 0},    {1e9 + 30, 310}, {-1e12, 80},   {kNaN, 0},  {kInf, 0},
               {-kInf, 0}};
  for (const Case& c : cases) {
    double angle = c.in;
    CPlane::CutAngle(&angle);
    EXPECT_GE(angle, 0) << c.in;
    EXPECT_LT(angle, 360) << c.in;
    EXPECT_NEAR(angle, c.out, 1e-3) << c.in;
  }
}

// The view is kept off the vertical outside the attached mode: the body
// pitch and then body plus delta are limited, the delta following the limit.
TEST_F(PlaneTest, ViewPitchStaysOffTheVertical) {
  struct Case {
    double pitch, delta, viewPitch, pitchAfter, deltaAfter;
  } cases[] = {
      {50, 45, 89.9, 50, 39.9},     // body plus delta too steep upwards
      {95, 0, 89.9, 89.9, 0},       // the body itself
      {200, 0, -89.9, 270.1, 0},    // straight down is limited from below
      {300, 30, -30, 300, 30},      // below the horizon: negative view pitch
      {10, -20, -10, 10, 340},      // the delta folded, the view negative
  };
  for (const Case& c : cases) {
    plane.m_dPitch = c.pitch;
    plane.m_dCameraDeltaPitch = c.delta;
    plane.SetCameraViewpoint();
    EXPECT_NEAR(plane.m_dViewPitch, c.viewPitch, 1e-9) << c.pitch << "+" << c.delta;
    EXPECT_NEAR(plane.m_dPitch, c.pitchAfter, 1e-9) << c.pitch << "+" << c.delta;
    EXPECT_NEAR(plane.m_dCameraDeltaPitch, c.deltaAfter, 1e-9) << c.pitch << "+" << c.delta;
    ASSERT_NE(plane.GetViewPoint(), nullptr);
    EXPECT_NEAR(plane.GetViewPoint()->pitch, c.viewPitch, 1e-9);
  }
}

// The record's fields reach the engine in its order (x, height, y, then
// pitch, yaw, roll); -1 fields come from the terrain; a flat terrain keeps
// the camera inside its extent, a geographic one does not clamp.
TEST_F(PlaneTest, JumpFillsMissingFieldsAndClampsToAFlatExtent) {
  entries.Answer({"SetCameraPosition"}, 0);
  struct Case {
    bool geographic;
    _MPTVIEWPOINT in;
    _MPTVIEWPOINT out;
  } cases[] = {
      {false, {-1, -1, -1, -1, -1, -1}, {1500, 1000, 0, 0, 0, 0}},
      {false, {1200, 250, 300, 10, 400, -30}, {1200, 250, 300, 10, 40, 330}},
      {false, {5000, 80, -900, 0, 90, 0}, {2000, 80, -500, 0, 90, 0}},
      {true, {5000, 80, -900, 0, 90, 0}, {5000, 80, -900, 0, 90, 0}},
  };
  for (const Case& c : cases) {
    render.m_bGeographic = c.geographic;
    plane.m_dSpeed = 12;
    ASSERT_EQ(plane.JumpToPosition(&c.in, 0), 1);
    EXPECT_EQ(plane.m_dSpeed, 0);
    const _MPTVIEWPOINT* vp = plane.GetViewPoint();
    ASSERT_NE(vp, nullptr);
    const double got[] = {vp->x, vp->height, vp->y, vp->pitch, vp->yaw, plane.m_dRoll};
    const double want[] = {c.out.x, c.out.height, c.out.y, c.out.pitch, c.out.yaw, c.out.roll};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "field " << i << " of " << c.in.x;
    ASSERT_FALSE(entries.calls.empty());
    EXPECT_EQ(entries.calls.back().name, "SetCameraPosition");
  }
  // The keep-speed value leaves the speed alone.
  plane.m_dSpeed = 12;
  _MPTVIEWPOINT home{-1, -1, -1, -1, -1, -1};
  plane.JumpToPosition(&home, CPlane::kKeepSpeed);
  EXPECT_EQ(plane.m_dSpeed, 12);
}

// A refused viewpoint is a failed placement that the viewer survives; the
// engine's "no change" is success.
TEST_F(PlaneTest, EngineRefusalIsReportedNotFatal) {
  for (int code : {0, 14, 5, 1000}) {
    entries.Answer({"SetCameraPosition"}, code);
    plane.m_dX = 1500;
    EXPECT_EQ(plane.SetPosition(1), code == 0 || code == 14 ? 1 : 0) << code;
  }
  EXPECT_EQ(plane.SetPosition(0), 0);  // building the record only
}

// Moving takes every angle through the fold and clamps like a jump, but
// applies nothing; without render settings it does nothing.
TEST_F(PlaneTest, MovePositionFoldsAnglesWithoutApplying) {
  plane.MovePosition(9999, 0, 300, -90, 370, 720, -45, 400);
  EXPECT_EQ(plane.m_dX, 2000);
  EXPECT_EQ(plane.m_dYaw, 270);
  EXPECT_EQ(plane.m_dPitch, 10);
  EXPECT_EQ(plane.m_dRoll, 0);
  EXPECT_EQ(plane.m_dCameraDeltaYaw, 315);
  EXPECT_EQ(plane.m_dCameraDeltaPitch, 40);
  EXPECT_EQ(entries.Count("SetCameraPosition"), 0);
  CPlane bare;
  EXPECT_EQ(bare.MovePosition(1, 2, 3, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(bare.m_dX, 0);
}

// "START_POSITION": given keys are kept, missing ones take their defaults;
// a file imported without the section leaves the project's home alone.
TEST_F(PlaneTest, HomeIsReadFromTheStartPosition) {
  LoadText(
      "[START_POSITION]\nX=1250\nY=-100\nHeight=700\nHeightAboveGround=1\nYaw=45\nPitch=-10\n"
      "CameraDeltaPitch=-60\nWaitSeconds=3\n");
  const _MPTVIEWPOINT& home = plane.m_HomeViewPoint;
  EXPECT_EQ(home.x, 1250);
  EXPECT_EQ(home.y, -100);
  EXPECT_EQ(home.height, 700);
  EXPECT_EQ(plane.m_bHomeHeightAboveGround, 1);
  EXPECT_EQ(home.yaw, 45);
  EXPECT_EQ(home.pitch, -10);
  EXPECT_EQ(home.roll, -1);
  EXPECT_EQ(plane.m_dHomeCameraDeltaYaw, 0);
  EXPECT_EQ(plane.m_dHomeCameraDeltaPitch, -60);
  EXPECT_EQ(plane.m_dWaitRemaining, 3);
  EXPECT_NE(plane.GetViewPoint(), nullptr);

  LoadText("[EXTENSION]\n", /*import=*/true);
  EXPECT_EQ(plane.m_HomeViewPoint.x, 1250);

  LoadText("[MPT]\nFileName=a.mpt\n");
  EXPECT_EQ(plane.m_HomeViewPoint.x, -1);
  EXPECT_EQ(plane.m_HomeViewPoint.height, -1);
  EXPECT_EQ(plane.m_HomeViewPoint.yaw, 0);
  EXPECT_EQ(plane.m_dWaitRemaining, 0);
}

// Going home applies the home with its camera deltas; without a start mode
// an import's auto start does not move the camera. (Rendering the home at
// once before the first frame is seen through the controller's loads.)
TEST_F(PlaneTest, AutoStartGoesHome) {
  entries.Answer({"SetCameraPosition"}, 0);
  LoadText("[START_POSITION]\nX=1100\nY=200\nHeight=900\nCameraDeltaPitch=-90\n");
  plane.RunAutoStart(1);
  EXPECT_EQ(entries.Count("SetCameraPosition"), 0);
  plane.RunAutoStart(0);
  EXPECT_EQ(entries.Count("SetCameraPosition"), 1);
  EXPECT_EQ(plane.m_dX, 1100);
  EXPECT_EQ(plane.m_dHeight, 900);
  EXPECT_NEAR(plane.m_dViewPitch, -89.9, 1e-9);
  EXPECT_NEAR(plane.GetViewPoint()->pitch, -89.9, 1e-9);
}

}  // namespace
}  // namespace plane_test

namespace plane_test {
namespace {

// The short turn between two angles, and the fold behind it, for any
// angle: the loop's answers within +-10000 and the same fold beyond.
TEST(PlaneShortArc, TurnsTheShortWayWithinHalfATurn) {
  struct Case {
    double from, to, turn;
  } cases[] = {
      {350, 10, 20},   {10, 350, -20},   {0, 180, 180},       {180, 0, -180},  {-720.5, 0, 0.5},
      {1e6, 0, 80},    {0, 1e6, -80},    {kNaN, 90, 90},      {90, kInf, -90}, {359.999, 0.001, 0.002},
  };
  for (const Case& c : cases) {
    const double turn = CPlane::GetShortArcDirection(c.from, c.to);
    EXPECT_NEAR(turn, c.turn, 1e-6) << c.from << " -> " << c.to;
  }
  // Huge angles still give a turn within half a turn.
  for (double from : {1e300, -1e300, 1e17, -3.3e15})
    for (double to : {0.0, 1e300, -7e200}) {
      const double turn = CPlane::GetShortArcDirection(from, to);
      EXPECT_GE(turn, -180) << from << " -> " << to;
      EXPECT_LE(turn, 180) << from << " -> " << to;
    }
  double angle = -720.5;
  CPlane::CutAngle(&angle);
  EXPECT_EQ(angle, 359.5);
}

// A new camera flies free with its sub-mode 5, and the mode index shows
// the sub-mode only in mode 3. The modes are types of their own, with the
// values projects and pages use.
TEST(PlaneConstruction, StartsInFreeFlightWithItsDefaults) {
  static_assert(std::is_same_v<decltype(CPlane::m_PlaneMode), CPlane::PLANE_MODE>);
  static_assert(CPlane::kModeFree == 0 && CPlane::kModeRoute == 1 && CPlane::kModeAttached == 3);
  static_assert(CPlane::kAttachBehind == 0 && CPlane::kAttachFollow == 5 && CPlane::kAttachGround == 7 &&
                CPlane::kAttachPlayedLocation == 9);
  CPlane plane;
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
  EXPECT_EQ(plane.m_AttachMode, 5);
  EXPECT_EQ(plane.m_dFollowDistance, 300);
  EXPECT_EQ(plane.m_nSavedZoomIndex, 2);
  EXPECT_EQ(plane.m_dHoldHeightAboveGround, -1);
  EXPECT_EQ(plane.m_dPanRamp, 0.01);
  EXPECT_EQ(plane.m_dSpeedAccel, 2000);
  EXPECT_EQ(plane.GetMovement(), nullptr);
  EXPECT_EQ(plane.GetViewPoint(), nullptr);
  EXPECT_EQ(plane.GetModeIndex(), -1);
  plane.m_PlaneMode = CPlane::kModeAttached;
  plane.m_AttachMode = CPlane::kAttachGround;
  EXPECT_EQ(plane.GetModeIndex(), 7);
}

TEST(PlaneZoomLevels, OnlyFiveLevels) {
  CPlane plane;
  const double levels[] = {100, 1000, 8000, 800000, 15000000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plane.GetZoomLevel(i), levels[i]);
  EXPECT_EQ(plane.GetZoomLevel(5), 0);
  EXPECT_EQ(plane.GetZoomLevel(-1), 0);
}

// "FLIGHT_MODEL": the constructor's values without the section, the
// missing-key defaults inside it, the minimum speed from the maximum, the
// greatest altitude within reach of a flat terrain's horizon, and numbers
// that are not finite taken as missing.
TEST_F(PlaneTest, FlightModelSectionAndItsDefaults) {
  struct Case {
    const char* text;
    bool geographic;
    double maxSpeed, minSpeed, speedAccel, maxAltitude;
    int adjust, version;
  } cases[] = {
      {"[MPT]\n", false, 1000, -1000, 2000, 30000, 1, 1},
      {"[FLIGHT_MODEL]\n", false, 1000, -1000, 200, 30000, 0, 0},
      {"[FLIGHT_MODEL]\nMax Speed = 500\n", false, 500, -500, 200, 30000, 0, 0},
      {"[FLIGHT_MODEL]\nMax Altitude = 90000\n", false, 1000, -1000, 200, 70000, 0, 0},
      {"[FLIGHT_MODEL]\nMax Altitude = 90000\n", true, 1000, -1000, 200, 90000, 0, 0},
      {"[FLIGHT_MODEL]\nMax Speed = nan\nMin Speed = -inf\nSpeed Accel = 1e999\nFlight Model Version = 1\n", false,
       1000, -1000, 200, 30000, 0, 1},
      {"[FLIGHT_MODEL]\nMax Speed = 80\nMin Speed = -3\nAdjust Speed to Altitude = 1\n", false, 80, -3, 200, 30000,
       1, 0},
  };
  render.m_dHorizonDist = 100000;
  for (const Case& c : cases) {
    CPlane fresh;
    fresh.Attach(&render, &general);
    render.m_bGeographic = c.geographic;
    COVProfile profile;
    ASSERT_TRUE(profile.SetFile(c.text, std::strlen(c.text)));
    ASSERT_EQ(fresh.Load(profile, 1, 0), 1);
    EXPECT_EQ(fresh.m_dMaxSpeed, c.maxSpeed) << c.text;
    EXPECT_EQ(fresh.m_dMinSpeed, c.minSpeed) << c.text;
    EXPECT_EQ(fresh.m_dSpeedAccel, c.speedAccel) << c.text;
    EXPECT_EQ(fresh.m_dMaxAltitude, c.maxAltitude) << c.text;
    EXPECT_EQ(fresh.m_bAdjustSpeedToAltitude, c.adjust) << c.text;
    EXPECT_EQ(fresh.m_nFlightModelVersion, c.version) << c.text;
    EXPECT_EQ(fresh.m_dSlideSpeed, fresh.m_dAltitudeSpeed);
  }
}

// "START_POSITION": a main project without it gets a home left to the
// terrain, an imported one keeps the home; numbers that are not finite are
// missing keys; x and y go through the user's coordinate conversion.
TEST_F(PlaneTest, StartPositionDefaultsAndConversion) {
  LoadText("[START_POSITION]\nX = 7\nY = 8\nRoll = 5\n");
  LoadText("[MPT]\n");
  const _MPTVIEWPOINT& home = plane.m_HomeViewPoint;
  const double empty[] = {home.x, home.y, home.height, home.yaw, home.pitch, home.roll};
  const double want[] = {-1, -1, -1, 0, 0, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(empty[i], want[i]) << i;

  LoadText("[START_POSITION]\nX = 7\nY = 8\n");
  LoadText("[EXTENSION]\n", /*import=*/true);
  EXPECT_EQ(home.x, 7);

  LoadText("[START_POSITION]\nX = inf\nY = 8\nHeight = nan\nYaw = -inf\nWaitSeconds = nan\n");
  EXPECT_EQ(home.x, -1);
  EXPECT_EQ(home.y, 8);
  EXPECT_EQ(home.height, -1);
  EXPECT_EQ(home.yaw, 0);
  EXPECT_EQ(plane.m_dWaitSeconds, 0);

  // Degrees of the user's lat-long become the terrain's scaled lat-long.
  CUnits::SetUseConversion(kConvertLLToFake);
  LoadText("[START_POSITION]\nX = 10\nY = -2\nWaitSeconds = 3\n");
  EXPECT_NEAR(home.x, 10 * kScaledPerDegree, 1e-6);
  EXPECT_NEAR(home.y, -2 * kScaledPerDegree, 1e-6);
  EXPECT_EQ(plane.m_dWaitSeconds, 3);
  EXPECT_EQ(plane.m_dWaitRemaining, 3);
  // A home left to the terrain is not moved through the conversion.
  LoadText("[START_POSITION]\nHeight = 5\n");
  EXPECT_EQ(home.x, -1);
  EXPECT_EQ(home.y, -1);

  plane.m_PlaneMode = CPlane::kModeRoute;
  plane.m_dWaitRemaining = 0.5;  // under a second: nothing to stop
  plane.StopAutoStart();
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeRoute);
  plane.m_dWaitRemaining = 2.5;
  plane.StopAutoStart();
  EXPECT_EQ(plane.m_dWaitRemaining, 0);
  EXPECT_EQ(plane.m_PlaneMode, CPlane::kModeFree);
}

// "START_MODE" names the auto-start item and marks the start pending;
// RunAutoStart(1) runs it once; a malformed number is warned about.
TEST_F(PlaneTest, StartModeIsPendingUntilTheAutoStartRuns) {
  entries.Answer({"SetCameraPosition"}, 0);
  LoadText("[START_MODE]\nStartMode = (rt) 12\n");
  EXPECT_EQ(plane.m_bStartModePending, 1);
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, 12u);
  plane.RunAutoStart(1);
  EXPECT_EQ(view.homes, 1);
  EXPECT_EQ(plane.m_bStartModePending, 0);
  plane.RunAutoStart(1);
  EXPECT_EQ(view.homes, 1);
  plane.RunAutoStart(0);
  EXPECT_EQ(view.homes, 2);

  LoadText("[START_MODE]\nStartMode = (SN) many\n");
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, 0u);
  ASSERT_EQ(shown.size(), 1u);
  LoadText("[START_MODE]\nStartMode = (att) 4 (SN) 9\n");
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, 9u);
}

// Closing the project forgets the auto-start item and the played item and
// puts the flight model back.
TEST_F(PlaneTest, UnLoadForgetsTheProjectsItems) {
  CLocationData location(0);
  CSerialNum::SetAutoStart(&location);
  plane.SetCurrentPlay(&location);
  plane.m_dMaxSpeed = 5;
  plane.UnLoad();
  EXPECT_EQ(CSerialNum::m_pSerialNumAutoStart, nullptr);
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, 0u);
  EXPECT_EQ(plane.m_pCurrentPlay, nullptr);
  EXPECT_EQ(plane.m_dMaxSpeed, 1000);
}

// The writers' sections read back to the same sections, line for line.
TEST_F(PlaneTest, SaveThenLoadReproducesTheSections) {
  orvtest::TempDir dir;
  LoadText(
      "[FLIGHT_MODEL]\nMax Speed = 640.5\nTurn Accel = 12.25\nAdjust Speed to Altitude = 1\n"
      "[START_POSITION]\nX = 1234.5\nY = -77\nHeight = 900\nHeightAboveGround = 1\nYaw = 45\nPitch = -10\n"
      "Roll = 3\nCameraDeltaYaw = 2\nCameraDeltaPitch = -60\nWaitSeconds = 1.5\n");
  CLocationData location(0);
  location.SetSerialNumber();
  CSerialNum::SetAutoStart(&location);
  const std::string first = SavedSections(plane, dir.file("first.fly"));
  EXPECT_NE(first.find("Zoom Level Max = 15000000.000000"), std::string::npos) << first;
  EXPECT_NE(first.find("StartMode = (SN) " + std::to_string(location.m_nSerialNumber)), std::string::npos) << first;

  CPlane again;
  again.Attach(&render, &general);
  COVProfile reader;
  ASSERT_TRUE(reader.SetFile(dir.file("first.fly").c_str()));
  ASSERT_EQ(again.Load(reader, 0, 0), 1);
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, location.m_nSerialNumber);
  EXPECT_EQ(SavedSections(again, dir.file("second.fly")), first);
  EXPECT_EQ(again.m_dTurnAccel, 12.25);
  EXPECT_EQ(again.m_HomeViewPoint.x, 1234.5);
}

// Going home with a home left to the terrain: over the extent's centre at
// 1000 m, level, facing north; before the first frame the view is rendered
// at once.
TEST_F(PlaneTest, HomeLeftToTheTerrainRendersBeforeTheFirstFrame) {
  entries.Answer({"SetCameraPosition", "Render"}, 0);
  CLomixGeneral::m_bTerrainLoaded = 1;
  LoadText("[MPT]\n");
  view.waitsForFirstFrame = true;
  plane.Home();
  EXPECT_EQ(plane.m_dX, 1500);
  EXPECT_EQ(plane.m_dY, 0);
  EXPECT_EQ(plane.m_dHeight, 1000);
  EXPECT_EQ(plane.m_dViewYaw, 0);
  EXPECT_EQ(plane.m_dViewPitch, 0);
  EXPECT_EQ(entries.Count("Render"), 1);
  view.waitsForFirstFrame = false;
  plane.Home();
  EXPECT_EQ(entries.Count("Render"), 1);
}

TEST_F(PlaneTest, HomeFromTheCurrentViewAndTheGlobeDefaults) {
  plane.MovePosition(1200, 100, 700, 30, 10, 5, 20, 350);
  plane.m_bHomeHeightAboveGround = 1;
  plane.SetPositionAsHome();
  const _MPTVIEWPOINT& home = plane.m_HomeViewPoint;
  EXPECT_EQ(home.x, 1200);
  EXPECT_EQ(home.height, 700);
  EXPECT_EQ(home.yaw, 30);
  EXPECT_EQ(home.roll, 5);
  EXPECT_EQ(plane.m_dHomeCameraDeltaPitch, 350);
  EXPECT_EQ(plane.m_bHomeHeightAboveGround, 0);

  render.m_dDeltaToSeaLevel = -30;
  EXPECT_EQ(plane.GetHeightAboveSeaLevel(), 670);

  plane.SetGlobeDefaults();
  EXPECT_NEAR(plane.m_dMaxSpeed * 3.6, 100000000, 1);
  EXPECT_EQ(plane.m_dMinSpeed, -plane.m_dMaxSpeed);
  EXPECT_EQ(home.height, 11000000);
  EXPECT_EQ(plane.m_dHomeCameraDeltaPitch, -89.9);
}

}  // namespace
}  // namespace plane_test
