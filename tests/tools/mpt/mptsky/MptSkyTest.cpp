// The sky that mptview sets up, drawn by the objects manager on the OpenGL
// world offscreen with pictures made here: the sun and the moon from PNG
// files at their places for the time, the band over the horizon, the halo
// around the sun, and the reasons it cannot be set up.
#include "tools/mpt/mptview/MptSky.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/scene/SceneVisuals.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/support/sky/SceneFrame.h"
#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyProbes.h"
#include "tests/support/sky/SkyTimes.h"

namespace orvtest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class MptSky : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_EQ(fixture.Start(), 0);
    // A flat map in left-handed coordinates (north-up, as mptbuild makes it).
    fixture.world.m_LeftHanded = 1;
    g_pGraphicsManager = &fixture.world;
    InstallSkyVisual();
    objects = std::make_unique<CLomixObjectsManager>();
    std::filesystem::create_directories(kFolder);
    ASSERT_TRUE(WritePicturePng(DiscPicture(64, kSunRgb), SunPng()));
    ASSERT_TRUE(WritePicturePng(DiscPicture(64, kMoonRgb), MoonPng()));
  }

  void TearDown() override {
    objects.reset();
    CLomixObjectsManager::ResetVisualMakers();
    ResetGraphicsManagerGlobals();
  }

  static std::string SunPng() { return std::string(kFolder) + "/sun.png"; }
  static std::string MoonPng() { return std::string(kFolder) + "/moon.png"; }

  // A camera over the flat map at the height, looking along the direction
  // (a unit vector not straight up or down).
  void LookAlong(double height, const double f[3]) {
    double r[3] = {f[2], 0, -f[0]};
    const double l = std::hypot(r[0], r[2]);
    for (double& v : r) v /= l;
    const double u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const _MPTVIEWPOINT vp = {0, height, 0, 0, 0, 0};
    const double matrix[9] = {r[0], r[1], r[2], u[0], u[1], u[2], f[0], f[1], f[2]};
    fixture.world.MoveInWorld(&vp, matrix);
  }

  SwappedFrame Frame() { return SceneFrame(*objects, fixture.world, fixture.window); }

  static constexpr const char* kFolder = "mptsky-pictures";
  OpenGLWorldFixture fixture{kWidth, kHeight};
  std::unique_ptr<CLomixObjectsManager> objects;
  CMptSky view;
};

