// mptview --sky over the flat and the globe database at sunset, low and
// oblique: the sun's picture at the place the sky computed, the band over the
// horizon fading upwards away from the sun, the halo centred on the sun, and
// no OpenGL error. Times are read in UTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyProbes.h"
#include "tests/support/sky/SkyTimes.h"
#include "tools/mpt/mptpicture/PictureChecks.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tests/support/mpt/ViewPicture.h"
#include "engine/core/math/Constants.h"
#include "tools/mpt/mptsky/SunPlace.h"
#include "tools/mpt/mptview/MptView.h"

namespace mpt_view_sky_test {
namespace {

constexpr int kW = 640, kH = 480;

using orvtest::RgbaOfArgb;

orvtest::tPixels Pixels(const mptview::tView& v) { return orvtest::PixelsOfRgb(v.width, v.height, v.rgb); }

orvtest::tSunShot Sun(const mptview::tView& v) {
  return {v.sky.sunX, v.sky.sunY, v.sky.sunDepth, v.sky.sunRadius};
}

class MptViewSky : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    sun_ = dir_.file("sun.png");
    ASSERT_TRUE(orvtest::WritePicturePng(orvtest::DiscPicture(64, orvtest::kSunRgb), sun_));
  }

  mptview::tView Draw(const char* db, const _MPTVIEWPOINT& camera, int64_t time = orvtest::MidsummerEvening()) {
    mptview::tOptions o = orvtest::ViewOptions(viewdbs::Folder() + "/" + db, kW, kH);
    o.hasCamera = true;
    o.camera = camera;
    o.sky.enabled = true;
    o.sky.time = time;
    o.sky.sunPng = sun_;
    mptview::tView v;
    std::string error;
    EXPECT_EQ(mptview::DrawView(o, &v, &error), 0) << error;
    EXPECT_EQ(v.glError, 0u);
    EXPECT_TRUE(v.sky.drawn);
    return v;
  }

  // The sun's picture at its place, and the halo centred on it (the band
  // crosses it below the sun, so only left and right are compared).
  static void ExpectSunAndHalo(const mptview::tView& v) {
    const orvtest::tPixels pixels = Pixels(v);
    EXPECT_TRUE(orvtest::SunDrawnAtItsPlace(pixels, Sun(v), RgbaOfArgb(0xFF000000u | orvtest::kSunRgb)));
    for (int d : {40, 80, 120}) EXPECT_TRUE(orvtest::HaloCentredOnTheSun(pixels, Sun(v), d, false)) << d;
  }

  // Each case writes its own sun picture: ctest runs the cases in parallel.
  orvtest::TempDir dir_;
  std::string sun_;
};

// A flat map stands at 0 E 0 N: its sun stands where the astronomy's
// azimuth and elevation for that place say (at 2000-06-21 17:20 UTC about
// 23.8 degrees north of west and 9.6 degrees high), with north up the map.
// A camera turned to the azimuth (yaw = 360 - azimuth) sees it in the middle
// column, at its elevation above the middle row.
double FlatSunYaw(double* elevation = nullptr) {
  double e = 0, azimuth = 0;
  mptsky::SunAt(0, 0, orvtest::MidsummerEvening(), &e, &azimuth);
  if (elevation) *elevation = e;
  return 360 - azimuth;
}

TEST_F(MptViewSky, FlatSunsetShowsTheSunAtItsAzimuthWithItsHalo) {
  double elevation = 0;
  const double yaw = FlatSunYaw(&elevation);
  EXPECT_NEAR(yaw, 66.2, 0.5);  // west-north-west
  EXPECT_NEAR(elevation, 9.6, 0.3);
  const mptview::tView v = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 300, -512, 0, yaw, 0});
  EXPECT_GT(v.sky.sunDepth, 0);
  EXPECT_NEAR(v.sky.sunX, kW / 2.0, 2);
  EXPECT_NEAR(v.sky.sunY, kH / 2.0 - kW * std::tan(elevation * kPi / 180), 8);
  ExpectSunAndHalo(v);
  // Turned to the mirrored direction (south of west), the sun is not seen.
  const mptview::tView mirrored = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 300, -512, 0, 180 - yaw, 0});
  EXPECT_FALSE(mirrored.sky.sunDepth > 0 && std::fabs(mirrored.sky.sunX - kW / 2.0) < kW / 2.0);
}

