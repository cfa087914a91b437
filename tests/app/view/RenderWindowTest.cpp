// The render window over a recording engine table: the frame's road and
// its frame time, the zoom centre and the horizon point, the quality report
// and the render results' boxes, the wheel, the keys and the mouse played
// through the host's input harness, and the tooltip on a test clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/objects/control/ControlData.h"
#include "tests/app/view/RenderWindowFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gdi/RecordingDC.h"
#include "wximpl/gdi/DC.h"

namespace render_window_test {
namespace {

TEST_F(RenderWindowTest, TheFirstFrameOfAProjectPicksNothingAndTellsThePageLoadingFinished) {
  COVProfile profile;
  // No project, or one still loading: nothing is drawn.
  app.projectPath = "";
  window.Load(profile, 0);
  Frame();
  app.projectPath = "view.fly";
  app.loading = true;
  Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(window.WaitsForFirstFrame());
  app.loading = false;

  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"OnFrame", "Render", "OnloadFinished", "ViewRender"}));
  EXPECT_FALSE(window.WaitsForFirstFrame());
  EXPECT_EQ(window.m_nObjectUnderCursor, CRenderWnd::kNone);
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"ScreenToWorld 300,200", "OnFrame", "Render", "ViewRender"}));
  EXPECT_EQ(window.GetFrameCounter(), 2u);
}

// An object that moves by itself, its steps counted.
class SteppingObject : public orvtest::TestMoveable {
 public:
  SteppingObject() { list = LIST_DYNAMIC; }
  int Step() override { return ++steps; }
  int steps = 0;
};

TEST_F(RenderWindowTest, TheFirstFrameOfAProjectLeavesTheObjectsWhereTheyStand) {
  SteppingObject object;
  const unsigned id = army.AddToArmy(&object, nullptr);
  COVProfile profile;
  window.Load(profile, 0);
  Frame();
  EXPECT_EQ(object.steps, 0) << "the first frame moves no object";
  Frame();
  EXPECT_EQ(object.steps, 1);
  army.RemoveObject(id, 0, nullptr);
}

TEST_F(RenderWindowTest, APaintWhileAProjectClosesShowsTheUnloadingPicture) {
  // The unloading picture's step puts the pan bars away.
  hud.ActivatePanBars(1);
  window.OnPaint();  // the first paint only marks the window painted
  window.OnPaint();
  EXPECT_NE(hud.m_nHudLayers & CHud::kLayerPanBars, 0) << "nothing closes";
  app.closing = true;
  window.OnPaint();
  EXPECT_EQ(hud.m_nHudLayers & CHud::kLayerPanBars, 0);
}

TEST_F(RenderWindowTest, APauseStopsTheCameraButNotTheRendering) {
  Loaded();
  plane.m_dSpeed = 100;
  g_bPause = 1;
  const double y = plane.m_dY;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(plane.m_dY, y);
  int renders = 0;
  for (const std::string& line : log) renders += line == "Render";
  EXPECT_EQ(renders, 3);
  g_bPause = 0;
  Frame();
  EXPECT_NE(plane.m_dY, y);
}

TEST_F(RenderWindowTest, TheFrameTimeComesFromTheFrame) {
  Loaded();
  CManualFrameClock fresh;
  SetFrameClock(&fresh);
  const struct {
    const char* what;
    double advanceMs, seconds;
  } rows[] = {
      {"the first frame measures from time 0", 5000, 0.3},
      {"a long pause", 60000, 0.3},
      {"an ordinary frame", 40, 0.04},
      {"two frames within a microsecond", 0.0005, 0.001},
  };
  for (const auto& row : rows) {
    fresh.AdvanceMs(row.advanceMs);
    window.Draw();
    EXPECT_DOUBLE_EQ(g_nCycleCount, row.seconds) << row.what;
  }
  // The counter without a frequency (the frame's own readings of the
  // counter would measure one again, so the frame's end is run alone).
  SetFrameClock(nullptr);
  const double frequency = g_Frequency;
  g_Frequency = 0;
  EndFrameTime();
  g_Frequency = frequency;
  EXPECT_EQ(g_nCycleCount, 0.1);
  // The rate, read from the same clock, is 1 / dt.
  CFixedFrameClock fixed(0.05);
  SetFrameClock(&fixed);
  for (int i = 0; i < 40; ++i) window.Draw();
  EXPECT_DOUBLE_EQ(g_FrameRate, 20);
}

