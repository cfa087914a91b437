// The head-up display and its navigation control with a window of the
// test's own, screen textures that record their draws and a drawing
// context that records its calls: the layers, colours and settings, the
// message bar, the unloading picture, the control's loading, fading,
// clicks, drags and cursors, the instruments and the pan bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/units/Units.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/ViewInput.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/MemoryRegistry.h"
#include "tests/app/view/HudFakes.h"
#include "tests/support/gdi/RecordingHudDC.h"
#include "tools/hudart/HudArt.h"
#include "wximpl/geometry/Point.h"
#include "wximpl/resource/Resource.h"

namespace hud_display_test {
namespace {

constexpr int kW = 640, kH = 480;
constexpr int kLeft = kW - CHudControl::kWidth;

class HudDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    InitResource();
    app.registry = &registry;
    view.frames = 1;
    g_nCycleCount = 0.1;
    hud.SetView(&win, nullptr, nullptr);
    hud.SetDC(&dc);
    hud.SetCommand([this](long command) { commands.push_back(command); });
  }
  void TearDown() override { g_nCycleCount = 0.001; }
  void Start() {
    hud.InitHud();
    hud.DrawHud();
    ASSERT_TRUE(hud.m_Control.IsInitialised());
  }
  // The cursor at a control point.
  void At(int x, int y) { win.cursorX = kLeft + x, win.cursorY = y; }
  int Send(unsigned message, unsigned buttons = 0) { return hud.OnMessage(message, buttons, 0); }
  // A new rendered frame, as the render window counts them.
  void NextFrame() { ++view.frames; }
  int ReadInt(const char* name) {
    int value = -1;
    registry.Read(REGISTRY_GLOBAL, name, value);
    return value;
  }

  orvtest::MemoryRegistry backend;
  CRegistry registry;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  orvtest::RecordingHudTextures textures;
  orvtest::FakeHudWindow win;
  orvtest::RecordingHudDC dc;
  std::vector<long> commands;
  CHud hud;
};

TEST_F(HudDisplay, WithoutSettingsTheControlShowsWhiteAtTheTopRight) {
  Start();
  EXPECT_EQ(hud.m_nHudLayers, CHud::kLayerControl);
  EXPECT_EQ(hud.m_Control.m_nOriginX, kLeft);
  EXPECT_EQ(hud.m_Control.m_nOriginY, 0);
  EXPECT_EQ(ReadInt("HudControlTransparency"), 100);
  EXPECT_DOUBLE_EQ(hud.m_Control.m_dTransparency, 1.0);
  // The control found no transparency and tinted the display white.
  EXPECT_EQ(hud.m_PlaneColor, 0xFFFFFFu);
  EXPECT_EQ(textures.live, CHudControl::kPictures);
  // The ring: its corners at its offset, unturned, fully opaque.
  const auto* ring = textures.Last(CHudControl::kRing + 1);
  ASSERT_NE(ring, nullptr);
  EXPECT_FLOAT_EQ(ring->corners[2], float(kLeft + 11));
  EXPECT_FLOAT_EQ(ring->corners[3], 10.0f);
  EXPECT_EQ(ring->colour, 0xFFFFFFFFu);
}

// InitHud makes the four fonts and every pen and brush once; DrawHud sizes
// the view by the window, or by the engine's render size when asked.
TEST_F(HudDisplay, InitMakesFontsAndBrushesAndTheViewTakesItsSize) {
  Start();
  const struct {
    CHud::FontIndex index;
    int height, width, weight;
    const char* face;
  } fonts[] = {{CHud::kFontSmall, 13, 8, 0, ""},
               {CHud::kFontWide, 13, 10, 0, ""},
               {CHud::kFontLarge, 50, 40, 2, ""},
               {CHud::kFontBar, 14, 6, 1, "Arial"}};
  for (const auto& f : fonts) {
    const CHudFont& font = hud.m_Font[f.index];
    EXPECT_TRUE(font.created) << f.index;
    EXPECT_EQ(font.height, f.height) << f.index;
    EXPECT_EQ(font.width, f.width) << f.index;
    EXPECT_EQ(font.weight, f.weight) << f.index;
    EXPECT_EQ(font.face, f.face) << f.index;
  }
  EXPECT_EQ(hud.m_nCurrentFont, CHud::kFontSmall);
  for (int pen = 0; pen < CHud::kPens; ++pen) EXPECT_TRUE(hud.m_Pen[pen].created) << pen;
  const int made = hud.m_nPenCreations;
  hud.InitHud();
  EXPECT_EQ(hud.m_nPenCreations, made) << "nothing made twice";

  CLomixGeneral bridge;
  bridge.SetCustomRenderSize(320, 200, 1);
  app.lomixGeneral = &bridge;
  hud.DrawHud(0);
  EXPECT_EQ(hud.m_nWidth, kW);
  EXPECT_EQ(hud.m_nHeight, kH);
  hud.DrawHud(1);
  EXPECT_EQ(hud.m_nWidth, 320);
  EXPECT_EQ(hud.m_nHeight, 200);
  EXPECT_EQ(hud.m_nCenterX, 160);
  EXPECT_EQ(hud.m_nCenterY, 100);
  EXPECT_EQ(hud.m_Control.m_nOriginX, 320 - CHudControl::kWidth);
  app.lomixGeneral = nullptr;
}

