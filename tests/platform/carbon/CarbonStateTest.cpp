// The window-system state: content bounds, port origin and the local mouse.
#include <gtest/gtest.h>

#include "platform/carbon/CarbonState.h"

namespace {

QDRect Rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  QDRect r;
  r.top = top;
  r.left = left;
  r.bottom = bottom;
  r.right = right;
  return r;
}

bool Same(const QDRect& a, const QDRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A window whose content lies at (100, 50) on the screen, 800 x 600.
struct Window {
  Window() {
    window.contentBounds = Rect(50, 100, 650, 900);
    window.port = &port;
    port.window = &window;
    port.portBounds = Rect(0, 0, 600, 800);
  }
  OpaqueWindowPtr window;
  GrafPort port;
};

TEST(CarbonState, WindowBoundsOfTheContentRegionOnly) {
  Window w;
  EXPECT_EQ(GetWindowFromPort(&w.port), &w.window);
  EXPECT_EQ(GetWindowFromPort(nullptr), nullptr);
  QDRect bounds = Rect(-1, -1, -1, -1);
  EXPECT_EQ(GetWindowBounds(&w.window, kWindowContentRgn, &bounds), noErr);
  EXPECT_TRUE(Same(bounds, Rect(50, 100, 650, 900)));

  QDRect untouched = Rect(-1, -1, -1, -1);
  EXPECT_NE(GetWindowBounds(&w.window, 32, &untouched), noErr);
  EXPECT_NE(GetWindowBounds(nullptr, kWindowContentRgn, &untouched), noErr);
  EXPECT_NE(GetWindowBounds(&w.window, kWindowContentRgn, nullptr), noErr);
  EXPECT_TRUE(Same(untouched, Rect(-1, -1, -1, -1)));
}

TEST(CarbonState, MouseIsLocalToTheCurrentPortAndItsOrigin) {
  ResetCarbonState();
  Window w;
  QDPoint global;
  global.h = 150;
  global.v = 70;
  SetGlobalMouse(global);

  QDPoint local;
  GetMouse(&local);
  EXPECT_EQ(local.h, 150) << "no current port: the global position";
  EXPECT_EQ(local.v, 70);

  SetPort(&w.port);
  GetMouse(&local);
  EXPECT_EQ(local.h, 50);
  EXPECT_EQ(local.v, 20);

  SetOrigin(-40, -30);
  QDRect bounds;
  ASSERT_EQ(GetPortBounds(&w.port, &bounds), &bounds);
  EXPECT_TRUE(Same(bounds, Rect(-30, -40, 570, 760))) << "the size stays";
  GetMouse(&local);
  EXPECT_EQ(local.h, 10);
  EXPECT_EQ(local.v, -10);
  GetMouse(nullptr);
}

TEST(CarbonState, ResetRestoresStartUp) {
  Window w;
  QDPoint global;
  global.h = 3;
  global.v = 4;
  SetGlobalMouse(global);
  SetMouseButton(true);
  SetPort(&w.port);
  ResetCarbonState();
  EXPECT_EQ(GetGlobalMouse().h, 0);
  EXPECT_EQ(GetGlobalMouse().v, 0);
  EXPECT_FALSE(Button());
  EXPECT_EQ(GetPort(), nullptr);
  SetOrigin(5, 5);  // no current port: nothing happens
  EXPECT_EQ(GetPortBounds(nullptr, nullptr), nullptr);
}

}  // namespace