TEST_F(RenderWindowTest, TheZoomCentreStaysWhileTheCameraRests) {
  Loaded();
  const std::vector<double> unset{-1, -1, -1};
  const auto centre = [this] {
    const double* c = window.GetTerrainCenterForZoom();
    return std::vector<double>(c, c + 3);
  };
  // A failed pick leaves the centre unset, and the wheel then does not
  // zoom; its vertical move (flag 0x4) needs no centre and still moves.
  g_engine.pickResult = 20008;
  EXPECT_EQ(centre(), unset);
  const double height = plane.m_dHeight;
  EXPECT_EQ(input.Wheel(120), 1);
  EXPECT_EQ(plane.m_dHeight, height);
  const double above = plane.GetHeightAboveGroundObjectExluded();
  ASSERT_GT(above, 0);
  EXPECT_EQ(input.Wheel(120, 0x4), 1);
  EXPECT_DOUBLE_EQ(plane.m_dHeight, height - 0.5 * above / 10);
  Place(plane.m_dX, plane.m_dY, height);
  g_engine.pickResult = 0;
  EXPECT_EQ(centre(), (std::vector<double>{100, 0, 200})) << "the pick at the middle, on the ground";
  g_engine.pick[0] = 900;
  EXPECT_EQ(centre(), (std::vector<double>{100, 0, 200})) << "fixed while set";

  const struct {
    const char* what;
    double move;
    int keep;
    bool kept;
  } rows[] = {
      {"a change of 5e-11 is none", 5e-11, 0, true},
      {"a real movement forgets it", 1, 0, false},
      {"unless the camera keeps it", 1, 1, true},
  };
  for (const auto& row : rows) {
    window.m_ptZoomCenter[0] = 1;
    window.m_ptZoomCenter[1] = 2;
    window.m_ptZoomCenter[2] = 3;
    _MPTVIEWPOINT* vp = plane.GetViewPoint();
    vp->x += row.move;
    vp->y += row.move;
    vp->height += row.move;
    vp->pitch += row.move;
    vp->yaw += row.move;
    vp->roll += row.move;
    plane.m_bMovedByProgram = row.keep;
    g_bPause = 1;  // the camera does not rebuild its viewpoint
    Frame();
    g_bPause = 0;
    EXPECT_EQ(std::vector<double>(window.m_ptZoomCenter, window.m_ptZoomCenter + 3),
              row.kept ? (std::vector<double>{1, 2, 3}) : unset)
        << row.what;
    EXPECT_EQ(plane.m_bMovedByProgram, 0) << row.what;
  }
  // The camera's own zoom towards the centre keeps it for the next step;
  // flying on by the keys forgets it.
  window.ForgetZoomCentre();
  EXPECT_EQ(centre(), (std::vector<double>{900, 0, 200}));
  ASSERT_EQ(plane.Zoom(100, 900, 200, 0, 0xFFFFFFFFu, 0), 1);
  Frame();
  EXPECT_EQ(std::vector<double>(window.m_ptZoomCenter, window.m_ptZoomCenter + 3), (std::vector<double>{900, 0, 200}));
  plane.m_dSpeed = 100;
  Frame();
  EXPECT_EQ(std::vector<double>(window.m_ptZoomCenter, window.m_ptZoomCenter + 3), unset);
  // Sky in the middle: always the ideal point.
  g_engine.pickKind = 32;
  int type = 32;
  const _LomixVec ideal = OvGetIdealWorldPointFromRenderWindow(kCx, kCy, &type);
  EXPECT_EQ(centre(), (std::vector<double>{ideal.x, ideal.y, ideal.z}));
}

