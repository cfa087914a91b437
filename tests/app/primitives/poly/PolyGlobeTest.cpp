// On the globe the area of a 10 km square polygon agrees with an
// independent geodesic library's area of the same four vertices on the
// engine's sphere, at the equator and at middle and high latitudes; so do
// the area and the perimeter of outlines small and large, across the date
// line, round either pole, near a pole and the size of a continent, and the
// crossing test sees through the date line and round a pole.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/primitives/poly/Primitive2Poly.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace {

// Each test opens a database, builds a shape from (longitude, latitude) pairs in degrees, and then
// asks it for its measurements. The two agreement tests feed the same pairs to GeographicLib and
// compare by ratio, so one tolerance serves outlines of very different size. The other two compare
// with fixed answers, where an area of -1 means that there is none to give. The database has to be
// opened before the shape is made and measured. This radius, in metres, serves both the reference
// sphere and the conversion from metres to degrees.
constexpr double kRadius = 6378137;

// Adds nothing to the fixture, whose SetUp opens a projected database: a test that needs the globe
// must call OpenTerrain(true) itself.
class PolyGlobeTest : public orvtest::PolyTest {};

TEST_F(PolyGlobeTest, TheAreaOfA10KmSquareAgreesWithTheSphere) {
  OpenTerrain(true);
  // Flattening 0 makes the reference a sphere. On the WGS84 ellipsoid a patch at the equator is
  // about 0.7% smaller, far outside the tolerance below.
  const GeographicLib::Geodesic sphere(kRadius, 0);
  for (const double lat : {0.0, 45.0, 70.0}) {
    SCOPED_TRACE(testing::Message() << "latitude " << lat);
    const double lon = 10;
    // Half a side in degrees. 5000 m is 0.0449 degrees of latitude; meridians draw together
    // towards the poles, so at latitude 70 the same 5000 m takes 0.0449 / 0.342 = 0.131 degrees of
    // longitude.
    const double dlat = 5000 / kRadius * 180 / M_PI, dlon = dlat / std::cos(lat * M_PI / 180);
    const std::vector<std::pair<double, double>> corners = {
        {lon - dlon, lat - dlat}, {lon + dlon, lat - dlat}, {lon + dlon, lat + dlat}, {lon - dlon, lat + dlat}};
    auto square = Make(corners);
    square->CalcBasePoints(square->m_Vertices.data());
    GeographicLib::PolygonArea reference(sphere);
    // GeographicLib takes latitude first, the reverse of the pairs' order.
    for (const auto& [x, y] : corners) reference.AddPoint(y, x);
    double perimeter = 0, area = 0;
    reference.Compute(false, true, perimeter, area);
    const double got = square->GetArea();
    EXPECT_NEAR(got / area, 1.0, 1e-4) << got << " against " << area;
  }
}

using Points = std::vector<std::pair<double, double>>;

// n vertices (longitude, latitude) on a geodesic circle of radius r metres
// round (lon, lat), counter-clockwise seen from above.
Points Circle(double lon, double lat, double r, int n) {
  const GeographicLib::Geodesic sphere(kRadius, 0);
  Points out;
  for (int i = 0; i < n; ++i) {
    double la = 0, lo = 0;
    // Azimuths run clockwise from north, so they fall from 90 to go counter-clockwise: with n = 4
    // they are 90, 0, -90 and -180, that is east, north, west, south.
    sphere.Direct(lat, lon, 90 - 360.0 * i / n, r, la, lo);
    out.emplace_back(lo, la);
  }
  return out;
}

// Turns the winding round while the outline stays the same.
Points Reversed(Points p) { return Points(p.rbegin(), p.rend()); }

