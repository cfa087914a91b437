// The camera placed directly: angles folded into [0, 360), the view kept
// off the vertical, jumps whose missing fields come from the terrain, the
// home read from a project, and the engine's refusal of a viewpoint.
#include "app/view/camera/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/view/render/Render.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"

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
    plane.Attach(&render, &general);
    view.home = [this] { plane.Home(); };
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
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
