// The render window over a recording engine table, shared by its tests:
// a 600 x 400 view at the screen's corner, a flat terrain of +-100 km, a
// camera at rest, the page recorded and the frame clock stepped by hand.
#pragma once

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Timing.h"
#include "app/objects/store/Army2.h"
#include "app/objects/moveable/Moveable2.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "app/view/window/RenderWnd.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "host/input/HostInput.h"
#include "host/input/HostWindow.h"
#include "platform/carbon/CarbonState.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/MemoryRegistry.h"
#include "tests/app/base/bridge/RecordingEntries.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
constexpr int kCx = kWidth / 2, kCy = kHeight / 2;
// At this step ten frames make one second of the manual clock, so a rate per second shows a tenth
// of its value after one frame.
constexpr double kDtMs = 100;

// What the fake engine answers, and the calls of the frame in order.
struct tEngine {
  // Handed out as the type of a pick, while pickResult is the call's return code; a test can
  // change either one before it runs a frame.
  int pickKind = 1;
  int pickResult = 0;
  double pick[3] = {100, 5, 200};  // x, height, y
  int renderResult = 0;
  double percent = 100, rate = 7;
  // SetUp points this at the fixture's list; while it is null, Log drops its lines.
  std::vector<std::string>* log = nullptr;
};
// The lambdas put in the engine table capture nothing, so this global is how they reach the
// answers and the log of the running test.
tEngine g_engine;

void Log(const std::string& line) {
  if (g_engine.log) g_engine.log->push_back(line);
}

