// The terrain bridge driving the real engine on an offscreen window record:
// start, forced start failure, the frame's guards and presenting, opening
// the cell databases one after another, and the picture and queries of a
// frame of the flat cell database seen straight down.
#include "app/base/bridge/LomixGeneral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/bridge/DefaultLabel.h"
#include "app/base/shared/ComMethodCall.h"
#include "engine/api/geo/LomixGeo.h"
#include "engine/api/picking/LomixPicking.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/lomix/RecordingGraphicsManager.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "wximpl/resource/Resource.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// The flat map's ground height at database x (the ramp from west to east).
double RampHeight(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

class LomixGeneralFrameTest : public ::testing::Test {
 protected:
  LomixGeneralFrameTest() : window(kWidth, kHeight) {}
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    InitResource();  // the string table is read from the folder it finds
    CLomixGeneral::ResetForTests();
    CComMethodCall::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    view.nativeWindow = window.Info();
    view.clientWidth = kWidth;
    view.clientHeight = kHeight;
    app.lomixGeneral = &bridge;
  }
  void TearDown() override {
    if (CLomixGeneral::m_bTerrainLoaded) bridge.UnLoadTerrainFile();
    bridge.Close();
    SetMessageBoxPresenter(nullptr);
    CLomixGeneral::ResetForTests();
  }

  // Frames through Render and DrawView(0) until the resolution percent
  // reads 100 (each frame waits, within a bound, for the blocks it asks
  // for): 0, or the frame's failure, or 1 when the bound passed.
  int DrawComplete(const _MPTVIEWPOINT& camera) {
    GetRenderTimings().dataFromDiskCapMs = 60000;
    LomixMPTGetDataFromDisk(1);
    view.camera[0] = camera.x;
    view.camera[1] = camera.height;
    view.camera[2] = camera.y;
    _MPTVIEWPOINT vp = camera;
    bridge.SetCameraPosition(&vp, nullptr);
    for (int frame = 0; frame < 200; ++frame) {
      vp = camera;
      const int rc = bridge.Render(&vp, nullptr);
      if (rc != 0) return rc;
      bridge.DrawView(0);
      double percent = 0;
      bridge.GetTerrainResolutionPercent(&percent);
      if (percent >= 100) return 0;
    }
    return 1;
  }

  // Opens a database through the bridge and gives the view seam its extent,
  // as the render settings fetch it.
  int Open(const char* name) {
    const int rc = bridge.LoadTerrainFile(lomixdb::Db(name).c_str());
    if (rc == 0) bridge.GetTerrainCoords(&view.extent);
    return rc;
  }

  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
  OffscreenWindow window;
  CLomixGeneral bridge;
  std::vector<std::string> shown;
};

TEST_F(LomixGeneralFrameTest, StartFailureFrameGuardsPresentingAndStop) {
  orvtest::RecordingEntries entries;
  // A graphics manager that fails to start: the engine's text once, the
  // engine left stopped (what the failed start made is shut down at once);
  // a later start succeeds.
  orvtest::CRecordingGraphicsManager::Install(20029);
  EXPECT_EQ(bridge.Init(), 0);
  orvtest::CRecordingGraphicsManager::Uninstall();
  EXPECT_EQ(entries.Count("UnInit"), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string(LomixGetErrorString(20029)));
  EXPECT_EQ(bridge.IsLomixInitialized(), 0);
  ASSERT_EQ(bridge.Init(), 1);
  EXPECT_EQ(bridge.Init(), 0);
  EXPECT_EQ(entries.Count("Initialize"), 2);
  // Without terrain a frame gives -41 without an engine call.
  _MPTVIEWPOINT camera = lomixdb::FlatNadir({5, 5});
  EXPECT_EQ(bridge.Render(&camera, nullptr), CLomixGeneral::kNoTerrain);
  EXPECT_EQ(entries.Count("Render"), 0);
  ASSERT_EQ(Open(viewdbs::kFlatName), 0);
  ASSERT_EQ(DrawComplete(camera), 0);
  // A frame from inside a running frame does nothing.
  int nested = -1;
  entries.hooks["Render"] = [&] {
    _MPTVIEWPOINT again = camera;
    nested = bridge.Render(&again, nullptr);
  };
  const int before = entries.Count("Render");
  _MPTVIEWPOINT vp = camera;
  EXPECT_EQ(bridge.Render(&vp, nullptr), 0);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(entries.Count("Render"), before + 1);
  entries.hooks.clear();
  // A paint before the first frame presents nothing; a frame presents.
  const uint64_t frames = SwappedFrame(window.Port()).FrameCount();
  view.waitsForFirstFrame = true;
  bridge.DrawView(1);
  EXPECT_EQ(SwappedFrame(window.Port()).FrameCount(), frames);
  bridge.DrawView(0);
  EXPECT_GT(SwappedFrame(window.Port()).FrameCount(), frames);
  EXPECT_TRUE(shown.size() == 1u) << shown.back();
  // The project brings the shared default label: a hidden engine label,
  // removed when the terrain closes.
  EXPECT_EQ(bridge.LomixOpenProject(""), 0);
  ASSERT_NE(g_DefaultLabel, nullptr);
  void* label = g_DefaultLabel->GetLomixInstance();
  EXPECT_NE(label, nullptr);
  ASSERT_EQ(entries.Count("LabelSetVisible"), 1);
  EXPECT_EQ(entries.Calls("LabelSetVisible")[0].args,
            (std::vector<double>{orvtest::RecordingEntries::Arg(label), 0}));
  EXPECT_EQ(bridge.UnLoadTerrainFile(), 0);
  EXPECT_EQ(g_DefaultLabel, nullptr);
  ASSERT_EQ(entries.Count("LabelRemove"), 1);
  EXPECT_EQ(entries.Calls("LabelRemove")[0].args[0], orvtest::RecordingEntries::Arg(label));
  EXPECT_EQ(bridge.Close(), 0);
  EXPECT_EQ(bridge.Close(), 0);
  EXPECT_EQ(entries.Count("UnInit"), 2);
  EXPECT_EQ(bridge.IsLomixInitialized(), 0);
}

