// Polylines: storage, growth, codes and triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"
#include "engine/core/geometry/PolyLine3DTri.h"

namespace {

TEST(PolyLine, AddPointDoublesTheCapacityAndKeepsPointsAndCodes) {
  PolyLine2D p(4, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(p.AddPoint(i, 10 * i, 100 + i), 1);
  EXPECT_EQ(p.m_nSize, 8);
  EXPECT_EQ(p.m_nCount, 5);
  for (int i = 0; i < 5; ++i) {
    double x, y;
    int code = 0;
    ASSERT_EQ(p.GetPoint(i, &x, &y, &code), 1);
    EXPECT_EQ(x, i);
    EXPECT_EQ(y, 10 * i);
    EXPECT_EQ(code, 100 + i);
  }
  EXPECT_EQ(p.GetPoint(5, nullptr, nullptr, nullptr), 0);
}

TEST(PolyLine, CodesStayAbsentWithoutACodeArray) {
  PolyLine2D p;
  EXPECT_EQ(p.AddPoint(1, 2, 3), 0);  // no storage: nothing added
  EXPECT_EQ(p.m_nCount, 0);
  ASSERT_EQ(p.SetData(1, 0), 1);
  EXPECT_EQ(p.AddPoint(1, 2, 3), 1);
  EXPECT_EQ(p.AddPoint(4, 5, 6), 1);
  EXPECT_EQ(p.m_pCodes, nullptr);
  EXPECT_EQ(p.m_nSize, 2);
  ASSERT_EQ(p.SetData(0, 1), 1);  // no room: no arrays at all
  EXPECT_EQ(p.m_pPoints, nullptr);
  EXPECT_EQ(p.m_pCodes, nullptr);
  PolyLine3D q(2, 0);
  q.AddPoint(1, 2, 3, 4);
  q.AddPoint(1, 2, 3, 4);
  q.AddPoint(1, 2, 3, 4);
  EXPECT_EQ(q.m_pCodes, nullptr);
  EXPECT_EQ(q.m_nSize, 4);
}

TEST(PolyLine, The3DAddPointIgnoresCodeMinus1AndThe2DOneStoresIt) {
  PolyLine3D q(2, 1);
  q.AddPoint(0, 0, 0, 7);
  q.AddPoint(1, 0, 0, -1);
  EXPECT_EQ(q.m_pCodes[0], 7);
  EXPECT_EQ(q.m_pCodes[1], 0);  // left as the slot was
  PolyLine2D p(1, 1);
  p.AddPoint(0, 0, -1);
  EXPECT_EQ(p.m_pCodes[0], -1);
}

TEST(PolyLine, CopiesAreDeep) {
  PolyLine2D p(2, 1);
  p.AddPoint(1, 2, 3);
  p.m_bFlag1 = 1;
  PolyLine2D q;
  q = p;
  p.m_pPoints[0].x = 9;
  EXPECT_EQ(q.m_pPoints[0].x, 1);
  EXPECT_EQ(q.m_pCodes[0], 3);
  EXPECT_EQ(q.m_nCount, 1);
  EXPECT_EQ(q.m_bFlag1, 1);
}

TEST(PolyLine, ATriangulatedPolylineHasRoomForItsTriangles) {
  PolyLine3DTri t(5);
  EXPECT_EQ(t.m_nSize, 5);
  EXPECT_EQ(t.m_nCount, 0);
  EXPECT_EQ(t.m_pCodes, nullptr);
  ASSERT_NE(t.m_pTriangles, nullptr);
  EXPECT_EQ(t.m_nTriangles, 0);
  t.m_pTriangles[8] = 1;  // 3 triangles: 9 indices
}

}  // namespace

namespace {

struct tTriangulationRow {
  const char* name;
  std::vector<dPoint2D> points;
  int result, triangles;
  double area;  // the polygon's area, which the triangles must cover
};

PolyLine2D Polygon(const std::vector<dPoint2D>& points) {
  PolyLine2D p(int(points.size()), 0);
  for (const dPoint2D& q : points) p.AddPoint(q.x, q.y, 0);
  return p;
}

TEST(PolyLine, MakeTrianglesFansConvexPolygonsAndClipsEarsOfOthers) {
  const std::vector<dPoint2D> l = {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
  const std::vector<dPoint2D> lReversed(l.rbegin(), l.rend());
  const std::vector<tTriangulationRow> rows = {
      {"convex quadrilateral", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 2, 1.0},
      {"L-shaped hexagon", l, 1, 4, 3.0},
      {"L-shaped hexagon, other way round", lReversed, 1, 4, 3.0},
      {"comb", {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}}, 1, 6, 7.0},
      {"three collinear points", {{0, 0}, {1, 1}, {2, 2}}, 0, 0, 0.0},
      {"two points", {{0, 0}, {1, 1}}, 0, 0, 0.0},
  };
  for (const tTriangulationRow& row : rows) {
    SCOPED_TRACE(row.name);
    const PolyLine2D p = Polygon(row.points);
    std::vector<int> out(3 * std::max<size_t>(row.points.size(), 3));
    int n = -1;
    EXPECT_EQ(p.MakeTriangles(out.data(), &n), row.result);
    EXPECT_EQ(n, row.triangles);
    double area = 0;
    for (int t = 0; t < n; ++t) {
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(out[size_t(3 * t + k)] >= 0 && out[size_t(3 * t + k)] < p.m_nCount);
      const double a = triangle2D_area(p.m_pPoints[out[size_t(3 * t)]], p.m_pPoints[out[size_t(3 * t + 1)]],
                                       p.m_pPoints[out[size_t(3 * t + 2)]]);
      EXPECT_GT(a * p.GetDirection(), 0);  // every triangle turns the polygon's way
      area += std::fabs(a);
    }
    EXPECT_DOUBLE_EQ(area, row.area);
  }
  // The fan of a convex quadrilateral is (0, 1, 2), (0, 2, 3).
  int fan[6], n = 0;
  Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}).MakeTriangles(fan, &n);
  EXPECT_EQ(std::vector<int>(fan, fan + 6), (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

}  // namespace