// The page and the controller as the window tells them.
class PageRecorder : public orvtest::FakeAppServices {
 public:
  // Page events go into the same log as the engine calls, so a test can check their order against
  // Render and ViewRender. Codes other than 0 and 2 share one name.
  void NotifyEvent(int event) override { Log(event == 2 ? "OnFrame" : event == 0 ? "OnloadFinished" : "event"); }
  int NotifyMouse(int kind, unsigned flags, int x, int y, int) override {
    // Flags are written in decimal: kind 6 with flags 0x100 at 100,120 reads "6 256 100,120". The
    // last argument is not recorded.
    mouse.push_back(std::to_string(kind) + " " + std::to_string(flags) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    return 0;
  }
  void SetTerrainQualityAndStream(int quality, int rate) override {
    // One call adds to both lists, so equal indexes in qualities and rates belong to the same
    // call.
    qualities.push_back(quality);
    rates.push_back(rate);
  }
  void NotifyInputMode(int mode) override { inputModes.push_back(mode); }
  bool IsClosing() override { return closing; }
  std::vector<std::string> mouse;
  // The controller is closing a project.
  bool closing = false;
  std::vector<int> qualities, rates;
  // The input modes the page was told.
  std::vector<int> inputModes;
};

// A scene object with a hot link and a tooltip text.
class LinkedObject : public orvtest::TestMoveable {
 public:
  int GetHotLinkMessage() override { return message; }
  int RunHotLink() override {
    ++runs;
    return 1;
  }
  CString GetToolTipText() override { return text; }
  int message = -1;
  int runs = 0;
  CString text;
};

class RenderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCarbonState();
    CWnd::ResetGlobals();
    CLomixGeneral::ResetForTests();
    // Fresh answers keep one test's changes out of the next. This also nulls the log pointer, so
    // the pointer has to be set afterwards.
    g_engine = tEngine{};
    g_engine.log = &log;
    g_bPause = 0;
    g_bShowDebug = 0;
    g_bMousePause = 0;
    bMouseInWindow = 0;
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text ? text : "");
      return 1;
    });
    entries.Answer({"SetCameraPosition", "SetAbortCB", "IsWorkingWithHW", "SetParam"}, 0);
    // The entries replaced below are changed in this copy; those left alone keep the recording
    // behaviour.
    table = Lx();
    table.Render = [](_MPTVIEWPOINT*, _MPTMATRIX*, double) {
      Log("Render");
      return g_engine.renderResult;
    };
    table.ViewRender = [] {
      Log("ViewRender");
      return 0;
    };
    // Ids other than 23 and 24 also report success but leave the caller's value as it was.
    table.GetParam = [](int id, double* value) {
      if (id == 24) *value = g_engine.percent;
      if (id == 23) *value = g_engine.rate;
      return 0;
    };
    // The outputs are filled even when pickResult reports a failure, and the object comes back
    // null, so a pick hits terrain and not an engine object.
    table.ScreenToWorld = [](int x, int y, _LomixVec* point, int* type, void** object, unsigned long) {
      Log("ScreenToWorld " + std::to_string(x) + "," + std::to_string(y));
      *type = g_engine.pickKind;
      point->x = g_engine.pick[0];
      point->y = g_engine.pick[1];
      point->z = g_engine.pick[2];
      if (object) *object = nullptr;
      return g_engine.pickResult;
    };
    SetLomixEntries(&table);
    CLomixGeneral::m_bTerrainLoaded = 1;

    // Window and plug-in share the origin 0,0, so screen, window and view coordinates are equal;
    // MouseAt depends on this.
    host.PlaceWindow(0, 0, kWidth, kHeight);
    host.PlacePlugin(0, 0, kWidth, kHeight);
    CWnd::__set_main_ref_widget(host.Window());
    window.Attach(host.Info());
    CWnd::__set_main_ref_wnd(&window);
    input.SetTestSink({[this](int code, bool down) {
                         if (down)
                           window.OnKeyDown(static_cast<UINT>(code), 1, 0);
                         else
                           window.OnKeyUp(static_cast<UINT>(code), 1, 0);
                       },
                       [this](unsigned flags, int delta, HostPoint at) {
                         return window.OnMouseWheel(flags, static_cast<short>(delta), CPoint(at.x, at.y));
                       }});
    // Whatever event reaches this sink runs a whole frame, which also moves the clock on by kDtMs.
    input.SetSink([this](const EventRecord&) {
      Frame();
      return 1;
    });

    app.projectPath = "view.fly";
    app.lomixGeneral = &general;
    view.clientWidth = kWidth;
    view.clientHeight = kHeight;
    // The last two coordinates cross over: p[1] takes the third output of Screen2World and p[2]
    // the second, which keeps p in the x, height, y order of the engine's pick. The object's id
    // stays local and is not passed on.
    view.pick = [this](int x, int y, double* p, int* type, void** object) {
      unsigned id = CArmy2::kNoObject;
      return render.Screen2World(x, y, &p[0], &p[2], &p[1], type, id, object) != 0;
    };
    std::strcpy(render.m_Extent.units, "Meters");
    render.m_Extent.x1 = render.m_Extent.y1 = -100000;
    render.m_Extent.x2 = render.m_Extent.y2 = 100000;
    // Called once the units and corners are filled in, since it works from the extent set by hand
    // here instead of one read from a project.
    render.TakeExtent();
    render.m_HeightSeam = [](double, double, int, double* h) {
      *h = 0;
      return true;
    };
    // The parts are wired from the inside out: the scene first, then the camera over it, then the
    // window that uses both. Init follows when the window has its camera and scene.
    render.Attach(&general, &army);
    plane.Attach(&render, &general);
    plane.AttachView(&window, &route);
    window.SetCamera(&plane);
    window.SetScene(&render, &army, &hud);
    window.Init();
    SetFrameClock(&clock);
    Place(0, 0, 1000);
    MouseAt(kCx, kCy);
  }
  // The frame clock, the engine table and the message box callback all refer to members of this
  // fixture, so the globals must let go of them here, before the members are destroyed.
  void TearDown() override {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
    SetFrameClock(nullptr);
    SetMessageBoxPresenter(nullptr);
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
    CWnd::ResetGlobals();
    ResetCarbonState();
    g_bPause = 0;
    g_bMousePause = 0;
  }
  // Puts the camera at rest looking straight along zero angles. The old position is set to the new
  // one, so the jump does not count as movement in the next frame.
  void Place(double x, double y, double height) {
    plane.m_dX = x;
    plane.m_dY = y;
    plane.m_dHeight = height;
    plane.m_dYaw = plane.m_dPitch = plane.m_dRoll = 0;
    plane.m_dCameraDeltaYaw = plane.m_dCameraDeltaPitch = 0;
    plane.m_dOldX = x;
    // The old position is in engine order, with the height in the middle: Place(10, 20, 1000)
    // gives 10, 1000, 20.
    plane.m_dOldY = height;
    plane.m_dOldZ = y;
    plane.m_dLastAbsY = height;
    plane.m_dSpeed = 0;
    plane.m_bAdjustSpeedToAltitude = 0;
    // Comes last so that the viewpoint is built from the fields set above.
    plane.SetCameraViewpoint();
  }
  // The mouse in the view's coordinates (the view is at the screen's
  // corner).
  void MouseAt(int x, int y) {
    // The point holds 16-bit coordinates, so x and y must lie within -32768 to 32767.
    QDPoint p;
    p.h = static_cast<int16_t>(x);
    p.v = static_cast<int16_t>(y);
    SetGlobalMouse(p);
  }
  // One frame after kDtMs of the test clock; afterwards keys released
  // before it read as up.
  void Frame() {
    // The clock moves before the draw, so the draw already sees the elapsed step; three calls
    // cover 300 ms.
    clock.AdvanceMs(kDtMs);
    window.Draw();
  }
  // Loads an empty profile and spends the first frame after it, then empties the log so that a
  // test sees just its own calls. The clock stays one step on, and the other recorded lists are
  // kept.
  void Loaded() {
    COVProfile profile;
    window.Load(profile, 0);
    Frame();
    log.clear();
  }

  std::vector<std::string> log;
  std::vector<std::string> boxes;
  orvtest::RecordingEntries entries;
  tLomixEntries table{};
  PageRecorder app;
  orvtest::FakeViewServices view;
  CManualFrameClock clock;
  // Declared ahead of input, which is built with its address.
  CHostWindow host;
  CHostInput input{&host};
  CLomixGeneral general;
  CArmy2 army;
  CRender render;
  CRoute route;
  CHud hud;
  CPlane plane;
  // Declared last and so destroyed first, while the camera, scene and route it was given still
  // exist.
  CRenderWnd window;
};

}  // namespace
