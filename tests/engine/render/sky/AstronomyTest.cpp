// The sky's astronomy against published values: the Julian day of J2000, the
// sun's declination at the 2000 solstices and equinoxes, the subsolar point
// at noon on an equinox, the sun and moon at a lunar and a solar eclipse, the
// moon's range of declination, and the local time rule.
#include "engine/core/math/Constants.h"
#include "engine/render/sky/astronomy/Astronomy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/ParamName.h"
#include "tests/support/sky/SkyTimes.h"

namespace {


using orvtest::UtcSeconds;

// The date as the sky reads a given time (the suite runs in UTC).
tSkyDate At(int year, int month, int day, int hour, int minute) {
  return BreakDownSkyTime(static_cast<int32_t>(UtcSeconds(year, month, day, hour, minute)), 0, 0);
}

// The angle between two points of the earth, in degrees.
double Separation(tZenithPoint a, tZenithPoint b) {
  const double c = std::sin(a.latitude * kDegToRad) * std::sin(b.latitude * kDegToRad) +
                   std::cos(a.latitude * kDegToRad) * std::cos(b.latitude * kDegToRad) *
                       std::cos((a.longitude - b.longitude) * kDegToRad);
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) / kDegToRad;
}

tZenithPoint Antipode(tZenithPoint p) {
  return {p.longitude > 0 ? p.longitude - 180 : p.longitude + 180, -p.latitude};
}

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST(JulianDay, J2000IsNoonOfTheFirstOfJanuary) {
  EXPECT_DOUBLE_EQ(JD(1, 1, 2000, 12), 2451545.0);
}

TEST(JulianDay, FollowsTheCalendarAcrossFebruaryAndCenturies) {
  EXPECT_DOUBLE_EQ(JD(1, 3, 2000, 0) - JD(28, 2, 2000, 0), 2);  // 2000 is a leap year
  EXPECT_DOUBLE_EQ(JD(1, 3, 1900, 0) - JD(28, 2, 1900, 0), 1);  // 1900 is not
  EXPECT_DOUBLE_EQ(JD(27, 1, 1987, 0), 2446822.5);  // 1987 January 27.0
}

TEST(Frac, IsNonNegative) {
  EXPECT_DOUBLE_EQ(frac(2.25), 0.25);
  EXPECT_DOUBLE_EQ(frac(-2.25), 0.75);
  EXPECT_DOUBLE_EQ(frac(0), 0);
}

struct tSeason {
  const char* what;
  int month, day, hour, minute;
  double declination;
};

class SunAtSeasons : public testing::TestWithParam<tSeason> {};

