// Mouse and key input played through the host harness into the registered
// main window, along the path the plug-in instance takes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/plugin/EventTranslation.h"
#include "host/input/HostInput.h"
#include "platform/carbon/CarbonState.h"
#include "tests/support/window/RecordingWnd.h"

namespace {

using Log = std::vector<std::string>;

// A browser window at (100, 50) on the screen with the plug-in area at
// (40, 30) of its port, so the port offsets are (-40, -30) and the plug-in's
// top-left pixel is at (140, 80) on the screen. A recording window is
// attached and registered as the main window; the sink does what the plug-in
// instance does: its drawing bracket makes the port's origin the plug-in's
// corner, then the event is translated for the main window.
struct Harness {
  // The main window references are static and outlive a harness, so the resets come before this
  // harness places and registers its own window.
  Harness() {
    ResetCarbonState();
    CWnd::ResetGlobals();
    host.PlaceWindow(100, 50, 800, 600);
    host.PlacePlugin(40, 30, 320, 240);
    CWnd::__set_main_ref_widget(host.Window());
    wnd.Attach(host.Info());
    CWnd::__set_main_ref_wnd(&wnd);
    // The sink captures this, so a harness must stay where it was built: a copy or move would
    // leave the sink pointing at the old one.
    input.SetSink([this](const EventRecord& event) { return Deliver(event); });
  }

  int Deliver(const EventRecord& event) {
    CGrafPtr saved = GetPort();
    SetPort(host.GrafPort());
    // With the origin at (-40, -30), a mouse at (145, 87) on the screen, which is (45, 37) in the
    // window's port, reads as (5, 7) in the plug-in.
    SetOrigin(static_cast<int16_t>(host.Port()->portx), static_cast<int16_t>(host.Port()->porty));
    const int result = TranslateEvent(CWnd::MainRefWnd(), &event, &lastMouseLoc);
    // SetOrigin acts on the current port, so the origin goes back to zero before the saved port is
    // restored; the other way round would change the caller's port.
    SetOrigin(0, 0);
    SetPort(saved);
    results.push_back(result);
    return result;
  }

