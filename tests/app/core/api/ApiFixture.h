// The application core driven as the page drives it: an application object
// on a window, a project naming a terrain opened through the controller,
// and an engine that records its calls and answers the terrain's extent,
// its ground height and its picks as the test sets them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/ComMethodCall.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXApp.h"
#include "app/core/OrvandelXModule.h"
#include "app/core/api/OvAPI.h"
#include "app/view/camera/Plane.h"
#include "platform/carbon/PluginWindowInfo.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/support/TempDir.h"

namespace orvtest {

// What the fake engine answers.
struct tFakeTerrain {
  const char* units = "Meters";
  double x1 = 0, y1 = 0, x2 = 10000, y2 = 10000;
  double ground = 0;
  int pickKind = 32;             // the kind a pick reports
  double pick[3] = {0, 0, 0};    // x, height, y of a pick that hits
};
inline tFakeTerrain g_terrain;

// Page texts the interface allocated, as the browser would count them.
inline int g_pageTexts = 0;
inline void* CountingPageAlloc(std::size_t size) {
  ++g_pageTexts;
  return std::malloc(size);
}

class EventSink : public nsIBVOrvandelEvents {
 public:
  int AddRef() override { return 1; }
  int Release() override { return 0; }
  int OnFrame() override { return Add("OnFrame"); }
  int OnloadFinished() override { return Add("OnloadFinished"); }
  int OnRenderQualityChanged(int) override { return 0; }
  int OnOrvandelMessage(const char*, const char*) override { return 0; }
  int OnRButtonDown(unsigned, int, int) override { return 0; }
  int OnLButtonDown(unsigned, int, int) override { return 0; }
  int OnLButtonDblClk(unsigned, int, int) override { return 0; }
  int Add(const char* event) {
    events.push_back(event);
    return 0;
  }
  std::vector<std::string> events;
};

class ApiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_terrain = tFakeTerrain{};
    g_pageTexts = 0;
    entries.Answer({"Initialize", "UnInit", "GetActiveGraphicLib", "IsWorkingWithHW", "SetParam", "GetParam",
                    "MPTOpen", "MPTSetEngineType", "MPTUnload", "ProjectOpen", "ProjectClose", "Render",
                    "ViewRender", "SetAbortCB", "SetCameraPosition"},
                   0);
    table = Lx();
    table.MPTGetGeoCoords = [](_MPTGEOCOORD* geo) {
      *geo = _MPTGEOCOORD{};
      geo->x1 = g_terrain.x1;
      geo->y1 = g_terrain.y1;
      geo->x2 = g_terrain.x2;
      geo->y2 = g_terrain.y2;
      std::snprintf(geo->units, sizeof geo->units, "%s", g_terrain.units);
      return 0;
    };
    table.MPTGetHeight = [](_MPTVIEWPOINT*, double* height, int, double, double*, unsigned long, int*, void**) {
      *height = g_terrain.ground;
      return 0;
    };
    table.ScreenToWorld = [](int, int, _LomixVec* point, int* type, void** object, unsigned long) {
      *type = g_terrain.pickKind;
      point->x = g_terrain.pick[0];
      point->y = g_terrain.pick[1];
      point->z = g_terrain.pick[2];
      if (object) *object = nullptr;
      return 0;
    };
    SetLomixEntries(&table);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text ? text : "");
      return 1;
    });
    InstallPageTextAllocator(&CountingPageAlloc);
    _Module.SetSite(&sink);
    window.width = 640;
    window.height = 480;
    ASSERT_EQ(app.InitInstance(&window, nullptr), 1);
    api = OVGetAPI();
    ASSERT_NE(api, nullptr);
  }
  void TearDown() override {
    app.ExitInstance();
    _Module.SetSite(nullptr);
    InstallPageTextAllocator(nullptr);
    SetMessageBoxPresenter(nullptr);
    CComMethodCall::ResetForTests();
  }

  std::string WriteProject(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Opens a project on the fake terrain, outside any page call.
  void OpenProject(const std::string& extra = "") {
    ASSERT_EQ(OVGetMain()->OnFileOpen(CString(WriteProject("flat.ovh", "[MPT]\nFileName=flat.mpt\n" + extra).c_str())),
              1);
  }
  CPlane& Plane() { return *OVGetPlane(); }

  RecordingEntries entries;
  tLomixEntries table{};
  EventSink sink;
  std::vector<std::string> boxes;
  PluginWindowInfo window{};
  COrvandelXApp app;
  TempDir dir;
  COvAPI* api = nullptr;
};

}  // namespace orvtest
