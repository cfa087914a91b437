// The window base class: registration, geometry from the browser's window
// record, the capture slot, the cursor and the members without effect.
#include <gtest/gtest.h>

#include <functional>

#include "host/input/HostWindow.h"
#include "platform/carbon/CarbonState.h"
#include "tests/support/window/RecordingWnd.h"
#include "wximpl/window/Wnd.h"

namespace {

// A browser window at (100, 50) with the plug-in area at (40, 30) of its
// port, 320 x 240: the plug-in lies at (140, 80) - (460, 320) on the screen.
class WndTest : public ::testing::Test {
 protected:
  // The registrations and the capture are static and outlive a test, so they are cleared before
  // the window is placed. The window is attached here but not registered; tests that need it as
  // the main window call Register().
  void SetUp() override {
    ResetCarbonState();
    CWnd::ResetGlobals();
    host.PlaceWindow(100, 50, 800, 600);
    host.PlacePlugin(40, 30, 320, 240);
    wnd.Attach(host.Info());
  }
  // Runs before the fixture's host and window are destroyed, so no static slot is left pointing at
  // them.
  void TearDown() override { CWnd::ResetGlobals(); }

  // Sets both halves of the registration: the record supplies the rectangle on the screen, and the
  // window is the one that point conversion and hit testing use.
  void Register() {
    CWnd::__set_main_ref_widget(host.Window());
    CWnd::__set_main_ref_wnd(&wnd);
  }