TEST_F(RenderWindowTest, TheHorizonLiesWhereTheViewTouchesTheSphere) {
  // A whole-globe database sets the engine's geodesy to the sphere.
  _MPTGEOCOORD globe{};
  std::strcpy(globe.units, "LatLongGlobe");
  globe.x1 = -180;
  globe.x2 = 180;
  globe.y1 = -90;
  globe.y2 = 90;
  GeoDatabaseOpened(&globe);
  render.m_bGlobe = 1;
  render.m_bGeographic = 1;
  view.geographic = true;
  view.camera[0] = 10;
  view.camera[1] = 1000;
  view.camera[2] = 20;
  view.viewYaw = 30;
  plane.m_dHeight = 1000;
  plane.m_dGroundHeight = 0;
  Point3 horizon;
  window.GetHorizonPoint(CPoint(kCx, kCy), horizon);
  const double distance = Distance3(10, 1000, 20, horizon.x, horizon.y, horizon.z, 1);
  EXPECT_NEAR(distance / 1000, 112.9, 0.1);
  // Seen 1.015 degrees down, in the view's direction.
  double pitch = 0, yaw = 0;
  OvLomixGeoAim(10, 1000, 20, horizon.x, horizon.y, horizon.z, &pitch, &yaw, nullptr);
  EXPECT_NEAR(pitch, -1.015, 0.001);
  EXPECT_NEAR(yaw, 30, 0.01);
}

TEST_F(RenderWindowTest, TheQualityReportAndTheRenderResults) {
  Loaded();
  const struct {
    double percent;
    int reported;
  } rows[] = {{100, 100}, {99.9, 89}, {50, 45}, {0, 0}};
  for (const auto& row : rows) {
    g_engine.percent = row.percent;
    app.qualities.clear();
    Frame();
    EXPECT_EQ(app.qualities, std::vector<int>{row.reported}) << row.percent;
    EXPECT_EQ(app.rates, std::vector<int>(app.rates.size(), 7));
  }
  CString error, warning;
  error.LoadString(57964);
  warning.LoadString(57965);
  for (int result : {CRenderWnd::kRenderError, CRenderWnd::kRenderWarning}) {
    boxes.clear();
    g_engine.renderResult = result;
    for (int i = 0; i < 3; ++i) Frame();
    window.UnLoad();
    Frame();
    const char* text = result == CRenderWnd::kRenderError ? error : warning;
    EXPECT_EQ(boxes, (std::vector<std::string>{text, text})) << "once until UnLoad, then again: " << result;
  }
}

TEST_F(RenderWindowTest, TheWheelZoomsTowardsTheViewCentre) {
  Loaded();
  const struct {
    int delta;
    unsigned flags;
    int steps;
  } rows[] = {{600, 0, 4}, {-120, 0, -1}, {60, 0, 0}, {120, 0x1, 2}, {-700, 0x1, -8}};
  input.MoveTo(kCx, kCy);
  // The camera looks at the centre, so the straight way to it is its view.
  const auto aim = [this] {
    Place(0, 0, 1000);
    double pitch = 0, yaw = 0;
    OvLomixGeoAim(0, 1000, 0, 100, 0, 200, &pitch, &yaw, nullptr);
    plane.m_dPitch = pitch;
    plane.m_dYaw = yaw;
    plane.SetCameraViewpoint();
  };
  for (const auto& row : rows) {
    aim();
    window.ForgetZoomCentre();
    const double d = Distance3(0, 1000, 0, 100, 0, 200, 1);
    EXPECT_EQ(input.Wheel(row.delta, row.flags), 1);
    const double after = Distance3(plane.m_dX, plane.m_dHeight, plane.m_dY, 100, 0, 200, 1);
    EXPECT_NEAR(after, d - d / 10 * row.steps, 1e-6 * d) << row.delta << " flags " << row.flags;
  }
  // Flag 0x4 moves the camera vertically by half a tenth of its height
  // above the ground a step.
  Place(0, 0, 1000);
  EXPECT_EQ(input.Wheel(240, 0x4), 1);
  EXPECT_DOUBLE_EQ(plane.m_dHeight, 1000 - 0.5 * 1000 / 10 * 2);
  EXPECT_EQ(plane.m_dX, 0);
  // Another camera mode takes the steps as its slider.
  Place(0, 0, 1000);
  plane.m_PlaneMode = CPlane::kModeAttached;
  plane.m_dFollowDistance = 300;
  EXPECT_EQ(input.Wheel(120), 1);
  EXPECT_DOUBLE_EQ(plane.m_dFollowDistance, 300 - 300.0 / 10 * 3 * 0.5);
  EXPECT_EQ(plane.m_dHeight, 1000);
  // The page sees every turn (kind 9).
  EXPECT_EQ(app.mouse.back(), "9 0 300,200");
}

