// The navigation control drawn by the real engine over the flat cell
// database, through the application on an offscreen window: its place in
// the top-right corner, the flat colours of its parts, the compass ring
// turning with the view, the dimmer's blend, and the terrain left alone
// outside it. With ORV_TEST_FRAMES set the frames are written there.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/view/render/Render.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/window/RenderWnd.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "platform/carbon/CarbonState.h"
#include "tests/app/view/CellViewFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/hudart/HudArt.h"
#include "wximpl/resource/Resource.h"
#include "wximpl/window/Wnd.h"

namespace hud_picture_test {
namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kLeft = kWidth - CHudControl::kWidth;  // the control's left edge

Rgba Colour(std::uint32_t rgb) { return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

class HudPicture : public orvtest::CellViewFixture {
 protected:
  HudPicture() : CellViewFixture(ORV_RESOURCES_DIR, kWidth, kHeight) {}
  void SetUp() override {
    // The plug-in reads its resource index at start-up; so does this test,
    // before the application looks for its first resource.
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    InitResource();
    OffscreenAppFixture::SetUp();
    LomixMPTGetDataFromDisk(1);
    OpenView(viewdbs::kFlatName, 512, -300, orvtest::RampHeight(512) + 400);
  }
  void OpenView(const char* database, double x, double y, double height) {
    Open(database, x, y, height);
    hud = OVGetHud();
    MouseAt(60, 250);  // away from the control
  }
  // The render window's mouse message at the control point (x, y), as the
  // browser's event translation hands it over; a frame follows.
  void Mouse(unsigned message, int x, int y, unsigned buttons) {
    MouseAt(kLeft + x, y);
    MSG msg{view->GetSafeHwnd(), message, buttons, 0};
    view->PreTranslateMessage(&msg);
    Frames(1);
  }
  // The ground at the view's centre pixel.
  bool Centre(double* g) {
    int kind = 0;
    unsigned id = CRenderWnd::kNone;
    return OVGetRender()->Screen2World(kWidth / 2, kHeight / 2, &g[0], &g[2], &g[1], &kind, id, nullptr) &&
           kind != 32;
  }
  void TearDown() override {
    // A failing probe leaves the frame it looked at beside the output.
    if (HasFailure() && window) SwappedFrame(window->Port()).SaveIfTestFailed();
    OffscreenAppFixture::TearDown();
  }
  void MouseAt(int x, int y) {
    QDPoint q;
    q.h = static_cast<int16_t>(x);
    q.v = static_cast<int16_t>(y);
    SetGlobalMouse(q);
  }
  // n frames; the GL error state is clean after each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      app.OnIdle();
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << i;
    }
  }

  CHud* hud = nullptr;
};