TEST_F(PolyGlobeTest, AreaAndPerimeterAgreeWithTheSphereAnywhere) {
  OpenTerrain(true);
  const GeographicLib::Geodesic sphere(kRadius, 0);
  const struct {
    const char* name;
    Points points;
  } rows[] = {
      {"1 km square", {{10, 45}, {10.0127, 45}, {10.0127, 45.009}, {10, 45.009}}},
      {"1 m triangle at 80 S", {{-60, -80}, {-59.99995, -80}, {-60, -79.99999}}},
      {"500 km square", {{20, 10}, {24.5, 10}, {24.5, 14.5}, {20, 14.5}}},
      {"triangle across 180 E", {{179.95, -16}, {-179.97, -16.02}, {-179.99, -15.93}}},
      {"50 km circle on the date line", Circle(180, 0, 50000, 64)},
      {"50 km circle on the date line, clockwise", Reversed(Circle(-180, 30, 50000, 64))},
      {"square over 180 E", {{170, -10}, {-170, -10}, {-170, 10}, {170, 10}}},
      {"300 km circle round the North Pole", Circle(0, 90, 300000, 72)},
      {"300 km circle round the North Pole, clockwise", Reversed(Circle(0, 90, 300000, 72))},
      {"2000 km circle round the South Pole", Circle(30, -90, 2000000, 90)},
      {"square round the North Pole", {{0, 80}, {90, 80}, {180, 80}, {-90, 80}}},
      {"ring round the North Pole across 180 E off the pole", Circle(170, 87, 600000, 64)},
      {"100 km circle at 89 N", Circle(40, 89, 100000, 64)},
      {"continent", {{113, -22}, {122, -18}, {130, -11}, {142, -10.5}, {145, -15}, {153, -28}, {150, -37},
                     {146, -39}, {138, -35}, {131, -31.5}, {115, -35}}},
      {"continent over 180 E",
       {{160, 50}, {175, 40}, {-170, 45}, {-150, 55}, {-165, 65}, {180, 62}, {165, 60}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto shape = Make(row.points);
    shape->CalcBasePoints(shape->m_Vertices.data());
    GeographicLib::PolygonArea reference(sphere);
    for (const auto& [x, y] : row.points) reference.AddPoint(y, x);
    double perimeter = 0, area = 0;
    // With the second argument true the area is signed, negative for a clockwise outline, hence
    // the fabs below.
    reference.Compute(false, true, perimeter, area);
    int degenerate = -1;
    EXPECT_EQ(shape->CheckIntersection(degenerate), 0);
    const double got = shape->GetArea();
    EXPECT_NEAR(got / std::fabs(area), 1.0, 1e-6) << got << " against " << area;
    // The perimeter includes the edge from the last vertex back to the first.
    EXPECT_NEAR(shape->GetLength() / perimeter, 1.0, 1e-6) << shape->GetLength() << " against " << perimeter;
    // The text agrees to its four decimals: square kilometres above
    // 100,000 m2.
    const double shown = std::fabs(area) > 100000 ? std::fabs(area) / 1e6 : std::fabs(area);
    char text[64];
    std::snprintf(text, sizeof text, "%.4f sq %s", shown, std::fabs(area) > 100000 ? "KM" : "Meter");
    // Four decimals round by up to 0.00005, which governs small values; above 51 the relative 1e-6
    // is the wider allowance.
    EXPECT_NEAR(std::strtod(static_cast<const char*>(shape->GetAreaString()), nullptr), shown, std::max(shown * 1e-6, 5.1e-5)) << text;
  }
}

TEST_F(PolyGlobeTest, CrossingsAcrossTheDateLineAndRoundAPole) {
  OpenTerrain(true);
  const struct {
    const char* name;
    Points points;
    int crossing;
  } rows[] = {
      {"square across 180 E", {{179.99, 0}, {-179.99, 0}, {-179.99, 0.02}, {179.99, 0.02}}, 0},
      {"bow-tie across 180 E", {{179.99, 0}, {-179.99, 0.02}, {-179.99, 0}, {179.99, 0.02}}, 1},
      {"bow-tie west of 180 E", {{179.97, 0}, {179.99, 0.02}, {179.99, 0}, {179.97, 0.02}}, 1},
      {"ring round the North Pole", Circle(0, 90, 300000, 36), 0},
      {"ring round the South Pole", Circle(0, -90, 300000, 36), 0},
      {"ring round the North Pole, two vertices swapped",
       [] {
         Points p = Circle(0, 90, 300000, 36);
         // The order becomes 2, 4, 3, 5, so edge 2-4 crosses edge 3-5.
         std::swap(p[3], p[4]);
         return p;
       }(),
       1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto shape = Make(row.points);
    shape->CalcBasePoints(shape->m_Vertices.data());
    // Starts at a value the test never expects, so an output left unwritten fails.
    int degenerate = -1;
    EXPECT_EQ(shape->CheckIntersection(degenerate), row.crossing);
    EXPECT_EQ(degenerate, 0);
    // A crossing is the one thing that may withhold the area here.
    EXPECT_EQ(shape->GetArea() == -1, row.crossing == 1);
  }
}

TEST_F(PolyGlobeTest, AVertexThatIsNotANumberLeavesNoArea) {
  for (const bool globe : {true, false}) {
    SCOPED_TRACE(globe ? "globe" : "projected");
    OpenTerrain(globe);
    // The second outline is a triangle, whose edges are all adjacent: no crossing can account for
    // its missing area.
    for (const Points& points : {Points{{10, 45}, {10.01, 45}, {NAN, 45.01}, {10, 45.01}},
                                 Points{{10, 45}, {10.01, 45}, {10.01, INFINITY}}}) {
      auto shape = Make(points);
      // NaN equals nothing, so one leaking into the result fails here too.
      EXPECT_EQ(shape->GetArea(), -1);
      EXPECT_EQ(std::string(static_cast<const char*>(shape->GetAreaString())), "NA");
    }
  }
}

}  // namespace