TEST_F(LomixGeneralFrameTest, DatabasesOpenOneAfterAnother) {
  ASSERT_EQ(bridge.Init(), 1);
  const struct {
    const char* name;
    _MPTVIEWPOINT camera;
    int i, j;           // the cell under the camera
    int displayMethod;  // 2 would take engine type 1 where it is offered
  } rows[] = {
      {viewdbs::kFlatName, lomixdb::FlatNadir({5, 5}), 5, 5, 0},
      {viewdbs::kWideName, lomixdb::FlatNadir({20, 3}), 20, 3, 2},
      {viewdbs::kGlobeName, lomixdb::GlobeNadir({9, 4}), 9, 4, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    orvtest::RecordingEntries entries;
    view.displayMethod = row.displayMethod;
    ASSERT_EQ(Open(row.name), 0);
    EXPECT_EQ(CLomixGeneral::m_bTerrainLoaded, 1);
    EXPECT_EQ(bridge.GetEngineType(), 2) << "the OpenGL world offers the polygonal engine only";
    const auto set = entries.Calls("SetParam");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].args, (std::vector<double>{24, 1.0}));
    ASSERT_EQ(DrawComplete(row.camera), 0);
    // The database now open is the one drawn.
    uint8_t want[3];
    orvtest::CellColour(int((row.i + 0.5) * viewdbs::kCell), int((row.j + 0.5) * viewdbs::kCell), viewdbs::kCell,
                        want);
    const SwappedFrame frame(window.Port());
    EXPECT_TRUE(frame.PixelNear(kWidth / 2, kHeight / 2, Rgba{want[0], want[1], want[2], frame.At(kWidth / 2, kHeight / 2).a}, 2));
    frame.SaveIfTestFailed();
    EXPECT_EQ(bridge.UnLoadTerrainFile(), 0);
    EXPECT_EQ(CLomixGeneral::m_bTerrainLoaded, 0);
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
  // A server name whose open fails: the network flag is set, but answered
  // only while a terrain is loaded.
  shown.clear();
  EXPECT_NE(bridge.LoadTerrainFile("quorr://127.0.0.1:9/x.mpt"), 0);
  EXPECT_EQ(bridge.IsNetworkMPT(), 0);
  CLomixGeneral::m_bTerrainLoaded = 1;
  EXPECT_EQ(bridge.IsNetworkMPT(), 1);
  CLomixGeneral::m_bTerrainLoaded = 0;
  // The failed open is shown, and so is the resolution percent's refusal
  // without a database (parameter writes show their failures).
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("Error -", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1], "Error 20011: ");
}