TEST_F(HudPicture, TheControlSitsInTheTopRightCornerWithItsPartsColours) {
  ASSERT_TRUE(hud->m_Control.IsInitialised());
  EXPECT_EQ(hud->m_nHudLayers, CHud::kLayerControl);
  // A second apart the hover parts have faded out; the ring, bar and knob
  // stay at the full transparency.
  Frames(30);
  Save("hud-corner");
  const SwappedFrame frame(window->Port());
  EXPECT_EQ(hud->m_Control.m_nOriginX, kLeft);
  EXPECT_EQ(hud->m_Control.m_nOriginY, 0);
  // The ring's band below its centre, the bar's middle and its edge.
  EXPECT_TRUE(frame.PixelNear(kLeft + 52, 10 + 41 + 37, Colour(HudArtColour::kRing), 2));
  EXPECT_TRUE(frame.PixelNear(kLeft + 88, 140, Colour(HudArtColour::kBar), 2));
  EXPECT_TRUE(frame.PixelNear(kLeft + 80, 140, Colour(HudArtColour::kBarEdge), 2));
  // The elevation knob at the bar's place for the camera's height.
  EXPECT_TRUE(frame.PixelNear(kLeft + 88, hud->m_Control.m_nBarPosition, Colour(HudArtColour::kKnob), 2));
  // No part reaches left of the control's edge.
  const SwappedFrame& f = frame;
  hud->SetActiveHUD(0);
  Frames(1);
  const SwappedFrame without(window->Port());
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (x >= kLeft && y < HudArtGeometry::kHeight) continue;
      const Rgba a = f.At(x, y), b = without.At(x, y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST_F(HudPicture, TheRingsMarkerTurnsWithTheView) {
  ASSERT_TRUE(hud->m_Control.IsInitialised());
  for (double yaw : {0.0, 90.0, 200.0}) {
    SCOPED_TRACE(yaw);
    plane->MovePosition(plane->m_dX, plane->m_dY, plane->m_dHeight, yaw, 0, 0, 0, -60);
    plane->m_dSpeed = 0;
    Frames(2);
    Save(("hud-ring-" + std::to_string(int(yaw))).c_str());
    // The marker's centre (41.5, 8.5) of the ring turned about the ring's
    // centre (41.5, 41.5) by the shown yaw, as the control turns its
    // pictures: (dx, dy) to (dx cos a + dy sin a, dy cos a - dx sin a).
    double shown = 360 - plane->m_dViewYaw;
    shown = std::fmod(std::fmod(shown, 360) + 360, 360);
    const double a = shown * 0.01745329;
    const double dx = 0, dy = -33;
    const double mx = kLeft + 11 + 41.5 + dx * std::cos(a) + dy * std::sin(a);
    const double my = 10 + 41.5 + dy * std::cos(a) - dx * std::sin(a);
    const SwappedFrame frame(window->Port());
    EXPECT_TRUE(frame.PixelNear(int(mx), int(my), Colour(HudArtColour::kMarker), 3)) << mx << "," << my;
  }
}

TEST_F(HudPicture, TheDimmerBlendsTheRingOverTheTerrain) {
  ASSERT_TRUE(hud->m_Control.IsInitialised());
  const int x = kLeft + 52, y = 10 + 41 + 37;
  hud->SetActiveHUD(0);
  Frames(2);
  const Rgba ground = SwappedFrame(window->Port()).At(x, y);
  hud->SetActiveHUD(1);
  hud->m_Control.m_dTransparency = 0.25;
  Frames(2);
  Save("hud-dimmed");
  const Rgba want = Colour(HudArtColour::kRing);
  const SwappedFrame frame(window->Port());
  // The colour channels; the frame's alpha is not what the page shows.
  const Rgba blend{uint8_t(0.25 * want.r + 0.75 * ground.r + 0.5), uint8_t(0.25 * want.g + 0.75 * ground.g + 0.5),
                   uint8_t(0.25 * want.b + 0.75 * ground.b + 0.5), frame.At(x, y).a};
  EXPECT_TRUE(frame.PixelNear(x, y, blend, 3));
}

TEST_F(HudPicture, InPanNavigationTheDimmedPartsAreGoneAndMovesPassThrough) {
  ASSERT_TRUE(hud->m_Control.IsInitialised());
  // The cursor on the joystick's base, between its knob and its arrows.
  MouseAt(kLeft + 52 + 14, 51 + 14);
  Frames(10);
  Save("hud-hover");
  const Rgba base = Colour(HudArtColour::kJoyBase);
  EXPECT_TRUE(SwappedFrame(window->Port()).PixelNear(kLeft + 52 + 14, 51 + 14, base, 2));
  view->m_nNavMode = CViewInput::kNavPan;
  Frames(1);
  Save("hud-pan-mode");
  const Rgba shown = SwappedFrame(window->Port()).At(kLeft + 52 + 14, 51 + 14);
  EXPECT_FALSE(shown.r == base.r && shown.g == base.g && shown.b == base.b);
  EXPECT_EQ(hud->OnMessage(CHudControl::kMsgMove, 0, 0), 0);
}

// Earth-centred metres of a point (longitude, height, latitude) on the
// engine's sphere.
void Metric(const double* p, double* m) {
  static const GeographicLib::Geocentric sphere(6378137.0, 0);
  sphere.Forward(p[2], p[0], p[1], m[0], m[1], m[2]);
}

double Between(const double* a, const double* b) {
  double ma[3], mb[3];
  Metric(a, ma), Metric(b, mb);
  return std::hypot(ma[0] - mb[0], ma[1] - mb[1], ma[2] - mb[2]);
}

// The azimuth (degrees) from the ground point to the camera.
double Azimuth(const double* from, const double* to) {
  static const GeographicLib::Geodesic sphere(6378137.0, 0);
  double s12 = 0, azi1 = 0, azi2 = 0;
  sphere.Inverse(from[2], from[0], to[2], to[0], s12, azi1, azi2);
  return azi1;
}

TEST_F(HudPicture, ACompassDragTurnsTheCameraAboutTheViewCentre) {
  OpenView(viewdbs::kGlobeName, 9, 4, 50000);
  ASSERT_TRUE(hud->m_Control.IsInitialised());
  MouseAt(60, 250);
  Frames(2);
  double centre[3];
  ASSERT_TRUE(Centre(centre));
  const double camera0[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
  const double range = Between(centre, camera0);
  // From below the ring's centre (52.5, 51.5) to its left: the pixels'
  // angles about the centre are exactly 90 degrees apart.
  Mouse(WM_LBUTTONDOWN, 52, 88, MK_LBUTTON);
  ASSERT_EQ(hud->m_Control.m_nDrag, CHudControl::kDragCompass);
  Mouse(WM_MOUSEMOVE, 30, 80, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 16, 51, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 16, 51, 0);
  Save("hud-compass-drag");
  const double camera1[3] = {plane->m_dX, plane->m_dHeight, plane->m_dY};
  double turned = Azimuth(centre, camera1) - Azimuth(centre, camera0);
  turned = std::fmod(turned + 540, 360) - 180;
  EXPECT_NEAR(std::fabs(turned), 90, 0.5);
  EXPECT_NEAR(Between(centre, camera1), range, 0.001 * range);
  // The ground point stays at the view centre, within a pixel of ground.
  double now[3];
  ASSERT_TRUE(Centre(now));
  const double pixel = range * 2 * std::tan(26.5 * 0.017453292519943295) / kWidth / std::sin(60 * 0.017453292519943295);
  EXPECT_LT(Between(centre, now), pixel);
}

TEST_F(HudPicture, ThePitchLeverLevelsTheViewOrLooksStraightDown) {
  OpenView(viewdbs::kGlobeName, 9, 4, 50000);
  ASSERT_TRUE(hud->m_Control.IsInitialised());
  MouseAt(60, 250);
  Frames(2);
  const CControlImg& lever = hud->m_Control.m_Img[CHudControl::kPitchLever];
  // The lever's centre: its offset plus its pivot.
  const int cx = int(lever.m_nOffsetX + lever.m_fPivotX), cy = int(lever.m_nOffsetY + lever.m_fPivotY);
  const struct {
    int x, y;
    double pitch;  // the view pitch the lever asks for
  } rows[] = {
      {cx - 10, cy, 0},  // straight left: level
      // Below the level: ignored, the camera never orbits below the
      // horizon.
      {cx - 10, cy + 5, 0},
      // Nearly straight above (a whole pixel left of it): 87.1 degrees down.
      {cx - 1, cy - 20, -(90 - std::atan2(1.0, 20.0) / 0.017453292519943295)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pitch);
    Mouse(WM_LBUTTONDOWN, int(std::lround(lever.m_fHotX)), int(std::lround(lever.m_fHotY)), MK_LBUTTON);
    ASSERT_EQ(hud->m_Control.m_nDrag, CHudControl::kDragPitch);
    Mouse(WM_MOUSEMOVE, row.x, row.y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, row.x, row.y, 0);
    EXPECT_NEAR(plane->m_dViewPitch, row.pitch, 0.5);
  }
}

}  // namespace
}  // namespace hud_picture_test
