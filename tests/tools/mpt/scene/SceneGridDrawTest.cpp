// A scene of 1,000 objects of every kind, placed through the engine
// interface as the scene tools place them, loads and draws over the flat
// cell database; removed again, it leaves the bare terrain's picture (the
// painted polygons and holes are taken out of the terrain blocks again).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/xwrite/XWriter.h"
#include "tools/mpt/scene/SceneGrid.h"
#include "tools/mpt/scene/SceneLomixCalls.h"
#include "tools/mpt/scene/ScenePlacement.h"
#include "wximpl/util/LayerInit.h"

namespace {

using mptscene::eSceneKind;

constexpr int kW = 160, kH = 120;
const _MPTVIEWPOINT kCamera{512, 700, -80, -40, 180, 0};

std::vector<Rgba> Pixels(const SwappedFrame& f) {
  std::vector<Rgba> p;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) p.push_back(f.At(x, y));
  return p;
}

int Differing(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
  return n;
}

TEST(SceneGridDraw, ThousandObjectsOfEveryKindDrawAndLeaveNoTraceWhenRemoved) {
  // Label texts are measured and drawn with the toolkit's fonts.
  ASSERT_EQ(WxImplInitialize(), 1);
  ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  orvtest::TempDir dir;
  ASSERT_TRUE(WriteXFile(dir.file("cube.x"), CubeScene(32)));
  orvtest::tLomixOptions o;
  o.width = kW, o.height = kH;
  {
    orvtest::LomixSession session(o);
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(viewdbs::Folder() + "/" + viewdbs::kFlatName), 0) << session.Error();
    ASSERT_EQ(session.DrawComplete(kCamera), 0) << session.Error();
    const std::vector<Rgba> bare = Pixels(session.Frame());

    mptscene::tGridScene grid;
    grid.kinds = {eSceneKind::kPolygon, eSceneKind::kPolyline, eSceneKind::kCircle, eSceneKind::kPoint,
                  eSceneKind::kBuilding, eSceneKind::kLabel,   eSceneKind::kModel,  eSceneKind::kHole};
    grid.count = 1000;
    grid.x0 = 112, grid.x1 = 912, grid.y0 = -112, grid.y1 = -912;
    grid.ground = [](double x, double) {
      return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * x / viewdbs::kFlatSide;
    };
    grid.model = dir.file("cube.x");
    const std::vector<mptscene::tSceneObject> objects = mptscene::GridScene(grid);
    ASSERT_EQ(objects.size(), 1000u);
    const mptscene::tSceneCalls calls = mptscene::LomixSceneCalls();
    std::vector<mptscene::tPlacedObject> placed;
    std::string error;
    ASSERT_EQ(mptscene::PlaceScene(objects, "", calls, &placed, &error), 0) << error;
    EXPECT_EQ(placed.size(), 1000u);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(session.DrawComplete(kCamera), 0) << session.Error();
    const SwappedFrame withScene = session.Frame();
    if (std::getenv("ORV_SAVE_PICTURES")) withScene.WritePng("SceneGridDraw.scene.png");
    // The objects cover a good part of the view.
    EXPECT_GT(Differing(bare, Pixels(withScene)), kW * kH / 10);

    mptscene::RemoveScene(calls, &placed);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(session.DrawComplete(kCamera), 0) << session.Error();
    const SwappedFrame after = session.Frame();
    EXPECT_EQ(Differing(bare, Pixels(after)), 0);
    if (testing::Test::HasFailure()) after.SaveIfTestFailed();
  }
  WxImplUninitialize();
}

}  // namespace
