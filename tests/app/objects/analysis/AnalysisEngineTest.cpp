// A threat dome computed through the real engine over the flat cell
// database (its ground a ramp from 0 m in the west to 400 m in the east):
// the engine's height queries, geodesy and primitive creation make a mesh
// of range 3000 whose points all lie within the range and whose points
// below the centre inside the database lie on the ramp; the frame is saved
// when ORV_SAVE_PICTURES is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/objects/analysis/ThreatDome.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

double RampHeight(double x) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (x - 0.5) / (viewdbs::kFlatSide - 1);
}

class AnalysisEngineTest : public ::testing::Test {
 protected:
  AnalysisEngineTest() : window(kWidth, kHeight) {}
  void SetUp() override {
    setenv("ORVANDEL_RESOURCES", ORV_RESOURCES_DIR, 1);
    CLomixGeneral::ResetForTests();
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([](const char*, const char*, long) { return 0; });
    view.nativeWindow = window.Info();
    view.clientWidth = kWidth;
    view.clientHeight = kHeight;
    app.lomixGeneral = &bridge;
    ASSERT_EQ(bridge.Init(), 1);
    ASSERT_EQ(bridge.LoadTerrainFile(lomixdb::Db(viewdbs::kFlatName).c_str()), 0);
    bridge.GetTerrainCoords(&view.extent);
    ASSERT_EQ(DrawComplete(), 0);
  }
  void TearDown() override {
    if (CLomixGeneral::m_bTerrainLoaded) bridge.UnLoadTerrainFile();
    bridge.Close();
    SetMessageBoxPresenter(nullptr);
    CLomixGeneral::ResetForTests();
    CSerialNum::ResetForTests();
  }
  int DrawComplete() {
    GetRenderTimings().dataFromDiskCapMs = 60000;
    LomixMPTGetDataFromDisk(1);
    for (int frame = 0; frame < 200; ++frame) {
      _MPTVIEWPOINT vp = camera;
      bridge.SetCameraPosition(&vp, nullptr);
      if (bridge.Render(&vp, nullptr) != 0) return 1;
      bridge.DrawView(0);
      double percent = 0;
      bridge.GetTerrainResolutionPercent(&percent);
      if (percent >= 100) return 0;
    }
    return 1;
  }
  void Save(const std::string& tag) {
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    SwappedFrame(window.Port()).WritePng(std::string(info->test_suite_name()) + "." + info->name() + "." + tag +
                                         ".png");
  }

  orvtest::RecordingApp app;
  orvtest::RecordingView view;
  orvtest::FakeObjectTree tree;
  OffscreenWindow window;
  CLomixGeneral bridge;
  _MPTVIEWPOINT camera{512, 9000, -512, -90, 0, 0};
};

TEST_F(AnalysisEngineTest, DomeOverTheRampStaysWithinItsRangeAndHugsTheSlope) {
  CThreatDome dome;
  dome.m_dX = 512;
  dome.m_dY = -512;
  dome.m_dHeight = 2;
  dome.m_dMinElevation = -10;
  ASSERT_EQ(dome.Draw(1), 1);
  ASSERT_TRUE(dome.IsValid()) << "the mesh was made";
  const std::vector<double>& points = dome.m_Dome.Points();
  const double cx = points[0], ch = points[1], cy = points[2];
  EXPECT_NEAR(ch, RampHeight(512) + 2, 1.5) << "the centre stands on the ground";
  // No point lies beyond the range: no line shoots to the horizon.
  for (size_t i = 0; i < points.size(); i += 3) {
    const double dx = points[i] - cx, dh = points[i + 1] - ch, dy = points[i + 2] - cy;
    ASSERT_LE(std::sqrt(dx * dx + dh * dh + dy * dy), 3000 * 1.001) << "point " << i / 3;
  }
  // The lower edge hugs the slope: the first point each ray adds below the
  // horizon on the rising (east) side lies on the ground.
  int onGround = 0, probed = 0;
  for (size_t i = 6; i < points.size(); i += 3) {
    const double x = points[i], h = points[i + 1], y = points[i + 2];
    if (x < 0 || x > 1023 || y > 0 || y < -1023 || h > ch) continue;
    ++probed;
    onGround += std::fabs(h - RampHeight(x)) < 3;
  }
  EXPECT_GT(probed, 0);
  EXPECT_EQ(onGround, probed) << "points below the centre inside the database lie on the ramp";
  EXPECT_GT(dome.m_Dome.GetNumLines(), 0);
  ASSERT_EQ(DrawComplete(), 0);
  Save("dome");
}

}  // namespace
