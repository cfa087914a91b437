// Buildings drawn through the OpenGL world offscreen and read back. The
// expected pixels come from projecting the building's corners by hand with
// the matrices the world hands to OpenGL (model-view, perspective,
// viewport), not from the engine's own projection. Every frame is written as
// PNG to the working directory, for a look.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/models/building/BuildObj.h"
#include "engine/models/building/Building.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/render/TestFrame.h"
#include "tests/support/render/WorldPictureTest.h"

namespace building_picture_test {
namespace {

using orvtest::ColourNear;
using orvtest::InsideBy;
using orvtest::tPixel;

constexpr int kWidth = 160, kHeight = 120;
const Rgba kGrey{0x80, 0x80, 0x80, 0xFF};

class BuildingPicture : public orvtest::WorldPictureTest<> {
 protected:
  BuildingPicture() : WorldPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPicture());
    layer.m_pRenderDevice = gl.world.m_pRenderDevice;
  }
  void TearDown() override {
    layer.RemoveAllBuildings();
    EndPicture();
  }

  // Screen boxes and the one-pass draw; the frame, with OpenGL's error
  // state checked after it.
  SwappedFrame Frame(const std::string& name) {
    gl.Begin();
    layer.CalculateScreenBox(orvtest::FrameFor(gl.world, layer));
    gl.world.m_RenderPass = tRenderPass::kOnePass;
    layer.DrawPrimitives(orvtest::FrameFor(gl.world, layer));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
    SwappedFrame frame = gl.End();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
    frame.WritePng(name + ".png");
    return frame;
  }

  // A building over the footprint's corners (x, z in the engine frame) from
  // height 0 to top.
  CBuilding* Prism(const std::vector<std::pair<double, double>>& corners, double top) {
    std::vector<double> p;
    for (auto [x, z] : corners) p.insert(p.end(), {x, top, z});
    for (auto [x, z] : corners) p.insert(p.end(), {x, 0.0, z});
    CBuilding* b = nullptr;
    EXPECT_EQ(layer.AddBuilding(&b, int(p.size() / 3), p.data(), nullptr), 0);
    return b;
  }
  // A box over x0..x1, z0..z1, its roof listed counter-clockwise.
  CBuilding* Box(double x0, double z0, double x1, double z1, double top) {
    return Prism({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, top);
  }

  BuildObj layer{1};
};

TEST_F(BuildingPicture, RoofSeenFromAboveCoversItsProjectedOutline) {
  LookDown(100, 90);
  gl.world.SetLightPosition(0, 1, 0);  // the roof at full light
  CBuilding* b = Box(-12, -8, 8, 10, 30);
  b->SetWallColor(4, 0.2, 0.4, 1.0, 1);  // the roof
  const SwappedFrame frame = Frame("BuildingPicture.RoofFromAbove");
  const std::vector<tPixel> roof = {Project(-12, 30, -8), Project(8, 30, -8), Project(8, 30, 10), Project(-12, 30, 10)};
  const Rgba blue{51, 102, 255, 0xFF};
  int inside = 0, outside = 0, wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double by = InsideBy(roof, {x + 0.5, y + 0.5});
      if (std::fabs(by) < 1) continue;  // an edge may lie within a pixel
      // From above the walls lie inside the roof's outline: everything
      // outside it is background.
      const bool ok = by > 0 ? ColourNear(frame, {x + 0.5, y + 0.5}, blue, 2) : ColourNear(frame, {x + 0.5, y + 0.5}, kGrey, 2);
      (by > 0 ? inside : outside) += ok;
      wrong += !ok;
    }
  EXPECT_EQ(wrong, 0) << inside << " roof and " << outside << " background pixels where expected";
  EXPECT_GT(inside, 500);
  frame.SaveIfTestFailed();
}

TEST_F(BuildingPicture, WallFacingTheLightIsLitAndTheWallAtRightAnglesIsSixTenths) {
  LookDown(30, 20);
  // A square standing on a corner ahead of the camera: its two front walls
  // face the camera obliquely from either side.
  CBuilding* b = Prism({{0, -72}, {12, -60}, {0, -48}, {-12, -60}}, 25);
  gl.world.SetLightPosition(1, 0, 1);  // along the outward normal of the right front wall
  b->SetFillColor(200 / 255.0, 200 / 255.0, 200 / 255.0, 1);
  const SwappedFrame frame = Frame("BuildingPicture.ShadedWalls");
  const tPixel lit = Project(6, 12.5, -54), across = Project(-6, 12.5, -54);
  EXPECT_TRUE(ColourNear(frame, lit, Rgba{200, 200, 200, 0xFF}, 3));
  EXPECT_TRUE(ColourNear(frame, across, Rgba{120, 120, 120, 0xFF}, 3));
  // Beside the building, the background.
  EXPECT_TRUE(ColourNear(frame, Project(20, 12.5, -60), kGrey, 2));
  frame.SaveIfTestFailed();
}

TEST_F(BuildingPicture, BuildingBeyondTheFogEndIsNotDrawn) {
  LookDown(30, 20);
  gl.world.m_BaseFogStart = 20, gl.world.m_BaseFogEnd = 40;
  gl.world.UpdateFog();
  gl.world.m_FogColor = 0xFF00FF00u;  // a fogged building would show green
  Box(-10, -80, 10, -60, 25)->SetFillColor(1, 0, 0, 1);
  const SwappedFrame frame = Frame("BuildingPicture.BeyondFog");
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) wrong += !ColourNear(frame, {x + 0.5, y + 0.5}, kGrey, 2);
  EXPECT_EQ(wrong, 0);
  frame.SaveIfTestFailed();
}

}  // namespace
}  // namespace building_picture_test
