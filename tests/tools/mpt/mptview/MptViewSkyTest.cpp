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
#include "tests/support/sky/SkyTimes.h"
#include "tests/tools/mpt/mptview/ViewDbs.h"
#include "tools/mpt/mptview/MptView.h"

namespace {

constexpr int kW = 640, kH = 480;

struct tRgb {
  int r, g, b;
};

tRgb At(const mptview::tView& v, int x, int y) {
  const uint8_t* p = &v.rgb[(size_t(y) * size_t(v.width) + size_t(x)) * 3];
  return tRgb{p[0], p[1], p[2]};
}

int Distance(tRgb a, tRgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

tRgb FromArgb(uint32_t c) { return tRgb{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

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
    o.name = std::string(VIEW_DBS) + "/" + db;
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

  // The sun's picture fills its radius around the sun's place.
  static void ExpectSun(const mptview::tView& v) {
    const mptview::tViewSky& s = v.sky;
    ASSERT_GT(s.sunDepth, 0);
    const int x = int(s.sunX), y = int(s.sunY), in = int(s.sunRadius - 1.5);
    ASSERT_TRUE(x - in >= 0 && x + in < kW && y - in >= 0 && y + in < kH);
    const tRgb sun = FromArgb(orvtest::kSunRgb);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {in, 0}, {-in, 0}, {0, in}, {0, -in}})
      EXPECT_LE(Distance(At(v, x + dx, y + dy), sun), 8) << dx << ", " << dy;
    EXPECT_GT(Distance(At(v, x + int(s.sunRadius) + 2, y), sun), 8);
  }

  // The halo is centred on the sun: pixels at the same distance left and
  // right of it agree.
  static void ExpectHaloCentred(const mptview::tView& v) {
    const int x = int(std::lround(v.sky.sunX)), y = int(std::lround(v.sky.sunY));
    for (int d : {40, 80, 120}) {
      ASSERT_TRUE(x - d >= 0 && x + d < kW);
      EXPECT_LE(Distance(At(v, x - d, y), At(v, x + d, y)), 4) << d;
    }
  }

  // At column x, from just above the horizon row up: the band differs from
  // the clear colour there and nears it step by step upwards.
  static void ExpectBandFades(const mptview::tView& v, int x, int horizon) {
    const tRgb clear = FromArgb(v.sky.clearColour);
    const tRgb first = At(v, x, horizon - 2);
    EXPECT_GT(Distance(first, clear), 16);
    int last = Distance(first, clear);
    for (int y = horizon - 3; y >= 0; --y) {
      const int d = Distance(At(v, x, y), clear);
      ASSERT_LE(d, last + 2) << "row " << y;
      last = std::min(last, d);
    }
    EXPECT_LT(last, Distance(first, clear));
  }

  static constexpr const char* kSun = "mptview-sky/sun.png";
};

// The sun's azimuth at 2000-06-21 17:20 UTC over the flat map (left-handed,
// as the database's north runs to smaller y): 23.79 degrees past west
// towards the map's south, at yaw 113.79; 9.6 degrees high.
constexpr double kSunYaw = 113.79;

TEST_F(MptViewSky, FlatSunsetShowsTheSunAndItsHalo) {
  const mptview::tView v = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 300, -512, 0, kSunYaw, 0});
  ExpectSun(v);
  EXPECT_NEAR(v.sky.sunX, kW / 2.0, 2);
  EXPECT_NEAR(v.sky.sunY, kH / 2.0 - kW * std::tan(9.6 * M_PI / 180), 8);
  ExpectHaloCentred(v);
}

// Looking away from the sun (no halo there), the band lies over the horizon:
// from 1000 m (above the map's highest ground) the horizon is 112.9 km
// away, 0.51 degrees down.
TEST_F(MptViewSky, FlatBandFadesUpwardsAwayFromTheSun) {
  const mptview::tView v = Draw(viewdbs::kFlatName, _MPTVIEWPOINT{512, 1000, -512, 0, kSunYaw + 180, 0});
  EXPECT_LE(v.sky.sunDepth, 0);
  const int horizon = kH / 2 + int(std::ceil(kW * 1000 / 112.9e3));
  for (int x : {40, kW / 2, kW - 40}) {
    SCOPED_TRACE(x);
    ExpectBandFades(v, x, horizon);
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
  ExpectSun(v);
  ExpectHaloCentred(v);
}

}  // namespace