// Looking away from the sun (no halo there), the band lies over the horizon:
// from 1000 m (above the map's highest ground) the horizon is 112.9 km
// away, 0.51 degrees down.
TEST_F(MptViewSky, FlatBandFadesUpwardsAwayFromTheSun) {
  const mptview::tView v = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 1000, -512, 0, FlatSunYaw() + 180, 0});
  EXPECT_LE(v.sky.sunDepth, 0);
  // The band is wider than the view this low: it fades all the way up.
  orvtest::tHorizonPoint at;
  at.y = kH / 2 + std::ceil(kW * 1000 / 112.9e3);
  at.depth = 1;
  at.width = 1e6;
  for (int x : {40, kW / 2, kW - 40}) {
    at.x = x;
    EXPECT_TRUE(orvtest::BandFadesUpwards(Pixels(v), at, RgbaOfArgb(v.sky.clearColour), nullptr)) << x;
  }
}

// Over the globe at 10 E 50 N, 2 km up, looking west-north-west and a
// little up at sunset: the sun and its halo.
TEST_F(MptViewSky, GlobeSunsetShowsTheSunAndItsHalo) {
  const mptview::tView v = Draw(viewdbs::kGlobeName, _MPTVIEWPOINT{10, 2000, 50, 10, 75, 0});
  ASSERT_TRUE(v.globe);
  ASSERT_TRUE(v.sky.sunDepth > 0 && v.sky.sunX > 130 && v.sky.sunX < kW - 130 && v.sky.sunY > 30 &&
              v.sky.sunY < kH - 30)
      << "the sun is at " << v.sky.sunX << ", " << v.sky.sunY << " depth " << v.sky.sunDepth;
  ExpectSunAndHalo(v);
}

