// mptview --sky over the flat and the globe database at sunset, low and
// oblique: the sun's picture at the place the sky computed, the band over the
// horizon fading upwards away from the sun, the halo centred on the sun, and
// no OpenGL error. Times are read in UTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/support/sky/SkyPictures.h"
#include "tests/support/sky/SkyProbes.h"
#include "tests/support/sky/SkyTimes.h"
#include "tests/tools/mpt/mptview/ViewDbs.h"
#include "engine/core/math/Constants.h"
#include "tools/mpt/mptview/MptView.h"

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
    std::filesystem::create_directories("mptview-sky");
    ASSERT_TRUE(orvtest::WritePicturePng(orvtest::DiscPicture(64, orvtest::kSunRgb), kSun));
  }

  mptview::tView Draw(const char* db, const _MPTVIEWPOINT& camera) {
    mptview::tOptions o;
    o.name = viewdbs::Folder() + "/" + db;
    o.out = "unused.png";
    o.width = kW;
    o.height = kH;
    o.hasCamera = true;
    o.camera = camera;
    o.sky.enabled = true;
    o.sky.time = orvtest::MidsummerEvening();
    o.sky.sunPng = kSun;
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

  static constexpr const char* kSun = "mptview-sky/sun.png";
};

// The sun's azimuth at 2000-06-21 17:20 UTC over the flat map (left-handed,
// as the database's north runs to smaller y): 23.79 degrees past west
// towards the map's south, at yaw 113.79; 9.6 degrees high.
constexpr double kSunYaw = 113.79;

TEST_F(MptViewSky, FlatSunsetShowsTheSunAndItsHalo) {
  const mptview::tView v = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 300, -512, 0, kSunYaw, 0});
  EXPECT_NEAR(v.sky.sunX, kW / 2.0, 2);
  EXPECT_NEAR(v.sky.sunY, kH / 2.0 - kW * std::tan(9.6 * kPi / 180), 8);
  ExpectSunAndHalo(v);
}

// Looking away from the sun (no halo there), the band lies over the horizon:
// from 1000 m (above the map's highest ground) the horizon is 112.9 km
// away, 0.51 degrees down.
TEST_F(MptViewSky, FlatBandFadesUpwardsAwayFromTheSun) {
  const mptview::tView v = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 1000, -512, 0, kSunYaw + 180, 0});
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

}  // namespace