TEST_F(RenderWindowTest, AKeyPressedAndReleasedBetweenFramesActsForOneFrame) {
  Loaded();
  plane.m_dSpeed = 0;
  input.HoldKey('A');
  input.ReleaseKey('A');
  Frame();
  const double once = plane.m_dSpeed;
  EXPECT_DOUBLE_EQ(once, plane.m_dSpeedAccel * kDtMs / 1000);
  Frame();
  EXPECT_EQ(window.GetKeyboard('A'), 0);
  EXPECT_LE(plane.m_dSpeed, once);
  // Held for one second at 5000 m.
  Place(0, 0, 5000);
  input.HoldKey('A');
  for (int i = 0; i < 10; ++i) Frame();
  input.ReleaseKey('A');
  EXPECT_DOUBLE_EQ(plane.m_dSpeed, 1000);
}

TEST_F(RenderWindowTest, ControlSwitchesTheNavigationModeWhileHeld) {
  Loaded();
  const struct {
    int mode, held, released;
  } rows[] = {{0, 2, 0}, {2, 0, 2}, {3, 4, 3}, {4, 4, 4}};
  for (const auto& row : rows) {
    window.m_nNavMode = row.mode;
    input.HoldKey(0);
    Frame();
    EXPECT_EQ(window.m_nNavMode, row.held) << row.mode;
    input.ReleaseKey(0);
    Frame();
    EXPECT_EQ(window.m_nNavMode, row.released) << row.mode;
  }
  // In mode 1 nothing changes; the release returns to the previous mode.
  window.SetNavMode(0);
  window.SetNavMode(1);
  input.HoldKey(0);
  Frame();
  EXPECT_EQ(window.m_nNavMode, 1);
  input.ReleaseKey(0);
  Frame();
  EXPECT_EQ(window.m_nNavMode, 0);
}

TEST_F(RenderWindowTest, AHeldButtonFiltersTheCameraKeysByNavigationMode) {
  Loaded();
  const struct {
    int mode;
    int key;
    bool held;
  } rows[] = {{2, 'S', true}, {2, 'X', true}, {2, 'Q', false}, {2, 'A', false}, {1, 'Q', true}, {1, 'W', true},
              {1, 'A', false}, {1, 'S', false}, {0, 'A', false}, {3, 37, false}, {2, 'B', true}};
  for (const auto& row : rows) {
    window.m_nNavMode = row.mode;
    window.m_nMouseState = 1;
    window.SetKeyboard(row.key);
    EXPECT_EQ(window.m_Keyboard[row.key] != 0, row.held) << row.mode << " " << row.key;
    window.m_Keyboard[row.key] = 0;
  }
  window.m_nMouseState = 0;
  window.SetKeyboard('A');
  EXPECT_EQ(window.m_Keyboard[int{'A'}], 1) << "no button held";
  // Codes beyond the table are ignored.
  window.SetKeyboard(256);
  window.SetKeyboard(-1);
  EXPECT_EQ(window.GetKeyboard(300), 0);
  // Focus loss clears the table: a held key reads as up afterwards.
  input.HoldKey('S');
  window.OnKillFocus(nullptr);
  EXPECT_EQ(window.GetKeyboard('S'), 0);
  EXPECT_EQ(window.GetKeyboard('A'), 0);
}

TEST_F(RenderWindowTest, TheDebugSequence) {
  const struct {
    const char* typed;
    int debug;
  } rows[] = {{"QZWXV", 1}, {"QZAQZWXV", 1}, {"QQZWXV", 0}, {"QZWX", 0}, {"ZWXV", 0}};
  for (const auto& row : rows) {
    g_bShowDebug = 0;
    window.OnKeyUp('B', 1, 0);  // a clean start
    for (const char* c = row.typed; *c; ++c) {
      input.HoldKey(*c);
      input.ReleaseKey(*c);
    }
    EXPECT_EQ(g_bShowDebug, row.debug) << row.typed;
  }
}