// The sun's rim lies between the sun and the sky: along rays from the sun's
// centre outwards, every pixel from a few pixels inside the rim to a few
// beyond it has each channel between the disc's colour and the sky's there
// (within 4), never darker or brighter than both. A clear margin of the
// sun's picture filtered into its rim made the rim a dark ring.
TEST_F(MptViewSky, TheSunsRimLiesBetweenTheSunAndTheSky) {
  const mptview::tView v = Draw(viewdbs::kGlobeName, _MPTVIEWPOINT{10, 2000, 50, 10, 75, 0});
  const double r = v.sky.sunRadius;
  ASSERT_GT(r, 6) << "the sun is too small to measure its rim";
  ASSERT_TRUE(v.sky.sunDepth > 0 && v.sky.sunX > 2 * r && v.sky.sunX < kW - 2 * r && v.sky.sunY > 2 * r &&
              v.sky.sunY < kH - 2 * r);
  auto pixel = [&](double x, double y) {
    const uint8_t* p = &v.rgb[(size_t(y) * kW + size_t(x)) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  constexpr int kRays = 24;
  for (int k = 0; k < kRays; ++k) {
    const double a = 2 * kPi * k / kRays, dx = std::cos(a), dy = std::sin(a);
    const auto sun = pixel(v.sky.sunX + dx * (r - 4), v.sky.sunY + dy * (r - 4));
    const auto sky = pixel(v.sky.sunX + dx * (r + 4), v.sky.sunY + dy * (r + 4));
    for (double d = r - 4; d <= r + 4; d += 0.5) {
      const auto p = pixel(v.sky.sunX + dx * d, v.sky.sunY + dy * d);
      for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(p[c] >= std::min(sun[c], sky[c]) - 4 && p[c] <= std::max(sun[c], sky[c]) + 4)
            << "ray " << k << " at " << d << " channel " << c << ": " << p[c] << " between " << sun[c] << " and "
            << sky[c];
    }
  }
  orvtest::SaveViewPictureIfTestFailed(v, "rim");
}

// At the sunset that the sky's own astronomy gives for 10 E 50 N on
// midsummer's day (19:26 UTC; at 17:20 the sun stands 18 degrees high), a
// level camera looking along the sun's azimuth sees the sun's centre on
// the view's middle row and column: at elevation 0, where the sky draws it.
TEST_F(MptViewSky, TheSunSetsWhereTheAstronomySays) {
  double elevation = 0, azimuth = 0;
  mptsky::SunAt(10, 50, orvtest::MidsummerEvening(), &elevation, &azimuth);
  EXPECT_NEAR(elevation, 18.0, 0.5);
  int64_t sunset = 0;
  ASSERT_TRUE(mptsky::SunsetAfter(10, 50, orvtest::Midsummer(), &sunset));
  EXPECT_NEAR(double(sunset - orvtest::Midsummer()), (7 * 60 + 26) * 60.0, 5 * 60.0);
  mptsky::SunAt(10, 50, sunset, &elevation, &azimuth);
  EXPECT_LE(std::fabs(elevation), 0.01);
  const mptview::tView v = Draw(viewdbs::kGlobeName, _MPTVIEWPOINT{10, 2000, 50, 0, 360 - azimuth, 0}, sunset);
  EXPECT_GT(v.sky.sunDepth, 0);
  EXPECT_NEAR(v.sky.sunX, kW / 2.0, 2);
  EXPECT_NEAR(v.sky.sunY, kH / 2.0, 2);  // 2 pixels: 0.18 degrees
}

// Over the globe 2 km up, the sky away from the sun at noon (looking 30
// degrees up), in the evening and at night (looking 10 degrees up):
// - the band joins the ground: along the horizon, from 20 rows above it to
//   20 below, no pixel shows the clear colour (the sky's colour shows there
//   only through a gap between the band and the terrain) and none is
//   nearly black (every channel below 24: a line under the band);
// - the band's segments join: in the sky no two neighbouring pixels differ
//   by more than 4 (summed over the channels), and no column or row differs
//   from its neighbour much more than the lines around it do
//   (tools/mpt/mptpicture/PictureChecks.h).
TEST_F(MptViewSky, GlobeSkyJoinsTheGroundAndHasNoDividingLines) {
  constexpr int kSkyStep = 4;
  const double dip = std::acos(kEarthRadius / (kEarthRadius + 2000)) * kRadToDeg;
  const struct {
    const char* what;
    int64_t time;
    double pitch, yaw;
  } views[] = {{"noon", orvtest::Midsummer(), 30, 180},
               {"evening", orvtest::MidsummerEvening(), 10, 255},
               {"night", orvtest::Midsummer() + 12 * 3600, 10, 255}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.what);
    const mptview::tView v = Draw(viewdbs::kGlobeName, _MPTVIEWPOINT{10, 2000, 50, view.pitch, view.yaw, 0}, view.time);
    ASSERT_EQ(v.rgb.size(), size_t(kW) * kH * 3);
    const int horizon = int(kH / 2.0 + kW * std::tan((view.pitch + dip) * kDegToRad));
    const int skyRows = std::clamp(horizon - 20, 1, kH);  // the rows of sky above the horizon's neighbourhood
    const uint32_t clear = v.sky.clearColour;
    int gap = 0, black = 0;
    for (int y = std::max(horizon - 20, 0); y < std::min(horizon + 20, kH); ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* p = &v.rgb[(size_t(y) * kW + size_t(x)) * 3];
        gap += std::abs(p[0] - int(clear >> 16 & 0xFF)) <= 1 && std::abs(p[1] - int(clear >> 8 & 0xFF)) <= 1 &&
               std::abs(p[2] - int(clear & 0xFF)) <= 1;
        black += std::max({p[0], p[1], p[2]}) < 24;
      }
    EXPECT_EQ(gap, 0) << "pixels of the clear colour along the horizon (row " << horizon << ")";
    EXPECT_EQ(black, 0) << "nearly black pixels along the horizon (row " << horizon << ")";
    // The sky is smooth: no two neighbouring pixels differ by more than
    // kSkyStep summed over the channels (an edge of a segment does).
    int step = 0, stepX = 0, stepY = 0;
    for (int y = 1; y < skyRows; ++y)
      for (int x = 1; x < kW; ++x) {
        const uint8_t* p = &v.rgb[(size_t(y) * kW + size_t(x)) * 3];
        const uint8_t* left = p - 3;
        const uint8_t* up = p - 3 * kW;
        const int d = std::max(std::abs(p[0] - left[0]) + std::abs(p[1] - left[1]) + std::abs(p[2] - left[2]),
                               std::abs(p[0] - up[0]) + std::abs(p[1] - up[1]) + std::abs(p[2] - up[2]));
        if (d > step) step = d, stepX = x, stepY = y;
      }
    EXPECT_LE(step, kSkyStep) << "at " << stepX << ", " << stepY;
    // The sky's gradient steps one level at a time: the floor is one level per channel.
    const mptpicture::tSeam line = mptpicture::FindSeam(v.rgb, kW, kH, 0, 0, kW, skyRows, 3.5);
    EXPECT_TRUE(line.Holds()) << (line.column ? "column " : "row ") << line.at << ": D " << line.d << " against "
                              << line.reference << " around it";
  }
}

}  // namespace
}  // namespace mpt_view_sky_test