TEST_F(HudDisplay, LayersColoursMessagesAndUnloading) {
  Start();
  At(52, 14);  // on the ring, inside the outline
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"layers 0x21 stored, 1 written",
       [&] {
         hud.SetHudLayers(0x21);
         EXPECT_EQ(hud.m_nHudLayers, 0x21);
         EXPECT_EQ(ReadInt("HudLayers"), 1);
       }},
      {"the control's bit clear: nothing reaches it",
       [&] {
         hud.SetHudLayers(0x20);
         win.cursors.clear();
         EXPECT_EQ(hud.IsPtInHudControl(win.cursorX, win.cursorY), 0);
         EXPECT_EQ(Send(CHudControl::kMsgLeftDown), 0);
         EXPECT_EQ(hud.HandleCursor(win.cursorX, win.cursorY), 0);
         EXPECT_TRUE(win.cursors.empty());
         EXPECT_FALSE(win.capture);
         hud.SetHudLayers(1);
         EXPECT_EQ(hud.IsPtInHudControl(win.cursorX, win.cursorY), 1);
         EXPECT_EQ(Send(CHudControl::kMsgMove), 1);
       }},
      {"colours remake six pens and tint eleven pictures",
       [&] {
         const int made = hud.m_nPenCreations;
         hud.SetColor(0x00FF00, 0x0000FF);
         EXPECT_EQ(hud.m_nPenCreations - made, 6);
         EXPECT_EQ(hud.m_Pen[CHud::kThickPlane].colour, 0x00FF00u);
         EXPECT_EQ(hud.m_Pen[CHud::kHairCamera].colour, 0x0000FFu);
         EXPECT_EQ(hud.m_Pen[CHud::kThickRed].colour, 0x0000FFu);
         int tinted = 0;
         for (const CControlImg& img : hud.m_Control.m_Img) tinted += img.m_Tint == 0x00FF00;
         EXPECT_EQ(tinted, 11);
         EXPECT_EQ(ReadInt("HudColorPlane"), 0x00FF00);
         EXPECT_EQ(ReadInt("HudColorCamera"), 0x0000FF);
       }},
      {"four lines show as three",
       [&] {
         hud.m_bDrawMessageBar = 1;
         hud.m_strMessage = "one\r\ntwo\r\nthree\r\nfour";
         EXPECT_EQ(hud.DrawMessageBar(), 0);  // the bar is off
         hud.UseMessageBar(1, 0);
         dc.calls.clear(), dc.texts.clear();
         EXPECT_EQ(hud.DrawMessageBar(), 1);
         // right = width - 110 with the control shown; x = right / 2.
         const int x = (kW - 110) / 2;
         std::vector<std::string> shown;
         for (const auto& t : dc.texts)
           if (t.x == x && (t.y == 15 || t.y == 30 || t.y == 45)) shown.push_back(t.text);
         EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "three\r\nfour"}));
         // Each line: eight black copies around it first.
         EXPECT_EQ(dc.texts.size(), 27u);
         EXPECT_EQ(dc.With("Rect"), (std::vector<std::string>{"Rect 10,10," + std::to_string(kW - 120) + ",65"}));
       }},
      {"no unloading picture while a project loads",
       [&] {
         hud.ActivatePanBars(1);
         app.loading = true;
         dc.calls.clear();
         hud.ShowUnloadMessage();
         EXPECT_TRUE(dc.With("Blend").empty());
         EXPECT_EQ(hud.m_nHudLayers & CHud::kLayerPanBars, CHud::kLayerPanBars);
         app.loading = false;
         hud.ShowUnloadMessage();
         EXPECT_EQ(dc.With("Blend"), (std::vector<std::string>{"Blend " + std::to_string(kW / 2 - 125) + "," +
                                                                std::to_string(kH / 2 - 50) + " 250x100"}));
         EXPECT_EQ(hud.m_nHudLayers & CHud::kLayerPanBars, 0);
       }},
      {"a project close reloads the pictures on the next frame",
       [&] {
         hud.Unload();
         EXPECT_FALSE(hud.m_Control.IsInitialised());
         EXPECT_EQ(textures.live, 0);
         hud.m_IsClosing = [] { return true; };
         hud.DrawHud();
         EXPECT_FALSE(hud.m_Control.IsInitialised());
         hud.m_IsClosing = [] { return false; };
         hud.DrawHud();
         EXPECT_TRUE(hud.m_Control.IsInitialised());
         EXPECT_EQ(textures.live, CHudControl::kPictures);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.check();
  }
}