TEST_F(RenderWindowTest, AnArrowReleasedThroughTheMessageFilterIsOnlyQueued) {
  Loaded();
  g_bShowDebug = 0;
  window.OnKeyUp('B', 1, 0);  // a clean start of the debug sequence
  input.HoldKey('Q');
  input.ReleaseKey('Q');
  input.HoldKey('Z');
  input.ReleaseKey('Z');
  MSG down{window.GetSafeHwnd(), 1, 37, 0};
  MSG up{window.GetSafeHwnd(), 2, 37, 0};
  EXPECT_EQ(window.PreTranslateMessage(&down), 1);
  EXPECT_EQ(window.m_Keyboard[37], 1);
  EXPECT_EQ(window.PreTranslateMessage(&up), 1);
  // Held until the frame applies the queue.
  EXPECT_EQ(window.m_Keyboard[37], 1);
  ASSERT_GT(window.m_nReleasedKeys, 0);
  EXPECT_EQ(window.m_ReleasedKeys[window.m_nReleasedKeys - 1], 37);
  // The arrow does not break the sequence typed around it.
  for (const char* c = "WXV"; *c; ++c) {
    input.HoldKey(*c);
    input.ReleaseKey(*c);
  }
  EXPECT_EQ(g_bShowDebug, 1);
  Frame();
  EXPECT_EQ(window.m_Keyboard[37], 0);
  g_bShowDebug = 0;
}

// No key reads as toggled on this platform, so a Shift released while
// Control is held leaves the held arrows turning the camera: each ends at
// its own release.
TEST_F(RenderWindowTest, ShiftReleasedUnderControlLeavesTheArrowsHeld) {
  Loaded();
  for (int code : {0, 37, 38, 16}) input.HoldKey(code);
  input.ReleaseKey(16);
  EXPECT_EQ(window.m_Keyboard[37], 1);
  EXPECT_EQ(window.m_Keyboard[38], 1);
  Frame();
  EXPECT_EQ(window.GetKeyboard(37), 1);
  EXPECT_EQ(window.GetKeyboard(38), 1);
  for (int code : {37, 38, 0}) input.ReleaseKey(code);
  Frame();
  EXPECT_EQ(window.GetKeyboard(37), 0);
  EXPECT_EQ(window.GetKeyboard(38), 0);
}

TEST_F(RenderWindowTest, ManyReleasesInOneFrameLeaveNoKeyHeld) {
  Loaded();
  for (int code = 100; code < 125; ++code) input.HoldKey(code);
  for (int code = 100; code < 125; ++code) input.ReleaseKey(code);
  Frame();
  for (int code = 100; code < 125; ++code) EXPECT_EQ(window.m_Keyboard[code], 0) << code;
  EXPECT_EQ(window.m_nReleasedKeys, 0);
}

