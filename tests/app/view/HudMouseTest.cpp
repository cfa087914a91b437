// The navigation control under the mouse, end to end as the browser drives
// it (the host's input harness, the plug-in instance, the application and
// its camera over a recording engine at a fixed frame time): zoom-stop
// clicks, the elevation knob, the joystick and its arrows, the ring's
// marker and a compass drag without a view centre. The screen textures are
// recorded, since the recording engine draws nothing.
#include <cmath>

#include "app/view/Hud.h"
#include "app/view/camera/movements/Movement.h"
#include "tests/app/view/HudFakes.h"
#include "tests/app/view/RenderWindowInputFixture.h"

namespace hud_mouse_test {
namespace {

// The control's left edge in the 600-pixel view.
constexpr int kLeft = kSide - CHudControl::kWidth;
// Half the joystick's pan field of view, degrees.
constexpr double kPanHalfAngle = 26.5;

class HudMouse : public RenderWindowInput {
 protected:
  void SetUp() override {
    // The plug-in reads the control's pictures from its resource folder.
    resources = ORV_RESOURCES_DIR;
    RenderWindowInput::SetUp();
    hud = OVGetHud();
    ASSERT_NE(hud, nullptr);
    // The control loads its pictures at the next frame.
    hud->Unload();
    Frames(1);
    ASSERT_TRUE(hud->m_Control.IsInitialised());
    ASSERT_EQ(hud->m_Control.m_nOriginX, kLeft);
  }
  // The mouse at a control point; a frame is drawn.
  void At(int x, int y) { input().MoveTo(kLeft + x, y); }
  // Frames until the camera's movement ends, at most bound; whether it did.
  bool MovementEnds(int bound = 2000) {
    for (int i = 0; i < bound && (plane->GetMovement() != nullptr); ++i) input().Idle();
    return !(plane->GetMovement() != nullptr);
  }

  // The camera at rest 3 km up, looking level, and the elevation knob
  // pressed; the knob's bar position.
  int GrabTheKnob() {
    plane->MovePosition(50000, 50000, 3000, 0, 0, 0, 0, 0);
    plane->m_dSpeed = 0;
    Frames(2);
    const int y = hud->m_Control.m_nBarPosition;
    At(88, y);
    input().Press(EMouseButton::kLeft);
    return y;
  }

