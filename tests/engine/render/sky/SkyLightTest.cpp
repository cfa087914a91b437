// The sky's light ramp against its formula, the light switch, the flare's
// axis and fade, and the sky's settings; no drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "engine/core/math/Constants.h"
#include "engine/render/sky/dome/SkyLight.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/render/visual/FrameContext.h"
#include "tests/support/ParamName.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

// f = 255 x (1 - 0.75 q^8), q = 1 - max(0, cosine + 0.2) / 1.2.
double RampFactor(double cosine) {
  const double q = 1 - std::fmax(0, cosine + 0.2) / 1.2;
  return 255 * (1 - 0.75 * std::pow(q, 8));
}

struct tRampCase {
  const char* what;
  int index;
  double cosine;
};

class RampEntry : public testing::TestWithParam<tRampCase> {};

TEST_P(RampEntry, FollowsTheFormula) {
  const tRampCase& c = GetParam();
  CSkyLightRamp ramp;
  ramp.Set(1.0, 0.5, 2.0);
  const double f = RampFactor(c.cosine);
  const tSkyRampEntry& e = ramp.At(c.index);
  EXPECT_NEAR(e.r, f, 1.0);
  EXPECT_NEAR(e.g, f * 0.5, 1.0);
  EXPECT_NEAR(e.b, f * 2.0, 1.0);
  EXPECT_EQ(&ramp.ForCosine(c.cosine), &e);
}

INSTANTIATE_TEST_SUITE_P(Cosines, RampEntry,
                         testing::Values(tRampCase{"sun at the nadir", 0, -1.0},
                                         tRampCase{"sun on the horizon", 255, 0.0},
                                         tRampCase{"sun at the zenith", 510, 1.0}),
                         orvtest::NameFromWhat());

TEST(RampEntry, QuarterLightBelowTheTwilightAndFullAtTheZenith) {
  CSkyLightRamp ramp;
  ramp.Set(1, 1, 1);
  EXPECT_EQ(ramp.At(0).r, 63u);    // 255 x 0.25, truncated
  EXPECT_EQ(ramp.At(204).r, 63u);  // cosine -0.2: still a quarter
  EXPECT_GT(ramp.At(205).r, 63u);
  EXPECT_GE(ramp.At(510).r, 254u);
}

// Making the sky sets the engine's shared earth radius: the sphere's radius
// plus the extra-data height offset.
TEST(SkyObj, SetsTheEnginesEarthRadius) {
  const double before = dEARTH_RADIUS;
  {
    CSkyObj sky(nullptr, 250);
    EXPECT_EQ(dEARTH_RADIUS, 6378387.0);
  }
  CSkyObj sky(nullptr, -37.5);
  EXPECT_EQ(dEARTH_RADIUS, 6378099.5);
  dEARTH_RADIUS = before;
}

TEST(SkyLight, AllNegativeSwitchesTheLightOff) {
  CSkyObj sky(nullptr, 0);
  sky.SetLight(1, 1, 1, 0);
  EXPECT_TRUE(sky.IsLightOn());
  sky.SetLight(-1, -1, -1, 0);
  EXPECT_FALSE(sky.IsLightOn());
}

TEST(SkyLight, OneNegativeComponentKeepsItOnWithThatComponentAtZero) {
  CSkyObj sky(nullptr, 0);
  sky.SetLight(-1, 0, 0, 0);
  EXPECT_TRUE(sky.IsLightOn());
  for (int i = 0; i < CSkyLightRamp::kSize; ++i) {
    ASSERT_EQ(sky.Ramp().At(i).r, 0u) << i;
    ASSERT_EQ(sky.Ramp().At(i).g, 0u) << i;
  }
}

struct tAxisCase {
  const char* what;
  double sunX, sunY;
  bool drawn;
  double fade;
};

class FlareAxis : public testing::TestWithParam<tAxisCase> {};

