// The plug-in instance as the browser drives it, with the plug-in's code
// linked into the test: the browser's window and input from the host
// harness, a recording window in place of the render window, and the
// drawing bracket around every event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/objects/control/ControlData.h"
#include "app/plugin/EntryPoints.h"
#include "app/plugin/PluginInstance.h"
#include "host/browser/Browser.h"
#include "host/browser/PluginInstance.h"
#include "host/input/HostInput.h"
#include "host/input/HostWindow.h"
#include "platform/carbon/CarbonState.h"
#include "platform/carbon/Events.h"
#include "platform/carbon/Regions.h"
#include "tests/support/window/RecordingWnd.h"
#include "wximpl/window/Wnd.h"

namespace {

using Log = std::vector<std::string>;

// The recording window as the controller's render window.
class RecordingRender : public CRecordingWnd, public CControlData {};

QDPoint Pt(int h, int v) {
  QDPoint p;
  p.h = static_cast<int16_t>(h);
  p.v = static_cast<int16_t>(v);
  return p;
}

// A browser window at (100, 50) on the screen, the plug-in at (40, 30) of
// its port with 320 x 240 pixels: the plug-in's top-left pixel is at
// (140, 80) on the screen.
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCarbonState();
    ASSERT_EQ(NP_GetEntryPoints(&funcs), NPERR_NO_ERROR);
    ASSERT_EQ(NP_Initialize(browser.Funcs()), NPERR_NO_ERROR);
    host.PlaceWindow(100, 50, 800, 600);
    host.PlacePlugin(40, 30, 320, 240);
    ASSERT_EQ(instance.New(), NPERR_NO_ERROR);
    ASSERT_EQ(instance.SetWindow(&host), NPERR_NO_ERROR);
    plugin = static_cast<nsPluginInstance*>(instance.Npp()->pdata);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->isInitialized());
    // The controller owns its controls: it deletes this one at the end.
    recorder = new RecordingRender();
    recorder->Attach(plugin->WindowHandle());
    OVGetMain()->SetControl(CONTROL_RENDER_WINDOW, recorder);
  }
  void TearDown() override {
    instance.Destroy();
    EXPECT_EQ(browser.LiveObjects(), 0u);
    NP_Shutdown();
  }

  CBrowser browser;
  NPPluginFuncs funcs;
  CHostWindow host;
  CPluginInstance instance{&funcs};
  nsPluginInstance* plugin = nullptr;
  RecordingRender* recorder = nullptr;
};

TEST_F(InstanceTest, EventsReachTheRenderWindowInPluginCoordinates) {
  constexpr EMouseButton kL = EMouseButton::kLeft, kR = EMouseButton::kRight, kM = EMouseButton::kMiddle;
  struct Case {
    const char* what;
    HostPoint mouse;
    std::function<std::vector<int>(CHostInput&)> play;
    Log log;
    std::vector<int> results;
  };
  const Case cases[] = {
      {"a null event where the mouse was sends no move", {5, 7},
       [](CHostInput& in) { return std::vector<int>{in.Idle()}; }, {}, {1}},
      {"a control-click is a right click", {5, 7},
       [=](CHostInput& in) { return std::vector<int>{in.Press(kR)}; },
       {"PreTranslateMessage(6, 0x400, 0x70005)", "OnRButtonDown(0x400, 5, 7)"}, {0}},
      {"a command-control-click is a middle click", {5, 7},
       [=](CHostInput& in) { return std::vector<int>{in.Press(kM, controlKey)}; },
       {"PreTranslateMessage(6, 0x200, 0x70005)", "OnMButtonDown(0x200, 5, 7)"}, {0}},
      {"pressed with control, released without", {5, 7},
       [=](CHostInput& in) { return std::vector<int>{in.Press(kR), in.Release(kL)}; },
       {"PreTranslateMessage(6, 0x400, 0x70005)", "OnRButtonDown(0x400, 5, 7)",
        "PreTranslateMessage(4, 0x100, 0x70005)", "OnLButtonUp(0x100, 5, 7)"},
       {0, 0}},
      {"keys reach nothing", {5, 7}, [](CHostInput& in) { return std::vector<int>{in.Key(65)}; }, {}, {0}},
      {"the top-left pixel is (0, 0)", {0, 0},
       [=](CHostInput& in) { return std::vector<int>{in.Press(kL), in.Release(kL)}; },
       {"PreTranslateMessage(6, 0x100, 0x0)", "OnLButtonDown(0x100, 0, 0)", "PreTranslateMessage(4, 0x100, 0x0)",
        "OnLButtonUp(0x100, 0, 0)"},
       {0, 0}},
      {"a move there is (0, 0) too", {9, 11},
       [](CHostInput& in) { return std::vector<int>{in.MoveTo(0, 0)}; },
       {"PreTranslateMessage(8, 0x0, 0x0)", "OnMouseMove(0x0, 0, 0)"}, {1}},
  };
  CHostInput& input = *instance.Input();
  // Every event leaves the port and its origin as it found them.
  const QDRect bounds = host.GrafPort()->portBounds;
  CGrafPtr outside = nullptr;
  for (const Case& c : cases) {
    input.MoveTo(c.mouse.x, c.mouse.y);
    recorder->ClearLog();
    EXPECT_EQ(c.play(input), c.results) << c.what;
    EXPECT_EQ(recorder->Log(), c.log) << c.what;
    EXPECT_EQ(GetPort(), outside) << c.what;
    const QDRect& after = host.GrafPort()->portBounds;
    EXPECT_TRUE(after.top == bounds.top && after.left == bounds.left && after.bottom == bounds.bottom &&
                after.right == bounds.right)
        << c.what;
  }
}

