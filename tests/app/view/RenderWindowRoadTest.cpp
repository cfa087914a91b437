// The frame's road end to end: the host's browser and input harness, the
// plug-in instance and the application over the flat cell database, drawn
// by the real engine with a recording table beside it. The page's events
// and the engine calls of each frame are logged in one line of order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/core/Accessors.h"
#include "app/core/Main.h"
#include "app/core/OrvandelXModule.h"
#include "app/plugin/EntryPoints.h"
#include "app/view/window/RenderWnd.h"
#include "host/browser/Browser.h"
#include "host/browser/PluginInstance.h"
#include "host/input/HostInput.h"
#include "host/input/HostWindow.h"
#include "platform/carbon/CarbonState.h"
#include "tests/app/core/CellPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"
#include "tests/support/mpt/ViewDbs.h"

namespace render_window_road_test {
namespace {

// Drives a plug-in instance through host input and checks the order in which one frame reaches the
// page and the engine. The sink and the wrapped engine entries append to one shared log, so a
// single comparison covers both sides. The fixture installs the entries before the plug-in starts
// and the sink once the instance has its window. The test then clears the log before a step and
// compares it whole afterwards, so a missing, extra or reordered call fails.
constexpr int kSide = 400;

std::vector<std::string> g_road;

class RoadSink : public orvtest::QualitySink {
 public:
  int OnFrame() override {
    g_road.push_back("OnFrame");
    return 0;
  }
  int OnloadFinished() override {
    g_road.push_back("OnloadFinished");
    return 0;
  }
};

class RenderWindowRoad : public orvtest::AppPictureFixture {
 protected:
  RenderWindowRoad() : AppPictureFixture(ORV_RESOURCES_DIR) {}
  void SetUp() override {
    AppPictureFixture::SetUp();
    ResetCarbonState();
    g_road.clear();
    ASSERT_TRUE(orvtest::UseTempHome(home.file("home")));
    // The engine's own entries, the frame's three logged on their way.
    table = LomixEngineEntries();
    // The lambda captures nothing, so it reaches the log through the global. It forwards to the
    // engine's own entries and not to this table, which would call itself without end.
    table.Render = [](_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix, double nearClip) {
      g_road.push_back("Render");
      return LomixEngineEntries().Render(viewpoint, matrix, nearClip);
    };
    table.ViewRender = [] {
      g_road.push_back("ViewRender");
      return LomixEngineEntries().ViewRender();
    };
    table.ScreenToWorld = [](int x, int y, _LomixVec* point, int* type, void** object, unsigned long flags) {
      g_road.push_back("ScreenToWorld");
      return LomixEngineEntries().ScreenToWorld(x, y, point, type, object, flags);
    };
    SetLomixEntries(&table);
    ASSERT_EQ(NP_GetEntryPoints(&funcs), NPERR_NO_ERROR);
    ASSERT_EQ(NP_Initialize(browser.Funcs()), NPERR_NO_ERROR);
    // Window and plug-in cover the same square from the origin, so a host position is also a
    // position in the view.
    host.PlaceWindow(0, 0, kSide, kSide);
    host.PlacePlugin(0, 0, kSide, kSide);
    ASSERT_EQ(instance.New(), NPERR_NO_ERROR);
    ASSERT_EQ(instance.SetWindow(&host), NPERR_NO_ERROR);
    _Module.SetSite(&sink);
  }
  void TearDown() override {
    _Module.SetSite(nullptr);
    instance.Destroy();
    NP_Shutdown();
    // The table is a member of the fixture, so its pointer is withdrawn before the fixture dies,
    // but only after the plug-in has shut down.
    SetLomixEntries(nullptr);
    AppPictureFixture::TearDown();
  }

  tLomixEntries table{};
  orvtest::TempDir dir, home;
  CBrowser browser;
  NPPluginFuncs funcs;
  CHostWindow host;
  // Only the address is taken here; SetUp fills the functions before New is called.
  CPluginInstance instance{&funcs};
  RoadSink sink;
};

TEST_F(RenderWindowRoad, TheFirstFramePicksNothingAndLaterFramesFollowTheRoad) {
  CHostInput& input = *instance.Input();
  // No project: idle events draw nothing.
  input.MoveTo(kSide / 2, kSide / 2);
  input.Idle();
  EXPECT_TRUE(g_road.empty());

  const std::string project = dir.file("cells.ovh");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the project is opened.
  std::ofstream(project, std::ios::binary)
      << "[MPT]\nFileName=" << viewdbs::Folder() << "/" << viewdbs::kFlatName
      << "\n[START_POSITION]\nX=512\nY=-512\nHeight=" << orvtest::RampHeight(512) + 700
      << "\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n";
  ASSERT_EQ(OVGetMain()->OnFileOpen(CString(project.c_str())), 1);
  auto* window = OvGetSafeControl<CRenderWnd*>(CONTROL_RENDER_WINDOW);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->WaitsForFirstFrame());
  // Drops whatever opening the project logged, so the next comparison holds one idle event's calls
  // alone.
  g_road.clear();

  input.Idle();
  EXPECT_EQ(g_road, (std::vector<std::string>{"OnFrame", "Render", "OnloadFinished", "ViewRender"}))
      << "the first frame picks nothing and tells the page loading finished after the frame began";
  EXPECT_FALSE(window->WaitsForFirstFrame());
  EXPECT_EQ(window->m_nObjectUnderCursor, CRenderWnd::kNone);

  for (int frame = 0; frame < 3; ++frame) {
    g_road.clear();
    input.Idle();
    EXPECT_EQ(g_road, (std::vector<std::string>{"ScreenToWorld", "OnFrame", "Render", "ViewRender"}))
        << "frame " << frame;
  }
  // The cursor off the view: no pick.
  g_road.clear();
  // No idle event follows: the move itself brings the frame. With a side of 400, x is 440 and
  // outside, while y stays at 200.
  input.MoveTo(kSide + 40, kSide / 2);
  EXPECT_EQ(g_road, (std::vector<std::string>{"OnFrame", "Render", "ViewRender"}));
  // The message is evaluated only on failure, so front() is not reached while the list is empty.
  EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
}  // namespace render_window_road_test