TEST_F(RenderWindowTest, TheTooltipFollowsTheObjectUnderTheCursor) {
  Loaded();
  LinkedObject first, second, silent;
  first.text = "first";
  second.text = "a\r\nb\nc";
  const unsigned a = army.AddToArmy(&first, nullptr);
  const unsigned b = army.AddToArmy(&second, nullptr);
  const unsigned c = army.AddToArmy(&silent, nullptr);
  CRenderToolTip& tip = window.m_ToolTip;
  const auto hover = [&](unsigned object) {
    window.m_nObjectUnderCursor = object;
    tip.Draw();
  };
  const auto fireAt = [&](double dueMs) {
    EXPECT_DOUBLE_EQ(tip.TimerDeadline(), dueMs);
    clock.SetMs(dueMs);
    tip.OnTimer(1);
  };
  double now = clock.NowMs();
  hover(a);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kWaiting);
  for (int i = 0; i < 5; ++i) {
    clock.AdvanceMs(10);
    hover(a);
  }
  EXPECT_EQ(tip.TimerDeadline(), now + 200) << "hovering many frames arms once";
  fireAt(now + 200);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kShown);
  EXPECT_EQ(tip.m_Lines, std::vector<CString>{CString("first")});
  // A move while shown restarts the display time.
  clock.AdvanceMs(1000);
  MouseAt(kCx + 3, kCy);
  tip.MouseMove();
  now = clock.NowMs();
  EXPECT_DOUBLE_EQ(tip.TimerDeadline(), now + 5000);
  fireAt(now + 5000);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kHidden);
  // Another object: re-armed at once for 200 ms; its text in two lines.
  now = clock.NowMs();
  hover(b);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kWaiting);
  fireAt(now + 200);
  EXPECT_EQ(tip.m_Lines, (std::vector<CString>{CString("a"), CString("b\nc")}));
  now = clock.NowMs();
  hover(a);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kWaiting) << "the first is hidden at once";
  EXPECT_DOUBLE_EQ(tip.TimerDeadline(), now + 200);
  // An object without text and no object hide it.
  hover(c);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kHidden);
  hover(a);
  hover(CRenderToolTip::kNone);
  EXPECT_EQ(tip.m_nState, CRenderToolTip::kHidden);
  EXPECT_LT(tip.TimerDeadline(), 0);
}

// A drawing context that also records the text calls and colours.
class TipDC : public orvtest::RecordingDC {
 public:
  int SelectStockObject(int object) override {
    calls.push_back("Stock " + std::to_string(object));
    return 0;
  }
  DWORD SetBkColor(DWORD colour) override {
    calls.push_back("Back " + Hex(colour));
    return 0;
  }
  DWORD SetTextColor(DWORD colour) override {
    calls.push_back("Ink " + Hex(colour));
    return 0;
  }
  BOOL TextOut(int x, int y, const CString& text) override {
    calls.push_back("Text " + std::to_string(x) + "," + std::to_string(y) + " " + static_cast<const char*>(text));
    return 1;
  }
  static std::string Hex(DWORD colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(colour));
    return text;
  }
};

// The shown tooltip paints its client area pale cyan and its lines in
// black, each a line height below the last, two pixels in from the
// corner. Without the toolkit's GUI no font can be measured: a 16-pixel
// line and a 7-pixel character cell lay the text out.
TEST_F(RenderWindowTest, TheTooltipPaintsItsLinesOnItsBackground) {
  CRenderToolTip tip;
  tip.m_strText = "one\r\ntwo words\r\n3";
  tip.InitTooltip();
  EXPECT_EQ(tip.m_nLineHeight, 16);
  EXPECT_EQ(tip.m_nHeight, 3 * 16 + 10);
  EXPECT_EQ(tip.m_WindowSize.cx, 9 * 7 + 6);
  EXPECT_EQ(tip.m_WindowSize.cy, 3 * 16 + 6);
  TipDC dc;
  tip.Paint(dc);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"Stock 0", "Back E6FFFF", "Ink 000000", "Fill 0,0,69,54 E6FFFF",
                                                 "Text 2,2 one", "Text 2,18 two words", "Text 2,34 3"}));
  // The paint handler paints the same into the window's paint context.
  TipDC painted;
  SetPaintTarget(&painted);
  tip.OnPaint();
  SetPaintTarget(nullptr);
  EXPECT_EQ(painted.calls, dc.calls);
  // Nothing laid out yet: only the (empty) background.
  CRenderToolTip fresh;
  TipDC empty;
  fresh.Paint(empty);
  EXPECT_EQ(empty.calls, (std::vector<std::string>{"Stock 0", "Back E6FFFF", "Ink 000000", "Fill 0,0,0,0 E6FFFF"}));
}