TEST_F(HudDisplay, TheUnloadingPictureIsPremultipliedWithGreyMadeTranslucent) {
  Start();
  ASSERT_TRUE(hud.HasUnloadPicture());
  const CUnloadPicture& p = hud.GetUnloadPicture();
  ASSERT_EQ(p.width, 250);
  ASSERT_EQ(p.height, 100);
  auto px = [&](int x, int y) { return &p.pixels[(std::size_t(y) * p.width + x) * 4]; };
  // Inside: grey 60, alpha min(60, 100), colour 60 x 60 / 256.
  const std::uint8_t* grey = px(125, 50);
  EXPECT_EQ(grey[3], 60);
  EXPECT_EQ(grey[0], 60 * 60 / 256);
  // The frame (red 0xF0, green 0x90, blue 0x20) stays opaque.
  const std::uint8_t* frame = px(0, 0);
  EXPECT_EQ(frame[3], 255);
  EXPECT_EQ(frame[0], 0xF0 * 255 / 256);
  EXPECT_EQ(frame[1], 0x90 * 255 / 256);
  EXPECT_EQ(frame[2], 0x20 * 255 / 256);
}

TEST_F(HudDisplay, AStopMaskWithoutOneValueLeavesTheControlOff) {
  // The zoom stops' mask with every 248 (stop 4) cleared.
  std::vector<std::uint8_t> mask = MakeHudMask(7176);
  const std::size_t pixels = 40 + 4 * 256;
  for (std::size_t i = pixels; i < mask.size(); ++i)
    if (mask[i] == 248) mask[i] = 0;
  ASSERT_TRUE(hud.m_Control.m_Mask[CHudControl::kMaskStops].LoadMaskBytes(mask.data(), mask.size(), 0, 0));
  hud.InitHud();
  hud.DrawHud();
  EXPECT_FALSE(hud.m_Control.IsInitialised());
  EXPECT_TRUE(textures.draws.empty());
  At(52, 14);
  EXPECT_EQ(hud.IsPtInHudControl(win.cursorX, win.cursorY), 0);
  EXPECT_EQ(Send(CHudControl::kMsgLeftDown), 0);
  EXPECT_FALSE(win.capture);
}

TEST_F(HudDisplay, HoverPartsFadeOutAndIn) {
  Start();
  // 0.1 s a frame: out at 2.5 x transparency a second, in at 10.
  const struct {
    double transparency;
    bool onControl;
    double from, to;
  } rows[] = {{1.0, false, 1.0, 0.75}, {0.5, false, 0.5, 0.375}, {1.0, true, 0.0, 1.0}, {0.4, true, 0.0, 0.4}};
  for (const auto& row : rows) {
    hud.m_Control.m_dTransparency = row.transparency;
    hud.m_Control.m_dHoverAlpha = row.from;
    if (row.onControl) At(52, 14);
    else At(-200, 300);
    hud.DrawHud();
    EXPECT_NEAR(hud.m_Control.m_dHoverAlpha, row.to, 1e-9) << row.transparency << " " << row.onControl;
  }
  // In pan navigation the dimmed parts are drawn with alpha 0 and moves
  // pass to the window.
  win.navMode = CViewInput::kNavPan;
  At(52, 14);
  hud.DrawHud();
  EXPECT_EQ(textures.Last(CHudControl::kJoyPan + 1)->colour >> 24, 0u);
  EXPECT_EQ(Send(CHudControl::kMsgMove), 0);
}

