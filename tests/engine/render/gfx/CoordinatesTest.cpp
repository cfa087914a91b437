// Lat-long <-> earth-centred metres: a round-trip table over poles, the
// origin, the date line and both handedness flags, with no NaN anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/render/NullGraphicsManager.h"

namespace coordinates_test {
namespace {

using orvtest::CNullGraphicsManager;

// Both conversions work in place on one array of three: longitude, altitude and latitude become x,
// y and z in metres, or the reverse. Most checks go there and back on the same array; the poles
// and the centre also start from metres. The handedness flag is set before the first conversion
// and must stay the same for both, because it decides the sign of z.
struct tGeo {
  double lon, alt, lat;
};

// The longitude comes back unwrapped, between -270 and 90 degrees: compare
// meridians.
double MeridianGap(double a, double b) {
  // Whole turns drop out first, then the shorter way round is taken: 135 and -225 differ by 360,
  // which gives 0, and a remainder of 359.9 gives 0.1.
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

TEST(GraphicsCoordinates, OriginOfTheMapIsOnTheDepthAxis) {
  for (int leftHanded : {0, 1}) {
    CNullGraphicsManager gm;
    gm.m_LeftHanded = leftHanded;
    double p[3] = {0, 0, 0};
    // The return value is the handedness flag itself, not a success code.
    EXPECT_EQ(gm.LatLongToMeters(p), leftHanded);
    EXPECT_DOUBLE_EQ(p[0], 0);
    EXPECT_DOUBLE_EQ(p[1], 0);
    EXPECT_DOUBLE_EQ(p[2], leftHanded ? -kEarthRadius : kEarthRadius);
    gm.MetersToLatLong(p);
    EXPECT_NEAR(p[0], 0, 1e-9);
    EXPECT_NEAR(p[1], 0, 1e-6);
    EXPECT_NEAR(p[2], 0, 1e-9);
  }
}

TEST(GraphicsCoordinates, RoundTripTable) {
  const tGeo table[] = {
      {0, 0, 0},          {10, 1000, 45},      {-75.5, 250, -33.25}, {179.999, 0, 1},
      {-179.999, 0, -1},  {120, 5e6, 60},      {-45, -500, 89.9},    {90, 0, 0},
      {-90, 10, 0},       {135, 0, -89.9},     {-135.25, 4e7, 12.5}, {1e-7, 0, 1e-7},
  };
  for (int leftHanded : {0, 1}) {
    CNullGraphicsManager gm;
    gm.m_LeftHanded = leftHanded;
    for (const tGeo& g : table) {
      double p[3] = {g.lon, g.alt, g.lat};
      gm.LatLongToMeters(p);
      gm.MetersToLatLong(p);
      SCOPED_TRACE(testing::Message() << "lon " << g.lon << " lat " << g.lat << " left " << leftHanded);
      EXPECT_LE(MeridianGap(p[0], g.lon), 1e-9) << p[0];
      // A longitude above 90 returns one turn lower, 135 as -225, so the range is checked apart
      // from the meridian.
      EXPECT_GE(p[0], -270);
      EXPECT_LE(p[0], 90);
      EXPECT_NEAR(p[1], g.alt, 1e-6);
      EXPECT_NEAR(p[2], g.lat, 1e-9);
    }
  }
}

// Longitude +-180 is one meridian: either sign is the same point.
TEST(GraphicsCoordinates, DateLineComesBackAsOneMeridian) {
  CNullGraphicsManager gm;
  for (double lon : {180.0, -180.0}) {
    double p[3] = {lon, 0, 20};
    gm.LatLongToMeters(p);
    gm.MetersToLatLong(p);
    EXPECT_LE(MeridianGap(p[0], 180), 1e-9) << p[0];
    EXPECT_NEAR(p[2], 20, 1e-9);
  }
}

// The poles and the earth's centre have no longitude: 0, never NaN.
TEST(GraphicsCoordinates, PolesAndCentreGiveLongitudeZero) {
  // Points on the polar axis with the latitude and altitude they must give; the centre lies one
  // radius below the surface, at latitude 0.
  struct tCase {
    double x, y, z, lat, alt;
  } cases[] = {
      {0, kEarthRadius, 0, 90, 0},
      {0, -kEarthRadius - 100, 0, -90, 100},
      {0, 0, 0, 0, -kEarthRadius},
  };
  for (int leftHanded : {0, 1}) {
    CNullGraphicsManager gm;
    gm.m_LeftHanded = leftHanded;
    for (const tCase& c : cases) {
      double p[3] = {c.x, c.y, c.z};
      gm.MetersToLatLong(p);
      EXPECT_EQ(p[0], 0);
      EXPECT_NEAR(p[1], c.alt, 1e-6);
      EXPECT_NEAR(p[2], c.lat, 1e-9);
    }
    // Longitude 37 cannot be recovered at a pole, and rounding may leave a trace of x and z, so
    // the value is left open and just NaN is ruled out.
    for (double lat : {90.0, -90.0}) {
      double p[3] = {37, 10, lat};
      gm.LatLongToMeters(p);
      gm.MetersToLatLong(p);
      EXPECT_FALSE(std::isnan(p[0]));
      EXPECT_NEAR(p[1], 10, 1e-6);
      EXPECT_NEAR(p[2], lat, 1e-9);
    }
  }
}

}  // namespace
}  // namespace coordinates_test