  orvtest::RecordingHudTextures textures;
  CHud* hud = nullptr;
};

// The ground at the view centre: the zoom works on the distance to it.
int PickTheMiddle(int, int, _LomixVec* point, int* type, void** object, unsigned long) {
  *type = 1;
  point->x = point->z = 50000;
  point->y = 0;
  if (object) *object = nullptr;
  return 0;
}

TEST_F(HudMouse, AClickOnAZoomStopZoomsToItsDistance) {
  table.ScreenToWorld = &PickTheMiddle;
  const CHudElevationBar& bar = hud->m_Control.m_Bar;
  for (int stop = 0; stop < CHudElevationBar::kStops; ++stop) {
    SCOPED_TRACE(stop);
    // Looking down at the ground 2 km away.
    plane->MovePosition(50000, 50000 - 1000, std::sqrt(3.0) * 1000, 0, 0, 0, 0, -60);
    plane->m_dSpeed = 0;
    // The middle of the stop's mark, left of the bar.
    At(bar.m_MarkerX[stop] + 3, bar.m_MarkerY[stop] + 3);
    Frames(1);
    ASSERT_TRUE(hud->m_Control.m_nDrag & CHudControl::kStopBit[stop]);
    plane->m_Moves.clear();
    input().Press(EMouseButton::kLeft);
    input().Release(EMouseButton::kLeft);
    ASSERT_TRUE((plane->GetMovement() != nullptr));
    ASSERT_FALSE(plane->m_Moves.empty());
    EXPECT_EQ(plane->m_Moves.front().name, "Zoom");
    EXPECT_NEAR(plane->m_Moves.front().args[0], bar.m_Distance[stop], 1e-6 * bar.m_Distance[stop]);
    EXPECT_EQ(plane->m_Moves.front().args[2], 0.1) << "the stop's zoom rate";
    ASSERT_TRUE(MovementEnds());
    // The flat test terrain's ceiling stops the camera short of the far
    // stops.
    if (bar.m_Distance[stop] < 20000) {
      EXPECT_NEAR(plane->GetCurrentZoomDistance(), bar.m_Distance[stop], 0.01 * bar.m_Distance[stop]);
    }
    EXPECT_FALSE(window->HudHasCapture());
  }
}

TEST_F(HudMouse, AKnobDraggedUpNeverZoomsIn) {
  const int knobY = GrabTheKnob();
  ASSERT_EQ(hud->m_Control.m_nDrag, CHudControl::kDragElevation);
  // Up by a pixel at a time, above the knob's place for 3 km: the zoom
  // targets stay at or beyond the camera's distance.
  for (int dy = 1; dy <= 12; ++dy) {
    const double before = plane->GetCurrentZoomDistance();
    plane->m_Moves.clear();
    At(88, knobY - dy);
    const CPlane::tMoveCall* zoom = nullptr;
    for (const auto& call : plane->m_Moves)
      if (call.name == "Zoom") zoom = &call;
    ASSERT_NE(zoom, nullptr);
    EXPECT_GE(zoom->args[0], before * (1 - 1e-9)) << dy;
  }
  input().Release(EMouseButton::kLeft);
  EXPECT_FALSE(window->HudHasCapture());
}

TEST_F(HudMouse, AfterAKnobDragTheBarKeepsTheUsersPlaceWhileTheCameraMoves) {
  const int from = GrabTheKnob();
  const CHudControl& c = hud->m_Control;
  ASSERT_EQ(c.m_nDrag, CHudControl::kDragElevation);
  At(88, from + 10);  // nearer: the camera zooms in
  input().Release(EMouseButton::kLeft);
  const int placed = c.m_nBarPosition;
  EXPECT_EQ(placed, from + 10);
  // While the camera still moves, within 3 s, the knob stays put.
  int moving = 0;
  for (double t = 0; t < 2.9; t += kDt) {
    const double height = plane->m_dHeight;
    Frames(1);
    if (plane->m_dHeight == height) break;
    ++moving;
    EXPECT_EQ(c.m_nBarPosition, placed) << t;
  }
  EXPECT_GT(moving, 2);
  // Once the camera rests the knob shows its height again.
  ASSERT_TRUE(MovementEnds());
  Frames(2);
  EXPECT_EQ(c.m_nBarPosition, c.m_Bar.PlaneHeightToBarPosition(plane->GetHeightAboveGround()));
}

// A zoom that chose to work on the height keeps its distance and its
// target point when it ends. Grabbing the knob forgets them: the drag's
// first step zooms out from the camera's present height towards a point
// ahead of its present view, instead of dropping the camera to the height
// the last zoom left and turning it to that zoom's target.
TEST_F(HudMouse, GrabbingTheKnobForgetsWhatTheLastZoomKept) {
  plane->MovePosition(50000, 50000, 3000, 0, 0, 0, 0, 0);
  plane->m_dSpeed = 0;
  Frames(1);
  ASSERT_EQ(plane->Zoom(1000, 0, 0.05), 1);
  ASSERT_EQ(plane->GetZoomMovement()->IsHeightMode(), 1) << "a level view zooms on the height";
  ASSERT_TRUE(MovementEnds());
  ASSERT_LT(plane->GetHeightAboveGround(), 1100);
  // Elsewhere and higher, looking 10 degrees down.
  constexpr double kHeight = 5209, kPitch = -10;
  plane->MovePosition(20000, 30000, kHeight, 90, 0, 0, 0, kPitch);
  plane->m_dSpeed = 0;
  Frames(2);
  const int knobY = hud->m_Control.m_nBarPosition;
  At(88, knobY);
  input().Press(EMouseButton::kLeft);
  ASSERT_EQ(hud->m_Control.m_nDrag, CHudControl::kDragElevation);
  ASSERT_EQ(plane->m_dHeight, kHeight);
  // Far enough up that one frame of the zoom stays short of the knob's
  // distance.
  plane->m_Moves.clear();
  At(88, knobY - 40);
  const CPlane::tMoveCall* zoom = nullptr;
  for (const auto& call : plane->m_Moves)
    if (call.name == "Zoom") zoom = &call;
  ASSERT_NE(zoom, nullptr);
  const double factor = 1 + 0.1 * kDt * 30;  // the knob's rate for one frame
  ASSERT_GT(zoom->args[0], kHeight * factor);
  EXPECT_NEAR(plane->m_dHeight, kHeight * factor, 1) << "zooms out from where the camera is";
  EXPECT_NEAR(plane->m_dX, 20000, 1e-6);
  EXPECT_NEAR(plane->m_dY, 30000, 1e-6);
  // The view turns down to keep the point six heights ahead of the view
  // it had.
  const double reach = 6 * kHeight, rad = M_PI / 180;
  const double want =
      -std::atan2(reach * std::sin(-kPitch * rad) + (plane->m_dHeight - kHeight), reach * std::cos(kPitch * rad)) / rad;
  EXPECT_NEAR(std::remainder(plane->m_dViewPitch, 360.0), want, 0.01);
  EXPECT_NEAR(std::remainder(plane->m_dViewYaw - 90, 360.0), 0, 0.01);
  input().Release(EMouseButton::kLeft);
}

TEST_F(HudMouse, TheJoystickPansSidewaysAtTheShapedRateAndSpringsBack) {
  CHudControl& c = hud->m_Control;
  At(52, 51);
  input().Press(EMouseButton::kLeft);
  ASSERT_EQ(c.m_nDrag, CHudControl::kDragJoystick);
  At(52 + 40, 51);  // 40 pixels right: sx = -0.96
  EXPECT_DOUBLE_EQ(c.m_dJoyTargetX, 40);
  // The pan speeds up over its first frames; then each frame moves the
  // camera sideways by the shaped input.
  Frames(80);
  const double x0 = plane->m_dX, y0 = plane->m_dY;
  Frames(1);
  const double moved = std::hypot(plane->m_dX - x0, plane->m_dY - y0);
  const double shaped = std::pow(0.96, 1.5);
  const double k = 2 * (plane->m_dHeight - 0) * std::sin(kPanHalfAngle * M_PI / 180);
  const double f = 2 * std::fabs(std::cos(plane->m_dViewPitch * M_PI / 180)) + 1;
  EXPECT_NEAR(moved, shaped * k * kDt * f / 2, 0.01 * shaped * k * kDt * f / 2);
  // Sideways: to the right of a camera looking along its yaw.
  EXPECT_GT(plane->m_dX - x0, 0);
  // Beyond 50 pixels the input is clamped at 1.2 before shaping.
  At(52 + 70, 51);
  Frames(1);
  const double x1 = plane->m_dX;
  Frames(1);
  const double far = plane->m_dX - x1;
  const double clamped = std::min(std::pow(1.2, 1.5), 1.2);
  EXPECT_NEAR(far, clamped * k * kDt * f / 2, 0.01 * clamped * k * kDt * f / 2);
  input().Release(EMouseButton::kLeft);
  EXPECT_EQ(c.m_dJoyTargetX, 0);
  EXPECT_EQ(c.m_dJoyOffsetX, 0);
  const double rest = plane->m_dX;
  Frames(3);
  EXPECT_EQ(plane->m_dX, rest);
}

// A press where two parts meet takes both drags: every part under the
// point is tested, not only the first one hit.
TEST_F(HudMouse, APressWhereTwoPartsMeetTakesBoth) {
  CHudControl& c = hud->m_Control;
  int px = -1, py = -1;
  for (int y = 0; y < 140 && px < 0; ++y)
    for (int x = 0; x < CHudControl::kWidth && px < 0; ++x)
      if (c.PtInControl(x, y) && c.m_Mask[CHudControl::kMaskRing].CheckMask(x, y, 255) &&
          c.m_Img[CHudControl::kPitchLever].HitTest(x, y))
        px = x, py = y;
  ASSERT_GE(px, 0) << "the pitch lever's grip lies on the compass ring";
  At(px, py);
  input().Press(EMouseButton::kLeft);
  EXPECT_EQ(c.m_nDrag, CHudControl::kDragCompass | CHudControl::kDragPitch) << px << "," << py;
  input().Release(EMouseButton::kLeft);
  EXPECT_EQ(c.m_nDrag, 0u);
}

TEST_F(HudMouse, TheRingsMarkerTurnsTheViewToTheNorth) {
  plane->MovePosition(50000, 50000, 1000, 90, 0, 0, 0, -30);
  plane->m_dSpeed = 0;
  Frames(1);
  // The marker sits where the turned ring shows it.
  const CControlImg& ring = hud->m_Control.m_Img[CHudControl::kRing];
  At(int(std::lround(ring.m_fHotX)), int(std::lround(ring.m_fHotY)));
  input().Press(EMouseButton::kLeft);
  input().Release(EMouseButton::kLeft);
  ASSERT_TRUE(MovementEnds());
  double yaw = std::fmod(std::fmod(plane->m_dViewYaw, 360) + 360, 360);
  EXPECT_NEAR(std::min(yaw, 360 - yaw), 0, 0.5);
}

TEST_F(HudMouse, ACompassDragWithoutAViewCentreLeavesTheCameraStill) {
  table.ScreenToWorld = [](int, int, _LomixVec*, int* type, void**, unsigned long) {
    *type = 32;
    return -1;
  };
  window->ForgetZoomCentre();
  plane->MovePosition(50000, 50000, 1000, 0, 0, 0, 0, -30);
  plane->m_dSpeed = 0;
  Frames(1);
  const double x = plane->m_dX, y = plane->m_dY, h = plane->m_dHeight, yaw = plane->m_dViewYaw;
  At(52, 88);  // the ring's band below its centre
  input().Press(EMouseButton::kLeft);
  ASSERT_EQ(hud->m_Control.m_nDrag, CHudControl::kDragCompass);
  At(15, 51);  // a quarter round
  At(52, 14);
  input().Release(EMouseButton::kLeft);
  EXPECT_EQ(plane->m_dX, x);
  EXPECT_EQ(plane->m_dY, y);
  EXPECT_EQ(plane->m_dHeight, h);
  EXPECT_EQ(plane->m_dViewYaw, yaw);
}

}  // namespace
}  // namespace hud_mouse_test