TEST_F(HudDisplay, TheDimmerStopsAtItsEndsAndOneStepIsTakenPerFrame) {
  Start();
  CHudControl& c = hud.m_Control;
  // The knob at 63 degrees on its circle of radius 45 about (52.5, 51.5).
  auto onCircle = [&](double angle) {
    const double a = (angle + 90) * 0.017453292519943295;
    At(int(std::lround(52.5 + 45 * std::sin(a))), int(std::lround(51.5 + 45 * std::cos(a))));
  };
  onCircle(63);
  ASSERT_EQ(Send(CHudControl::kMsgLeftDown, CHudControl::kLeftButton), 1);
  ASSERT_EQ(c.m_nDrag, CHudControl::kDragDimmer);
  const struct {
    double angle;
    double transparency;
  } rows[] = {{40, 0.25 + 17.0 / 40 * 0.75}, {10, 0.25 + 17.0 / 40 * 0.75}, {24, 0.25 + 1.0 / 40 * 0.75},
              {62, 0.25 + 39.0 / 40 * 0.75}, {80, 0.25 + 39.0 / 40 * 0.75}};
  for (const auto& row : rows) {
    NextFrame();
    onCircle(row.angle);
    EXPECT_EQ(Send(CHudControl::kMsgMove, CHudControl::kLeftButton), 1);
    // A cursor on whole pixels is within 1.3 degrees of the angle.
    EXPECT_NEAR(c.m_dTransparency, row.transparency, 0.025) << row.angle;
    EXPECT_GE(c.m_dTransparency, 0.25);
    EXPECT_LE(c.m_dTransparency, 1.0);
  }
  // A second move in the same frame takes no step.
  const double before = c.m_dTransparency;
  onCircle(40);
  EXPECT_EQ(Send(CHudControl::kMsgMove, CHudControl::kLeftButton), 1);
  EXPECT_EQ(c.m_dTransparency, before);
  EXPECT_EQ(Send(CHudControl::kMsgLeftUp), 1);
  EXPECT_FALSE(win.capture);
  // The percent stored at a close is never below 25.
  c.m_dTransparency = 0.1;
  hud.Unload();
  EXPECT_EQ(ReadInt("HudControlTransparency"), 25);
}

TEST_F(HudDisplay, ClicksArrowsAndCursors) {
  Start();
  CHudControl& c = hud.m_Control;
  // A click on the ring's marker sends the page's command 7008.
  At(52, 18);
  EXPECT_EQ(Send(CHudControl::kMsgLeftDown, CHudControl::kLeftButton), 1);
  EXPECT_EQ(Send(CHudControl::kMsgLeftUp), 1);
  EXPECT_EQ(commands, (std::vector<long>{7008}));
  EXPECT_FALSE(win.capture);
  // Off the outline the window keeps its messages.
  At(-100, 300);
  EXPECT_EQ(Send(CHudControl::kMsgLeftDown, CHudControl::kLeftButton), 0);
  EXPECT_EQ(Send(CHudControl::kMsgMove), 0);
  // The up arrow sets the target straight above the centre at the cursor's
  // distance; the knob springs back on release.
  At(54, 36);
  EXPECT_EQ(Send(CHudControl::kMsgLeftDown, CHudControl::kLeftButton), 1);
  EXPECT_EQ(c.m_nDrag, CHudControl::kArrowUp);
  EXPECT_DOUBLE_EQ(c.m_dJoyTargetX, 0);
  EXPECT_DOUBLE_EQ(c.m_dJoyTargetY, 36 - 51);
  win.cursors.clear();
  EXPECT_EQ(hud.HandleCursor(win.cursorX, win.cursorY), 1);
  EXPECT_EQ(win.cursors, (std::vector<int>{CHudControl::kCursorHand}));
  EXPECT_EQ(Send(CHudControl::kMsgLeftUp), 1);
  EXPECT_DOUBLE_EQ(c.m_dJoyTargetY, 0);
  EXPECT_DOUBLE_EQ(c.m_dJoyOffsetY, 0);
  // A knob pulled far keeps within its 13-pixel circle.
  c.m_dJoyTargetX = 60, c.m_dJoyTargetY = 45;
  for (int i = 0; i < 30; ++i) {
    hud.DrawHud();
    EXPECT_LE(std::hypot(c.m_dJoyOffsetX, c.m_dJoyOffsetY), 13 + 1e-9);
  }
  // Cursors: a part (the ring, the elevation knob) 10, the outline
  // elsewhere 8, nothing in pan navigation.
  const struct {
    int x, y, nav, kind;
  } rows[] = {{52, 14, 0, CHudControl::kCursorHand}, {20, 110, 0, -1}, {88, 189, 0, CHudControl::kCursorHand},
              {95, 60, 0, CHudControl::kCursorArrow}, {52, 14, CViewInput::kNavPan, 0}};
  for (const auto& row : rows) {
    At(row.x, row.y);
    win.navMode = row.nav;
    win.cursors.clear();
    const int set = hud.HandleCursor(win.cursorX, win.cursorY);
    if (row.kind > 0) {
      EXPECT_EQ(set, 1) << row.x << "," << row.y;
      EXPECT_EQ(win.cursors, (std::vector<int>{row.kind})) << row.x << "," << row.y;
    } else {
      EXPECT_EQ(set, 0) << row.x << "," << row.y;
    }
  }
}

