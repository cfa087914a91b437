// The sun and moon pictures at their places, the sun's visibility from an
// occlusion query, and the lens flare: its elements, its fading when the
// queries never start, and its need of the kind-2 picture.
#include <cmath>

#include "tests/engine/render/sky/SkyFixture.h"
#include "engine/core/math/Constants.h"

namespace skytest {
namespace {

const Rgba kSunRgba = RgbaOfArgb(0xFF000000u | orvtest::kSunRgb);
const Rgba kBlack{0, 0, 0, 0};

class SkyBodies : public SkyFrame {
 protected:
  void SetUp() override {
    SkyFrame::SetUp();
    m_sky.SetPlanetTime(Midsummer(), kSkySun);
    SunDirection(Midsummer(), m_sunDir);
  }

  // The sun's radius in pixels: field 1, so the projection scale is the
  // viewport width; the sun's angular diameter x its scale (8) / 2.
  static double SunRadius() { return kWidth * 0.00930481158301502 * 8 * 0.5; }

  double m_sunDir[3] = {};
  std::unique_ptr<orvtest::CSkyPixelImage> m_sunPicture = Picture(orvtest::DiscPicture(64, orvtest::kSunRgb));
};

// Looking along the sun's direction, the sun's picture fills a disc of the
// predicted radius at the screen's centre.
TEST_F(SkyBodies, SunPictureStandsAtItsPlaceAndSize) {
  m_sky.SetPlanetImage(m_sunPicture.get(), kSkySun);
  LookAlong(m_sunDir, 1000);
  const SwappedFrame frame = DrawFrame();
  double asked[3];
  m_sky.BodyDirection(kSkySun, asked);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m_world.m_SunDirection[i], m_sunDir[i], 1e-9);
    EXPECT_NEAR(asked[i], m_sunDir[i], 1e-9);
  }
  EXPECT_NEAR(m_sky.SunScreen()[0], kWidth / 2.0, 0.5);
  EXPECT_NEAR(m_sky.SunScreen()[1], kHeight / 2.0, 0.5);
  EXPECT_NEAR(m_sky.SunRadius(), SunRadius(), 1e-3);
  EXPECT_TRUE(orvtest::SunDrawnAtItsPlace(orvtest::PixelsOf(frame), orvtest::SunShotOf(m_sky), kSunRgba));
}

// A flat map's bodies stand where the astronomy puts them for 0 E 0 N,
// whichever way the map's y runs: at midsummer noon the sun stands 66.5
// degrees high to the north (up the map, +z), in the evening to the west
// (-x) and north of west.
TEST_F(SkyBodies, FlatMapSunStandsAtItsAzimuthInEitherHandedness) {
  for (int leftHanded : {1, 0}) {
    SCOPED_TRACE(leftHanded);
    m_world.m_LeftHanded = leftHanded;
    double noon[3], evening[3];
    m_sky.SetPlanetTime(Midsummer(), kSkySun);
    m_sky.BodyDirection(kSkySun, noon);
    EXPECT_NEAR(std::asin(noon[1]) / kDegToRad, 66.5, 0.5);
    EXPECT_GT(noon[2], 0.35);
    EXPECT_NEAR(noon[0], 0, 0.02);
    m_sky.SetPlanetTime(orvtest::MidsummerEvening(), kSkySun);
    m_sky.BodyDirection(kSkySun, evening);
    EXPECT_GT(evening[1], 0.1);
    EXPECT_LT(evening[0], -0.8);
    EXPECT_GT(evening[2], 0.3);
  }
}

// A body without a picture is not drawn; the moon's picture elsewhere in the
// sky leaves the sun's place empty.
TEST_F(SkyBodies, BodyWithoutPictureIsNotDrawn) {
  auto moon = Picture(orvtest::DiscPicture(64, orvtest::kMoonRgb));
  m_sky.SetPlanetImage(moon.get(), kSkyMoon);
  LookAlong(m_sunDir, 1000);
  const SwappedFrame frame = DrawFrame();
  EXPECT_GT(std::abs(frame.At(kWidth / 2, kHeight / 2).b - kSunRgba.b), 20);
  EXPECT_EQ(m_sky.SunScreen()[2], 0.0f);  // the sun was never placed
}

// The moon's radius follows its distance: 3474 km at about 384400 km.
TEST_F(SkyBodies, MoonPictureIsDrawnAtItsDistance) {
  auto moon = Picture(orvtest::DiscPicture(64, orvtest::kMoonRgb));
  m_sky.SetPlanetImage(moon.get(), kSkyMoon);
  m_sky.SetPlanetTime(Midsummer(), kSkyMoon);
  double dir[3], distance = 0;  // the distance from the map's origin: roughly the camera's
  BodyDirection(kSkyMoon, Midsummer(), dir, &distance);
  LookAlong(dir, 1000);
  const SwappedFrame frame = DrawFrame();
  const double r = 3474000 / distance * kWidth * 8 * 0.5;
  const Rgba moonRgba = RgbaOfArgb(0xFF000000u | orvtest::kMoonRgb);
  EXPECT_TRUE(RgbNear(frame, kWidth / 2, kHeight / 2, moonRgba, 2));
  EXPECT_TRUE(RgbNear(frame, kWidth / 2 + static_cast<int>(r - 2), kHeight / 2, moonRgba, 8));
  EXPECT_FALSE(RgbNear(frame, kWidth / 2 + static_cast<int>(r + 3), kHeight / 2, moonRgba, 8));
}

