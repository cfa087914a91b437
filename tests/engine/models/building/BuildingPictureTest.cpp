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
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"

namespace {

using orvtest::OpenGLWorldFixture;

constexpr int kWidth = 160, kHeight = 120;
constexpr uint32_t kGreySky = 0xFF808080u;
const Rgba kGrey{0x80, 0x80, 0x80, 0xFF};

struct tPixel {
  double x, y;
};

class BuildingPicture : public testing::Test {
 protected:
  BuildingPicture() : gl(kWidth, kHeight) {}
  void SetUp() override {
    ASSERT_EQ(gl.Start(), 0);
    g_pGraphicsManager = &gl.world;
    gl.world.m_PolygonalEngine = 1;
    gl.world.m_BaseFogStart = 1e7, gl.world.m_BaseFogEnd = 2e7;  // no fog unless a test sets one
    gl.world.UpdateFog();
    gl.world.SetSkyColor(kGreySky);
    gl.world.m_NearPlane = 1, gl.world.m_FarPlane = 1000;
    gl.world.SetProjection();
    layer.m_pRenderDevice = gl.world.m_pRenderDevice;
  }
  void TearDown() override {
    layer.RemoveAllBuildings();
    ResetGraphicsManagerGlobals();
  }

  // A camera at height h over the origin, looking down by the given angle
  // towards the engine's -z (90: straight down).
  void LookDown(double h, double degrees) {
    const double a = degrees * M_PI / 180;
    const double m[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    _MPTVIEWPOINT vp{};
    vp.height = h;
    gl.world.MoveInWorld(&vp, m);
  }

  // The pixel (from the top left) where an engine point lands, by the
  // matrices OpenGL draws with.
  tPixel Project(double x, double y, double z) const {
    const COpenGLWorld& w = gl.world;
    const double d[4] = {x - w.m_CamPos[0], y - w.m_CamPos[1], -z - w.m_CamPos[2], 1};
    double eye[4] = {}, clip[4] = {};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) eye[r] += w.m_ModelView[4 * c + r] * d[c];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) clip[r] += w.m_Perspective[4 * c + r] * eye[c];
    return {(clip[0] / clip[3] + 1) / 2 * w.m_ViewportWidth, (1 - clip[1] / clip[3]) / 2 * w.m_ViewportHeight};
  }

  // Screen boxes and the one-pass draw; the frame, with OpenGL's error
  // state checked after it.
  SwappedFrame Frame(const std::string& name) {
    gl.Begin();
    layer.CalculateScreenBox();
    gl.world.m_RenderPass = 0;
    layer.DrawPrimitives();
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

  OpenGLWorldFixture gl;
  BuildObj layer{1};
};

testing::AssertionResult ColourNear(const SwappedFrame& frame, tPixel at, Rgba want, int tolerance) {
  const Rgba got = frame.At(int(at.x), int(at.y));
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel (" << int(at.x) << ", " << int(at.y) << ") is (" << int(got.r) << ", "
                                     << int(got.g) << ", " << int(got.b) << "), not (" << int(want.r) << ", "
                                     << int(want.g) << ", " << int(want.b) << ")";
}

// Signed distance in pixels from p to the convex polygon's boundary: positive
// inside.
double InsideBy(const std::vector<tPixel>& polygon, tPixel p) {
  double area = 0;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) area += polygon[i].x * polygon[(i + 1) % n].y - polygon[(i + 1) % n].x * polygon[i].y;
  double inside = 1e300;
  for (size_t i = 0; i < n; ++i) {
    const tPixel &a = polygon[i], &b = polygon[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double cross = ex * (p.y - a.y) - ey * (p.x - a.x);
    inside = std::min(inside, (area > 0 ? cross : -cross) / std::hypot(ex, ey));
  }
  return inside;
}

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