// A 400 x 350 viewport: m = 350 / 1.75 = 200 pixels.
TEST_P(FlareAxis, FadesWithTheLargerSignedOffset) {
  const tAxisCase& c = GetParam();
  const tFlareAxis axis = CSkyObj::FlareAxis(c.sunX, c.sunY, 400, 350);
  EXPECT_EQ(axis.drawn, c.drawn);
  if (c.drawn) {
    EXPECT_NEAR(axis.fade, c.fade, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, FlareAxis,
    testing::Values(tAxisCase{"sun at the centre", 200, 175, true, 1},
                    tAxisCase{"sun at m above", 200, -25, true, 1},
                    tAxisCase{"sun at one and a half m above", 200, -125, true, 0.5},
                    tAxisCase{"sun at two m above", 200, -225, true, 0},
                    tAxisCase{"sun beyond two m above", 200, -226, false, 0},
                    tAxisCase{"sun beyond two m left", -201, 175, false, 0},
                    // The larger signed offset is 0 for a sun far right or
                    // below: the flare is drawn, at full strength.
                    tAxisCase{"sun far right", 5000, 175, true, 1},
                    tAxisCase{"sun far below", 200, 5000, true, 1}),
    orvtest::NameFromWhat());

TEST(FlareTable, HoldsSeventeenElementsOfKindsTwoToEight) {
  const tFlareElement* t = CSkyObj::FlareTable();
  EXPECT_EQ(t[0].kind, 8);
  EXPECT_FLOAT_EQ(t[0].position, 1.2f);
  EXPECT_EQ(t[3].colour, 0xC8FFFF64u);
  EXPECT_FLOAT_EQ(t[16].position, -1.0f);
  for (int i = 0; i < CSkyObj::kFlareElements; ++i) {
    EXPECT_GE(t[i].kind, kSkyFlareFirst);
    EXPECT_LE(t[i].kind, kSkyFlareLast);
  }
}

// The graphics manager's permission (cleared by the init record's flag)
// decides, even when it is withdrawn after the sky was made.
TEST(SkySettings, ForbiddenSkyStaysOff) {
  orvtest::CNullGraphicsManager manager;
  CSkyObj sky(&manager, 0);
  EXPECT_EQ(sky.SetSky(1), 1);
  manager.m_SkyAllowed = 0;
  EXPECT_EQ(sky.SetSky(1), 0);
  EXPECT_EQ(sky.GetSky(), 0);
}

TEST(SkySettings, ClearTilesForgetsPicturesAndTimes) {
  CSkyObj sky(nullptr, 0);
  class CNoImage : public CSkyImage {
    int Bind() override { return 0; }
  } image;
  sky.SetPlanetImage(&image, kSkyMoon);
  sky.SetPlanetImage(&image, kSkyImageCount);  // out of range: ignored
  sky.ClearTiles();
  EXPECT_EQ(sky.GetPlanetImage(kSkyMoon), nullptr);
  EXPECT_EQ(sky.GetPlanetImage(-1), nullptr);
}

// The sky's object stands 10 earth radii out along the view, its z negated
// unless the manager's axis flag is set.
TEST(SkySettings, ScreenBoxPlacesTheSkyAlongTheView) {
  class CForward : public orvtest::CNullGraphicsManager {
   public:
    double* MoveTransVZ() override { return m_Rot[2]; }
  } manager;
  const _MPTVIEWPOINT vp = {0, 100, 0, 0, 0, 0};
  const double axes[9] = {1, 0, 0, 0, 0.6, -0.8, 0, 0.8, 0.6};
  manager.MoveInWorld(&vp, axes);
  CSkyObj sky(&manager, 1000);
  sky.SetSky(1);
  const double d = 10 * (kEarthRadius + 1000);
  EXPECT_EQ(sky.CalculateScreenBox(MakeFrameContext(&manager)), 0);
  EXPECT_NEAR(sky.Position()[1], 0.8 * d, 1e-3);
  EXPECT_NEAR(sky.Position()[2], -0.6 * d, 1e-3);
  manager.m_AxisFlag = 1;
  sky.CalculateScreenBox(MakeFrameContext(&manager));
  EXPECT_NEAR(sky.Position()[2], 0.6 * d, 1e-3);
}

// The map's longitude shifts the time at 15 degrees an hour, so the bodies
// are placed from the map's meridian: the sun stands that much further west.
TEST(SkyTime, MapLongitudeMovesTheBodiesByIt) {
  setenv("TZ", "UTC", 1);
  tzset();
  CSkyObj sky(nullptr, 0);
  const long noon = 961588800;  // 2000-06-21 12:00 UTC
  double lon0 = 0, lat0 = 0, lon = 0, lat = 0;
  sky.CalculateSunPosition(noon, &lon0, &lat0);
  sky.SetMapLong(30);
  sky.CalculateSunPosition(noon, &lon, &lat);
  EXPECT_NEAR(lon, lon0 - 30, 0.01);
  EXPECT_NEAR(lat, lat0, 0.01);
  sky.CalculateMoonPosition(noon, &lon, &lat);
  sky.SetMapLong(0);
  sky.CalculateMoonPosition(noon, &lon0, &lat0);
  // The moon's hour angle grows about 14.5 degrees an hour: 29 in two.
  EXPECT_NEAR(std::remainder(lon - (lon0 - 29), 360.0), 0, 0.5);
}

}  // namespace
