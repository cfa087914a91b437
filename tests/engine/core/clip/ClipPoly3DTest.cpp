// The 3D clipper: pieces of planar polygons stay on the polygon's plane (also
// when its first points are collinear), a self-crossing polygon that leaves an
// odd crossing count fails without output, and bad input is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/geometry/Plane.h"
#include "engine/core/clip/ClipPoly3D.h"
#include "tests/support/clip/ClipCheck.h"

namespace {

double PlaneZ(double x, double y) { return 3 + 0.5 * x - 0.25 * y; }

PolyLine3D OnPlane(const std::vector<dPoint2D>& points) {
  PolyLine3D p(static_cast<int>(points.size()), 1);
  for (size_t i = 0; i < points.size(); ++i)
    p.AddPoint(points[i].x, points[i].y, PlaneZ(points[i].x, points[i].y), static_cast<int>(i));
  return p;
}

TEST(ClipPoly3D, PiecesOfAPlanarPolygonLieOnItsPlane) {
  const std::vector<std::vector<dPoint2D>> polygons = {
      {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}},                     // covering: corners only
      {{-5, -5}, {5, -5}, {15, -5}, {15, 15}, {-5, 15}},            // first three points collinear
      {{-5, 5}, {-3, 5}, {-1, 5}, {5, -5}, {15, 5}, {5, 15}},       // collinear start, corners cut
      {{2, 15}, {2, 5}, {4, 5}, {4, 12}, {6, 12}, {6, 5}, {8, 5}, {8, 15}},
  };
  for (const auto& points : polygons) {
    PolyLine3D polygon = OnPlane(points);
    dRect2D r = {0, 0, 10, 10};
    PolyLine3D* pieces = nullptr;
    const int count = CClipPoly3D().PolygonClip(&polygon, &r, &pieces);
    ASSERT_GT(count, 0);
    std::vector<dPoint3D> input(polygon.m_pPoints, polygon.m_pPoints + polygon.m_nCount);
    EXPECT_EQ(clipcheck::CheckPieces(input, true, r, pieces, count), "");
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < pieces[k].m_nCount; ++i) {
        const dPoint3D& p = pieces[k].m_pPoints[i];
        EXPECT_NEAR(p.z, PlaneZ(p.x, p.y), 1e-9) << "piece " << k << " point " << i;
      }
    delete[] pieces;
  }
}

TEST(ClipPoly3D, ASelfCrossingPolygonWhoseCrossingsDoNotPairFailsWithoutOutput) {
  // A spiral that crosses itself: along the left edge two leaving crossings
  // end up paired, so no chain continues the ring.
  PolyLine3D polygon = OnPlane({{-1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 3}, {-1, 3}, {-1, -1}, {3, -1}, {3, 2}, {-3, 2}});
  dRect2D r = {0, 0, 10, 10};
  PolyLine3D* untouched = reinterpret_cast<PolyLine3D*>(0x1234);
  EXPECT_EQ(CClipPoly3D().PolygonClip(&polygon, &r, &untouched), -1);
  EXPECT_EQ(untouched, reinterpret_cast<PolyLine3D*>(0x1234));
}

TEST(ClipPoly3D, BadInputIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  dRect2D r = {0, 0, 10, 10};
  PolyLine3D* pieces = nullptr;
  CClipPoly3D clip;
  PolyLine3D withNaN(3, 1);
  withNaN.AddPoint(1, 1, 0, 0);
  withNaN.AddPoint(2, 1, nan, 1);
  withNaN.AddPoint(2, 2, 0, 2);
  EXPECT_EQ(clip.PolygonClip(&withNaN, &r, &pieces), -1);
  EXPECT_EQ(clip.PolygonClip(nullptr, &r, &pieces), -1);
  EXPECT_EQ(clip.PolygonClip(&withNaN, nullptr, &pieces), -1);
  PolyLine3D empty;
  EXPECT_EQ(clip.PolygonClip(&empty, &r, &pieces), 0);
  PolyLine3D noCodes(3, 0);
  noCodes.AddPoint(-1, 1, 0, -1);
  noCodes.AddPoint(5, 1, 0, -1);
  noCodes.AddPoint(5, 5, 0, -1);
  ASSERT_EQ(clip.PolygonClip(&noCodes, &r, &pieces), 1);
  for (int i = 0; i < pieces[0].m_nCount; ++i) EXPECT_LE(pieces[0].m_pCodes[i], 0);
  delete[] pieces;
}

}  // namespace
