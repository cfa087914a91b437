// The band along the horizon, the ground disc and the sun's halo, on a flat
// map and on a globe, at a low oblique camera.
#include <algorithm>

#include "tests/engine/render/sky/SkyFixture.h"
#include "engine/core/math/Constants.h"

namespace skytest {
namespace {

constexpr unsigned long kSkyBgr = 0x00C08040;
constexpr unsigned long kFogBgr = 0x005090D0;
const Rgba kBand{0xD0, 0x90, 0x50, 0xFF};
constexpr double kRingStep = 0.12566370614359174;

struct tScreen {
  double x = 0, y = 0, depth = 0, scale = 0;
};

class SkyBand : public SkyFrame {
 protected:
  void SetUp() override {
    SkyFrame::SetUp();
    m_sky.SetSkyColor(kSkyBgr);
    m_sky.SetFogColor(kFogBgr);
  }

  tScreen Project(const double p[3]) {
    tScreen s;
    m_world.TransformVertex(p[0], p[1], p[2], &s.x, &s.y, &s.depth, &s.scale);
    return s;
  }

  // The horizon radius r0 for a camera at the height.
  static double HorizonRadius(double h) { return std::sqrt(kR * kR - kR * kR * kR * kR / ((kR + h) * (kR + h))); }
};

// Flat map, light off: the ring starts on the x axis and turns towards z;
// its twelfth point lies just right of straight ahead.
TEST_F(SkyBand, FlatBandCarriesTheBandColourAboveTheHorizon) {
  const double h = 1000;
  m_world.FlatCameraLooking(h, 0, -3);
  const SwappedFrame frame = DrawFrame();
  const double r = HorizonRadius(h);
  const double a = 12 * kRingStep;
  const double inner[3] = {r * std::cos(a), 0, r * std::sin(a)};
  const tScreen s = Project(inner);
  ASSERT_GT(s.depth, 0);
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  EXPECT_TRUE(frame.PixelNear(x, y - 3, kBand, 3));
  EXPECT_TRUE(frame.PixelNear(x, y - 100, kBand, 3));  // the band is wide this low
  // Below the horizon the flat ground disc has the band colour too.
  EXPECT_TRUE(frame.PixelNear(x, kHeight - 5, kBand, 1));
}

// A camera looking a tenth of a degree short of straight down over a flat
// map (as a view asked for straight down stands): the ring's points at the
// earth's radius on the far side of the tilt fall behind the camera, while
// their inner points at the horizon stay in front. The disc still covers
// the whole view in the band colour, with no wedge of the clear colour.
TEST_F(SkyBand, FlatDiscCoversAViewNearlyStraightDown) {
  for (const double yaw : {0.0, 90.0, 200.0}) {
    m_world.FlatCameraLooking(7000, yaw, -89.9);
    const SwappedFrame frame = DrawFrame();
    for (const int x : {2, kWidth / 2, kWidth - 3})
      for (const int y : {2, kHeight / 2, kHeight - 3})
        EXPECT_TRUE(RgbNear(frame, x, y, kBand, 1)) << "yaw " << yaw << " at " << x << "," << y;
  }
}

// With the light on, away from the sun's azimuth, the band colour is lit by
// the ramp entry of the sun's height over the ring's point: v x entry / 256.
// The sun stands 30 degrees high towards -z; the ring starts at its azimuth,
// so its 25th point lies straight ahead along +z.
TEST_F(SkyBand, LitBandFollowsTheSunsHeightOverThePoint) {
  const double h = 1000;
  m_sky.SetLight(1.0, 0.8, 0.6, 0);
  m_world.SetLightPosition(0, 0.5, -std::sqrt(0.75));
  m_world.FlatCameraLooking(h, 0, -3);
  const SwappedFrame frame = DrawFrame();
  const double r = HorizonRadius(h);
  const double inner[3] = {0, 0, r};
  const tScreen s = Project(inner);
  ASSERT_GT(s.depth, 0);
  const double c = (0.5 * kR - std::sqrt(0.75) * r) / std::sqrt(kR * kR + r * r);
  const int index = 255 + static_cast<int>(255 * c);
  const double q = 1 - std::fmax(0, (index - 255) / 255.0 + 0.2) / 1.2;
  const double f = 255 * (1 - 0.75 * std::pow(q, 8));
  const auto lit = [&](int v, double light) {
    return static_cast<uint8_t>(v * static_cast<unsigned>(f * light) / 256);
  };
  const Rgba want{lit(kBand.r, 1.0), lit(kBand.g, 0.8), lit(kBand.b, 0.6), 0xFF};
  EXPECT_TRUE(RgbNear(frame, static_cast<int>(s.x), static_cast<int>(s.y) - 3, want, 3));
}

// At 450 km the band's screen width is 0.04 r0 + (R / 2 - 1.04 r0) / 7 at
// the inner point's perspective: the colour fades from the band's to the
// clear colour over that width.
TEST_F(SkyBand, FlatBandFadesToTransparentOverItsWidth) {
  const double h = 450000;
  const double r = HorizonRadius(h);
  m_world.FlatCameraLooking(h, 0, -std::atan2(h, r) * 180 / kPi);
  const SwappedFrame frame = DrawFrame();
  const double a = 12 * kRingStep;
  const double inner[3] = {r * std::cos(a), 0, r * std::sin(a)};
  const tScreen s = Project(inner);
  ASSERT_GT(s.depth, 0);
  const double width = (0.04 * r + (kR / 2 - 1.04 * r) * (500000 - h) / 350000) * s.scale;
  ASSERT_GT(width, 20);
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  const Rgba clear = RgbaOfArgb(m_sky.ClearColour());
  const auto mix = [&](double t) {
    return Rgba{static_cast<uint8_t>(kBand.r + (clear.r - kBand.r) * t),
                static_cast<uint8_t>(kBand.g + (clear.g - kBand.g) * t),
                static_cast<uint8_t>(kBand.b + (clear.b - kBand.b) * t), 0xFF};
  };
  EXPECT_TRUE(RgbNear(frame, x, y - 2, mix(2 / width), 4));
  EXPECT_TRUE(RgbNear(frame, x, static_cast<int>(y - width / 2), mix(0.5), 6));
  EXPECT_TRUE(RgbNear(frame, x, static_cast<int>(y - width - 3), clear, 1));
}

// With the sun at the horizon the band near its azimuth glows warm: the sun
// direction's cosine with the ring's first point (towards the sun) is 0.02,
// so e = 0.04 and k = 0.6 give a glow of (255, (0.12 + 0.4) 255, 0.4 x 255),
// blended in with weight 1 - 0.04 / 0.15 at that point, then lit by the ramp.
TEST_F(SkyBand, TheBandGlowsWarmNearASunAtTheHorizon) {
  const double h = 1000;
  const double r = HorizonRadius(h);
  const double sunHeight = std::asin(0.02) - std::atan2(r, kR);
  // A dark band, far from the glow, shows the blend's weight.
  const Rgba band{0x00, 0x00, 0x20, 0xFF};
  m_sky.SetFogColor(0x00200000);
  m_sky.SetLight(1, 1, 1, 0);
  m_world.SetLightPosition(0, std::sin(sunHeight), -std::cos(sunHeight));
  m_world.FlatCameraLooking(h, 180, -3);
  const SwappedFrame frame = DrawFrame();
  const double inner[3] = {0, 0, -r};
  const tScreen s = Project(inner);
  ASSERT_GT(s.depth, 0);
  ASSERT_NEAR(s.x, kWidth / 2, 2);
  const double c = 0.02, e = 0.04, k = 1 - e / 0.1, w = 1 - e / 0.15;
  const double glow[3] = {255, std::floor((0.2 * k + 1 - k) * 255), std::floor((1 - k) * 255)};
  const int index = 255 + static_cast<int>(255 * c);
  const double q = 1 - std::fmax(0, (index - 255) / 255.0 + 0.2) / 1.2;
  const unsigned f = static_cast<unsigned>(255 * (1 - 0.75 * std::pow(q, 8)));
  const auto channel = [&](int band, double g) {
    const unsigned blended = static_cast<unsigned>(band + (g - band) * w);
    return static_cast<uint8_t>(blended * f / 256);
  };
  const Rgba want{channel(band.r, glow[0]), channel(band.g, glow[1]), channel(band.b, glow[2]), 0xFF};
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  EXPECT_TRUE(RgbNear(frame, x, y - 3, want, 3));
}

// On a globe the ring lies at right angles to the camera's position; the
// ground disc's centre, below the camera, is mid grey.
TEST_F(SkyBand, GlobeDiscIsGreyBelowTheCamera) {
  const double h = 1000;
  m_world.m_LeftHanded = 0;
  m_world.GlobeCamera(0, 0, h, -90, 0);
  const SwappedFrame frame = DrawFrame();
  const orvtest::tHorizonPoint centre = orvtest::GlobeDiscCentre(m_world);
  ASSERT_GT(centre.depth, 0);
  EXPECT_NEAR(centre.x, kWidth / 2, 1);
  EXPECT_NEAR(centre.y, kHeight / 2, 1);
  EXPECT_TRUE(RgbNear(frame, kWidth / 2, kHeight / 2, RgbaOfArgb(CSkyObj::kGlobeDiscColour), 1));
}

TEST_F(SkyBand, GlobeBandLiesAboveTheHorizon) {
  const double h = 1000;
  m_world.m_LeftHanded = 0;
  m_world.GlobeCamera(0, 0, h, -15, 0);
  const SwappedFrame frame = DrawFrame();
  // The camera stands at (0, 0, -(R + h)) looking along +y and down; the
  // ring's point straight ahead is at (0, 0.98 r0, -R^2 / (R + h)).
  const double ahead[3] = {0, 0.98 * HorizonRadius(h), -kR * kR / (kR + h)};
  const tScreen s = Project(ahead);
  ASSERT_GT(s.depth, 0);
  ASSERT_GT(s.y, 10);
  EXPECT_TRUE(RgbNear(frame, kWidth / 2, static_cast<int>(s.y) - 4, kBand, 3));
}

// With the light on the halo is a fan around the sun's screen position, the
// glow half transparent at the centre and clear at the rim. At 600 km the
// horizon is wide and the halo small: R x 1.5e10 / r0 metres at the sun.
TEST_F(SkyBand, HaloIsCentredOnTheSun) {
  const double h = 600000;
  auto sun = Picture(orvtest::DiscPicture(64, orvtest::kSunRgb));
  m_sky.SetPlanetImage(sun.get(), kSkySun);
  m_sky.SetPlanetTime(Midsummer(), kSkySun);
  m_sky.SetLight(1, 1, 1, 0);
  double dir[3];
  SunDirection(Midsummer(), dir);
  m_world.SetLightPosition(dir[0], dir[1], dir[2]);
  LookAlong(dir, h, 60, -40);
  const SwappedFrame frame = DrawFrame();
  const double x = m_sky.SunScreen()[0], y = m_sky.SunScreen()[1];
  ASSERT_NEAR(x, kWidth / 2 + 60, 2);
  ASSERT_NEAR(y, kHeight / 2 + 40, 2);
  const double sunDepth = m_sky.SunScreen()[2];
  const double rim = kR * 15000000000.0 / HorizonRadius(h) * (kWidth / sunDepth);
  ASSERT_GT(rim, 60);
  const Rgba space = RgbaOfArgb(CSkyObj::kSpaceColour);
  const double half = 0x7F / 2 / 255.0;  // the glow's alpha halfway out
  const Rgba glow{static_cast<uint8_t>(space.r + (255 - space.r) * half),
                  static_cast<uint8_t>(space.g + (255 - space.g) * half),
                  static_cast<uint8_t>(space.b + (255 - space.b) * half), 0};
  const int xi = static_cast<int>(std::lround(x)), yi = static_cast<int>(std::lround(y));
  const int d = static_cast<int>(rim / 2);
  for (const auto& [px, py] : {std::pair{xi + d, yi}, {xi - d, yi}, {xi, yi + d}, {xi, yi - d}}) {
    EXPECT_TRUE(RgbNear(frame, px, py, glow, 4)) << px << ", " << py;
  }
  const int out = static_cast<int>(rim) + 4;
  EXPECT_TRUE(RgbNear(frame, xi + out, yi, space, 1));
  EXPECT_TRUE(RgbNear(frame, xi - out, yi, space, 1));
}

}  // namespace
}  // namespace skytest
