// The units: value conversions in every unit, rounding, angles, the value
// callbacks, degrees-minutes-seconds texts, location strings, conversion
// keys and conversions, UTM and the Israeli grid.
#include "app/base/units/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/MemoryRegistry.h"

namespace {

// CUnits keeps its units, location type, current conversion and handles in static members, so a
// value set by one test would still be there in the next. Resetting before and after keeps these
// tests independent of each other and of other suites run in the same process.
class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { CUnits::ResetForTests(); }
  void TearDown() override { CUnits::ResetForTests(); }
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The degree sign as the single byte 176, its code in Latin-1. Written as a number, it does not
// depend on the encoding of this source, where a typed sign in UTF-8 would be two bytes and match
// none of the texts.
const std::string kDeg(1, static_cast<char>(176));

using Conversion = double (*)(double, bool);

// One conversion with its expected results. The unit is a plain int so that the table can also
// hold numbers outside the enums.
struct tValueCase {
  const char* name;
  Conversion convert;
  int unit;  // the velocity or altitude unit
  bool velocity;
  double in;
  // The result with rounding asked for. Where the factor has more digits than that, nine
  // significant ones are left: 100 / 3.6 gives 27.7777778.
  double rounded;
  // The result with rounding off. Accelerations have shorter factors of their own towards the
  // user's unit, 22.36936 for 10 m/s2 against 22.369362920544 for the same speed, so rounding to
  // nine digits changes nothing there.
  double exact;
};

const tValueCase kValueCases[] = {
    {"100 km/h to m/s", CUnits::UserVelocityToOVHVelocity, 0, true, 100, 27.7777778, 100 / 3.6},
    {"100 mph to m/s", CUnits::UserVelocityToOVHVelocity, 1, true, 100, 44.704, 44.704},
    {"100 kn to m/s", CUnits::UserVelocityToOVHVelocity, 2, true, 100, 51.44444, 51.44444},
    {"10 m/s to km/h", CUnits::OVHVelocityToUserVelocity, 0, true, 10, 36, 36},
    {"10 m/s to mph", CUnits::OVHVelocityToUserVelocity, 1, true, 10, 22.3693629, 22.369362920544},
    {"10 m/s to kn", CUnits::OVHVelocityToUserVelocity, 2, true, 10, 19.4384466, 19.438446603753},
    {"accel 100 km/h/s", CUnits::UserAccelToOVHAccel, 0, true, 100, 27.7777778, 100 / 3.6},
    {"accel 100 mph/s", CUnits::UserAccelToOVHAccel, 1, true, 100, 44.704, 44.704},
    {"accel 100 kn/s", CUnits::UserAccelToOVHAccel, 2, true, 100, 51.44444, 51.44444},
    {"accel 10 m/s2 to km/h/s", CUnits::OVHAccelToUserAccel, 0, true, 10, 36, 36},
    {"accel 10 m/s2 to mph/s", CUnits::OVHAccelToUserAccel, 1, true, 10, 22.36936, 22.36936},
    {"accel 10 m/s2 to kn/s", CUnits::OVHAccelToUserAccel, 2, true, 10, 19.43844, 19.43844},
    {"1000 ft to m", CUnits::UserAltitudeToOVHAltitude, 1, false, 1000, 304.8, 304.8},
    {"1000 m to ft", CUnits::OVHAltitudeToUserAltitude, 1, false, 1000, 3280.8399, 3280.839895013},
    // Metres come back unrounded even with rounding asked for.
    {"m to m unrounded", CUnits::UserAltitudeToOVHAltitude, 0, false, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0},
    {"m from m unrounded", CUnits::OVHAltitudeToUserAltitude, 0, false, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0},
    // Units out of range give 0.
    {"velocity unit 3", CUnits::UserVelocityToOVHVelocity, 3, true, 100, 0, 0},
    {"velocity unit -1", CUnits::OVHVelocityToUserVelocity, -1, true, 100, 0, 0},
    {"accel unit 3", CUnits::OVHAccelToUserAccel, 3, true, 100, 0, 0},
    {"altitude unit 2", CUnits::UserAltitudeToOVHAltitude, 2, false, 100, 0, 0},
    {"altitude unit 2 back", CUnits::OVHAltitudeToUserAltitude, 2, false, 100, 0, 0},
};

TEST_F(UnitsTest, ValuesConvertInEveryUnitWithAndWithoutRounding) {
  for (const tValueCase& c : kValueCases) {
    SCOPED_TRACE(c.name);
    // Accelerations follow the velocity unit too; there is no separate setting for them. The
    // altitude unit is set just for the altitude rows.
    if (c.velocity)
      CUnits::m_VelocityUnit = static_cast<VelocityUnit>(c.unit);
    else
      CUnits::m_AltitudeUnit = static_cast<AltitudeUnit>(c.unit);
    // The comparison allows a few units in the last place, far finer than the ninth digit, so a
    // result that was rounded when it should not be, or the reverse, fails.
    EXPECT_DOUBLE_EQ(c.convert(c.in, true), c.rounded);
    EXPECT_DOUBLE_EQ(c.convert(c.in, false), c.exact);
  }
}

// The same number goes into both enums, but there are three velocity units and two altitude units.
// So 2 is Knots for a velocity and already Invalid for an altitude. Distances have no unit of
// their own and take the altitude's name.
TEST_F(UnitsTest, UnitNamesAndInvalidUnits) {
  const struct {
    int unit;
    const char* velocity;
    const char* altitude;
  } cases[] = {{0, "Km/h", "Meters"}, {1, "Mph", "Feet"}, {2, "Knots", "Invalid"}, {3, "Invalid", "Invalid"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    CUnits::m_VelocityUnit = static_cast<VelocityUnit>(c.unit);
    CUnits::m_AltitudeUnit = static_cast<AltitudeUnit>(c.unit);
    EXPECT_STREQ(CUnits::GetVelocityString(), c.velocity);
    EXPECT_STREQ(CUnits::GetAltitudeString(), c.altitude);
    EXPECT_STREQ(CUnits::GetDistanceString(), c.altitude);
  }
}

// The first argument counts significant digits, not decimals: 123456789012 loses its last three
// digits, while -2/3 keeps nine after the point. 1e-300 is near the limit, as it needs a factor of
// 1e308 to bring nine digits before the point, and that still fits a double.
TEST_F(UnitsTest, AccuracyExRoundsFiniteValuesAndLeavesTheRest) {
  const struct {
    double in;
    double out;
  } cases[] = {
      {0.0, 0.0},
      {123456789012.0, 123456789000.0},
      {-2.0 / 3.0, -0.666666667},
      {1e-300, 1e-300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(CUnits::AccuracyEx(9, c.in), c.out);
  }
  // Not finite, or too small for a finite factor: unchanged (mended).
  EXPECT_EQ(CUnits::AccuracyEx(9, kInf), kInf);
  EXPECT_EQ(CUnits::AccuracyEx(9, -kInf), -kInf);
  EXPECT_TRUE(std::isnan(CUnits::AccuracyEx(9, kNaN)));
  // Nine digits of 1e-310 would need a factor of 1e318, beyond the largest double of about
  // 1.8e308. Scaling by infinity and back would lose the value, so it has to come back as it was.
  EXPECT_EQ(CUnits::AccuracyEx(9, 1e-310), 1e-310);
  EXPECT_EQ(CUnits::AccuracyEx(9, -1e-310), -1e-310);
  // Here the digit count, not the value, makes the factor overflow: 400 digits of 1.5 need about
  // 1e399.
  EXPECT_EQ(CUnits::AccuracyEx(400, 1.5), 1.5);
}

// Unlike AccuracyEx, the first argument counts decimals, and the cut goes down, not towards zero:
// -1.239 becomes -123.9, then -124, then -1.24.
TEST_F(UnitsTest, AccuracyCutsDecimals) {
  EXPECT_DOUBLE_EQ(CUnits::Accuracy(2, 1.239), 1.23);
  EXPECT_DOUBLE_EQ(CUnits::Accuracy(2, -1.239), -1.24);
  EXPECT_DOUBLE_EQ(CUnits::Accuracy(0, 7.9), 7.0);
}

// The result lies from 0 up to, not including, 360, so 360 itself gives 0. The limit of 10000
// either way is still accepted: -10000 plus 28 turns (10080) is 80. Beyond it, and for infinity
// and NaN, the angle is set to 0.
TEST_F(UnitsTest, CutAngleBringsIntoOneTurnAndRefusesFarValues) {
  const struct {
    double in;
    double out;
  } cases[] = {{-10001, 0}, {10001, 0}, {725, 5}, {-90, 270}, {360, 0}, {0, 0}, {359.5, 359.5},
               {-10000, 80}, {kInf, 0}, {kNaN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    double angle = c.in;
    CUnits::CutAngle(angle);
    EXPECT_DOUBLE_EQ(angle, c.out);
  }
}

// Both callbacks mirror the angle. Yaw stays within one turn, so 90 gives 270 and 0 stays 0
// instead of becoming 360. Roll is shown with a sign but stored within one turn: a stored 350 is
// shown as 10, and storing 10 gives 350 again.
TEST_F(UnitsTest, YawAndRollCallbacks) {
  const struct {
    const char* name;
    bool roll;
    int toInternal;
    double in;
    double out;
  } cases[] = {
      {"yaw 90", false, 0, 90, 270}, {"yaw 0", false, 0, 0, 0},        {"yaw 360", false, 1, 360, 0},
      {"roll 10 shown", true, 0, 10, -10}, {"roll 10 stored", true, 1, 10, 350}, {"roll 350 shown", true, 0, 350, 10},
      {"roll 350 stored", true, 1, 350, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double v = c.in;
    // The callback changes the value in place and returns the unit's name, which is empty for
    // angles.
    const CString unit =
        c.roll ? CUnits::CallbackConvertRoll(&v, c.toInternal) : CUnits::CallbackConvertYaw(&v, c.toInternal);
    EXPECT_DOUBLE_EQ(v, c.out);
    EXPECT_TRUE(unit.IsEmpty());
  }
}

// A second argument of 0 converts to the user's unit and 1 converts back. The values come out
// rounded to nine digits, as 22.3693629 shows, and the distance callback goes by the altitude
// unit.
TEST_F(UnitsTest, VelocityAndDistanceCallbacksConvertBothWays) {
  CUnits::m_VelocityUnit = kVelocityMph;
  CUnits::m_AltitudeUnit = kAltitudeFeet;
  double v = 10;
  EXPECT_STREQ(CUnits::CallbackConvertVelocity(&v, 0), "Mph");
  EXPECT_DOUBLE_EQ(v, 22.3693629);
  v = 100;
  CUnits::CallbackConvertVelocity(&v, 1);
  EXPECT_DOUBLE_EQ(v, 44.704);
  v = 1000;
  EXPECT_STREQ(CUnits::CallbackConvertDistance(&v, 0), "Feet");
  EXPECT_DOUBLE_EQ(v, 3280.8399);
}

// The sign needs care between 0 and -1 degrees: -0.5 is written with "-0" degrees, and the reader
// must take the minus from the text, since the number -0 alone would lose it and give +0.5.
TEST_F(UnitsTest, DegreesMinutesSecondsAndBack) {
  const struct {
    double in;
    std::string text;
  } cases[] = {
      {1.5, "1" + kDeg + "30'0.000\""},
      {-0.5, "-0" + kDeg + "30'0.000\""},
      {32.25, "32" + kDeg + "15'0.000\""},
      {-179.75, "-179" + kDeg + "45'0.000\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const CString text = CUnits::DecimalLatLongToDegMinSec(c.in);
    EXPECT_EQ(std::string(text), c.text);
    bool ok = false;
    // A tolerance of 1e-9 degrees is about a tenth of a millimetre on the ground. It can be this
    // tight because the seconds of these values are whole, so the three decimals lose nothing.
    EXPECT_NEAR(CUnits::DegMinSecToDecimalLatLong(text, &ok), c.in, 1e-9);
    EXPECT_TRUE(ok);
  }
  // Seconds keep three decimals.
  EXPECT_EQ(std::string(CUnits::DecimalLatLongToDegMinSec(10.0 + 1.0 / 60 + 1.5 / 3600)),
            "10" + kDeg + "1'1.500\"");
  // Not finite or beyond any degree count: no text.
  EXPECT_TRUE(CUnits::DecimalLatLongToDegMinSec(kNaN).IsEmpty());
  EXPECT_TRUE(CUnits::DecimalLatLongToDegMinSec(1e300).IsEmpty());

  // In order: an empty text, no degree sign, no minute mark, more than 180 degrees, and degrees
  // that are not a number. The result of 0 is also a valid position, so callers must look at the
  // flag to tell a refusal.
  for (const std::string& refused :
       {std::string(), std::string("12'30\""), "12" + kDeg + "30", "181" + kDeg + "0'0\"", "x" + kDeg + "0'0\""}) {
    SCOPED_TRACE(refused);
    // Starts as true, so the check below proves that the function clears the flag and does not
    // merely leave it alone.
    bool ok = true;
    EXPECT_EQ(CUnits::DegMinSecToDecimalLatLong(CString(refused.c_str()), &ok), 0.0);
    EXPECT_FALSE(ok);
  }
}

TEST_F(UnitsTest, LocationStringsByLocationTypeAndLatLongUnit) {
  // Flat lat-long positions are degrees times this factor, 40000000 / 360 or about 111111.11, and
  // must be divided by it before they are written. Globe positions are plain degrees, so both
  // kinds expect the same texts.
  const double s = kScaledPerDegree;
  const struct {
    const char* name;
    LocationType type;
    LatLongUnit unit;
    double x;
    double y;
    // The one-line text. Metric positions put x first, but lat-long ones put latitude, the y
    // value, first.
    std::string one;
    std::string xText;
    std::string yText;
    const char* xCaption;
    const char* yCaption;
  } cases[] = {
      {"metric", kLocationMetric, kLatLongDegMinSec, 1234.567, 89.1, "W-E: 1234.57 , S-N: 89.10", "1234.57", "89.10",
       "Location W-E", "Location S-N"},
      {"metric, decimal", kLocationMetric, kLatLongDecimal, 1234.567, 89.1, "W-E: 1234.57 , S-N: 89.10", "1234.57",
       "89.10", "Location W-E", "Location S-N"},
      {"globe, decimal", kLocationGlobe, kLatLongDecimal, 5.25, -33.5, "-33.500000  5.250000", "5.250000",
       "-33.500000", "Longitude", "Latitude"},
      {"globe, dms", kLocationGlobe, kLatLongDegMinSec, 1.5, -0.5,
       "-0" + kDeg + "30'0.000\"  1" + kDeg + "30'0.000\"", "1" + kDeg + "30'0.000\"", "-0" + kDeg + "30'0.000\"",
       "Longitude", "Latitude"},
      {"flat lat-long, decimal", kLocationFlatLatLong, kLatLongDecimal, 5.25 * s, -33.5 * s, "-33.500000  5.250000",
       "5.250000", "-33.500000", "Longitude", "Latitude"},
      {"flat lat-long, dms", kLocationFlatLatLong, kLatLongDegMinSec, 1.5 * s, -0.5 * s,
       "-0" + kDeg + "30'0.000\"  1" + kDeg + "30'0.000\"", "1" + kDeg + "30'0.000\"", "-0" + kDeg + "30'0.000\"",
       "Longitude", "Latitude"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CUnits::m_LocationType = c.type;
    CUnits::m_LatLongUnit = c.unit;
    EXPECT_EQ(std::string(CUnits::BuildLocationString(c.x, c.y)), c.one);
    CString xText, yText, xCaption, yCaption;
    CUnits::BuildLocationString(c.x, c.y, xText, yText, xCaption, yCaption);
    EXPECT_EQ(std::string(xText), c.xText);
    EXPECT_EQ(std::string(yText), c.yText);
    EXPECT_STREQ(xCaption, c.xCaption);
    EXPECT_STREQ(yCaption, c.yCaption);
  }
}

// The key follows from the two groups, the two scaling flags and whether the systems match.
// Matching lat-long systems that differ in scaling need just 1 (scaled to degrees) or 2 (degrees
// to scaled). Different systems get 3 to 10, which include a database step. A matching projected
// pair with different scaling gets 7, not a scaling key.
TEST_F(UnitsTest, ConversionKeysForEveryPairOfGroupAndScaling) {
  const char* ll = "LAT-LONG";
  const char* proj = "UTM";
  const struct {
    const char* sourceGroup;
    int sourceFake;
    const char* destGroup;
    int destFake;
    // Whether the source has the destination's system name. The group is compared as well, and
    // datum and units are equal in these cases.
    bool sameKeys;
    int key;
  } cases[] = {
      {ll, 0, ll, 0, true, -1},  {ll, 1, ll, 1, true, -1},   {ll, 0, ll, 1, true, 2},    {ll, 1, ll, 0, true, 1},
      {proj, 0, proj, 0, true, -1}, {proj, 0, proj, 1, true, 7}, {ll, 0, proj, 0, false, 6}, {ll, 1, proj, 0, false, 5},
      {proj, 0, ll, 0, false, 4}, {proj, 0, ll, 1, false, 3}, {proj, 0, proj, 0, false, 7}, {ll, 0, ll, 0, false, 8},
      {ll, 1, ll, 1, false, 8},  {ll, 0, ll, 1, false, 10},  {ll, 1, ll, 0, false, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sourceGroup) + (c.sourceFake ? " scaled" : "") + " to " + c.destGroup +
                 (c.destFake ? " scaled" : "") + (c.sameKeys ? ", same keys" : ""));
    // Made anew for each case, so the count of resets below starts at 0 and must be exactly 1
    // after one new destination.
    orvtest::FakeAppServices app;
    CUnits::SetConversionDest(c.destGroup, "SYS", "WGS84", "DEGREES", c.destFake);
    EXPECT_EQ(app.conversionResets, 1);
    EXPECT_EQ(CUnits::m_hDestCoordSys, -1);
    EXPECT_EQ(CUnits::GetConversionKey(c.sourceGroup, c.sameKeys ? "SYS" : "OTHER", "WGS84", "DEGREES", c.sourceFake),
              c.key);
  }
}

// The pairs swap source and destination: 3 goes from projected to scaled lat-long and 5 goes back.
// 7 and 8 join systems of one kind without scaling, so they are their own reverse. Numbers outside
// 1 to 10 give -1, no conversion.
TEST_F(UnitsTest, ReverseKeysPairUp) {
  const int reverse[][2] = {{1, 2}, {2, 1}, {3, 5}, {5, 3}, {4, 6}, {6, 4}, {7, 7},
                            {8, 8}, {9, 10}, {10, 9}, {-1, -1}, {0, -1}, {11, -1}};
  for (const auto& r : reverse) {
    SCOPED_TRACE(r[0]);
    EXPECT_EQ(CUnits::GetReverseConversionKey(r[0]), r[1]);
  }
  EXPECT_EQ(CUnits::GetConversionKey(0L), -1);
  EXPECT_EQ(CUnits::GetConversionKey(5L), -1);
}

TEST_F(UnitsTest, ScalingKeysConvertAndDatabaseKeysFail) {
  const double s = kScaledPerDegree;
  const struct {
    int key;
    int forward;
    int result;
    // Keys -1, 0 and 11 name no conversion and succeed with the position unchanged.
    double out;  // each coordinate after converting 1 (degree or scaled unit)
  } cases[] = {
      {-1, 1, 1, 1},  {0, 1, 1, 1},       {11, 0, 1, 1},
      {2, 1, 1, s},   {2, 0, 1, 1 / s},   {1, 1, 1, 1 / s}, {1, 0, 1, s},
      // A failed database step that comes first leaves the position; one that
      // comes second keeps the scaling done before it.
      {3, 1, 0, 1},   {3, 0, 0, 1 / s},   {4, 1, 0, 1},     {4, 0, 0, 1},
      {5, 1, 0, 1 / s}, {5, 0, 0, 1},     {6, 1, 0, 1},     {6, 0, 0, 1},
      {7, 1, 0, 1},   {7, 0, 0, 1},       {8, 1, 0, 1},     {8, 0, 0, 1},
      {9, 1, 0, 1 / s}, {9, 0, 0, 1},     {10, 1, 0, 1},    {10, 0, 0, 1 / s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + (c.forward ? " forward" : " back"));
    double x = 1, y = 1;
    // A result of 0 does not mean that the position is untouched. Key 9 forward first divides by
    // the scale and then fails at the database, leaving 1 / s, so a caller that needs the old
    // values must keep a copy.
    EXPECT_EQ(CUnits::ThreadSafeConvertCoord(x, y, c.forward, c.key, 3, 4), c.result);
    EXPECT_DOUBLE_EQ(x, c.out);
    EXPECT_DOUBLE_EQ(y, c.out);
  }

  // Key 2 through the current conversion: 1 degree there and back.
  EXPECT_EQ(CUnits::SetUseConversion(2), -1);
  double x = 1, y = 1;
  EXPECT_EQ(CUnits::ConvertCoord(x, y, 1), 1);
  EXPECT_DOUBLE_EQ(x, 40000000.0 / 360.0);
  EXPECT_DOUBLE_EQ(y, 40000000.0 / 360.0);
  EXPECT_EQ(CUnits::ConvertCoord(x, y, 0), 1);
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 1.0);
  EXPECT_EQ(CUnits::SetUseConversion(-1), 2);
  EXPECT_EQ(CUnits::SetUseSourceCS(9), -1);
  EXPECT_EQ(CUnits::SetUseSourceCS(-1), 9);

  // Explicit systems need handles above 0.
  EXPECT_EQ(CUnits::ConvertCoord(x, y, 0, 4, 2), 0);
  // Key 2 is scaling alone, so it succeeds with no database open once both handles are above 0.
  EXPECT_EQ(CUnits::ConvertCoord(x, y, 3, 4, 2), 1);
  EXPECT_EQ(CUnits::ConvertCoord(x, y, 3, 4), 0);
}

// The plain rule is 6 degrees a zone from 180 W: longitude 3 gives 183 / 6 = 30.5, so zone 31.
// Longitudes wrap, so 180 is zone 1 and 363 is the same as 3. From 56 N to 64 N zone 32 reaches
// west to 3 E, and at Svalbard zones 32, 34 and 36 give way to their neighbours, so 8.9 E is in 31
// and 9 E in 33.
TEST_F(UnitsTest, UtmZonesWithTheirExceptions) {
  const struct {
    double lat;
    double lon;
    int zone;
  } cases[] = {
      {0, 3, 31},    {60, 5, 32},   {60, 2.9, 31}, {55.9, 5, 31}, {64, 5, 31},   {75, 5, 31},  {75, 8.9, 31},
      {75, 9, 33},   {75, 10, 33},  {75, 25, 35},  {75, 35, 37},  {75, 42, 38},  {84, 5, 31},  {0, -180, 1},
      {0, 179.9, 60}, {0, 180, 1},  {0, 363, 31},  {-45, -75, 18},
      // The Svalbard zones from 72 N up to, not including, 84 N, where the
      // plain zones come back.
      {72, 10, 33},  {71.9, 10, 32}, {83.9, 10, 33}, {84, 10, 32}, {84, 35, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat) + ", " + std::to_string(c.lon));
    EXPECT_EQ(CUnits::UtmZone(c.lat, c.lon), c.zone);
  }
}

TEST_F(UnitsTest, UtmMatchesPublishedPositions) {
  // Mind the order of arguments: LLtoUTM takes latitude first and returns the northing before the
  // easting, while Utm2Itm below takes and returns the easting first.
  double northing = 0, easting = 0;
  // A point on a zone's central meridian at the equator.
  CUnits::LLtoUTM(0, 3, northing, easting);
  EXPECT_NEAR(easting, 500000.0, 1e-6);
  EXPECT_NEAR(northing, 0.0, 1e-6);
  // A published example: 43.642567 N, 79.387139 W lies at 630084 E, 4833438 N
  // in zone 17.
  CUnits::LLtoUTM(43.642567, -79.387139, northing, easting);
  EXPECT_NEAR(easting, 630084.0, 1.0);
  EXPECT_NEAR(northing, 4833438.0, 1.0);
  // 60 N 5 E lies west of zone 32's central meridian (9 E), not east of
  // zone 31's (3 E).
  CUnits::LLtoUTM(60, 5, northing, easting);
  EXPECT_LT(easting, 500000.0);
  double east32 = 0;
  CUnits::LLtoUTM(60, 9, northing, east32);
  EXPECT_NEAR(east32, 500000.0, 1e-6);
  // South of the equator the northing is counted from 10,000 km.
  double north = 0, south = 0;
  CUnits::LLtoUTM(33.5, 151.2, north, easting);
  CUnits::LLtoUTM(-33.5, 151.2, south, east32);
  // The two latitudes mirror each other, so the southern northing is 10,000,000 less the northern
  // one and the eastings agree. east32 is used again here for the southern easting.
  EXPECT_NEAR(north + south, 10000000.0, 1e-6);
  EXPECT_NEAR(easting, east32, 1e-6);
}

// The expected values come from the same polynomial worked out here in long double, which is wider
// than double on many platforms, so rounding errors in the double version would show.
TEST_F(UnitsTest, IsraeliGridMatchesThePolynomialInLongDouble) {
  const double points[][2] = {{705700, 3509295}, {680000, 3550000}, {720000, 3600000}, {650000, 3350000}};
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
    // Offsets from the polynomial's centre, which keep the squares and cubes small. The first
    // point is the centre itself, where both are 0 and the constants remain: x is 216220 - 35.928
    // - 50000 = 166184.072, and y is 622921.361 - 500000 = 122921.361.
    const long double e = p[0] - 705700.0L;
    const long double n = p[1] - 3509295.0L;
    const long double x = 216220.0L - 35.928L + 0.9997041L * e + 0.020219L * n - 1.06978e-10L * n * e +
                          2.579794e-9L * (n * n - e * e) - 2.135e-16L * e * (3 * n * n - e * e) +
                          1.213e-16L * n * (n * n - 3 * e * e) - 50000.0L;
    long double y = 622910.0L + 11.361L + 0.9997041L * n - 0.020219L * e - 5.3489e-11L * (n * n - e * e) -
                    5.159588e-9L * n * e - 2.135e-16L * n * (n * n - 3 * e * e) - 1.213e-16L * e * (3 * n * n - e * e);
    y = y > 500000.0L ? y - 500000.0L : y - 1000000.0L;
    double gx = 0, gy = 0;
    CUnits::Utm2Itm(p[0], p[1], gx, gy);
    EXPECT_NEAR(gx, static_cast<double>(x), 1e-6);
    EXPECT_NEAR(gy, static_cast<double>(y), 1e-6);
  }
}

TEST_F(UnitsTest, UnitsAreReadFromAndWrittenToTheSettings) {
  orvtest::FakeAppServices app;
  orvtest::MemoryRegistry memory;
  CRegistry store;
  // The app keeps a pointer to the local store, so the store must live through the Init and Set
  // calls below.
  app.registry = &store;

  // Nothing stored: 0, 0, 0 and 1.
  CUnits::m_LatLongUnit = kLatLongDecimal;
  CUnits::m_VelocityUnit = kVelocityKnots;
  // Init on a temporary is enough, because the units it fills are static and outlast the object.
  // The two units were first set to other values to show that Init overwrites them.
  EXPECT_EQ(CUnits().Init(), 1);
  EXPECT_EQ(CUnits::m_VelocityUnit, kVelocityKmh);
  EXPECT_EQ(CUnits::m_LatLongUnit, kLatLongDegMinSec);

  CUnits units;
  units.SetVelocityUnit(kVelocityKnots);
  units.SetAltitudeUnit(kAltitudeFeet);
  units.SetAltitudeType(kAltitudeAbsolute);
  units.SetLatLongUnit(kLatLongDecimal);
  // Clears the static units but not the store, so what Init brings back can only have come from
  // the settings written above.
  CUnits::ResetForTests();
  units.Init();
  EXPECT_EQ(CUnits::m_VelocityUnit, kVelocityKnots);
  EXPECT_EQ(CUnits::m_AltitudeUnit, kAltitudeFeet);
  EXPECT_EQ(CUnits::m_AltitudeType, kAltitudeAbsolute);
  EXPECT_EQ(CUnits::m_LatLongUnit, kLatLongDecimal);

  // Out-of-range values leave their unit alone.
  units.ChangeUnits(static_cast<VelocityUnit>(3), kAltitudeMeters, static_cast<AltitudeType>(2), kLatLongDegMinSec);
  // Each unit is checked by itself: 3 is no velocity unit and 2 no altitude type, so those two
  // stay, while the valid altitude and lat-long units of the same call take effect.
  EXPECT_EQ(CUnits::m_VelocityUnit, kVelocityKnots);
  EXPECT_EQ(CUnits::m_AltitudeUnit, kAltitudeMeters);
  EXPECT_EQ(CUnits::m_AltitudeType, kAltitudeAbsolute);
  EXPECT_EQ(CUnits::m_LatLongUnit, kLatLongDegMinSec);
}

// With flat positions both functions apply the scale: 2.5 degrees are stored as about 277777.78.
// The text has five decimals, one fewer than the location strings.
TEST_F(UnitsTest, LatLongTextsFollowTheUnitAndLocationType) {
  CUnits::m_LocationType = kLocationFlatLatLong;
  CUnits::m_LatLongUnit = kLatLongDecimal;
  EXPECT_STREQ(CUnits::LatLongOVHToUser(2.5 * kScaledPerDegree), "2.50000");
  EXPECT_DOUBLE_EQ(CUnits::LatLongUserToOVH("2.5"), 2.5 * kScaledPerDegree);
  // 2 is neither of the lat-long units, so writing gives an empty text and reading gives 0, which
  // looks the same as a real position at 0 degrees.
  CUnits::m_LatLongUnit = static_cast<LatLongUnit>(2);
  EXPECT_TRUE(CUnits::LatLongOVHToUser(1).IsEmpty());
  EXPECT_EQ(CUnits::LatLongUserToOVH("2.5"), 0.0);
}

}  // namespace