  // Declared ahead of wnd and input, which are given its info and address, so it is built first
  // and destroyed last.
  CHostWindow host;
  CRecordingWnd wnd;
  CHostInput input{&host};
  // Kept across events, so that a null event can be compared with the previous mouse position: the
  // same position sends no move, a new one does.
  QDPoint lastMouseLoc;
  std::vector<int> results;
};

struct Script {
  const char* name;
  HostPoint start;  // where the mouse is before the script (its move is not logged)
  std::function<void(CHostInput&, CRecordingWnd&)> play;
  Log log;
  // One entry per delivered event, so events that log nothing still count. In the scripts below
  // presses, releases and keys give 0, while moves and idles give 1.
  std::vector<int> results;
};

const EMouseButton kL = EMouseButton::kLeft;
const EMouseButton kR = EMouseButton::kRight;
const EMouseButton kM = EMouseButton::kMiddle;

// The last number of a PreTranslateMessage entry packs the point, y in the high 16 bits and x in
// the low: 0x70005 is (5, 7) and 0xb0009 is (9, 11).
const std::vector<Script> kScripts = {
    {"plain click", {5, 7},
     [](CHostInput& in, CRecordingWnd&) {
       in.Press(kL);
       in.Release(kL);
     },
     {"PreTranslateMessage(6, 0x100, 0x70005)", "OnLButtonDown(0x100, 5, 7)",
      "PreTranslateMessage(4, 0x100, 0x70005)", "OnLButtonUp(0x100, 5, 7)"},
     {0, 0}},
    {"control click", {5, 7},
     [](CHostInput& in, CRecordingWnd&) {
       in.Press(kR);
       in.Release(kR);
     },
     {"PreTranslateMessage(6, 0x400, 0x70005)", "OnRButtonDown(0x400, 5, 7)",
      "PreTranslateMessage(4, 0x400, 0x70005)", "OnRButtonUp(0x400, 5, 7)"},
     {0, 0}},
    {"command and control click goes to the middle button", {5, 7},
     [](CHostInput& in, CRecordingWnd&) {
       // Control is held as well, yet the flags stay 0x200 and the middle handlers are expected,
       // not the right ones.
       in.Press(kM, controlKey);
       in.Release(kM, controlKey);
     },
     {"PreTranslateMessage(6, 0x200, 0x70005)", "OnMButtonDown(0x200, 5, 7)",
      "PreTranslateMessage(4, 0x200, 0x70005)", "OnMButtonUp(0x200, 5, 7)"},
     {0, 0}},
    {"pressed with control, released without", {5, 7},
     [](CHostInput& in, CRecordingWnd&) {
       in.Press(kR);
       // The release is judged by its own button, not by the press before it, so a right press can
       // end in OnLButtonUp.
       in.Release(kL);
     },
     {"PreTranslateMessage(6, 0x400, 0x70005)", "OnRButtonDown(0x400, 5, 7)",
      "PreTranslateMessage(4, 0x100, 0x70005)", "OnLButtonUp(0x100, 5, 7)"},
     {0, 0}},
    {"the top-left pixel is (0, 0)", {0, 0}, [](CHostInput& in, CRecordingWnd&) { in.Press(kL); },
     {"PreTranslateMessage(6, 0x100, 0x0)", "OnLButtonDown(0x100, 0, 0)"},
     {0}},
    {"idle where the mouse was sends no move", {5, 7}, [](CHostInput& in, CRecordingWnd&) { in.Idle(); }, {}, {1}},
    {"a moved mouse sends a move without flags", {5, 7}, [](CHostInput& in, CRecordingWnd&) { in.MoveTo(9, 11); },
     {"PreTranslateMessage(8, 0x0, 0xb0009)", "OnMouseMove(0x0, 9, 11)"},
     {1}},
    {"a move while the button is held carries its flags", {5, 7},
     [](CHostInput& in, CRecordingWnd&) {
       in.Press(kR);
       in.MoveTo(9, 11);
     },
     {"PreTranslateMessage(6, 0x400, 0x70005)", "OnRButtonDown(0x400, 5, 7)",
      "PreTranslateMessage(8, 0x400, 0xb0009)", "OnMouseMove(0x400, 9, 11)"},
     {0, 1}},
    {"a consuming PreTranslateMessage stops the handlers", {5, 7},
     [](CHostInput& in, CRecordingWnd& wnd) {
       // The results stay {0, 1, 0} as without consuming, so only the log shows that the handlers
       // were skipped.
       wnd.SetConsume(true);
       in.Press(kL);
       in.MoveTo(9, 11);
       in.Release(kL);
     },
     {"PreTranslateMessage(6, 0x100, 0x70005)", "PreTranslateMessage(8, 0x100, 0xb0009)",
      "PreTranslateMessage(4, 0x100, 0xb0009)"},
     {0, 1, 0}},
    {"keys reach no handler", {5, 7}, [](CHostInput& in, CRecordingWnd&) { in.Key(0x20); }, {}, {0, 0}},
    {"a drag past the left edge under capture keeps y", {10, 20},
     [](CHostInput& in, CRecordingWnd& wnd) {
       wnd.SetCapture();
       // The script starts at (10, 20), so the first point gives just an idle result of 1. Then x
       // = -5 packs as 0xfffb under y = 0x14; if its sign spread into the high half, y would be
       // lost.
       in.Drag({{10, 20}, {-5, 20}, {-20, 25}});
     },
     {"PreTranslateMessage(6, 0x100, 0x14000a)", "OnLButtonDown(0x100, 10, 20)",
      "PreTranslateMessage(8, 0x100, 0x14fffb)", "OnMouseMove(0x100, -5, 20)",
      "PreTranslateMessage(8, 0x100, 0x19ffec)", "OnMouseMove(0x100, -20, 25)",
      "PreTranslateMessage(4, 0x100, 0x19ffec)", "OnLButtonUp(0x100, -20, 25)"},
     {1, 0, 1, 1, 0}},
};

TEST(HostInput, ScriptsGiveTheirHandlerCalls) {
  for (const Script& script : kScripts) {
    SCOPED_TRACE(script.name);
    // A new harness per script keeps capture, consumption and the last mouse position from leaking
    // into the next one.
    Harness h;
    h.input.MoveTo(script.start.x, script.start.y);
    // Log and results are cleared together, after the move to the start, so both cover the
    // script's own events and nothing else.
    h.wnd.ClearLog();
    h.results.clear();
    script.play(h.input, h.wnd);
    EXPECT_EQ(h.wnd.Log(), script.log);
    EXPECT_EQ(h.results, script.results);
  }
}

TEST(HostInput, SetsTheGlobalMouseAndButton) {
  Harness h;
  h.input.MoveTo(5, 7);
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  // The cursor is in screen coordinates: 100 + 40 + 5 = 145 across and 50 + 30 + 7 = 87 down.
  EXPECT_EQ(cursor.x, 145);
  EXPECT_EQ(cursor.y, 87);
  EXPECT_FALSE(Button());
  h.input.Press(kL);
  EXPECT_TRUE(Button());
  h.input.Release(kL);
  EXPECT_FALSE(Button());
}

TEST(HostInput, NoRenderWindowOrEventIsNotHandled) {
  Harness h;
  EventRecord idle;
  QDPoint last;
  EXPECT_EQ(TranslateEvent(nullptr, &idle, &last), kEventNotHandled);
  EXPECT_EQ(TranslateEvent(&h.wnd, nullptr, &last), kEventNotHandled);
  // The log was not cleared in this test, so it also shows that setting up the harness sends the
  // window nothing.
  EXPECT_TRUE(h.wnd.Log().empty());
}

}  // namespace