TEST_F(HudDisplay, InstrumentsDrawWhereTheirLayoutPutsThem) {
  win.width = 800, win.height = 600;
  Start();
  hud.SetHudDimensions();
  const CHudInstruments& g = hud.m_Instruments;
  EXPECT_EQ((std::vector<int>{g.m_nFrameLeft, g.m_nFrameTop, g.m_nFrameRight, g.m_nFrameBottom}),
            (std::vector<int>{190, 150, 610, 450}));
  dc.calls.clear();
  hud.DrawFrame();
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"Pen 1 0xffffff", "Poly 190,150 610,150 610,450 190,450"}));
  // The compass arrow's shaft for headings 0 (view yaw 360) and 90 (view
  // yaw 270): up, then left, from 10 to 25 pixels off (765, 565). The units'
  // degree factor leaves heading 90's cosine just above 0, so that shaft
  // lies a hair above row 565 and is drawn in row 564.
  const struct {
    double yaw;
    orvtest::RecordingHudDC::Segment shaft;
  } rows[] = {{360, {765, 555, 765, 540}}, {270, {755, 564, 740, 564}}};
  for (const auto& row : rows) {
    dc.lines.clear();
    hud.DrawCompass(row.yaw);
    ASSERT_EQ(dc.lines.size(), 3u);
    const auto& s = dc.lines[0];
    EXPECT_EQ((std::vector<int>{s.x0, s.y0, s.x1, s.y1}),
              (std::vector<int>{row.shaft.x0, row.shaft.y0, row.shaft.x1, row.shaft.y1}))
        << row.yaw;
  }
  // Without a yaw given, the arrow follows the camera's view yaw.
  CPlane plane;
  plane.m_dViewYaw = 270;
  hud.SetView(&win, &plane, nullptr);
  dc.lines.clear();
  hud.DrawCompass();
  ASSERT_EQ(dc.lines.size(), 3u);
  EXPECT_EQ((std::vector<int>{dc.lines[0].x0, dc.lines[0].y0, dc.lines[0].x1, dc.lines[0].y1}),
            (std::vector<int>{755, 564, 740, 564}));
  hud.SetView(&win, nullptr, nullptr);
  // The ladder: lines at the normal view angle, none at zoom factor 10.6.
  dc.lines.clear();
  hud.DrawArtHorizon(10, 0, 0);
  EXPECT_FALSE(dc.lines.empty());
  view.zoom = 10.6;
  hud.SetHudDimensions();
  EXPECT_EQ(g.m_nHorizonLines, 0);
  dc.lines.clear();
  hud.DrawArtHorizon(10, 0, 0);
  EXPECT_TRUE(dc.lines.empty());
}

