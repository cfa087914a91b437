// The navigation control's pictures, fading, joystick and dimmer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/view/hud/HudControlParts.h"

namespace hud_control_parts_test {
namespace {

// The position given to Rotate places the corners on the window, while the hot spot comes out in
// the control's own coordinates, from the offset. The same unturned picture therefore has its
// top-left corner at (120, 30) but its hot spot at 20 + 5 = 25, 30 + 0 = 30.
TEST(HudControlImg, PlacesAndHitsPictures) {
  CControlImg img;
  img.m_nWidth = 10;
  img.m_nHeight = 10;
  img.m_nOffsetX = 20;
  img.m_nOffsetY = 30;
  img.m_fPivotX = 5;
  img.m_fPivotY = 5;
  img.m_nHotPointX = 5;
  img.m_nHotPointY = 0;
  float c[8];
  img.Rotate(120, 30, 0, c);
  // The corners run bottom left, top left, bottom right, top right, as x and y pairs; c[2] and
  // c[3] below are thus the top-left corner.
  const float straight[8] = {120, 40, 120, 30, 130, 40, 130, 30};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(c[i], straight[i]) << i;
  EXPECT_FLOAT_EQ(img.m_fHotX, 25);
  EXPECT_FLOAT_EQ(img.m_fHotY, 30);
  // A quarter turn carries the top middle to the left middle and the
  // top-left corner to the bottom-left.
  img.Rotate(120, 30, 3.14159265358979323846 / 2, c);
  EXPECT_NEAR(img.m_fHotX, 20, 1e-4);
  EXPECT_NEAR(img.m_fHotY, 35, 1e-4);
  EXPECT_NEAR(c[2], 120, 1e-4);
  EXPECT_NEAR(c[3], 40, 1e-4);

  // Radius -1 tests the rectangle from the offset, whose right and bottom edges are outside: 29
  // hits, 30 misses. Radius 3 tests a circle about the hot spot, which the quarter turn above left
  // at (20, 35), so these rows depend on that call. A point exactly 3 away, (20, 38), misses.
  struct Case {
    int radius, x, y;
    bool hit;
  } cases[] = {
      {-1, 20, 30, true},  {-1, 29, 39, true},  {-1, 30, 35, false}, {-1, 25, 40, false},
      {-1, 19, 35, false}, {3, 20, 35, true},   {3, 20, 38, false},  {3, 22, 35, true},
  };
  for (auto& k : cases) {
    img.m_nRadius = k.radius;
    EXPECT_EQ(img.HitTest(k.x, k.y), k.hit) << k.radius << " (" << k.x << ", " << k.y << ")";
  }
}

TEST(HudControlImg, DrawColourCarriesAlphaAndTint) {
  CControlImg img;
  // Alpha goes in the top byte with its fraction cut: 0.25 x 255 = 63.75 gives 0x3F. Red and blue
  // change places, and the colour bytes are kept even at alpha 0.
  struct Case {
    std::uint32_t tint;
    double alpha;
    std::uint32_t colour;
  } cases[] = {
      {0xFFFFFF, 1.0, 0xFFFFFFFFu},
      {0x0000FF, 1.0, 0xFFFF0000u},  // red in 0x00BBGGRR
      {0xFF0000, 0.25, 0x3F0000FFu},
      {0x00FF00, 0.0, 0x0000FF00u},
  };
  for (auto& k : cases) {
    img.m_Tint = k.tint;
    EXPECT_EQ(img.DrawColour(k.alpha), k.colour) << std::hex << k.tint;
  }
}

TEST(HudControlFade, RatesAndLimits) {
  // The step is applied first and the limits after it: 0.9 + 10 x 0.05 = 1.4 ends at 1.0, and 1.0
  // - 2.5 x 0.4 x 0.01 = 0.99 still drops to the maximum of 0.4.
  struct Case {
    const char* what;
    double alpha;
    bool active;
    double max, dt;
    bool mode2;
    double result;
  } cases[] = {
      {"fades in at 10 a second", 0.0, true, 1.0, 0.05, false, 0.5},
      {"stops at max", 0.9, true, 1.0, 0.05, false, 1.0},
      {"fades out at 2.5 x max", 0.4, false, 0.4, 0.1, false, 0.3},
      {"never above max", 1.0, false, 0.4, 0.01, false, 0.4},
      {"never below 0", 0.05, false, 1.0, 0.1, false, 0.0},
      {"max limited to 1", 1.0, true, 3.0, 0.1, false, 1.0},
      {"gone in navigation mode 2", 1.0, true, 1.0, 0.1, true, 0.0},
  };
  for (auto& k : cases) EXPECT_NEAR(CalcAlpha(k.alpha, k.active, k.max, 0, k.dt, k.mode2), k.result, 1e-12) << k.what;
}

TEST(HudControlJoystick, InputsAndShaping) {
  // Sideways input is -0.024 a pixel, so 40 px give -0.96. Panning raises the size to the power
  // 1.5 and keeps the sign; the result is held at 1.2 too, as 1.2 to that power would be about
  // 1.31.
  struct Case {
    const char* what;
    double tx, ty;
    bool pan;
    double sx, sy, forward, sideways;
    bool turns;
    double yaw;
  } cases[] = {
      {"40 px right", 40, 0, true, -0.96, 0, 0, -std::pow(0.96, 1.5), false, 0},
      {"beyond 50 px clamped at 1.2", 60, 0, true, -1.2, 0, 0, -1.2, false, 0},
      {"up the screen moves forward", 0, -40, true, 0, 0.96, std::pow(0.96, 1.5), 0, false, 0},
      {"turn mode: sideways turns", 40, 0, false, -0.96, 0, 0, 0, true, 1.5 * -0.96 * 0.5},
      {"turn mode: slow forward", 0, -125, false, 0, 1.0, 1.0, 0, false, 0},
      {"turn mode: small sideways does not turn", 5, 0, false, -0.12, 0, 0, 0, false, 0},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The step changes the knob's offset in place, so each row starts from a centred knob.
    double ox = 0, oy = 0;
    const CJoystickInput in = CalcJoystickStep(ox, oy, k.tx, k.ty, k.pan);
    EXPECT_TRUE(in.moves);
    EXPECT_NEAR(in.sx, k.sx, 1e-12);
    EXPECT_NEAR(in.sy, k.sy, 1e-12);
    EXPECT_NEAR(in.forward, k.forward, 1e-12);
    EXPECT_NEAR(in.sideways, k.sideways, 1e-12);
    EXPECT_EQ(in.turns, k.turns);
    EXPECT_NEAR(in.yaw, k.yaw, 1e-12);
  }
}

TEST(HudControlJoystick, KnobStaysInItsCircleAndSpringsBack) {
  double ox = 0, oy = 0;
  for (int i = 0; i < 200; ++i) {
    CalcJoystickStep(ox, oy, 60, -45, true);
    // Checked after every step, since a knob that left the circle on the way and came back would
    // pass the check at the end.
    ASSERT_LE(std::hypot(ox, oy), 13.0 + 1e-9) << "step " << i;
  }
  EXPECT_NEAR(std::hypot(ox, oy), 13.0, 1e-9);
  double first = ox;
  // A target of 0, 0 counts as released at once, although the knob is still out at the rim and
  // needs further steps to get home.
  const CJoystickInput released = CalcJoystickStep(ox, oy, 0, 0, true);
  EXPECT_FALSE(released.moves);
  EXPECT_NEAR(ox, first * 0.85, 1e-9) << "15 % of the way home a step";
}

TEST(HudControlDimmer, AnglesAndTransparency) {
  // Between 23 and 63 degrees the value rises evenly from 0.25 to 1: 43 gives 0.25 + 20 / 40 x
  // 0.75 = 0.625. Angles outside take the nearer end's value.
  struct Case {
    double angle, transparency;
  } cases[] = {{23, 0.25}, {63, 1.0}, {43, 0.625}, {0, 0.25}, {90, 1.0}};
  for (auto& k : cases) EXPECT_NEAR(DimmerTransparency(k.angle), k.transparency, 1e-12) << k.angle;
  // The two functions must undo each other, or the knob would not stand where its transparency
  // puts it; 0.5 lies at about 36.33 degrees.
  for (double t : {0.25, 0.5, 1.0}) EXPECT_NEAR(DimmerTransparency(DimmerAngle(t)), t, 1e-12);
  EXPECT_NEAR(DimmerAngle(0.25), 23, 1e-12);
  EXPECT_NEAR(DimmerAngle(1.0), 63, 1e-12);
  // Straight right of the centre is 0, straight below -90 (the control's
  // degrees per radian, 57.29578778556, are 1e-5 off the exact value).
  EXPECT_NEAR(DimmerDragAngle(10, 0, 0, 0), 0, 1e-4);
  // Over 90 degrees the rounded factor is off by only about 1.3e-5, well within the tolerance.
  EXPECT_NEAR(DimmerDragAngle(0, 10, 0, 0), -90, 1e-4);
  // A quarter turn of the cursor round the ring, from right to top (y
  // down), turns the ring's angle by -90.
  EXPECT_NEAR(CompassDragAngle(0, -10, 0, 0) - CompassDragAngle(10, 0, 0, 0), -90, 1e-4);
}

}  // namespace
}  // namespace hud_control_parts_test
