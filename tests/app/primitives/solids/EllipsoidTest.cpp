// The ellipsoid mesh over its five styles and a range of vertex counts: its
// sizes, that the whole and the closed halves are closed surfaces wound
// inwards as the prisms are, that the open halves leave exactly their rim
// open, the rings' places, and the drawing's pivot, turn-over and placement.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "app/base/units/Units.h"
#include "app/primitives/solids/Ellipsoid.h"
#include "app/primitives/solids/EllipsoidMesh.h"
#include "tests/app/primitives/solids/SolidFixture.h"

namespace {

constexpr double kDegree = CUnits::kDegreeFactor;  // as the shapes' degree functions

struct tMesh {
  tEllipsoidSizes sizes;
  std::vector<double> vertices;
  std::vector<unsigned short> triangles, lines;
  bool counted = false;
};

tMesh Build(int count, int style, double rx = 3, double rz = 2, double height = 10) {
  tMesh m;
  m.sizes = EllipsoidSizes(count, style);
  m.vertices.resize(3 * size_t(m.sizes.vertices));
  m.triangles.resize(size_t(m.sizes.triangleIndices));
  m.lines.resize(size_t(m.sizes.lineIndices));
  m.counted = BuildEllipsoidMesh(m.sizes, style, rx, rz, height, m.vertices.data(), m.triangles.data(),
                                 m.lines.data());
  return m;
}

// How often each directed edge occurs in the triangles.
std::map<std::pair<int, int>, int> DirectedEdges(const tMesh& m) {
  std::map<std::pair<int, int>, int> edges;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    for (int k = 0; k < 3; ++k) ++edges[{m.triangles[t + k], m.triangles[t + (k + 1) % 3]}];
  return edges;
}

struct tSizeRow {
  const char* name;
  int count, style;
  int meridians, rings, vertices, triangleIndices, lineIndices;
};

const tSizeRow kSizes[] = {
    {"default 72, whole", 72, 0, 12, 6, 74, 432, 312},
    {"default 72, dome", 72, 1, 12, 3, 37, 180, 144},
    {"default 72, bowl", 72, 2, 12, 3, 37, 180, 144},
    {"default 72, closed dome", 72, 3, 12, 3, 38, 216, 168},
    {"default 72, closed bowl", 72, 4, 12, 3, 38, 216, 168},
    {"density 1, whole", 18, 0, 6, 3, 20, 108, 84},
    {"density 1, dome", 18, 1, 6, 2, 13, 54, 48},
    {"density 1, closed dome", 18, 3, 6, 2, 14, 72, 60},
    {"density 1, closed bowl", 18, 4, 6, 2, 14, 72, 60},
    {"density 2, whole", 32, 0, 8, 4, 34, 192, 144},
    {"density 2, dome", 32, 1, 8, 2, 17, 72, 64},
    {"density 2, bowl", 32, 2, 8, 2, 17, 72, 64},
    {"density 2, closed bowl", 32, 4, 8, 2, 18, 96, 80},
    {"density 3, whole", 50, 0, 10, 5, 52, 300, 220},
    {"density 3, bowl", 50, 2, 10, 3, 31, 150, 120},
    {"density 3, closed dome", 50, 3, 10, 3, 32, 180, 140},
    {"density 30, whole", 2048, 0, 64, 32, 2050, 12288, 8320},
    {"density 30, dome", 2048, 1, 64, 16, 1025, 5952, 4096},
    {"density 30, closed bowl", 2048, 4, 64, 16, 1026, 6144, 4224},
    {"largest record count, whole", 65535, 0, 362, 181, 65524, 393132, 262812},
    {"unknown style 7 is an open half", 50, 7, 10, 3, 31, 150, 120},
};

TEST(EllipsoidMesh, SizesFollowTheVertexCountAndTheStyle) {
  for (const tSizeRow& row : kSizes) {
    SCOPED_TRACE(row.name);
    const tEllipsoidSizes s = EllipsoidSizes(row.count, row.style);
    EXPECT_EQ(s.meridians, row.meridians);
    EXPECT_EQ(s.rings, row.rings);
    EXPECT_EQ(s.vertices, row.vertices);
    EXPECT_EQ(s.triangleIndices, row.triangleIndices);
    EXPECT_EQ(s.lineIndices, row.lineIndices);
    EXPECT_TRUE(EllipsoidFits(s));
  }
}

// Every index names a vertex, no triangle repeats a vertex, every edge
// runs once each way (closed) or, for the open halves, the edges used only
// once are exactly the rim's C edges.
TEST(EllipsoidMesh, WholeAndClosedHalvesAreClosedOpenHalvesLeaveTheirRim) {
  for (const tSizeRow& row : kSizes) {
    SCOPED_TRACE(row.name);
    const tMesh m = Build(row.count, row.style);
    ASSERT_TRUE(m.counted);
    for (unsigned short i : m.triangles) ASSERT_LT(int(i), m.sizes.vertices);
    for (unsigned short i : m.lines) ASSERT_LT(int(i), m.sizes.vertices);
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
      ASSERT_NE(m.triangles[t], m.triangles[t + 1]);
      ASSERT_NE(m.triangles[t + 1], m.triangles[t + 2]);
      ASSERT_NE(m.triangles[t], m.triangles[t + 2]);
    }
    const auto edges = DirectedEdges(m);
    int once = 0, wrong = 0;
    const int C = row.meridians, F = (row.rings - 1) * C + 1;
    for (const auto& [edge, uses] : edges) {
      const bool reversed = edges.count({edge.second, edge.first}) != 0;
      if (uses != 1) ++wrong;
      if (reversed) continue;
      ++once;
      // Open: the rim's edges, on the last ring.
      const bool onRim = edge.first >= F && edge.second >= F && edge.first < F + C && edge.second < F + C;
      if (!onRim) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    const bool open = row.style == 1 || row.style == 2 || row.style > 4;
    EXPECT_EQ(once, open ? C : 0);
  }
}

// (B - A) x (C - A) of every triangle points into the solid: towards the
// centre of the whole ellipsoid.
TEST(EllipsoidMesh, TrianglesAreWoundInwardsAsThePrismsAre) {
  for (int count : {18, 72, 2048}) {
    SCOPED_TRACE(count);
    const tMesh m = Build(count, 0);
    int outward = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
      const double* a = &m.vertices[3 * m.triangles[t]];
      const double* b = &m.vertices[3 * m.triangles[t + 1]];
      const double* c = &m.vertices[3 * m.triangles[t + 2]];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double mid[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
      if (n[0] * mid[0] + n[1] * mid[1] + n[2] * mid[2] >= 0) ++outward;
    }
    EXPECT_EQ(outward, 0);
  }
}

// The default count's whole ellipsoid has its rings at 180/7 i degrees from
// the top pole; a half's last ring lies on the equator; the poles and the
// cap's centre are where they belong.
TEST(EllipsoidMesh, RingsSitAtTheirPolarAnglesAndThePolesAtHalfTheHeight) {
  const tMesh whole = Build(72, 0, 3, 2, 10);
  EXPECT_EQ(whole.vertices[1], 5);
  EXPECT_EQ(whole.vertices[3 * 73 + 1], -5);
  for (int i = 1; i <= 6; ++i) {
    const double g = i * 180.0 / 7 * kDegree;
    const double* first = &whole.vertices[3 * ((i - 1) * 12 + 1)];  // on the east meridian
    EXPECT_NEAR(first[0], 3 * std::sin(g), 1e-12) << i;
    EXPECT_NEAR(first[1], 5 * std::cos(g), 1e-12) << i;
    EXPECT_NEAR(first[2], 0, 1e-12) << i;
    const double* north = &whole.vertices[3 * ((i - 1) * 12 + 1 + 3)];  // 90 degrees on
    EXPECT_NEAR(north[2], 2 * std::sin(90 * kDegree) * std::sin(g), 1e-12) << i;
  }
  const tMesh dome = Build(18, 3, 3, 2, 10);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(dome.vertices[3 * (7 + j) + 1], 0, 1e-5) << j;
  EXPECT_EQ(dome.vertices[3 * 13 + 0], 0);
  EXPECT_EQ(dome.vertices[3 * 13 + 1], 0);
  EXPECT_EQ(dome.vertices[3 * 13 + 2], 0);
}

TEST(EllipsoidMesh, CountsTooSmallForTwoMeridiansOrTooLargeForShortIndicesDoNotFit) {
  for (int count : {-5, 0, 1}) EXPECT_FALSE(EllipsoidFits(EllipsoidSizes(count, 0))) << count;
  EXPECT_TRUE(EllipsoidFits(EllipsoidSizes(2, 0)));
  EXPECT_TRUE(EllipsoidFits(EllipsoidSizes(65535, 0)));
  EXPECT_FALSE(EllipsoidFits(EllipsoidSizes(70000, 0)));
  EXPECT_FALSE(EllipsoidFits(EllipsoidSizes(1 << 20, 3)));
}

using EllipsoidTest = orvtest::SolidTest;

TEST_F(EllipsoidTest, DensitySetterKeepsTo1Through30AndSetsTheVertexCount) {
  struct tRow {
    int density, count;
  };
  for (const tRow& row : {tRow{0, 72}, tRow{31, 72}, tRow{-2, 72}, tRow{1, 18}, tRow{3, 50}, tRow{30, 2048}}) {
    CPrimitive2Ellipsoid e;
    e.SetSegmentDensity(row.density);
    EXPECT_EQ(e.m_nNumOfSegments, row.count) << row.density;
    EXPECT_EQ(e.m_nSegmentDensity, row.count == 72 ? 1 : row.density) << row.density;
  }
}

// The pivot goes to the centre, half the height above the stored height:
// H = 10 on 100 puts the top pole at 110 and the bottom pole at 100. The
// bowls are turned over about the east axis, the others are not.
TEST_F(EllipsoidTest, DrawingPutsThePivotAtTheCentreAndTurnsTheBowlsOver) {
  for (int style = 0; style <= 4; ++style) {
    SCOPED_TRACE(style);
    entries.calls.clear();
    CPrimitive2Ellipsoid e;
    e.SetRedraw(0);
    e.m_nHeightType = CMoveable2::kHeightAbsolute;
    e.m_dAbsHeight = 100;
    e.m_dHeight = 10;
    e.SetStyle(style);
    e.SetRedraw(1);
    ASSERT_TRUE(e.IsValid());
    EXPECT_EQ(LastPivotHeight(), 105);
    const tEllipsoidSizes s = EllipsoidSizes(72, style);
    EXPECT_EQ(LastMesh().vertices, s.vertices);
    EXPECT_EQ(LastMesh().triangleIndices, s.triangleIndices);
    EXPECT_EQ(LastMesh().lineIndices, s.lineIndices);
    const auto turns = entries.Calls("PrimitiveRotateAngle");
    ASSERT_EQ(turns.size(), size_t(style == 2 || style == 4 ? 1 : 0));
    if (!turns.empty()) {
      EXPECT_EQ(turns[0].args[1], 3.1415922);
      EXPECT_EQ(turns[0].args[2], 0);
      EXPECT_EQ(turns[0].args[3], 0);
    }
  }
}

// A placement at or below -4,000,000 is a height above the terrain marked
// for the engine: -8,000,010 is 10 below the terrain, not refused.
TEST_F(EllipsoidTest, PlacementAtTheEnginesGroundMarkIsTakenAsAHeightAboveTheTerrain) {
  CPrimitive2Ellipsoid e;
  e.m_dHeight = 4;
  e.Draw();
  ASSERT_TRUE(e.IsValid());
  e.SetPosition(50, 60, -8000010, 0, 0, 0);
  EXPECT_EQ(e.CMoveable2::m_dHeight, -10);
  EXPECT_EQ(e.m_dX, 50);
  EXPECT_EQ(e.m_dY, 60);
  // The bridge lowers heights above the terrain by 8,000,000 itself.
  EXPECT_EQ(LastPivotHeight(), -10 + 2 - 8000000);
}

}  // namespace