// The yaw tape keeps its tick count whatever the heading; the ladder draws
// exactly its line count; a target beyond the ladder stands at its end as a
// hairline; the counters are framed with the plane brush; the record
// symbol is filled red.
TEST_F(HudDisplay, InstrumentsKeepTheirCountsFramesAndFills) {
  win.width = 800, win.height = 600;
  Start();
  hud.SetHudDimensions();
  CHudInstruments& g = hud.m_Instruments;
  const auto ticks = [&] {
    int n = 0;
    for (const auto& s : dc.lines) n += s.x0 == s.x1 && s.y0 == g.m_nYawY && s.y1 == g.m_nYawY + 3;
    return n;
  };
  const struct {
    int count;
    std::vector<double> yaws;
  } tapes[] = {{7, {0, 350, 335, 5}}, {6, {0, 350, 335, 5}}};
  for (const auto& tape : tapes) {
    g.m_nYawTicks = tape.count;
    for (double yaw : tape.yaws) {
      dc.lines.clear();
      hud.DrawYaw(yaw, 360 - yaw);
      EXPECT_EQ(ticks(), tape.count) << tape.count << " ticks, yaw " << yaw;
    }
  }

  for (int lines : {4, 5}) {
    g.m_nHorizonLines = lines;
    dc.texts.clear();
    hud.DrawArtHorizon(10, 0, 0);
    EXPECT_EQ(dc.texts.size(), 2u * lines) << lines << " ladder lines, each labelled at both ends";
  }
  const auto hex = [](unsigned long colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lx", colour);
    return std::string(text);
  };
  g.m_nHorizonLines = 4;
  const CHudPen& thinPen = hud.m_Pen[CHud::kThinCamera];
  const CHudPen& hairPen = hud.m_Pen[CHud::kHairCamera];
  ASSERT_NE(thinPen.width, hairPen.width);
  const std::string thin = "Pen " + std::to_string(thinPen.width) + " " + hex(thinPen.colour);
  const std::string hair = "Pen " + std::to_string(hairPen.width) + " " + hex(hairPen.colour);
  for (double target : {5.0, 80.0, -80.0}) {
    dc.calls.clear();
    dc.lines.clear();
    hud.DrawArtHorizon(0, 0, target);
    const std::vector<std::string> pens = dc.With("Pen");
    ASSERT_FALSE(pens.empty());
    const bool beyond = std::fabs(target / g.m_nHorizonDegreesPerLine) > g.m_nHorizonLines / 2.0;
    EXPECT_EQ(pens.back(), beyond ? hair : thin) << target;
    const int dy = dc.lines.back().y0 - g.m_nCenterY;
    EXPECT_LE(std::abs(dy), g.m_nHorizonLines / 2 * g.m_nHorizonPixelsPerLine) << target;
  }
  // The target's value is a whole number: the fraction is cut, not rounded.
  dc.texts.clear();
  hud.DrawArtHorizon(0, 0, 12.7);
  ASSERT_FALSE(dc.texts.empty());
  EXPECT_EQ(dc.texts.back().text, "12");

  const std::string brush = hex(hud.m_Pen[CHud::kBrushPlane].colour);
  for (int which : {0, 1}) {
    dc.calls.clear();
    which ? hud.DrawHeight(45) : hud.DrawSpeed(123);
    const std::vector<std::string> frames = dc.With("Region");
    ASSERT_EQ(frames.size(), 1u) << which;
    EXPECT_NE(frames[0].find(" " + brush + " 1x1"), std::string::npos) << frames[0];
    EXPECT_TRUE(dc.With("Rect").empty()) << which;
  }
  dc.calls.clear();
  hud.DrawSymbol(CHud::kSymbolRecord, 0);
  EXPECT_EQ(dc.With("Brush"), (std::vector<std::string>{"Brush " + hex(hud.m_Pen[CHud::kBrushRed].colour)}));
  EXPECT_EQ(dc.calls.back(), "Ellipse 765,10,775,20");
  EXPECT_EQ(hud.CreateMask(nullptr, nullptr, 0xFFFFFFFF), nullptr);
  hud.DrawTrans(nullptr, 0, 0, nullptr, 0xFFFFFFFF, 255);
}

