// The terrain engine on the real parts, offscreen: a database opened by name
// through the engine's database functions, the engine from the installed
// factory, frames run by the objects manager with the terrain visual object.
// The databases are built once per build and shared (SetUpTestSuite).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/terrain/MPTPolygonalEngine.h"
#include "tests/engine/render/mptengine/TerrainScene.h"

namespace orvtest {
namespace {

constexpr int kW = 320, kH = 240;

class TerrainEngineRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    flatPath = FlatCellDatabase();
    globePath = GlobeCellDatabase();
  }

  static std::string flatPath, globePath;
  TerrainScene scene{kW, kH};
};
std::string TerrainEngineRender::flatPath, TerrainEngineRender::globePath;

TEST_F(TerrainEngineRender, FlatOverheadShowsTheCells) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  const _MPTVIEWPOINT vp{256, 300, -256, -90, 0, 0};
  for (int i = 0; i < 8; ++i) scene.Frame(vp);
  const SwappedFrame frame = scene.Frame(vp);
  frame.SaveIfTestFailed();
  const Rgba centre = frame.At(kW / 2, kH / 2);
  EXPECT_TRUE(frame.PixelNear(kW / 2, kH / 2, Shown(CellColour(4, 4)), 2))
      << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
  frame.WritePng("/tmp/i32a-flat.png");
}

TEST_F(TerrainEngineRender, GlobeNadirShowsTheCell) {
  ASSERT_EQ(scene.Open(globePath), 0);
  const _MPTVIEWPOINT vp{10, 3e6, 20, -90, 0, 0};
  for (int i = 0; i < 8; ++i) scene.Frame(vp);
  const SwappedFrame frame = scene.Frame(vp);
  frame.SaveIfTestFailed();
  frame.WritePng("/tmp/i32a-globe.png");
  const int cx = int((10 + 180) / 360.0 * kGlobeW) / kGlobeCell, cy = int((90 - 20) / 180.0 * kGlobeH) / kGlobeCell;
  EXPECT_TRUE(frame.PixelNear(kW / 2, kH / 2, Shown(CellColour(cx, cy)), 2));
}

}  // namespace
}  // namespace orvtest
