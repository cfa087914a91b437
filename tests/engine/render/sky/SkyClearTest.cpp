// The clear colour read back from the frame: by camera height with the light
// off, with the sky off, and tinted by the light ramp at the sun's height.
#include "tests/engine/render/sky/SkyFixture.h"
#include "tests/support/ParamName.h"

namespace skytest {
namespace {

constexpr unsigned long kSkyBgr = 0x00C08040;  // red 0x40, green 0x80, blue 0xC0
constexpr unsigned long kFogBgr = 0x005090D0;  // red 0xD0, green 0x90, blue 0x50
const Rgba kSkyRgba{0x40, 0x80, 0xC0, 0xFF};
const Rgba kSpaceRgba{0x1F, 0x1F, 0x1F, 0xFF};

// A component of the midpoint rule at c: (sky - 0.125) x c + 0.125.
uint8_t Between(uint8_t sky, double c) {
  return static_cast<uint8_t>(((sky / 255.0 - 0.125) * c + 0.125) * 255 + 1e-6);
}

struct tHeightCase {
  const char* what;
  double height;
  Rgba want;
};

class ClearColourByHeight : public SkyFrame, public testing::WithParamInterface<tHeightCase> {};

// Looking straight up, nothing of the band is in view: the frame is the
// clear colour.
TEST_P(ClearColourByHeight, DarkensIntoSpace) {
  const tHeightCase& c = GetParam();
  m_sky.SetSkyColor(kSkyBgr);
  m_sky.SetFogColor(kFogBgr);
  m_world.FlatCameraLooking(c.height, 0, 90);
  const SwappedFrame frame = DrawFrame();
  EXPECT_TRUE(frame.RectNear(0, 0, kWidth, kHeight, c.want, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Heights, ClearColourByHeight,
    testing::Values(tHeightCase{"on the ground", 100, kSkyRgba},
                    tHeightCase{"at 150 km", 150000, kSkyRgba},
                    tHeightCase{"at 325 km", 325000,
                                Rgba{Between(0x40, 0.5), Between(0x80, 0.5), Between(0xC0, 0.5), 0xFF}},
                    tHeightCase{"at 500 km", 500000, kSpaceRgba},
                    tHeightCase{"in space", 600000, kSpaceRgba}),
    orvtest::NameFromWhat());

// With the sky off the clear colour is space's grey at every height, and
// neither the band, the disc nor the bodies are drawn.
TEST_F(SkyFrame, SkyOffClearsToGreyAndDrawsNothing) {
  auto sun = Picture(orvtest::DiscPicture(64, orvtest::kSunRgb));
  m_sky.SetPlanetImage(sun.get(), kSkySun);
  m_sky.SetPlanetTime(Midsummer(), kSkySun);
  m_sky.SetSkyColor(kSkyBgr);
  m_sky.SetFogColor(kFogBgr);
  m_sky.SetLight(1, 1, 1, 0);
  m_sky.SetSky(0);
  double dir[3];
  SunDirection(Midsummer(), dir);
  LookAlong(dir, 1000);
  m_sky.DrawPrimitives(MakeFrameContext(&m_world));  // drawn before the frame: it must not draw
  const SwappedFrame frame = DrawFrame();
  EXPECT_EQ(m_sky.ClearColour(), CSkyObj::kSpaceColour);
  EXPECT_TRUE(frame.RectNear(0, 0, kWidth, kHeight, kSpaceRgba, 1));
  EXPECT_EQ(sun->binds, 0);
}

struct tTintCase {
  const char* what;
  double sunHeight;  // the cosine of the sun's angle from the camera's zenith
};

class ClearColourTint : public SkyFrame, public testing::WithParamInterface<tTintCase> {};

// On the ground (weight 1) each component becomes v x entry / 256 with the
// ramp entry of the sun's height.
TEST_P(ClearColourTint, FollowsTheRampEntryOfTheSunsHeight) {
  const double s = GetParam().sunHeight;
  m_sky.SetSkyColor(kSkyBgr);
  m_sky.SetLight(1.0, 0.8, 0.6, 0);
  m_world.SetLightPosition(0, s, std::sqrt(1 - s * s));
  m_world.FlatCameraLooking(100, 0, 90);
  const SwappedFrame frame = DrawFrame();
  const int index = 255 + static_cast<int>(255 * s);
  const double q = 1 - std::fmax(0, (index - 255) / 255.0 + 0.2) / 1.2;
  const double f = 255 * (1 - 0.75 * std::pow(q, 8));
  const Rgba want{static_cast<uint8_t>(0x40 * static_cast<unsigned>(f * 1.0) / 256.0),
                  static_cast<uint8_t>(0x80 * static_cast<unsigned>(f * 0.8) / 256.0),
                  static_cast<uint8_t>(0xC0 * static_cast<unsigned>(f * 0.6) / 256.0), 0xFF};
  EXPECT_TRUE(frame.PixelNear(kWidth / 2, kHeight / 2, want, 1));
  EXPECT_TRUE(frame.PixelNear(5, 5, want, 1));
}

INSTANTIATE_TEST_SUITE_P(SunHeights, ClearColourTint,
                         testing::Values(tTintCase{"sun overhead", 1.0}, tTintCase{"sun high", 0.5},
                                         tTintCase{"sun setting", 0.0}, tTintCase{"night", -0.5}),
                         orvtest::NameFromWhat());

}  // namespace
}  // namespace skytest
