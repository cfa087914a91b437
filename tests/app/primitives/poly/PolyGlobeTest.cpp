// On the globe the area of a 10 km square polygon agrees with an
// independent geodesic library's area of the same four vertices on the
// engine's sphere, at the equator and at middle and high latitudes.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <utility>
#include <vector>

#include "app/primitives/poly/Primitive2Poly.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace {

constexpr double kRadius = 6378137;

class PolyGlobeTest : public orvtest::PolyTest {};

TEST_F(PolyGlobeTest, TheAreaOfA10KmSquareAgreesWithTheSphere) {
  OpenTerrain(true);
  const GeographicLib::Geodesic sphere(kRadius, 0);
  for (const double lat : {0.0, 45.0, 70.0}) {
    SCOPED_TRACE(testing::Message() << "latitude " << lat);
    const double lon = 10;
    const double dlat = 5000 / kRadius * 180 / M_PI, dlon = dlat / std::cos(lat * M_PI / 180);
    const std::vector<std::pair<double, double>> corners = {
        {lon - dlon, lat - dlat}, {lon + dlon, lat - dlat}, {lon + dlon, lat + dlat}, {lon - dlon, lat + dlat}};
    auto square = Make(corners);
    square->CalcBasePoints(square->m_Vertices.data());
    GeographicLib::PolygonArea reference(sphere);
    for (const auto& [x, y] : corners) reference.AddPoint(y, x);
    double perimeter = 0, area = 0;
    reference.Compute(false, true, perimeter, area);
    const double got = square->GetArea();
    EXPECT_NEAR(got / area, 1.0, 1e-4) << got << " against " << area;
  }
}

}  // namespace