  CHostWindow host;
  CRecordingWnd wnd;
};

// The -1 corners cannot be mistaken for the fallback rectangle, so a call that writes nothing
// would show.
CRect WindowRectOf(const CWnd& w) {
  CRect r(-1, -1, -1, -1);
  w.GetWindowRect(&r);
  return r;
}

TEST_F(WndTest, WindowRectComesFromTheContentBoundsAndTheClip) {
  // The chain from the record to the browser's window can break at three places: no record, a
  // record without a port, or a port that belongs to no window. Each break must give the fixed 512
  // by 512 rectangle at the origin.
  NP_Port portWithoutWindow;
  GrafPort loosePort;
  portWithoutWindow.port = &loosePort;
  NPWindow recordWithoutWindow = *host.Window();
  recordWithoutWindow.window = &portWithoutWindow;
  NPWindow recordWithoutPort = *host.Window();
  recordWithoutPort.window = nullptr;

  struct Row {
    const char* name;
    std::function<void()> setup;
    CRect expected;
  };
  const Row rows[] = {
      {"whole area visible", [&] { CWnd::__set_main_ref_widget(host.Window()); }, CRect(140, 80, 460, 320)},
      {"clipped area keeps the clip's size at the plug-in's place",
       [&] {
         // The clip is given as top, left, bottom, right, so it is 260 wide and 170 high. Added to
         // the plug-in's corner at 140, 80 this gives 400, 250.
         host.PlacePlugin(40, 30, 320, 240, NPRect{30, 40, 200, 300});
         CWnd::__set_main_ref_widget(host.Window());
       },
       CRect(140, 80, 400, 250)},
      {"no registered record", [] {}, CRect(0, 0, 512, 512)},
      {"a port without a window", [&] { CWnd::__set_main_ref_widget(&recordWithoutWindow); }, CRect(0, 0, 512, 512)},
      {"a record without a port", [&] { CWnd::__set_main_ref_widget(&recordWithoutPort); }, CRect(0, 0, 512, 512)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An earlier row may have registered a record or narrowed the clip, so both are put back
    // before the next one.
    CWnd::ResetGlobals();
    host.PlacePlugin(40, 30, 320, 240);
    row.setup();
    EXPECT_EQ(WindowRectOf(wnd), row.expected);
    CWnd other;
    EXPECT_EQ(WindowRectOf(other), row.expected) << "any window gives the same rectangle";
  }
}

TEST_F(WndTest, ClientAndScreenPointsConvertThroughTheMainWindow) {
  Register();
  // The panel is neither attached nor registered, so the offset can come only from the main
  // window: 7 + 140 is 147 and -3 + 80 is 77.
  CRecordingWnd panel;
  POINT p{7, -3};
  panel.ClientToScreen(&p);
  EXPECT_EQ(p.x, 147);
  EXPECT_EQ(p.y, 77);
  panel.ScreenToClient(&p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, -3);

  CRect r(1, 2, 3, 4);
  panel.ClientToScreen(&r);
  EXPECT_EQ(r, CRect(1, 2, 3, 4)) << "rectangles stay as they are";
}

TEST_F(WndTest, PointsStayWithoutAMainWindow) {
  // Only the record is registered, so a screen rectangle is available, yet points are not shifted
  // until there is a main window too.
  CWnd::__set_main_ref_widget(host.Window());
  POINT p{7, 9};
  wnd.ClientToScreen(&p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 9);
  wnd.ScreenToClient(&p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 9);
}

TEST_F(WndTest, WindowFromPointHonoursTheEdges) {
  Register();
  struct Row {
    POINT p;
    bool inside;
  };
  // The left and top edges belong to the window, the right and bottom ones do not: 459, 319 is the
  // last point inside, while x 460 or y 320 is already outside.
  const Row rows[] = {
      {{200, 200}, true},  {{140, 80}, true},   {{459, 319}, true}, {{139, 200}, false},
      {{460, 200}, false}, {{200, 320}, false}, {{200, 79}, false}, {{0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.p.x << ", " << row.p.y);
    EXPECT_EQ(CWnd::WindowFromPoint(row.p), row.inside ? &wnd : nullptr);
  }
  // The record is still registered and the point lies inside its rectangle, but there is no window
  // to return.
  CWnd::__set_main_ref_wnd(nullptr);
  EXPECT_EQ(CWnd::WindowFromPoint(POINT{200, 200}), nullptr);
}

TEST_F(WndTest, ClientRectComesFromTheAttachedRecord) {
  CRect r(-1, -1, -1, -1);
  wnd.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 320, 240));
  EXPECT_EQ(wnd.GetSafeHwnd(), host.Info());

  CWnd detached;
  // Without an attached record the output is not written at all, so callers must set the rectangle
  // beforehand.
  CRect untouched(-1, -1, -1, -1);
  detached.GetClientRect(&untouched);
  EXPECT_EQ(untouched, CRect(-1, -1, -1, -1));
  EXPECT_EQ(wnd.Detach(), nullptr);
  EXPECT_EQ(wnd.GetSafeHwnd(), host.Info()) << "Detach keeps the handle";
}

TEST_F(WndTest, IsWindowIsTrueForAnyHandle) {
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_TRUE(IsWindow(host.Info()));
}

TEST_F(WndTest, CaptureIsOneSlot) {
  CWnd a;
  CWnd b;
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // SetCapture returns the previous holder, so the first call gives null and the second gives the
  // first window. Releasing names no window and empties the slot whoever holds it.
  EXPECT_EQ(a.SetCapture(), nullptr);
  EXPECT_EQ(b.SetCapture(), &a);
  EXPECT_EQ(CWnd::GetCapture(), &b);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WndTest, CursorIsTheGlobalMouse) {
  QDPoint where;
  where.h = 321;
  where.v = -12;
  SetGlobalMouse(where);
  POINT p{};
  EXPECT_EQ(GetCursorPos(&p), 1);
  EXPECT_EQ(p.x, 321);
  // A position above the screen's top edge keeps its sign.
  EXPECT_EQ(p.y, -12);
  EXPECT_EQ(GetCursorPos(nullptr), 0);
}

TEST_F(WndTest, PostedMessagesAndTimersReachNoHandler) {
  Register();
  EXPECT_EQ(wnd.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0), 0);
  EXPECT_EQ(wnd.SetTimer(1, 10, nullptr), 0u);
  EXPECT_EQ(wnd.KillTimer(1), 0);
  // Even a message sent directly must leave the log empty; input reaches the handlers by some
  // other way than these calls.
  wnd.SendMessage(WM_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(wnd.Log().empty());
}

TEST_F(WndTest, InertMembersGiveTheirFixedResults) {
  // The rectangle is passed to several of the calls below and must come out unchanged.
  CRect r(1, 2, 3, 4);
  EXPECT_EQ(wnd.SetFocus(), nullptr);
  EXPECT_EQ(wnd.EnableWindow(TRUE), 0);
  EXPECT_EQ(wnd.IsWindowVisible(), 0);
  EXPECT_EQ(wnd.ModifyStyle(0u, 1u), 0);
  EXPECT_EQ(wnd.ModifyStyleEx(0u, 1u), 0);
  EXPECT_EQ(wnd.OnCmdMsg(1u, 0, nullptr, nullptr), 0);
  EXPECT_EQ(wnd.IsChild(&wnd), 0);
  EXPECT_EQ(wnd.RedrawWindow(), 0);
  EXPECT_EQ(wnd.ReleaseDC(nullptr), 0);
  EXPECT_EQ(wnd.SetWindowPos(&CWnd::wndTop, 0, 0, 10, 10, 0u), 0);
  EXPECT_EQ(CWnd::GetDesktopWindow(), nullptr);
  EXPECT_EQ(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(wnd.GetParent(), nullptr);
  EXPECT_EQ(wnd.GetOwner(), nullptr);
  EXPECT_EQ(wnd.SetParent(&wnd), nullptr);
  EXPECT_EQ(wnd.GetDC(), nullptr);
  EXPECT_EQ(wnd.GetDlgItem(1), nullptr);
  EXPECT_EQ(CWnd::wndTop.GetSafeHwnd(), nullptr);
  wnd.Create("class", "name", 0u, r, nullptr, 1u);
  wnd.Invalidate();
  wnd.ShowWindow(1);
  wnd.MoveWindow(&r);
  wnd.MoveWindow(0, 0, 1, 1);
  wnd.InvalidateRect(&r);
  wnd.SetOwner(nullptr);
  wnd.BeginWaitCursor();
  wnd.EndWaitCursor();
  EXPECT_TRUE(wnd.Log().empty());
  EXPECT_EQ(r, CRect(1, 2, 3, 4));
}

// Nothing moves on the screen, but the window keeps the rectangle it was
// given: the keep-size flag keeps its size, the keep-place flag its corner.
TEST_F(WndTest, SetWindowPosKeepsWhatItsFlagsKeep) {
  // The rows run in order on one window, each building on the rectangle the last one left. The
  // second keeps the size 69 by 54 from the first, so 300, 400 becomes 369, 454 at the far corner;
  // the fourth keeps the corner -5, 7 and ends at 25, 47.
  EXPECT_EQ(wnd.GetPlacedRect(), CRect(0, 0, 0, 0));
  const struct {
    int x, y, cx, cy;
    UINT flags;
    CRect placed;
  } rows[] = {
      {10, 20, 69, 54, 0, CRect(10, 20, 79, 74)},
      {300, 400, 0, 0, SWP_NOSIZE, CRect(300, 400, 369, 454)},
      {-5, 7, 1, 1, SWP_NOSIZE, CRect(-5, 7, 64, 61)},
      {1, 1, 30, 40, SWP_NOMOVE, CRect(-5, 7, 25, 47)},
      {9, 9, 9, 9, SWP_NOMOVE | SWP_NOSIZE, CRect(-5, 7, 25, 47)},
  };
  for (const auto& row : rows) {
    // The result is 0 even when the rectangle changes, so it does not tell whether the call took
    // effect.
    EXPECT_EQ(wnd.SetWindowPos(&CWnd::wndTop, row.x, row.y, row.cx, row.cy, row.flags), 0);
    EXPECT_EQ(wnd.GetPlacedRect(), row.placed) << row.x << "," << row.y << " flags " << row.flags;
  }
}

TEST_F(WndTest, RegistrationsReturnWhatTheyRegister) {
  EXPECT_EQ(CWnd::__set_main_ref_wnd(&wnd), &wnd);
  EXPECT_EQ(CWnd::__set_main_ref_widget(host.Window()), host.Window());
  EXPECT_EQ(CWnd::MainRefWnd(), &wnd);
  EXPECT_EQ(CWnd::MainRefWidget(), host.Window());
}

// The application object owns its main window as a CWnd* and deletes the
// derived render window through it.
TEST_F(WndTest, DeletingThroughTheBaseRunsTheDerivedDestructor) {
  // The flag lives outside the object, so it can still be read after the delete.
  struct Derived : CRecordingWnd {
    explicit Derived(bool* gone) : gone(gone) {}
    ~Derived() override { *gone = true; }
    bool* gone;
  };
  bool gone = false;
  CWnd* main = new Derived(&gone);
  CWnd::__set_main_ref_wnd(main);
  // With the capture taken as well, both static slots hold this window when it is deleted. Its
  // destruction has to empty them both, or later calls would use a dangling pointer.
  main->SetCapture();
  delete main;
  EXPECT_TRUE(gone);
  EXPECT_EQ(CWnd::MainRefWnd(), nullptr) << "no slot keeps a deleted window";
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

}  // namespace