// With working queries the visibility is the share of the sun's square that
// passed: a disc covers pi / 4 of it, divided by 4 on a flat map. The flare
// smooths it into its visibility: 0.1 x share + 0.9 x 0.1.
TEST_F(SkyBodies, OcclusionIsTheVisibleShareOfTheSun) {
  m_world.queries = true;
  m_sky.SetPlanetImage(m_sunPicture.get(), kSkySun);
  auto flare = Picture(orvtest::SquarePicture(16, orvtest::kFlareRgb));
  m_sky.SetPlanetImage(flare.get(), 2);
  LookAlong(m_sunDir, 1000);
  DrawFrame();
  const double share = (m_sky.SmoothedVisibility() - 0.09) / 0.1;
  EXPECT_NEAR(share, kPi / 16, 0.02);
  EXPECT_EQ(m_world.queriesStarted, 1);
}

class LensFlare : public SkyBodies {
 protected:
  void SetUp() override {
    SkyBodies::SetUp();
    // A black sky and band, so that the faint flare shows.
    m_sky.SetSkyColor(0);
    m_sky.SetFogColor(0);
    m_sky.SetPlanetImage(m_sunPicture.get(), kSkySun);
  }
  std::unique_ptr<orvtest::CSkyPixelImage> m_square = Picture(orvtest::SquarePicture(16, orvtest::kFlareRgb));
};

// The queries of the OpenGL world never start: the sun's visibility is 0,
// the smoothed value decays from 0.1 by 0.9 a frame, and the flare (here its
// kind-2 element over the sun, 75 pixels to a side) is drawn while it is at
// least 0.01: 21 frames.
TEST_F(LensFlare, FadesWhenQueriesNeverStart) {
  m_sky.SetPlanetImage(m_square.get(), 2);
  LookAlong(m_sunDir, 1000);
  const int probeX = kWidth / 2 + 50, probeY = kHeight / 2;
  float v = 0.1f;
  int drawnFrames = 0;
  for (int n = 1; n <= 30; ++n) {
    const SwappedFrame frame = DrawFrame();
    v = static_cast<float>(0.1 * 0.0 + 0.9 * v);
    ASSERT_NEAR(m_sky.SmoothedVisibility(), v, 1e-6) << n;
    const int red = frame.At(probeX, probeY).r;
    if (v >= 0.01f) {
      ++drawnFrames;
      EXPECT_NEAR(red, static_cast<int>(v * 255), 1) << n;
    } else {
      EXPECT_EQ(red, 0) << n;
    }
  }
  EXPECT_EQ(drawnFrames, 21);
}

TEST_F(LensFlare, NeedsTheKindTwoPicture) {
  for (int kind = 3; kind <= kSkyFlareLast; ++kind) m_sky.SetPlanetImage(m_square.get(), kind);
  LookAlong(m_sunDir, 1000);
  const SwappedFrame frame = DrawFrame();
  for (int y = 0; y < kHeight / 2 - 30; y += 3) {
    for (int x = 0; x < kWidth; x += 3) ASSERT_TRUE(RgbNear(frame, x, y, kBlack, 0));
  }
  EXPECT_EQ(m_sky.SmoothedVisibility(), 0.1f);
  EXPECT_EQ(m_square->binds, 0);
}

// With working queries the visibility builds up and the elements show along
// the axis from the sun through the centre: the kind-6 elements 7 (at 0.15,
// half side 25) and 14 (at -0.8, half side 37).
TEST_F(LensFlare, ElementsStandAlongTheAxisAtTheirSizes) {
  m_world.queries = true;
  m_sky.SetPlanetImage(m_square.get(), 2);
  m_sky.SetPlanetImage(m_square.get(), 6);
  LookAlong(m_sunDir, 1000, 150, 100);
  for (int n = 0; n < 60; ++n) DrawFrame();
  const SwappedFrame frame = DrawFrame();
  ASSERT_GT(m_sky.SmoothedVisibility(), 0.15f);
  const double sunX = m_sky.SunScreen()[0], sunY = m_sky.SunScreen()[1];
  const int dx = static_cast<int>(kWidth / 2 - sunX);
  const int dy = static_cast<int>(kHeight / 2 - sunY);
  struct {
    double position;
    int half;
  } const elements[] = {{0.15, 25}, {-0.8, 37}};
  for (const auto& e : elements) {
    const int x = static_cast<int>(kWidth / 2 - dx * e.position);
    const int y = static_cast<int>(kHeight / 2 - dy * e.position);
    for (const auto& [sx, sy] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
      const int in = e.half - 3, out = e.half + 3;
      EXPECT_GT(frame.At(x + sx * in, y + sy * in).b, 0) << e.position;
      EXPECT_EQ(frame.At(x + sx * out, y + sy * out).b, 0) << e.position;
    }
  }
}

}  // namespace
}  // namespace skytest
