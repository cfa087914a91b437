// The render window driven end to end as the browser drives it: the host's
// browser and window, the plug-in instance with its event translation, the
// application with its render window and camera, and the mouse played by
// the host's input harness (keys and the wheel through its test sink). The
// engine is a recording table that answers as a flat terrain would; the
// frame time is a fixed step. Shared by the render window's and the
// head-up display's end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXModule.h"
#include "app/core/api/OvAPI.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/Army2.h"
#include "app/plugin/EntryPoints.h"
#include "app/plugin/PluginInstance.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/cursor/MyCursor.h"
#include "app/view/route/Route.h"
#include "app/view/window/RenderWnd.h"
#include "host/browser/Browser.h"
#include "host/browser/PluginInstance.h"
#include "host/input/HostInput.h"
#include "host/input/HostWindow.h"
#include "platform/carbon/CarbonState.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/moveable/TestAttachment.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kSide = 600, kCentre = kSide / 2;
constexpr double kDt = 0.05;

// The page's mouse events.
class PageSink : public nsIBVOrvandelEvents {
 public:
  int AddRef() override { return 1; }
  int Release() override { return 0; }
  int OnFrame() override { return 0; }
  int OnloadFinished() override { return 0; }
  int OnRenderQualityChanged(int) override { return 0; }
  int OnOrvandelMessage(const char*, const char*) override { return 0; }
  int OnRButtonDown(unsigned f, int x, int y) override { return Add("12", f, x, y); }
  int OnLButtonDown(unsigned f, int x, int y) override { return Add("6", f, x, y); }
  int OnLButtonDblClk(unsigned f, int x, int y) override { return Add("3", f, x, y); }
  int Add(const char* kind, unsigned f, int x, int y) {
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%x %d,%d", kind, f, x, y);
    events.push_back(line);
    return 0;
  }
  std::vector<std::string> events;
};

// The fake flat terrain: every pick hits the ground at the origin.
int FakePick(int, int, _LomixVec* point, int* type, void** object, unsigned long) {
  *type = 1;
  point->x = point->y = point->z = 0;
  if (object) *object = nullptr;
  return 0;
}

int FakeExtent(_MPTGEOCOORD* geo) {
  *geo = _MPTGEOCOORD{};
  geo->x2 = geo->y2 = 100000;
  std::snprintf(geo->units, sizeof geo->units, "%s", "Meters");
  return 0;
}

int FakeHeight(_MPTVIEWPOINT*, double* height, int, double, double*, unsigned long, int*, void**) {
  *height = 0;
  return 0;
}

class RenderWindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCarbonState();
    ASSERT_TRUE(orvtest::UseTempHome(home.file("home")));
    // The plug-in reads its resources from this folder when it is given.
    if (!resources.empty()) setenv("ORVANDEL_RESOURCES", resources.c_str(), 1);
    SetMessageBoxPresenter([](const char*, const char*, long) { return 1; });
    entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam",
                    "MPTOpen", "MPTSetEngineType", "MPTUnload", "ProjectOpen", "ProjectClose", "Render",
                    "ViewRender", "SetAbortCB", "SetCameraPosition"},
                   0);
    table = Lx();
    table.MPTGetGeoCoords = &FakeExtent;
    table.MPTGetHeight = &FakeHeight;
    table.ScreenToWorld = &FakePick;
    SetLomixEntries(&table);
    ASSERT_EQ(NP_GetEntryPoints(&funcs), NPERR_NO_ERROR);
    ASSERT_EQ(NP_Initialize(browser.Funcs()), NPERR_NO_ERROR);
    host.PlaceWindow(100, 50, 800, 700);
    host.PlacePlugin(40, 30, kSide, kSide);
    ASSERT_EQ(instance.New(), NPERR_NO_ERROR);
    ASSERT_EQ(instance.SetWindow(&host), NPERR_NO_ERROR);
    _Module.SetSite(&page);
    const std::string path = dir.file("flat.ovh");
    std::ofstream(path, std::ios::binary) << "[MPT]\nFileName=flat.mpt\n";
    ASSERT_EQ(OVGetMain()->OnFileOpen(CString(path.c_str())), 1);
    window = OvGetSafeControl<CRenderWnd*>(CONTROL_RENDER_WINDOW);
    ASSERT_NE(window, nullptr);
    plane = OVGetPlane();
    SetFrameClock(&clock);
    input().SetTestSink({[this](int code, bool down) {
                           if (down)
                             window->OnKeyDown(static_cast<UINT>(code), 1, 0);
                           else
                             window->OnKeyUp(static_cast<UINT>(code), 1, 0);
                         },
                         [this](unsigned flags, int delta, HostPoint at) {
                           return window->OnMouseWheel(flags, static_cast<short>(delta), CPoint(at.x, at.y));
                         }});
    // The first frame after the load, then a camera at rest over the middle.
    input().MoveTo(kCentre, kCentre);
    input().Idle();
    ASSERT_FALSE(window->WaitsForFirstFrame());
    plane->MovePosition(50000, 50000, 1000, 0, 0, 0, 0, 0);
    plane->m_dSpeed = 0;
    input().Idle();
  }
  void TearDown() override {
    SetFrameClock(nullptr);
    _Module.SetSite(nullptr);
    instance.Destroy();
    NP_Shutdown();
    SetMessageBoxPresenter(nullptr);
  }
  CHostInput& input() { return *instance.Input(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) input().Idle();
  }

  orvtest::RecordingEntries entries;
  tLomixEntries table{};
  orvtest::TempDir dir, home;
  CBrowser browser;
  NPPluginFuncs funcs;
  CHostWindow host;
  CPluginInstance instance{&funcs};
  PageSink page;
  CFixedFrameClock clock{kDt};
  CRenderWnd* window = nullptr;
  CPlane* plane = nullptr;
  // The plug-in's resource folder; empty: none.
  std::string resources;
};

}  // namespace
