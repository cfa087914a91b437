// On the globe a circle's outline, placed by the engine about its pivot,
// lies its radius away from the centre along the ground: every vertex of a
// 10 km circle within 1 m, checked against an independent geodesic library
// on the engine's sphere, on the left-handed globe and on the right-handed
// one (whose earth-centred z runs the other way). Vertex 0 lies east of the
// centre and the outline runs counter-clockwise (a quarter of the way round
// it lies north).
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "app/primitives/reg/Circle.h"
#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

TEST(RegGlobe, ACircleOutlineLiesItsRadiusFromTheCentre) {
  orvtest::CNullGraphicsManager gm;
  gm.InstallPinholeCamera();
  gm.m_LatLongEngine = 1;
  gm.m_PolygonalEngine = 1;
  const GeographicLib::Geodesic sphere(kEarthRadius, 0);
  struct tCentre {
    double lon, lat;
  };
  for (const int leftHanded : {1, 0})
  for (const tCentre centre : {tCentre{10, 45}, tCentre{-120, -30}, tCentre{179.95, 70}, tCentre{0, 0}}) {
    gm.m_LeftHanded = leftHanded;
    SCOPED_TRACE(testing::Message() << (leftHanded ? "left" : "right") << "-handed, " << centre.lon << ", "
                                    << centre.lat);
    CPrimitive2Circle circle;
    circle.m_nNumOfSegments = 72;
    circle.m_dRadiusX = circle.m_dRadiusZ = 10000;
    std::vector<double> outline(3 * 72);
    circle.CalcBasePoints(outline.data());
    auto p = std::make_unique<CPrimitive>(72, outline.data(), 1);
    p->SetPivotMode(1);
    p->SetPivot(centre.lon, 0, centre.lat);
    p->GetBoundingBox();
    ASSERT_NE(p->m_pGeoAbsVertices, nullptr);
    for (int i = 0; i < 72; ++i) {
      const double lon = p->m_pGeoAbsVertices[2 * i], lat = p->m_pGeoAbsVertices[2 * i + 1];
      double distance = 0, azimuth = 0, back = 0;
      sphere.Inverse(centre.lat, centre.lon, lat, lon, distance, azimuth, back);
      EXPECT_NEAR(distance, 10000, 1.0) << "vertex " << i << " at " << lon << ", " << lat;
      if (i == 0) {
        EXPECT_NEAR(azimuth, 90, 0.1) << "vertex 0 east";
      } else if (i == 18) {
        EXPECT_NEAR(azimuth, 0, 0.1) << "vertex 18 north";
      }
    }
  }
  ResetGraphicsManagerGlobals();
}

}  // namespace
