// The sky as the objects manager's visual type 1 on the OpenGL world,
// offscreen: the installed maker makes it, the frame clears to its colour of
// the moment, and the sun's screen picture is drawn where the sky puts it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/render/screen/LomixExternalTexture.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/sky/dome/SkyExternalImage.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/scene/SceneVisuals.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/support/sky/SceneFrame.h"
#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyTimes.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 192;

using orvtest::Midsummer;

class SkyVisual : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_EQ(fixture.Start(), 0);
    g_pGraphicsManager = &fixture.world;
    InstallSkyVisual();
    objects = std::make_unique<CLomixObjectsManager>();
    sky = dynamic_cast<CSkyObj*>(objects->CreateVisualObject(kVisualSky));
    ASSERT_NE(sky, nullptr);
    sky->SetSky(1);
    sky->SetSkyColor(0xE0A040);  // 0x00BBGGRR: red 0x40, green 0xA0, blue 0xE0
  }

  void TearDown() override {
    objects.reset();
    CLomixObjectsManager::ResetVisualMakers();
    ResetGraphicsManagerGlobals();
  }

  // A camera over the flat map at the height, turned by the rows of right,
  // up and forward axes.
  void Camera(double height, const double axes[3][3]) {
    const _MPTVIEWPOINT vp = {0, height, 0, 0, 0, 0};
    double matrix[9];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) matrix[3 * r + c] = axes[r][c];
    fixture.world.MoveInWorld(&vp, matrix);
  }

  SwappedFrame Frame() { return orvtest::SceneFrame(*objects, fixture.world, fixture.window); }

  orvtest::OpenGLWorldFixture fixture{kWidth, kHeight};
  std::unique_ptr<CLomixObjectsManager> objects;
  CSkyObj* sky = nullptr;
};

// Looking straight up, nothing of the band or disc reaches the view: the
// frame shows the clear colour alone.
constexpr double kUp[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};

// Through the visual-object interface: the sky's intersection box reads as
// loaded.
TEST_F(SkyVisual, TheIntersectionBoxReadsAsLoaded) {
  UvisObj* visual = sky;
  tBBoxReturn box{0};
  EXPECT_EQ(visual->LoadIntersectBBox(0, &box), 0);
  EXPECT_EQ(box.loaded, 1);
  EXPECT_EQ(visual->LoadIntersectBBox(0, nullptr), 0);
}

TEST_F(SkyVisual, TheFramesClearColourFollowsTheCameraHeight) {
  const struct {
    double height;
    Rgba colour;
  } cases[] = {
      {150000, Rgba{0x40, 0xA0, 0xE0, 0xFF}},  // the sky's colour
      // Halfway to space: each channel halfway to 0x1F from the sky's.
      {325000, Rgba{0x2F, 0x5F, 0x7F, 0xFF}},
      {500000, Rgba{0x1F, 0x1F, 0x1F, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    Camera(c.height, kUp);
    const SwappedFrame frame = Frame();
    EXPECT_TRUE(frame.RectNear(0, 0, kWidth, kHeight / 4, c.colour, 2));
    frame.SaveIfTestFailed();
  }
}

TEST_F(SkyVisual, TheSunsScreenPictureIsDrawnAtTheSunsPlace) {
  const orvtest::tSkyPicture disc = orvtest::SquarePicture(64, orvtest::kSunRgb);
  std::vector<uint8_t> bgra(disc.rgba.size());
  for (size_t i = 0; i < bgra.size(); i += 4) {
    bgra[i] = disc.rgba[i + 2];
    bgra[i + 1] = disc.rgba[i + 1];
    bgra[i + 2] = disc.rgba[i];
    bgra[i + 3] = disc.rgba[i + 3];
  }
  CLomixExternalTexture picture;
  ASSERT_EQ(picture.Load(bgra.data(), disc.side, disc.side, disc.side * 4), 0);
  CSkyExternalImage image(&picture);
  sky->SetPlanetImage(&image, kSkySun);
  sky->SetPlanetTime(Midsummer(), kSkySun);
  sky->SetPlanetScale(40, kSkySun);

  // The sun's direction: where the sky places it, seen from the map's origin.
  Camera(1000, kUp);
  Frame();
  double sun[3];
  std::copy_n(fixture.world.m_SunDirection, 3, sun);
  // A camera looking along it: right is horizontal, up completes the frame.
  double right[3] = {sun[2], 0, -sun[0]};
  const double l = std::hypot(right[0], right[2]);
  ASSERT_GT(l, 0);
  for (double& v : right) v /= l;
  const double up[3] = {sun[1] * right[2] - sun[2] * right[1], sun[2] * right[0] - sun[0] * right[2],
                        sun[0] * right[1] - sun[1] * right[0]};
  const double axes[3][3] = {{right[0], right[1], right[2]}, {up[0], up[1], up[2]}, {sun[0], sun[1], sun[2]}};
  Camera(1000, axes);
  const SwappedFrame frame = Frame();

  const float* at = sky->SunScreen();
  ASSERT_GT(at[2], 0);
  EXPECT_NEAR(at[0], kWidth / 2.0, 2);
  EXPECT_NEAR(at[1], kHeight / 2.0, 2);
  ASSERT_GT(sky->SunRadius(), 3);
  EXPECT_TRUE(frame.PixelNear(kWidth / 2, kHeight / 2, Rgba{0xFF, 0xE0, 0x40, frame.At(kWidth / 2, kHeight / 2).a}, 3));
  frame.SaveIfTestFailed();
}

}  // namespace