TEST_F(HudDisplay, StatusBlinksAndPositionsReadAsTheUserSetsThem) {
  Start();
  // Half a second a frame: the timer falls from 0 and is set to 1 when it
  // passes -1; a blinking text shows while the timer is positive.
  g_nCycleCount = 0.5;
  std::vector<bool> shown;
  for (int i = 0; i < 6; ++i) {
    dc.texts.clear();
    hud.DrawText("PAUSED", 1);
    shown.push_back(!dc.texts.empty());
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, false, false}));
  dc.texts.clear();
  hud.DrawText("PAUSED", 0);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].x, kW - 8 * 6);
  EXPECT_EQ(dc.texts[0].y, 12);
  // Positions: degrees, minutes and seconds on a globe, metres otherwise;
  // each outlined (the text in the plane colour comes last).
  const struct {
    LocationType location;
    LatLongUnit unit;
    std::string first, second;
  } rows[] = {{kLocationGlobe, kLatLongDegMinSec, "Lat: -12\xb0" "30'0.00\"", "Long: 3\xb0" "15'0.00\""},
              {kLocationMetric, kLatLongDecimal, "X: 3.2", "Y: -12.5"}};
  for (const auto& row : rows) {
    CUnits::m_LocationType = row.location;
    CUnits::m_LatLongUnit = row.unit;
    dc.texts.clear();
    hud.TextOutPositionHelper(3.25, -12.5, CPoint(10, 20), CPoint(10, 40));
    ASSERT_EQ(dc.texts.size(), 18u);
    EXPECT_EQ(dc.texts[8].text, row.first);
    EXPECT_EQ(dc.texts[17].text, row.second);
    EXPECT_EQ(dc.texts[17].y, 40);
  }
  CUnits::ResetForTests();
}

TEST_F(HudDisplay, TheMeasuringScaleStandsAtTheCursor) {
  Start();
  win.cursorX = 300, win.cursorY = 200;
  dc.lines.clear();
  hud.DrawMeasureScale();
  // The horizontal bar to the left and the vertical bar above, with their
  // end and middle ticks, and the cross at the cursor.
  ASSERT_EQ(dc.lines.size(), 10u);
  EXPECT_EQ((std::vector<int>{dc.lines[0].x0, dc.lines[0].y0, dc.lines[0].x1, dc.lines[0].y1}),
            (std::vector<int>{285, 200, 210, 200}));
  EXPECT_EQ((std::vector<int>{dc.lines[4].x0, dc.lines[4].y0, dc.lines[4].x1, dc.lines[4].y1}),
            (std::vector<int>{300, 185, 300, 110}));
  EXPECT_EQ((std::vector<int>{dc.lines[3].x0, dc.lines[3].y0, dc.lines[3].x1, dc.lines[3].y1}),
            (std::vector<int>{248, 198, 248, 203}));
}

TEST_F(HudDisplay, PanBarsSlideInAndNameTheirBarsAndCursors) {
  Start();
  hud.ActivatePanBars(1);
  g_nCycleCount = 1.0 / 30;
  // 17 pixels at 120 a second: in after five frames.
  for (int i = 0; i < 5; ++i) hud.DrawPanBars();
  EXPECT_EQ(hud.m_PanBars.GetVisibleBarWidth(), 17);
  const struct {
    int x, y;
    unsigned bit;
    int cursor;
  } rows[] = {{5, kH / 2, CHudPanBars::kLeftBit, 35},
              {kW - 5, kH / 2, CHudPanBars::kRightBit, 36},
              {kW / 2 - 100, 5, CHudPanBars::kTopBit, 37},
              {kW / 2, kH - 5, CHudPanBars::kBottomBit, 38}};
  hud.SetActiveHUD(0);  // the control stays out of the cursor's way
  for (const auto& row : rows) {
    unsigned bars = 0;
    EXPECT_EQ(hud.IsPtOnHudPanBar(row.x, row.y, &bars), 1) << row.x << "," << row.y;
    EXPECT_EQ(bars, row.bit);
    win.cursors.clear();
    EXPECT_EQ(hud.HandleCursor(row.x, row.y), 1);
    EXPECT_EQ(win.cursors, (std::vector<int>{row.cursor}));
  }
  EXPECT_EQ(hud.IsPtOnHudPanBar(kW / 2, kH / 2), 0);
  // Another window over the point: no bar there.
  win.windowUnderPoint = false;
  win.cursors.clear();
  EXPECT_EQ(hud.IsPtOnHudPanBar(5, kH / 2), 0);
  EXPECT_EQ(hud.HandleCursor(5, kH / 2), 0);
  EXPECT_TRUE(win.cursors.empty());
  win.windowUnderPoint = true;
  // The regions are framed twice each.
  dc.calls.clear();
  hud.DrawPanBars();
  EXPECT_EQ(dc.With("Region").size(), 8u);
}

}  // namespace
}  // namespace hud_display_test