// With no project open and the page module asking for them, a paint shows
// the empty view: grey, with two centred lines 15 pixels off the middle.
TEST_F(RenderWindowTest, APaintWithoutAProjectShowsTheEmptyView) {
  app.projectPath = "";
  RECT client{0, 0, 0, 0};
  window.GetClientRect(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  ASSERT_GT(width, 0);
  TipDC measure;
  const auto at = [&](const char* text, int dy) {
    const CSize extent = measure.GetTextExtent(text);
    return "Text " + std::to_string(width / 2 - extent.cx / 2) + "," + std::to_string(height / 2 - extent.cy / 2 + dy) +
           " " + text;
  };
  const struct {
    bool asked;
    std::vector<std::string> calls;
  } rows[] = {
      {false, {}},
      {true,
       {"Fill 0,0," + std::to_string(width) + "," + std::to_string(height) + " BEBEBE", at("Orvandel Player", -15),
        at("3D Window", 15)}},
  };
  for (const auto& row : rows) {
    app.emptyViewTexts = row.asked;
    TipDC painted;
    SetPaintTarget(&painted);
    window.OnPaint();
    SetPaintTarget(nullptr);
    EXPECT_EQ(painted.calls, row.calls) << row.asked;
  }
  EXPECT_EQ(window.OnExitSizeMove(), 0);
  EXPECT_EQ(window.HighlightObjectUnderCursor(), 0);
}

// The frame's cursors go through the window's own guard: with the mouse
// off the view, measuring a location leaves the cursor alone.
TEST_F(RenderWindowTest, TheFramesCursorOnlyOverTheView) {
  Loaded();
  window.m_nInputMode = CRenderWnd::kInputObject;
  window.m_bMeasuring = 1;
  window.m_nMeasurementMode = 33325;
  const struct {
    int x, y, shown;
  } rows[] = {{5000, 5000, CURSOR_ARROW}, {300, 200, 21}};
  for (const auto& row : rows) {
    window.m_Cursor.SetCursor(CURSOR_ARROW);
    MouseAt(row.x, row.y);
    Frame();
    EXPECT_EQ(window.m_Cursor.m_nShownKind, row.shown) << row.x;
  }
}

TEST_F(RenderWindowTest, AQuickClickOnAHotLinkRunsIt) {
  Loaded();
  LinkedObject linked;
  linked.message = 7;
  const unsigned id = army.AddToArmy(&linked, nullptr);
  window.m_nNavMode = 0;
  const struct {
    double heldMs;
    int runs;
  } rows[] = {{100, 1}, {249, 1}, {250, 0}};
  for (const auto& row : rows) {
    linked.runs = 0;
    window.m_nObjectUnderCursor = id;
    MouseAt(kCx, kCy - 150);
    window.OnLButtonDown(0x100, CPoint(kCx, kCy - 150));
    EXPECT_EQ(window.m_bHotLinkPressed, 1);
    // While the press is young the steering waits.
    double pitch = 1, yaw = 1, third = 1;
    clock.AdvanceMs(row.heldMs);
    EXPECT_EQ(window.GetMouseInfo(&pitch, &yaw, &third, 0), row.heldMs < 250 ? 0 : 1) << row.heldMs;
    if (row.heldMs < 250) {
      EXPECT_EQ(pitch, 0);
    }
    window.OnLButtonUp(0x100, CPoint(kCx, kCy - 150));
    EXPECT_EQ(linked.runs, row.runs) << row.heldMs;
  }
}

TEST_F(RenderWindowTest, ThePageHearsTheButtonsAndLeavingTheViewLetsGo) {
  Loaded();
  input.MoveTo(100, 120);
  input.Press(EMouseButton::kLeft);
  window.OnLButtonDown(0x100, CPoint(100, 120));
  window.OnMouseMove(0x100, CPoint(100, 120));
  EXPECT_EQ(CWnd::GetCapture(), &window);
  window.OnLButtonUp(0x100, CPoint(100, 120));
  window.OnRButtonDown(0x400, CPoint(100, 120));
  EXPECT_EQ(app.mouse, (std::vector<std::string>{"6 256 100,120", "4 256 100,120", "12 1024 100,120"}));
  EXPECT_EQ(window.m_Cursor.m_bOtherSteering, 1);
  // The cursor leaves the view.
  MouseAt(kWidth + 30, 120);
  window.OnMouseMove(0, CPoint(kWidth + 30, 120));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(bMouseInWindow, 0);
  EXPECT_EQ(window.m_Cursor.m_bLeftSteering + window.m_Cursor.m_bOtherSteering, 0);
  EXPECT_EQ(window.m_Cursor.m_nMouseX, -1);
  EXPECT_EQ(window.m_Cursor.m_nMouseY, -1);
}

TEST_F(RenderWindowTest, TheRendererChoiceSurvivesARunThatNeverClosed) {
  orvtest::MemoryRegistry memory;
  CRegistry settings;
  settings.SetPath(REGISTRY_GLOBAL, CString("Software\\Orvandel\\Global"));
  app.registry = &settings;
  const struct {
    const char* what;
    int stored, old;  // -1: missing
    int chosen;
  } rows[] = {
      {"nothing stored: acceleration, nothing written", -1, -1, 1},
      {"stored on", 1, -1, 1},
      {"stored off", 0, -1, 0},
      {"stored off by a run that chose it and never closed", 0, 1, 1},
  };
  for (const auto& row : rows) {
    memory.keys.clear();
    if (row.stored >= 0) settings.Write(REGISTRY_GLOBAL, "UseHWAcceleration", row.stored);
    if (row.old >= 0) settings.Write(REGISTRY_GLOBAL, "OldUseHWAcceleration", row.old);
    memory.writes = 0;
    window.Init();
    EXPECT_EQ(window.m_bUseHWAcceleration, row.chosen) << row.what;
    int use = -1, old = -1;
    settings.Read(REGISTRY_GLOBAL, "UseHWAcceleration", use);
    settings.Read(REGISTRY_GLOBAL, "OldUseHWAcceleration", old);
    if (row.stored < 0) {
      EXPECT_EQ(memory.writes, 0) << row.what;
    } else {
      // Until the close confirms it, the next start goes without.
      EXPECT_EQ(use, 0) << row.what;
      EXPECT_EQ(old, row.chosen) << row.what;
    }
    window.CleanUp();
    use = old = -1;
    settings.Read(REGISTRY_GLOBAL, "UseHWAcceleration", use);
    settings.Read(REGISTRY_GLOBAL, "OldUseHWAcceleration", old);
    EXPECT_EQ(old, row.chosen) << row.what;
    EXPECT_EQ(use, row.chosen ? 1 : (row.stored < 0 ? -1 : 0)) << row.what;
  }
}

TEST_F(RenderWindowTest, ThePanDeadZone) {
  Loaded();
  window.m_nNavMode = 2;
  const struct {
    int offset;
    double pitch;
  } rows[] = {{14, 0}, {15, 15.0 / kCy}, {-100, -100.0 / kCy}};
  for (const auto& row : rows) {
    MouseAt(kCx, kCy - row.offset);
    window.OnLButtonDown(0x100, CPoint(kCx, kCy - row.offset));
    double pitch = 0, yaw = 0, third = 0;
    EXPECT_EQ(window.GetMouseInfo(&pitch, &yaw, &third, 0), 1);
    EXPECT_DOUBLE_EQ(pitch, row.pitch) << row.offset;
    EXPECT_EQ(yaw, 0);
    window.OnLButtonUp(0x100, CPoint(kCx, kCy - row.offset));
  }
}

}  // namespace
}  // namespace render_window_test

namespace render_window_test {
namespace {

// The window's section writer is the control's: the controller writes each
// control's section through its record.
TEST_F(RenderWindowTest, TheControlsSectionWriterIsTheWindows) {
  orvtest::TempDir dir;
  const std::string path = dir.file("view.fly");
  window.SetControlData(2, CString("3D"), 4);
  {
    COVProfile writer;
    ASSERT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
    CControlData& control = window;
    EXPECT_EQ(control.Save(writer, CString()), 1);
    writer.EndWritingFile();
  }
  COVProfile reader;
  ASSERT_EQ(reader.SetFile(CString(path.c_str())), 1);
  ASSERT_TRUE(reader.SetSection("RENDER_WINDOW"));
  CControlData& control = window;
  control.UnLoad();
  EXPECT_EQ(control.LoadContainer(reader, 0), 1);
  EXPECT_EQ(control.GetContainerIndex(), 2);
  EXPECT_EQ(std::string(control.GetControlName()), "3D");
}

}  // namespace
}  // namespace render_window_test