TEST_F(LomixGeneralFrameTest, TheFlatMapSeenStraightDownShowsEveryCellAndAnswersQueries) {
  ASSERT_EQ(bridge.Init(), 1);
  ASSERT_EQ(Open(viewdbs::kFlatName), 0);
  const _MPTVIEWPOINT camera{512, RampHeight(512) + 700, -512, -90, 0, 0};
  ASSERT_EQ(DrawComplete(camera), 0);
  const SwappedFrame frame(window.Port());
  // Every cell centre in view shows its source colour, where the bridge's
  // projection puts it (within a pixel of the frame's own matrices).
  int probed = 0;
  for (int j = 0; j < viewdbs::kFlatSide / viewdbs::kCell; ++j)
    for (int i = 0; i < viewdbs::kFlatSide / viewdbs::kCell; ++i) {
      const double x = (i + 0.5) * viewdbs::kCell, y = -(j + 0.5) * viewdbs::kCell, h = RampHeight(x);
      double sx = 0, sy = 0;
      int inside = -1;
      EXPECT_EQ(bridge.World2Screen(x, h, y, &sx, &sy, WORLD_TO_SCREEN_IN_WINDOW, &inside), 1);
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, h, y);
      EXPECT_NEAR(sx, p.x, 1.0) << "cell " << i << "," << j;
      EXPECT_NEAR(sy, p.y, 1.0) << "cell " << i << "," << j;
      // The window's test truncates the coordinates towards zero.
      const bool inWindow = std::trunc(sx) >= 0 && std::trunc(sx) < kWidth && std::trunc(sy) >= 0 && std::trunc(sy) < kHeight;
      EXPECT_EQ(inside, inWindow ? 1 : 0) << "cell " << i << "," << j << " at " << sx << "," << sy;
      if (sx < 4 || sx >= kWidth - 4 || sy < 4 || sy >= kHeight - 4) continue;
      uint8_t want[3];
      orvtest::CellColour(int(x), int(-y), viewdbs::kCell, want);
      const int px = int(sx), py = int(sy);
      EXPECT_TRUE(frame.PixelNear(px, py, Rgba{want[0], want[1], want[2], frame.At(px, py).a}, 2))
          << "cell " << i << "," << j << " at " << px << "," << py;
      ++probed;
    }
  EXPECT_GE(probed, 20);
  frame.SaveIfTestFailed();
  // Heights: the ramp's inside the extent, 0.0 outside without asking the
  // engine, and the border asks it.
  orvtest::RecordingEntries entries;
  for (double x : {100.5, 400.5, 900.5}) {
    _MPTVIEWPOINT at{x, 0, -300, 0, 0, 0};
    double height = -1;
    EXPECT_EQ(bridge.GetTerrainHeight(&at, &height, 0, 0, nullptr, 0, nullptr), 0);
    EXPECT_NEAR(height, RampHeight(x), 0.5) << "at " << x;
  }
  const int asked = entries.Count("MPTGetHeight");
  _MPTVIEWPOINT outside{1100, 0, -300, 0, 0, 0};
  double height = -1;
  EXPECT_EQ(bridge.GetTerrainHeight(&outside, &height, 0, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(height, 0.0);
  EXPECT_EQ(entries.Count("MPTGetHeight"), asked);
  _MPTVIEWPOINT border{view.extent.x2, 0, -300, 0, 0, 0};
  bridge.GetTerrainHeight(&border, &height, 0, 0, nullptr, 0, nullptr);
  EXPECT_EQ(entries.Count("MPTGetHeight"), asked + 1);
  void* object = nullptr;
  _MPTVIEWPOINT at{500, 0, -500, 0, 0, 0};
  bridge.GetTerrainHeight(&at, &height, 0, 0, nullptr, 1, &object);
  const auto calls = entries.Calls("MPTGetHeight");
  EXPECT_EQ(calls.back().args[5], 5);
  EXPECT_EQ(calls.back().args[6], 95);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(LomixGeneralFrameTest, APointBehindTheRiseIsNotVisibleAndTheSkyPicksAsSky) {
  ASSERT_EQ(bridge.Init(), 1);
  ASSERT_EQ(Open(viewdbs::kFlatName), 0);
  // A low camera west of the map looking east up the ramp, at a point past
  // the east edge at ground level behind the rise.
  const double eye[3] = {-100, 50, -512}, hidden[3] = {1400, 0, -512}, onRamp[3] = {600, RampHeight(600), -512};
  double pitch = 0, yaw = 0;
  LomixGeoAim(eye, hidden, &pitch, &yaw);
  const _MPTVIEWPOINT camera{eye[0], eye[1], eye[2], pitch + 5, yaw, 0};
  ASSERT_EQ(DrawComplete(camera), 0);
  view.pick = [this](int x, int y, double* point, int* type, void** object) {
    _LomixVec p{0, 0, 0};
    if (bridge.ScreenToWorld(x, y, &p, type, object) != 0) return false;
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    return true;
  };
  for (const double* point : {hidden, onRamp}) {
    const bool isHidden = point == hidden;
    SCOPED_TRACE(isHidden ? "behind the rise" : "on the ramp");
    double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    int inside0 = -1, inside1 = -1;
    const int front0 = bridge.World2Screen(point[0], point[1], point[2], &sx0, &sy0, WORLD_TO_SCREEN_IN_WINDOW, &inside0);
    const int front1 = bridge.World2Screen(point[0], point[1], point[2], &sx1, &sy1, WORLD_TO_SCREEN_VISIBLE, &inside1);
    EXPECT_EQ(front0, 1);
    EXPECT_EQ(front1, 1);
    EXPECT_EQ(inside0, 1) << sx0 << "," << sy0;
    EXPECT_EQ(inside1, isHidden ? 0 : 1);
    EXPECT_EQ(sx1, sx0);
    EXPECT_EQ(sy1, sy0);
  }
  _LomixVec p{0, 0, 0};
  int type = 0x17;
  void* object = nullptr;
  EXPECT_EQ(bridge.ScreenToWorld(kWidth / 2, 2, &p, &type, &object), 0);
  EXPECT_EQ(type, kPickSky);
  SwappedFrame(window.Port()).SaveIfTestFailed();
}

}  // namespace