// The window record holds the plug-in's place and size from the first
// window on, before any event; a later window without its port record keeps
// the record's port; a first window whose port record holds no port starts
// nothing; and the instance's end unregisters its window copy.
TEST_F(InstanceTest, TheWindowRecordFromTheFirstWindowToTheEnd) {
  const PluginWindowInfo* record = plugin->WindowHandle();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->x, 40);
  EXPECT_EQ(record->width, 320);
  EXPECT_EQ(record->height, 240);
  EXPECT_EQ(record->y, 600 - (30 + 240));
  const CGrafPtr port = record->port;
  ASSERT_NE(port, nullptr);
  const NPWindow original = plugin->WindowCopy();
  NPWindow bare = original;
  bare.window = nullptr;
  EXPECT_EQ(plugin->SetWindow(&bare), 0);
  EXPECT_EQ(record->port, port);
  NPWindow again = original;
  EXPECT_EQ(plugin->SetWindow(&again), 0);

  nsPluginInstance fresh(nullptr);
  NP_Port empty;
  NPWindow portless = original;
  portless.window = &empty;
  EXPECT_EQ(fresh.init(&portless), 0);
  EXPECT_FALSE(fresh.isInitialized());
  EXPECT_EQ(fresh.WindowHandle(), nullptr);

  EXPECT_EQ(CWnd::MainRefWidget(), &plugin->WindowCopy());
  instance.Destroy();
  EXPECT_EQ(CWnd::MainRefWidget(), nullptr);
}

TEST_F(InstanceTest, ThePageClipLeavesTheVisibleRegionFromTheNextDraw) {
  RgnHandle visible = plugin->VisibleRegion();
  EXPECT_TRUE(PtInRgn(Pt(20, 20), visible));
  EXPECT_TRUE(PtInRgn(Pt(319, 239), visible));
  EXPECT_FALSE(PtInRgn(Pt(320, 20), visible));
  plugin->SetClipRect(10, 10, 50, 50);
  EXPECT_TRUE(PtInRgn(Pt(20, 20), visible)) << "before the next StartDraw";
  ASSERT_EQ(plugin->StartDraw(), 1);
  plugin->EndDraw();
  const struct {
    int h, v;
    bool in;
  } probes[] = {{20, 20, false}, {10, 10, false}, {49, 49, false}, {50, 50, true}, {9, 20, true},
                {5, 5, true},    {60, 60, true},  {319, 239, true}};
  for (const auto& p : probes) EXPECT_EQ(PtInRgn(Pt(p.h, p.v), visible), p.in) << p.h << "," << p.v;
}

// A page may set its clip rectangle before the plug-in has its window (or
// while another embed's view lives): the rectangle is kept, and the window
// that comes later leaves it out of the visible region. Calls that reach the
// view are still refused until then.
TEST_F(InstanceTest, AClipRectSetBeforeTheWindowIsKeptForIt) {
  CPluginInstance late{&funcs};
  ASSERT_EQ(late.New(), NPERR_NO_ERROR);
  NPObject* object = late.ScriptableObject();
  ASSERT_NE(object, nullptr);
  NPVariant result;
  EXPECT_TRUE(browser.Invoke(object, "SetClipRect", {IntVariant(10), IntVariant(10), IntVariant(50), IntVariant(50)},
                             &result));
  EXPECT_EQ(result.type, NPVariantType_Void);
  EXPECT_FALSE(browser.Invoke(object, "Zoom", {DoubleVariant(10.0), IntVariant(0)}, &result)) << "no view yet";
  // The first embed goes; the late one gets the window and the application.
  instance.Destroy();
  ASSERT_EQ(late.SetWindow(&host), NPERR_NO_ERROR);
  auto* second = static_cast<nsPluginInstance*>(late.Npp()->pdata);
  ASSERT_TRUE(second->isInitialized());
  RgnHandle visible = second->VisibleRegion();
  const struct {
    int h, v;
    bool in;
  } probes[] = {{20, 20, false}, {49, 49, false}, {50, 50, true}, {5, 5, true}, {319, 239, true}};
  for (const auto& p : probes) EXPECT_EQ(PtInRgn(Pt(p.h, p.v), visible), p.in) << p.h << "," << p.v;
  browser.Release(object);
  late.Destroy();
}

TEST_F(InstanceTest, AnEmptyClipMakesTheBracketDoNothing) {
  NPRect empty;
  empty.left = 60;
  empty.right = 60;
  empty.top = 30;
  empty.bottom = 270;
  host.PlacePlugin(40, 30, 320, 240, empty);
  ASSERT_EQ(instance.SetWindow(&host), NPERR_NO_ERROR);
  SetPort(nullptr);
  const QDRect bounds = host.GrafPort()->portBounds;
  EXPECT_EQ(plugin->StartDraw(), 0);
  plugin->EndDraw();
  EXPECT_EQ(GetPort(), nullptr);
  EXPECT_EQ(host.GrafPort()->portBounds.left, bounds.left);
  EXPECT_EQ(host.GrafPort()->portBounds.top, bounds.top);
  // The event is still processed: a null event counts as handled.
  EXPECT_EQ(instance.Input()->Idle(), 1);
}

}  // namespace