// The instants of the 2000 equinoxes and solstices (UTC).
TEST_P(SunAtSeasons, DeclinationIsThatOfTheSeason) {
  const tSeason& s = GetParam();
  const tZenithPoint sun = CalculateSunPosition(At(2000, s.month, s.day, s.hour, s.minute));
  EXPECT_NEAR(sun.latitude, s.declination, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Year2000, SunAtSeasons,
                         testing::Values(tSeason{"March equinox", 3, 20, 7, 35, 0},
                                         tSeason{"June solstice", 6, 21, 1, 48, 23.44},
                                         tSeason{"September equinox", 9, 22, 17, 27, 0},
                                         tSeason{"December solstice", 12, 21, 13, 37, -23.44}),
                         orvtest::NameFromWhat());

// At 12:00 UTC the sun stands over Greenwich but for the equation of time
// (about -7.5 minutes on 20 March 2000, the sun 1.9 degrees east).
TEST(Sun, AtNoonOnTheEquinoxStandsOverGreenwich) {
  const tZenithPoint sun = CalculateSunPosition(At(2000, 3, 20, 12, 0));
  EXPECT_NEAR(sun.longitude, 0, 4);
  EXPECT_GT(sun.longitude, 0);
}

TEST(Sun, AtMidnightStandsOverTheDateLine) {
  const tZenithPoint sun = CalculateSunPosition(At(2000, 3, 20, 0, 0));
  EXPECT_NEAR(std::fabs(sun.longitude), 180, 4);
}

// Total lunar eclipse, greatest at 2000-01-21 04:44 UTC.
TEST(Moon, AtTheLunarEclipseIsOppositeTheSun) {
  const tSkyDate date = At(2000, 1, 21, 4, 44);
  EXPECT_LT(Separation(CalculateMoonPosition(date), Antipode(CalculateSunPosition(date))), 2);
}

// Total solar eclipse, greatest at 1999-08-11 11:03 UTC.
TEST(Moon, AtTheSolarEclipseStandsBeforeTheSun) {
  const tSkyDate date = At(1999, 8, 11, 11, 3);
  EXPECT_LT(Separation(CalculateMoonPosition(date), CalculateSunPosition(date)), 2);
}

// The extremes of the moon's declination over a year, sampled every 3 hours.
void DeclinationRange(int year, double* lowest, double* highest) {
  *lowest = 90;
  *highest = -90;
  for (int64_t t = UtcSeconds(year, 1, 1, 0, 0); t < UtcSeconds(year + 1, 1, 1, 0, 0); t += 3 * 3600) {
    const double d = CalculateMoonPosition(BreakDownSkyTime(static_cast<int32_t>(t), 0, 0)).latitude;
    *lowest = std::fmin(*lowest, d);
    *highest = std::fmax(*highest, d);
  }
}

TEST(Moon, DeclinationStaysWithinTheStandstillBound) {
  double lowest = 0, highest = 0;
  DeclinationRange(2000, &lowest, &highest);
  EXPECT_LE(highest, 28.7);
  EXPECT_GE(lowest, -28.7);
}

// 2006 is a year of the moon's major standstill: the declination reaches
// about 28.72 degrees either way.
TEST(Moon, DeclinationReachesTheStandstillIn2006) {
  double lowest = 0, highest = 0;
  DeclinationRange(2006, &lowest, &highest);
  EXPECT_NEAR(highest, 28.72, 0.1);
  EXPECT_NEAR(lowest, -28.72, 0.1);
}

TEST(Moon, StandsAtTheWrappedLongitudeRange) {
  for (int64_t t = UtcSeconds(2000, 1, 1, 0, 0); t < UtcSeconds(2000, 2, 1, 0, 0); t += 3600) {
    const double lon = CalculateMoonPosition(BreakDownSkyTime(static_cast<int32_t>(t), 0, 0)).longitude;
    ASSERT_GE(lon, -180);
    ASSERT_LE(lon, 180);
  }
}

struct tRuleCase {
  const char* what;
  double mapLongitude;
  double hours;  // of 2000-01-01, read in UTC
};

class GivenTime : public testing::TestWithParam<tRuleCase> {};

// A given time is shifted by the map's longitude at 15 degrees an hour.
TEST_P(GivenTime, IsShiftedByTheMapLongitude) {
  const tRuleCase& c = GetParam();
  const tSkyDate d = BreakDownSkyTime(static_cast<int32_t>(UtcSeconds(2000, 1, 1, 12, 0)), c.mapLongitude, 0);
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_NEAR(d.hours, c.hours, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Longitudes, GivenTime,
                         testing::Values(tRuleCase{"Greenwich", 0, 12},
                                         tRuleCase{"fifteen degrees east", 15, 13},
                                         tRuleCase{"half an hour west", -7.5, 11.5},
                                         tRuleCase{"parts of a second truncated", 0.01, 12 + 2.0 / 3600}),
                         orvtest::NameFromWhat());

TEST(TimeRule, ShiftCrossesTheDate) {
  const tSkyDate d = BreakDownSkyTime(static_cast<int32_t>(UtcSeconds(2000, 12, 31, 23, 0)), 30, 0);
  EXPECT_EQ(d.year, 2001);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_NEAR(d.hours, 1, 1e-9);
}

// In another zone a given time is read as local time, while "now" (0) is
// still read as UTC.
TEST(TimeRule, GivenTimeIsLocalAndNowIsUtc) {
  const ZoneGuard tokyo("JST-9");
  const tSkyDate given = BreakDownSkyTime(static_cast<int32_t>(UtcSeconds(2000, 1, 1, 12, 0)), 0, 0);
  EXPECT_NEAR(given.hours, 21, 1e-9);
  const int64_t now = UtcSeconds(2010, 6, 15, 8, 30);
  const tSkyDate current = BreakDownSkyTime(0, 15, now);
  EXPECT_EQ(current.year, 2010);
  EXPECT_EQ(current.month, 6);
  EXPECT_EQ(current.day, 15);
  EXPECT_NEAR(current.hours, 9.5, 1e-9);
}

TEST(TimeRule, NowFollowsTheCurrentUtcTime) {
  const int64_t now = std::time(nullptr);
  std::tm t{};
  const std::time_t when = static_cast<std::time_t>(now);
  gmtime_r(&when, &t);
  const tSkyDate d = BreakDownSkyTime(0, 0, now);
  EXPECT_EQ(d.year, t.tm_year + 1900);
  EXPECT_EQ(d.day, t.tm_mday);
  EXPECT_NEAR(d.hours, t.tm_hour + t.tm_min / 60.0 + t.tm_sec / 3600.0, 1e-9);
}

}  // namespace
