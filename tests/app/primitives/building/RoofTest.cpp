// The pitched roof: the outline inset from the footprint (the Part's
// shapes and 1,000 random footprints), its raising, merging and splitting
// into roof-top pieces, the slope triangles and the straight-line cleaner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/primitives/building/BuildingRoof.h"
#include "tests/app/primitives/building/RoofFixture.h"

namespace roof_test {
namespace {

using namespace BuildingRoof;
using orvtest::tPoints;

// The inherited set-up opens a projected terrain in metres before each test and the tear-down
// resets it. Footprint coordinates and the distances measured here are therefore plain plane
// metres.
class BuildingRoofTest : public orvtest::RoofTest {};

// Returns the inset outline as flat (x, z) pairs. A value-returning function can only use EXPECT,
// so a refused footprint is reported without ending the test. A caller that indexes point by point
// has to check the size first.
tPoints Outline(const tPoints& footprint) {
  std::vector<double> outline;
  EXPECT_TRUE(InitAngularTop(footprint.data(), int(footprint.size() / 2), orvtest::OutlineCrosses, outline));
  return outline;
}

// The distance of outline point i from the walls meeting at corner i.
void WallDistances(const tPoints& f, const tPoints& o, int i, double& in, double& out) {
  // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: with n = 4,
  // corner 0 gives p = 3 and q = 1.
  const int n = int(f.size() / 2), p = (i + n - 1) % n, q = (i + 1) % n;
  in = orvtest::LineDistance(o[2 * i], o[2 * i + 1], f[2 * p], f[2 * p + 1], f[2 * i], f[2 * i + 1]);
  out = orvtest::LineDistance(o[2 * i], o[2 * i + 1], f[2 * i], f[2 * i + 1], f[2 * q], f[2 * q + 1]);
}

TEST_F(BuildingRoofTest, OutlineIsInsetByTheFirstDistanceThatHolds) {
  struct tRow {
    const char* name;
    tPoints footprint;
    int corner;  // where the distance to both walls is checked
    double d;
  };
  // The divisor doubles with each failed attempt: 20, 40, 80, 160. For 100 m by 2 m the diagonal
  // is about 100.02 m, so the first three insets would be 5.0, 2.5 and 1.25 m, each more than the
  // 1 m half-width. The fourth, about 0.625 m, fits.
  const tRow rows[] = {
      {"10 m square: first attempt", orvtest::Rectangle(10, 10), 0, std::hypot(10, 10) / 20},
      {"100 m by 2 m: fourth attempt", orvtest::Rectangle(100, 2), 0, std::hypot(100, 2) / 160},
      {"L shape: the reflex corner", orvtest::LShape(), 3, std::hypot(30, 30) / 20},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    const tPoints outline = Outline(row.footprint);
    const int n = int(row.footprint.size() / 2);
    // Fatal, because the loop below indexes two doubles per footprint corner.
    ASSERT_EQ(int(outline.size()), 2 * n);
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(orvtest::Inside(row.footprint, outline[2 * i], outline[2 * i + 1])) << i;
      double in = 0, out = 0;
      WallDistances(row.footprint, outline, i, in, out);
      EXPECT_NEAR(in, row.d, 1e-6) << i;
      EXPECT_NEAR(out, row.d, 1e-6) << i;
    }
  }
}

// The inset is hypot(10, 10) / 20, about 0.707 m from each wall, which leaves 10 - 2 * 0.7071 =
// 8.586 m a side.
TEST_F(BuildingRoofTest, SquareOutlineIsCentredAndAbout8Point59MetresASide) {
  const tPoints f = orvtest::Rectangle(10, 10);
  const tPoints o = Outline(f);
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
  for (size_t i = 0; i < o.size(); i += 2) {
    minX = std::min(minX, o[i]), maxX = std::max(maxX, o[i]);
    minZ = std::min(minZ, o[i + 1]), maxZ = std::max(maxZ, o[i + 1]);
  }
  EXPECT_NEAR(maxX - minX, 8.586, 1e-3);
  EXPECT_NEAR(maxZ - minZ, 8.586, 1e-3);
  EXPECT_NEAR((maxX + minX) / 2, 5, 1e-9);
  EXPECT_NEAR((maxZ + minZ) / 2, 5, 1e-9);
}

TEST_F(BuildingRoofTest, NoOutlineWithoutAFootprintOrWithFewerThanThreeCorners) {
  const tPoints two = {0, 0, 10, 0};
  // The two sevens are a marker: a refused footprint must leave the caller's vector as it was,
  // neither cleared nor resized.
  std::vector<double> outline = {7, 7};
  EXPECT_FALSE(InitAngularTop(two.data(), 2, orvtest::OutlineCrosses, outline));
  EXPECT_FALSE(InitAngularTop(nullptr, 4, orvtest::OutlineCrosses, outline));
  EXPECT_EQ(outline, (std::vector<double>{7, 7}));
}

// For every family and size the outline lies inside its footprint: every
// point inside, no outline edge crossing a wall, and the outline itself
// simple.
TEST_F(BuildingRoofTest, EveryOutlineLiesInsideItsRandomFootprint) {
  // The fixed seed makes every run draw the same sequence, so a footprint number in a failure
  // message can be found again.
  std::mt19937 rng(110);
  std::uniform_int_distribution<int> corners(4, 200);
  for (int k = 0; k < 1000; ++k) {
    const int family = k % 4;
    const tPoints f = orvtest::RandomFootprint(rng, family, corners(rng));
    // The count is taken from the footprint, not from the draw: an L has at least 6 corners and a
    // U at least 8, even when 4 were asked for.
    const int n = int(f.size() / 2);
    SCOPED_TRACE(std::string(orvtest::FamilyName(family)) + " footprint " + std::to_string(k) + " of " +
                 std::to_string(n) + " corners");
    const tPoints o = Outline(f);
    ASSERT_EQ(int(o.size()), 2 * n);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(orvtest::Inside(f, o[2 * i], o[2 * i + 1])) << "point " << i;
    // Points inside are not enough: an edge between two inside points can still cut across a
    // reflex corner. So each outline edge is tried against each wall. Only proper crossings count
    // here; an end lying exactly on the other line does not.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        ASSERT_FALSE(orvtest::SegmentsMeet(&o[2 * i], &o[2 * ((i + 1) % n)], &f[2 * j], &f[2 * ((j + 1) % n)]))
            << "outline edge " << i << " crosses wall " << j;
    // The crossing test reads x, y, z triples, so the pairs get a zero height first.
    const auto v = orvtest::AsVertices(o);
    ASSERT_FALSE(orvtest::OutlineCrosses(n, v.data()));
  }
}

TEST_F(BuildingRoofTest, RaisedOutlineFollowsCornerZeroOfAMovedBuilding) {
  const tPoints f = orvtest::Rectangle(10, 10);
  const tPoints o = Outline(f);
  const int n = 4;
  std::vector<double> vertices;  // the footprint moved 5 m east and 3 m south
  // Ring 0 holds the wall tops at 9 m and ring 1 the wall bottoms at 0, the order in which the
  // raised vertices must begin.
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < n; ++i) vertices.insert(vertices.end(), {f[2 * i] + 5, ring ? 0.0 : 9.0, f[2 * i + 1] - 3});
  std::vector<double> out;
  CreateTopVers(vertices.data(), n, f.data(), o.data(), 12, out);
  // Three rings of n points with three doubles each, 36 for the square. The outline ring starts at
  // vertex 2 * n = 8, which is double 24.
  ASSERT_EQ(out.size(), 9u * n);
  EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), out.begin()));
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(out[3 * (2 * n + i)], o[2 * i] + 5, 1e-9);
    EXPECT_EQ(out[3 * (2 * n + i) + 1], 12);
    EXPECT_NEAR(out[3 * (2 * n + i) + 2], o[2 * i + 1] - 3, 1e-9);
  }
}

