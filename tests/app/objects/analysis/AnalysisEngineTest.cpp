// A threat dome computed through the real engine over the flat cell
// database (its ground a ramp from 0 m in the west to 400 m in the east):
// the engine's height queries, geodesy and primitive creation make a mesh
// of range 3000 whose points all lie within the range and whose points
// below the centre inside the database lie on the ramp, drawn red within
// the projection of its range sphere; and a line of sight with one visible
// and one hidden target, drawn green and red. The frames are saved when
// ORV_SAVE_PICTURES is set or a test fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/bridge/LomixGeneral.h"
#include "app/objects/analysis/LineOfSight.h"
#include "app/objects/analysis/ThreatDome.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

bool Red(const Rgba& p) { return p.r > 200 && p.g < 40 && p.b < 40; }
bool Green(const Rgba& p) { return p.g > 200 && p.r < 40 && p.b < 40; }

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
  SwappedFrame frame(window.Port());
  // The projection of the range sphere: its farthest projected point from
  // the projected centre.
  const orvtest::tScreenPixel centre = orvtest::ProjectToPixel(cx, ch, cy);
  double bound = 0;
  for (int e = 0; e <= 90; e += 2)
    for (int a = 0; a < 360; a += 5) {
      const double r = 3000 * std::cos(e * M_PI / 180), up = 3000 * std::sin(e * M_PI / 180);
      const orvtest::tScreenPixel p =
          orvtest::ProjectToPixel(cx + r * std::sin(a * M_PI / 180), ch + up, cy + r * std::cos(a * M_PI / 180));
      bound = std::max(bound, std::hypot(p.x - centre.x, p.y - centre.y));
    }
  int red = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Red(frame.At(x, y))) {
        ++red;
        outside += std::hypot(x - centre.x, y - centre.y) > bound + 2;
      }
  EXPECT_GT(red, 200) << "the dome's lines show";
  EXPECT_EQ(outside, 0) << "red pixels beyond the range sphere's projection (radius " << bound << ")";
  Save("dome");
}

TEST_F(AnalysisEngineTest, LineOfSightVisibleGreenHiddenRed) {
  camera = {512, RampHeight(512) + 900, -512, -90, 0, 0};
  const double hObs = RampHeight(300) + 20, hA = RampHeight(700) + 5, hB = RampHeight(300) + 5;
  char record[512];
  // Observer in the west; target 1 east (visible), target 2 south (hidden).
  std::snprintf(record, sizeof record, "(LOS) 2 0 20 5 300 %f -400 700 %f -400 300 %f -700 1 0", hObs, hA, hB);
  CLineOfSight sight;
  ASSERT_EQ(sight.Load(CString(record)), 1);
  ASSERT_EQ(DrawComplete(), 0);
  SwappedFrame frame(window.Port());
  // Points along a line, each found in its colour within a pixel.
  auto along = [&](double x0, double h0, double y0, double x1, double h1, double y1, bool (*colour)(const Rgba&)) {
    int hits = 0, probes = 0;
    for (int k = 2; k <= 8; ++k) {
      const double t = k / 10.0;
      const orvtest::tScreenPixel p =
          orvtest::ProjectToPixel(x0 + t * (x1 - x0), h0 + t * (h1 - h0), y0 + t * (y1 - y0));
      ++probes;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = colour(frame.At(int(std::lround(p.x)) + dx, int(std::lround(p.y)) + dy));
      hits += found;
    }
    return hits == probes;
  };
  EXPECT_TRUE(along(300, hObs, -400, 700, hA, -400, Green)) << "the visible line is green";
  EXPECT_TRUE(along(300, hObs, -400, 300, hB, -700, Red)) << "the hidden line is red";
  Save("sight");
}

}  // namespace