TEST(MptSkyOptions, AreReadFromTheCommandLine) {
  const struct {
    std::vector<const char*> args;
    int took;
    bool enabled;
    int64_t time;
    const char* sun;
    const char* error;
  } cases[] = {
      {{"--sky"}, 1, true, 0, "", ""},
      {{"--time", "961608000"}, 2, false, 961608000, "", ""},
      {{"--time", "0"}, 2, false, 0, "", ""},
      {{"--sun", "a.png"}, 2, false, 0, "a.png", ""},
      {{"--moon", "b.png"}, 2, false, 0, "", ""},
      {{"--level", "3"}, 0, false, 0, "", ""},
      {{"--time"}, -1, false, 0, "", "--time needs a value"},
      {{"--sun"}, -1, false, 0, "", "--sun needs a value"},
      {{"--time", "-5"}, -1, false, 0, "", "--time takes whole seconds from 0 (0 is now), not -5"},
      {{"--time", "12s"}, -1, false, 0, "", "--time takes whole seconds from 0 (0 is now), not 12s"},
      {{"--time", "99999999999999999999"}, -1, false, 0, "",
       "--time takes whole seconds from 0 (0 is now), not 99999999999999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    tMptSkyOptions options;
    std::string error;
    EXPECT_EQ(ParseMptSkyOption(static_cast<int>(argv.size()), argv.data(), 0, &options, &error), c.took);
    EXPECT_EQ(options.enabled, c.enabled);
    EXPECT_EQ(options.time, c.time);
    EXPECT_EQ(options.sunPng, c.sun);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(MptSky, SaysWhyItCannotStart) {
  std::ofstream(std::string(kFolder) + "/text.png") << "not a picture";
  const struct {
    const char* sun;
    const char* moon;
    int allowed;
    std::string error;
  } cases[] = {
      {"mptsky-pictures/none.png", "", 1, "cannot read the sun picture mptsky-pictures/none.png: no such file"},
      {"", "mptsky-pictures/text.png", 1, "cannot read the moon picture mptsky-pictures/text.png: not a readable PNG"},
      {"", "", 0, "the engine does not allow a sky"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    fixture.world.m_SkyAllowed = c.allowed;
    CMptSky sky;
    tMptSkyOptions options;
    options.enabled = true;
    options.sunPng = c.sun;
    options.moonPng = c.moon;
    EXPECT_EQ(sky.Start(objects.get(), options), c.error);
  }
}

TEST_F(MptSky, StaysOffUnlessAsked) {
  EXPECT_EQ(view.Start(objects.get(), tMptSkyOptions{}), "");
  EXPECT_EQ(view.Sky(), nullptr);
  EXPECT_EQ(objects->GetObject(kVisualSky, 0), nullptr);
}

// At sunset, low over the map, looking at the sun: the sun's picture at the
// sun's place and size, and the halo centred on the sun. The moon has no picture and is not drawn.
TEST_F(MptSky, SunsetShowsTheSunTheBandAndTheHalo) {
  tMptSkyOptions options;
  options.enabled = true;
  options.time = MidsummerEvening();
  options.sunPng = SunPng();
  ASSERT_EQ(view.Start(objects.get(), options), "");
  CSkyObj* sky = view.Sky();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->GetPlanetImage(kSkyMoon), nullptr);
  double sun[3];
  sky->BodyDirection(kSkySun, sun);
  ASSERT_GT(sun[1], 0.1);  // above the horizon
  LookAlong(1000, sun);
  const SwappedFrame frame = Frame();

  EXPECT_NEAR(sky->SunScreen()[0], kWidth / 2.0, 1);
  EXPECT_NEAR(sky->SunScreen()[1], kHeight / 2.0, 1);
  // Field 1: the projection scale is the width; the sun at 8 times its size.
  EXPECT_NEAR(sky->SunRadius(), kWidth * 0.00930481158301502 * 8 * 0.5, 1e-3);
  const tPixels pixels = PixelsOf(frame);
  EXPECT_TRUE(SunDrawnAtItsPlace(pixels, SunShotOf(*sky), RgbaOfArgb(0xFF000000u | kSunRgb)));
  EXPECT_TRUE(HaloCentredOnTheSun(pixels, SunShotOf(*sky), 40, false));
  EXPECT_TRUE(HaloCentredOnTheSun(pixels, SunShotOf(*sky), 100, false));
  frame.SaveIfTestFailed();
}

// With the light off the band has the haze colour itself just above the
// horizon and fades to the clear colour over its width (450 km up, where
// the band is narrow enough to see it end).
TEST_F(MptSky, UnlitBandHasTheHazeColourAndFadesUpwards) {
  tMptSkyOptions options;
  options.enabled = true;
  options.time = MidsummerEvening();
  ASSERT_EQ(view.Start(objects.get(), options), "");
  view.Sky()->SetLight(-1, -1, -1, 0);
  const double h = 450000, r0 = std::sqrt(h * (2 * kEarthRadius + h)) * kEarthRadius / (kEarthRadius + h);
  const double p = std::atan2(h, r0);
  const double ahead[3] = {0.6 * std::cos(p), -std::sin(p), 0.8 * std::cos(p)};
  LookAlong(h, ahead);
  const SwappedFrame frame = Frame();
  const tHorizonPoint at = FlatHorizonAhead(fixture.world, 0.6, 0.8);
  ASSERT_GT(at.width, 20);
  ASSERT_LT(at.width, kHeight / 2);
  const Rgba haze{0xE0, 0xE8, 0xF0, 0xFF};
  EXPECT_TRUE(BandFadesUpwards(PixelsOf(frame), at, RgbaOfArgb(fixture.world.m_SkyColor), &haze));
  frame.SaveIfTestFailed();
}

// The moon's picture stands at the moon's place, even below the horizon
// (the sky draws it over its ground disc).
TEST_F(MptSky, TheMoonFromItsPicture) {
  tMptSkyOptions options;
  options.enabled = true;
  options.time = Midsummer();
  options.moonPng = MoonPng();
  ASSERT_EQ(view.Start(objects.get(), options), "");
  double moon[3];
  view.Sky()->BodyDirection(kSkyMoon, moon);
  LookAlong(1000, moon);
  const SwappedFrame frame = Frame();
  const Rgba colour = RgbaOfArgb(0xFF000000u | kMoonRgb);
  EXPECT_TRUE(frame.PixelNear(kWidth / 2, kHeight / 2, Rgba{colour.r, colour.g, colour.b,
                                                              frame.At(kWidth / 2, kHeight / 2).a}, 3));
  frame.SaveIfTestFailed();
}

}  // namespace
}  // namespace orvtest