TEST_F(BuildingRoofTest, CloseOutlinePointsMergeAndRingsSplitWhereTheyTouch) {
  struct tRow {
    const char* name;
    tPoints outline;
    std::vector<std::vector<int>> rings;
  };
  // Ring entries are indices into the outline, and a merged or repeated point appears under the
  // earlier index. In the third row point 1 moves onto point 0, so point 2 is 0.8 m from it and
  // stays. The last row expects one ring without points, not an empty list of rings.
  const tRow rows[] = {
      {"nothing close", {0, 0, 0, 10, 10, 10, 10, 0}, {{0, 1, 2, 3}}},
      {"0.3 m apart: merged into the earlier", {0, 0, 0, 10, 0.3, 10, 10, 10, 10, 0}, {{3, 4, 0, 1}}},
      // Point 2 is 0.4 m from where point 1 was, 0.8 m from where it went.
      {"compared where the earlier point now stands", {0, 0, 0.4, 0, 0.8, 0, 5, 5, 0, 5}, {{2, 3, 4, 0}}},
      {"touching itself: two pieces sharing the point",
       {0, 0, 0, 10, 10, 10, 0, 0, 10, -10, 0, -10},
       {{1, 2, 0}, {4, 5, 0}}},
      {"a two-point loop is dropped", {0, 0, 0, 10, 0, 0, 10, 10, 10, 0}, {{3, 4, 0}}},
      {"nothing left", {0, 0, 5, 5, 0, 0, 5, 5}, {{}}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A copy, because merging moves points within the array it is given.
    tPoints outline = row.outline;
    tRoofPieces pieces;
    MinimizeRoof(outline.data(), int(outline.size() / 2), pieces);
    EXPECT_EQ(pieces.rings, row.rings);
  }
}

TEST_F(BuildingRoofTest, MergedPointsGiveOneSlopeTriangleForTheirSide) {
  // A 10 m square with a 0.3 m wall cut across corner 2: the outline points
  // of the short wall's two ends merge.
  const tPoints f = orvtest::Clockwise({0, 0, 0, 10, 9.8, 10, 10, 9.8, 10, 0});
  tPoints o = Outline(f);
  const int n = 5;
  tRoofPieces pieces;
  // This has to run before the slopes are made, since they depend on the merged points now having
  // equal coordinates.
  MinimizeRoof(o.data(), n, pieces);
  const std::vector<tSlope> slopes = SlopeTriangles(f.data(), o.data(), n);
  // Each side normally gives two triangles, 10 for five walls. The merged side has no outline edge
  // left and gives one, so 9 remain.
  EXPECT_EQ(int(slopes.size()), 2 * n - 1);
  // The merged side is searched for because Clockwise may have reversed the corner order. Exact
  // comparison works, as a merged point takes over the earlier one's coordinates.
  int single = -1;
  for (int j = 0; j < n; ++j)
    if (o[2 * j] == o[2 * ((j + 1) % n)] && o[2 * j + 1] == o[2 * ((j + 1) % n) + 1]) single = j;
  ASSERT_GE(single, 0);
  // Indices below n are wall tops and those from 2 * n on are outline points, as in the raised
  // vertex rings. The triangle joins both wall tops to the one shared point.
  const tSlope expected{single, (single + 1) % n, 2 * n + single};
  EXPECT_NE(std::find(slopes.begin(), slopes.end(), expected), slopes.end());
  ASSERT_EQ(pieces.rings.size(), 1u);
  EXPECT_EQ(pieces.rings[0].size(), 4u);
}

TEST_F(BuildingRoofTest, SlopeTrianglesCoverEveryWallTopOnce) {
  const tPoints f = orvtest::LShape();
  const tPoints o = Outline(f);
  const int n = int(f.size() / 2);
  const std::vector<tSlope> slopes = SlopeTriangles(f.data(), o.data(), n);
  ASSERT_EQ(int(slopes.size()), 2 * n);
  // Every wall top (j, j+1) is the edge of exactly one triangle, and every
  // outline edge (R(j), R(j+1)) too.
  for (int j = 0; j < n; ++j) {
    const int i = (j + 1) % n;
    int wall = 0, top = 0;
    for (const tSlope& t : slopes)
      for (int e = 0; e < 3; ++e) {
        // Edges are matched in both directions, so the count does not depend on the winding. For
        // wall 0 of the L, with n = 6, the wall edge is 0-1 and the outline edge 12-13.
        const int a = t[e], b = t[(e + 1) % 3];
        wall += (a == j && b == i) || (a == i && b == j);
        top += (a == 2 * n + j && b == 2 * n + i) || (a == 2 * n + i && b == 2 * n + j);
      }
    EXPECT_EQ(wall, 1) << j;
    EXPECT_EQ(top, 1) << j;
  }
}

TEST_F(BuildingRoofTest, StraightLinePointsAreDroppedAndTheRestKept) {
  struct tRow {
    const char* name;
    std::vector<int> ring;
    std::vector<int> kept;
  };
  // A square with points halfway along two sides (1 and 4).
  const tPoints outline = {0, 0, 0, 5, 0, 10, 10, 10, 10, 0, 5, 0};
  // Points 1 at (0, 5) and 5 at (5, 0) lie between their neighbours. Point 5 closes the first
  // ring, so judging it needs the ring's first point as its next neighbour; the second row needs
  // the same wrap for a midpoint at the front. Kept points stay in ring order.
  const tRow rows[] = {
      {"two midpoints", {0, 1, 2, 3, 4, 5}, {0, 2, 3, 4}},
      {"midpoint first in the ring", {1, 2, 3, 4, 5, 0}, {2, 3, 4, 0}},
      {"corners only", {0, 2, 3, 4}, {0, 2, 3, 4}},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The cleaner shortens the ring in place, so each row works on its own copy.
    std::vector<int> ring = row.ring;
    MinimizeRooftopLines(outline.data(), ring);
    EXPECT_EQ(ring, row.kept);
  }
}

}  // namespace
}  // namespace roof_test
