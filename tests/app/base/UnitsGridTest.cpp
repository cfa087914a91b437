// Military grid references: published references read and written, the
// digits against the units' own UTM series and zone rules, round trips
// through UTM and UPS, refused texts and positions; and the database's
// start, end and picker, which answer as unavailable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/base/units/Units.h"

namespace units_grid_test {
namespace {

class UnitsGrid : public ::testing::Test {
 protected:
  void SetUp() override { CUnits::ResetForTests(); }
  void TearDown() override { CUnits::ResetForTests(); }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMetresPerDegree = 111319.49;  // on the equator of WGS84

double Dms(double d, double m, double s) { return d + m / 60 + s / 3600; }

// The ground distance in metres between two nearby positions (degrees).
double Metres(double lon1, double lat1, double lon2, double lat2) {
  double dlon = std::remainder(lon2 - lon1, 360.0);
  const double east = dlon * kMetresPerDegree * std::cos((lat1 + lat2) / 2 * M_PI / 180);
  const double north = (lat2 - lat1) * kMetresPerDegree;
  return std::hypot(east, north);
}

// Published positions with their UTM coordinates, in grid letters: the
// Washington Monument (38 53.368 N, 77 02.114 W: 18S 323483 E, 4306479 N)
// and a marker near it (38.88948333 N, 77.03363333 W: 18S 323622 E,
// 4306478 N) as listed by survey-marker registers; the CN Tower (43 38
// 33.24 N, 79 23 13.7 W: 17T 630084 E, 4833438 N) of the encyclopaedia's
// UTM example; the equator on the prime meridian, 3 degrees west of zone
// 31's central meridian at the false easting less 333978.56 m, northing 0,
// in the first square column and row of the zone's set.
struct tPublished {
  const char* name;
  double lat;
  double lon;
  const char* reference;
  double tolerance;  // metres, from the precision of the published figures
};
const tPublished kPublished[] = {
    {"Washington Monument", 38 + 53.368 / 60, -(77 + 2.114 / 60), "18SUJ2348306479", 2.5},
    {"Monument marker", 38.88948333, -77.03363333, "18SUJ2362206478", 1.5},
    {"CN Tower", Dms(43, 38, 33.24), -Dms(79, 23, 13.7), "17TPJ3008433438", 3.0},
    {"Null Island", 0.0, 0.0, "31NAA6602100000", 1.0},
};

TEST_F(UnitsGrid, PublishedReferencesAreReadAndWritten) {
  for (const tPublished& p : kPublished) {
    SCOPED_TRACE(p.name);
    double x = 0, y = 0;
    ASSERT_EQ(CUnits::ConvertFromMGRS(p.reference, x, y, -1, -1), 1);
    EXPECT_LT(Metres(p.lon, p.lat, x, y), p.tolerance) << x << ", " << y;
    // Written: the same zone, band and square, digits within the tolerance.
    CString text;
    ASSERT_EQ(CUnits::ConvertToMGRS(p.lon, p.lat, text, -1, -1), 1);
    const std::string got(text), want(p.reference);
    ASSERT_EQ(got.size(), want.size()) << got;
    EXPECT_EQ(got.substr(0, 5), want.substr(0, 5)) << got;
    EXPECT_LE(std::abs(std::stoi(got.substr(5, 5)) - std::stoi(want.substr(5, 5))), p.tolerance) << got;
    EXPECT_LE(std::abs(std::stoi(got.substr(10, 5)) - std::stoi(want.substr(10, 5))), p.tolerance) << got;
  }
}

TEST_F(UnitsGrid, ReferencesAreReadWithBlanksAndInEitherCase) {
  double x = 0, y = 0, bx = 0, by = 0, lx = 0, ly = 0;
  ASSERT_EQ(CUnits::ConvertFromMGRS("18SUJ2348306479", x, y, -1, -1), 1);
  ASSERT_EQ(CUnits::ConvertFromMGRS("18S UJ 23483 06479", bx, by, 0, 0), 1);
  ASSERT_EQ(CUnits::ConvertFromMGRS("18suj2348306479", lx, ly, -1, -1), 1);
  EXPECT_DOUBLE_EQ(bx, x);
  EXPECT_DOUBLE_EQ(by, y);
  EXPECT_DOUBLE_EQ(lx, x);
  EXPECT_DOUBLE_EQ(ly, y);
  // A coarser reference names a larger square: its centre.
  double cx = 0, cy = 0;
  ASSERT_EQ(CUnits::ConvertFromMGRS("18SUJ2306", cx, cy, -1, -1), 1);
  EXPECT_LT(Metres(x, y, cx, cy), 1000.0);
  EXPECT_GT(Metres(x, y, cx, cy), 10.0);
}

// The band letter of a latitude: 8 degrees each from 80 S, X 12 degrees.
char Band(double lat) {
  const int index = std::min(19, static_cast<int>(std::floor((lat + 80) / 8)));
  return "CDEFGHJKLMNPQRSTUVWX"[index];
}

TEST_F(UnitsGrid, DigitsAgreeWithTheUnitsOwnUtmSeries) {
  const double points[][2] = {
      {38.9, -77.0},   {43.64, -79.39}, {-33.86, 151.21}, {-54.8, -68.3}, {60.0, 5.0},  {61.0, 11.9},
      {78.2, 15.6},    {75.0, 35.0},    {0.5, 0.5},       {-0.5, -0.5},   {83.9, 30.0}, {-79.9, 100.0},
      {31.77, 35.21},  {1.3, 103.8},    {64.1, -21.9},    {-22.9, -43.2}, {55.9, 3.5},  {72.0, 8.99},
  };
  for (const auto& p : points) {
    const double lat = p[0], lon = p[1];
    SCOPED_TRACE(std::to_string(lat) + ", " + std::to_string(lon));
    CString text;
    ASSERT_EQ(CUnits::ConvertToMGRS(lon, lat, text, -1, -1), 1);
    const std::string reference(text);
    ASSERT_EQ(reference.size(), 15u) << reference;
    EXPECT_EQ(std::stoi(reference.substr(0, 2)), CUnits::UtmZone(lat, lon)) << reference;
    EXPECT_EQ(reference[2], Band(lat)) << reference;
    double northing = 0, easting = 0;
    CUnits::LLtoUTM(lat, lon, northing, easting);
    // The 1 m square's digits hold the UTM position within its 100 km
    // square (the two series differ by far less than a metre).
    EXPECT_NEAR(std::stoi(reference.substr(5, 5)) + 0.5, std::fmod(easting, 100000.0), 1.0) << reference;
    EXPECT_NEAR(std::stoi(reference.substr(10, 5)) + 0.5, std::fmod(northing, 100000.0), 1.0) << reference;
  }
}

TEST_F(UnitsGrid, PositionsGoRoundTripThroughUtmAndPolarGrids) {
  for (double lat = -89.5; lat <= 89.5; lat += 7.3) {
    for (double lon = -179.0; lon < 180.0; lon += 23.7) {
      SCOPED_TRACE(std::to_string(lat) + ", " + std::to_string(lon));
      CString text;
      ASSERT_EQ(CUnits::ConvertToMGRS(lon, lat, text, -1, -1), 1);
      const std::string reference(text);
      // Polar references (beyond 84 N, 80 S) begin with A, B, Y or Z.
      const bool polar = lat > 84 || lat < -80;
      EXPECT_EQ(polar, std::string("ABYZ").find(reference[0]) != std::string::npos) << reference;
      double x = 0, y = 0;
      ASSERT_EQ(CUnits::ConvertFromMGRS(reference.c_str(), x, y, -1, -1), 1) << reference;
      // The centre of the 1 m square is within its half diagonal.
      EXPECT_LT(Metres(lon, lat, x, y), 0.75) << reference;
      CString again;
      ASSERT_EQ(CUnits::ConvertToMGRS(x, y, again, -1, -1), 1);
      EXPECT_STREQ(again, text);
    }
  }
}

TEST_F(UnitsGrid, PrecisionSetsTheSquare) {
  // The Washington Monument's apex as the geodetic survey gives it; each
  // coarser square holds the finer one (digits are cut, not rounded).
  const double lon = -Dms(77, 2, 6.86378), lat = Dms(38, 53, 22.08377);
  const char* const want[] = {"18SUJ", "18SUJ20", "18SUJ2306", "18SUJ234064", "18SUJ23480647",
                              "18SUJ2348306479"};
  for (int precision = 0; precision <= 5; ++precision) {
    SCOPED_TRACE(precision);
    CString text;
    ASSERT_EQ(CUnits::ConvertToMGRS(lon, lat, text, -1, -1, precision), 1);
    EXPECT_STREQ(text, want[precision]);
  }
  // Whole turns of longitude name the same place.
  CString plain, turned;
  ASSERT_EQ(CUnits::ConvertToMGRS(lon, lat, plain, -1, -1), 1);
  ASSERT_EQ(CUnits::ConvertToMGRS(lon + 720, lat, turned, -1, -1), 1);
  EXPECT_STREQ(turned, plain);
}

TEST_F(UnitsGrid, BadTextsAndPositionsAreRefusedAndChangeNothing) {
  const char* const texts[] = {
      "",
      "   ",
      "hello",
      "18SUJ234870648",   // digits of unequal length
      "61SUJ2348706483",  // no zone 61
      "18IUJ2348706483",  // no band I
      "18SUJ23487064831234567890123456789012345",
      "18SUJ2348706483x",
      "-18SUJ2348706483",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    double x = 7, y = 8;
    EXPECT_EQ(CUnits::ConvertFromMGRS(text, x, y, -1, -1), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
  }
  double x = 7, y = 8;
  EXPECT_EQ(CUnits::ConvertFromMGRS(nullptr, x, y, -1, -1), 0);
  EXPECT_EQ(x, 7);

  const struct {
    double lon, lat;
    int precision;
  } refused[] = {{0, 90.5, 5}, {0, -91, 5}, {kNaN, 10, 5}, {10, kNaN, 5}, {INFINITY, 10, 5},
                 {10, -INFINITY, 5}, {10, 10, -1}, {10, 10, 6}};
  for (const auto& p : refused) {
    SCOPED_TRACE(std::to_string(p.lon) + ", " + std::to_string(p.lat) + " at " + std::to_string(p.precision));
    CString text("kept");
    EXPECT_EQ(CUnits::ConvertToMGRS(p.lon, p.lat, text, -1, -1, p.precision), 0);
    EXPECT_STREQ(text, "kept");
  }
  // A longitude of any finite size is a number of turns.
  CString far;
  EXPECT_EQ(CUnits::ConvertToMGRS(1e300, 10, far, -1, -1), 1);
  EXPECT_EQ(far.GetLength(), 15);
}

TEST_F(UnitsGrid, SystemsOfTheDatabaseAreNotAvailable) {
  // A grid or lat-long system other than the units' own is the database's.
  double x = 7, y = 8;
  EXPECT_EQ(CUnits::ConvertFromMGRS("18SUJ2348306479", x, y, 12, -1), 0);
  EXPECT_EQ(CUnits::ConvertFromMGRS("18SUJ2348306479", x, y, -1, 12), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  CString text("kept");
  EXPECT_EQ(CUnits::ConvertToMGRS(10, 10, text, 12, -1), 0);
  EXPECT_EQ(CUnits::ConvertToMGRS(10, 10, text, -1, 12), 0);
  EXPECT_STREQ(text, "kept");
}

TEST_F(UnitsGrid, TheDatabaseStaysClosed) {
  EXPECT_EQ(CUnits::StartBM(), 0);
  const std::string path(CUnits::m_strDbasePath);
  ASSERT_GT(path.size(), std::string("/geocalc.dat").size());
  EXPECT_EQ(path.substr(path.size() - 12), "/geocalc.dat");
  EXPECT_EQ(CUnits::m_hDbase, 0);
  char name[] = "geocalc.dat";
  EXPECT_EQ(CUnits::BM_Available(name), 0);
  EXPECT_EQ(CUnits::m_hDbase, 0);
  EXPECT_EQ(CUnits::OpenBMDlg(nullptr), 0);
  EXPECT_EQ(CUnits::OpenBMDlg(nullptr, "Pick", 3, 1), 0);
  EXPECT_EQ(CUnits::EndBM(), 0);
  EXPECT_EQ(CUnits::DliHook(2, nullptr), 0);
  // Grid references need no database.
  double x = 0, y = 0;
  EXPECT_EQ(CUnits::ConvertFromMGRS("31NAA6602100000", x, y, -1, -1), 1);

  // Were a database open, its end releases the handles it gave.
  CUnits::m_hDbase = 3;
  CUnits::m_hDestCoordSys = 4;
  CUnits::m_hMGRSCoordSys = 5;
  CUnits::m_hLLCoordSys = 6;
  EXPECT_EQ(CUnits::EndBM(), 1);
  EXPECT_EQ(CUnits::m_hDbase, 0);
  EXPECT_EQ(CUnits::m_hDestCoordSys, -1);
  EXPECT_EQ(CUnits::m_hMGRSCoordSys, -1);
  EXPECT_EQ(CUnits::m_hLLCoordSys, -1);
}

}  // namespace
}  // namespace units_grid_test
