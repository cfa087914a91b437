// Polylines: storage, growth, codes and triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"
#include "engine/core/geometry/PolyLine3DTri.h"
#include "engine/core/geometry/PolygonShape.h"
#include "tests/engine/core/geometry/TestPolygons.h"
#include "tests/support/ParamName.h"

namespace poly_line_test {
namespace {

// Drives the 2D and 3D polylines through their public calls and reads their arrays and counters
// directly afterwards. Where both forms offer an operation, the same points usually go through
// both and must give the same answer, with the 3D height held constant so that it cannot matter.
// Larger sets of cases are tables: kEditRows goes through CheckEdit and kInsideRows through one
// parameterised test, while other tests loop over local rows. The tests share constant tables and
// helpers but no polylines, so they can run in any order.
TEST(PolyLine, AddPointDoublesTheCapacityAndKeepsPointsAndCodes) {
  // Four slots with a code array. The fifth AddPoint finds the count equal to the size, so the
  // size goes from 4 to 8, and the four earlier points and codes must survive the move.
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
  // Five points occupy indices 0 to 4, so 5 is refused although the capacity of 8 has a slot
  // there: the bound is the count, not the size.
  EXPECT_EQ(p.GetPoint(5, nullptr, nullptr, nullptr), 0);
}

TEST(PolyLine, CodesStayAbsentWithoutACodeArray) {
  PolyLine2D p;
  EXPECT_EQ(p.AddPoint(1, 2, 3), 0);  // no storage: nothing added
  EXPECT_EQ(p.m_nCount, 0);
  // One slot and no code array. The second AddPoint below doubles the size from 1 to 2, and the
  // codes 3 and 6 are dropped because growing must not create a code array.
  ASSERT_EQ(p.SetData(1, 0), 1);
  EXPECT_EQ(p.AddPoint(1, 2, 3), 1);
  EXPECT_EQ(p.AddPoint(4, 5, 6), 1);
  EXPECT_EQ(p.m_pCodes, nullptr);
  EXPECT_EQ(p.m_nSize, 2);
  // SetData also replaces storage that was in use: the array holding the two points is gone
  // afterwards.
  ASSERT_EQ(p.SetData(0, 1), 1);  // no room: no arrays at all
  EXPECT_EQ(p.m_pPoints, nullptr);
  EXPECT_EQ(p.m_pCodes, nullptr);
  // The same rule in 3D: the third point doubles the size from 2 to 4, and the codes stay absent.
  PolyLine3D q(2, 0);
  q.AddPoint(1, 2, 3, 4);
  q.AddPoint(1, 2, 3, 4);
  q.AddPoint(1, 2, 3, 4);
  EXPECT_EQ(q.m_pCodes, nullptr);
  EXPECT_EQ(q.m_nSize, 4);
}

// The two forms treat the code -1 differently in AddPoint. The 3D form takes it as "leave the
// slot's code alone", while the 2D form writes it like any other value, so moving a call from one
// form to the other can change the stored codes.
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
  // The target has no storage of its own here, so the assignment has to allocate it as well as
  // copy the contents and flags.
  q = p;
  // Changing the source after the copy exposes a shared array: q would then read 9 instead of 1.
  p.m_pPoints[0].x = 9;
  EXPECT_EQ(q.m_pPoints[0].x, 1);
  EXPECT_EQ(q.m_pCodes[0], 3);
  EXPECT_EQ(q.m_nCount, 1);
  EXPECT_EQ(q.m_bFlag1, 1);
}

TEST(PolyLine, ATriangulatedPolylineHasRoomForItsTriangles) {
  // The argument is a capacity in points. A polygon of n corners needs n - 2 triangles, so 5
  // points need 3 triangles, and the triangle array exists before any point is added.
  PolyLine3DTri t(5);
  EXPECT_EQ(t.m_nSize, 5);
  EXPECT_EQ(t.m_nCount, 0);
  EXPECT_EQ(t.m_pCodes, nullptr);
  ASSERT_NE(t.m_pTriangles, nullptr);
  EXPECT_EQ(t.m_nTriangles, 0);
  // This writes the last index the buffer must hold. Nothing reads it back, so a buffer that is
  // too short would show up mainly under a memory checker.
  t.m_pTriangles[8] = 1;  // 3 triangles: 9 indices
}

}  // namespace
}  // namespace poly_line_test

namespace poly_line_test {
namespace {

struct tTriangulationRow {
  const char* name;
  std::vector<dPoint2D> points;
  // The value MakeTriangles returns, and the number of triangles it reports: n - 2 for a polygon
  // of n corners, and 0 when it fails.
  int result, triangles;
  double area;  // the polygon's area, which the triangles must cover
};

using geomtest::Polygon;

TEST(PolyLine, MakeTrianglesFansConvexPolygonsAndClipsEarsOfOthers) {
  // A 2 x 2 square without its upper right unit square: area 4 - 1 = 3, with a reflex corner at
  // (1, 1), so a plain fan from an arbitrary corner will not do. The comb below is 3 x 3 without a
  // 1 x 2 notch, so 9 - 2 = 7.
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
    // A triangulation of n corners fills 3 * (n - 2) indices, so 3 * n leaves room to spare. The
    // lower bound of 3 keeps a usable buffer for the row with two points.
    std::vector<int> out(3 * std::max<size_t>(row.points.size(), 3));
    // Starting from -1 shows that a failing call sets the count to 0 itself instead of leaving it
    // untouched.
    int n = -1;
    EXPECT_EQ(p.MakeTriangles(out.data(), &n), row.result);
    EXPECT_EQ(n, row.triangles);
    double area = 0;
    for (int t = 0; t < n; ++t) {
      // This has to be an ASSERT ahead of the area: the indices are used to read m_pPoints on the
      // next statement.
      for (int k = 0; k < 3; ++k) ASSERT_TRUE(out[size_t(3 * t + k)] >= 0 && out[size_t(3 * t + k)] < p.m_nCount);
      const double a = triangle2D_area(p.m_pPoints[out[size_t(3 * t)]], p.m_pPoints[out[size_t(3 * t + 1)]],
                                       p.m_pPoints[out[size_t(3 * t + 2)]]);
      // The product is positive only when both signs agree, so a triangle of zero area fails here
      // too.
      EXPECT_GT(a * p.GetDirection(), 0);  // every triangle turns the polygon's way
      // Absolute areas are summed so that a triangle turned the wrong way cannot cancel another. A
      // gap makes the sum too small and an overlap makes it too large.
      area += std::fabs(a);
    }
    EXPECT_DOUBLE_EQ(area, row.area);
  }
  // The fan of a convex quadrilateral is (0, 1, 2), (0, 2, 3).
  int fan[6], n = 0;
  // Pins the exact order of the indices, which the area checks above would not notice changing.
  Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}).MakeTriangles(fan, &n);
  EXPECT_EQ(std::vector<int>(fan, fan + 6), (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

}  // namespace
}  // namespace poly_line_test

namespace poly_line_test {
namespace {

// The ring 10, 11, 12, 13 at x = 0, 1, 2, 3 after one edit: the x of every
// point and the codes. The 2D and 3D forms must agree.
struct tEditRow {
  std::string what;
  // Plain function pointers: the lambdas from the macros convert to them because they capture
  // nothing, so an edit can use only literal arguments.
  int (*edit2D)(PolyLine2D&);
  int (*edit3D)(PolyLine3D&);
  // What the edit returns. DelPoint and RemovePoint return the number of points left, also when
  // they change nothing (4); the other edits return 1 when done and 0 when refused.
  int result;
  std::vector<double> xs;
  std::vector<int> codes;
};

// Expands to two initialisers, one for edit2D and one for edit3D, from a single call that both
// classes accept.
#define ORV_EDIT(call) [](PolyLine2D& p) { return p.call; }, [](PolyLine3D& p) { return p.call; }
// For calls whose 3D form takes an additional z, so the two calls have to be spelled out
// separately.
#define ORV_EDIT3(call2, call3) [](PolyLine2D& p) { return p.call2; }, [](PolyLine3D& p) { return p.call3; }

// DelPoint(2) on codes 10, 11, 12, 13 leaves 10, 12, 13: the predecessor's 11 is overwritten by
// the deleted point's 12, whereas RemovePoint(2) leaves 10, 11, 13. InsertPoint(1, ...) with code
// -1 fills slot 2; the shift copied 12 on to slot 3 and nothing overwrites the old 12, so it
// appears twice.
const std::vector<tEditRow> kEditRows = {
    {"DelPoint in the middle hands its code to its predecessor", ORV_EDIT(DelPoint(2)), 3, {0, 1, 3}, {10, 12, 13}},
    {"DelPoint of the first point hands its code to the last", ORV_EDIT(DelPoint(0)), 3, {1, 2, 3}, {11, 12, 10}},
    {"DelPoint of the last point", ORV_EDIT(DelPoint(3)), 3, {0, 1, 2}, {10, 11, 13}},
    {"DelPoint out of range changes nothing", ORV_EDIT(DelPoint(4)), 4, {0, 1, 2, 3}, {10, 11, 12, 13}},
    {"RemovePoint takes the code with its point", ORV_EDIT(RemovePoint(2)), 3, {0, 1, 3}, {10, 11, 13}},
    {"RemovePoint out of range changes nothing", ORV_EDIT(RemovePoint(-1)), 4, {0, 1, 2, 3}, {10, 11, 12, 13}},
    {"InsertPoint at -1 puts the point first", ORV_EDIT3(InsertPoint(-1, 9, 0, 7), InsertPoint(-1, 9, 0, 0, 7)), 1,
     {9, 0, 1, 2, 3}, {7, 10, 11, 12, 13}},
    {"InsertPoint after the last point appends", ORV_EDIT3(InsertPoint(3, 9, 0, 7), InsertPoint(3, 9, 0, 0, 7)), 1,
     {0, 1, 2, 3, 9}, {10, 11, 12, 13, 7}},
    {"InsertPoint with code -1 keeps the code shifted out of the slot",
     ORV_EDIT3(InsertPoint(1, 9, 0, -1), InsertPoint(1, 9, 0, 0, -1)), 1, {0, 1, 9, 2, 3}, {10, 11, 12, 12, 13}},
    {"InsertPoint beyond the last point is refused", ORV_EDIT3(InsertPoint(4, 9, 0, 7), InsertPoint(4, 9, 0, 0, 7)), 0,
     {0, 1, 2, 3}, {10, 11, 12, 13}},
    {"SetPoint at the count appends, code -1 kept", ORV_EDIT3(SetPoint(4, 9, 0, -1), SetPoint(4, 9, 0, 0, -1)), 1,
     {0, 1, 2, 3, 9}, {10, 11, 12, 13, 0}},
    {"SetPoint beyond the count is refused", ORV_EDIT3(SetPoint(5, 9, 0, 1), SetPoint(5, 9, 0, 0, 1)), 0,
     {0, 1, 2, 3}, {10, 11, 12, 13}},
    {"MoveOriginals up moves the last code first", ORV_EDIT(MoveOriginals(1)), 1, {0, 1, 2, 3}, {13, 10, 11, 12}},
    {"MoveOriginals down moves the first code last", ORV_EDIT(MoveOriginals(0)), 1, {0, 1, 2, 3}, {11, 12, 13, 10}},
};

#undef ORV_EDIT
#undef ORV_EDIT3

class PolyLineEdit : public ::testing::TestWithParam<tEditRow> {};

// Compares one edited polyline with its row. The ASSERT on the count returns from this function
// alone, which protects the indexing below and still lets the caller go on to the 3D form. Since
// codes are read with the same index, a row's codes must be as long as its xs.
template <class Poly, class Edit>
void CheckEdit(Poly& p, Edit edit, const tEditRow& row) {
  EXPECT_EQ(edit(p), row.result);
  ASSERT_EQ(p.m_nCount, int(row.xs.size()));
  for (int i = 0; i < p.m_nCount; ++i) {
    EXPECT_EQ(p.m_pPoints[i].x, row.xs[size_t(i)]) << i;
    EXPECT_EQ(p.m_pCodes[i], row.codes[size_t(i)]) << i;
  }
}

TEST_P(PolyLineEdit, LeavesThesePointsAndCodes) {
  const tEditRow& row = GetParam();
  // Five slots for four points: the inserting and appending rows fit without growing, and the
  // untouched fifth slot holds code 0, which the row "SetPoint at the count" expects to find.
  PolyLine2D p(5, 1);
  PolyLine3D q(5, 1);
  for (int i = 0; i < 4; ++i) {
    p.AddPoint(i, 0, 10 + i);
    q.AddPoint(i, 0, 0, 10 + i);
  }
  {
    SCOPED_TRACE("2D");
    CheckEdit(p, row.edit2D, row);
  }
  {
    SCOPED_TRACE("3D");
    CheckEdit(q, row.edit3D, row);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, PolyLineEdit, ::testing::ValuesIn(kEditRows), orvtest::NameFromWhat());

TEST(PolyLine, InsertPointGrowsAFullPolyline) {
  PolyLine3D q(2, 1);
  q.AddPoint(0, 0, 0, 1);
  q.AddPoint(1, 0, 0, 2);
  // Both slots are taken, so the insertion has to grow the storage from 2 to 4 and then shift the
  // tail. The new point follows index 0, turning codes 1, 2 into 1, 3, 2.
  EXPECT_EQ(q.InsertPoint(0, 5, 5, 5, 3), 1);
  EXPECT_EQ(q.m_nSize, 4);
  EXPECT_EQ(std::vector<int>(q.m_pCodes, q.m_pCodes + 3), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(q.m_pPoints[2].x, 1);
  PolyLine2D empty;
  EXPECT_EQ(empty.InsertPoint(-1, 1, 1, 1), 0);  // no storage
}

TEST(PolyLine, SetOriginalGivesEveryPointCode1) {
  PolyLine2D p(4, 0);
  p.SetOriginal();
  EXPECT_EQ(p.m_pCodes, nullptr);  // no points: no codes
  p.AddPoint(0, 0, 0);
  p.AddPoint(1, 0, 0);
  // The polyline was created without codes; with points present, SetOriginal allocates the array
  // and fills it with its default of 1.
  p.SetOriginal();
  ASSERT_NE(p.m_pCodes, nullptr);
  EXPECT_EQ(std::vector<int>(p.m_pCodes, p.m_pCodes + 2), (std::vector<int>{1, 1}));
  p.SetOriginal(5);
  EXPECT_EQ(std::vector<int>(p.m_pCodes, p.m_pCodes + 2), (std::vector<int>{5, 5}));
  // MovePoint finds its point by coordinates, not by index: (1, 0) becomes (4, 4). The identical
  // second call finds nothing at (1, 0) any more and returns 0.
  EXPECT_EQ(p.MovePoint(1, 0, 4, 4), 1);
  EXPECT_EQ(p.m_pPoints[1].x, 4);
  EXPECT_EQ(p.MovePoint(1, 0, 4, 4), 0);
  dPoint2D lo, hi;
  EXPECT_EQ(p.GetMinMax(&lo, &hi), 1);
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(hi.y, 4);
  EXPECT_EQ(PolyLine2D().GetMinMax(&lo, &hi), 0);
}

struct tInsideRow {
  std::string what;
  std::vector<dPoint2D> polygon;
  dPoint2D point;
  // 1 is inside, 0 outside, -1 on an edge and -2 on a corner. A corner also lies on two edges, and
  // the corner answer wins.
  int expected;
};

const std::vector<dPoint2D> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<dPoint2D> kDiamond = {{0, 1}, {1, 0}, {2, 1}, {1, 2}};
const std::vector<dPoint2D> kTriangle = {{0, 0}, {2, 1}, {0, 2}};

// The awkward rows share an x with corners. The vertical line through (1, 0.5) meets the diamond
// exactly at its corners (1, 0) and (1, 2), and the line x = 2 only touches the triangle at (2,
// 1), so counting such a corner once too often or too seldom flips the answer.
const std::vector<tInsideRow> kInsideRows = {
    {"square centre is inside", kUnitSquare, {0.5, 0.5}, 1},
    {"right of the square is outside", kUnitSquare, {2, 0.5}, 0},
    {"square corner", kUnitSquare, {0, 0}, -2},
    {"square edge", kUnitSquare, {0.5, 0}, -1},
    {"above the square on its right edge's line", kUnitSquare, {1, 2}, 0},
    {"below the square on its left edge's line", kUnitSquare, {0, -1}, 0},
    {"diamond with the line through two corners", kDiamond, {1, 0.5}, 1},
    {"diamond, outside below a corner", kDiamond, {1, -0.5}, 0},
    {"triangle touched only at its extreme corner", kTriangle, {2, 0.5}, 0},
    {"triangle, inside", kTriangle, {0.5, 1}, 1},
};

class PolyLineInside : public ::testing::TestWithParam<tInsideRow> {};

TEST_P(PolyLineInside, AnswersAsExpectedIn2DAnd3D) {
  const tInsideRow& row = GetParam();
  PolyLine2D p(int(row.polygon.size()), 0);
  PolyLine3D q(int(row.polygon.size()), 0);
  for (const dPoint2D& c : row.polygon) {
    p.AddPoint(c.x, c.y, 0);
    q.AddPoint(c.x, c.y, 7, 0);
  }
  // Zero tolerance works for the edge and corner rows because their coordinates are exact in
  // binary floating point.
  EXPECT_EQ(p.IsPointInsidePolygon(row.point.x, row.point.y, 0), row.expected);
  EXPECT_EQ(q.IsPointInsideProjectedPolygon(row.point.x, row.point.y, 0), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyLineInside, ::testing::ValuesIn(kInsideRows), orvtest::NameFromWhat());

TEST(PolyLine, AreaIsSignedByWinding) {
  struct Row {
    const char* what;
    std::vector<dPoint2D> points;
    double area;
  };
  const std::vector<dPoint2D> l = {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
  // The value -1 has two meanings: it is the area of a counter-clockwise unit square and also the
  // answer for fewer than three points or for collinear ones. A caller cannot tell these apart
  // from the result alone.
  const std::vector<Row> rows = {
      {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
      {"unit square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1},
      {"L clockwise", l, 3},
      {"L counter-clockwise", std::vector<dPoint2D>(l.rbegin(), l.rend()), -3},
      {"two points", {{0, 0}, {1, 1}}, -1},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, -1},
  };
  for (const Row& r : rows) {
    const PolyLine2D p = Polygon(r.points);
    EXPECT_DOUBLE_EQ(p.Area(), r.area) << r.what;
    PolyLine3D q(int(r.points.size()), 0);
    for (const dPoint2D& c : r.points) q.AddPoint(c.x, c.y, 3, 0);
    EXPECT_DOUBLE_EQ(q.ProjectedArea(), r.area) << r.what;
  }
  PolyLine2D reversed = Polygon(l);
  EXPECT_EQ(reversed.ChangeDirection(), 1);
  EXPECT_DOUBLE_EQ(reversed.Area(), -3);
}

TEST(PolyLine, MinimizePointsDropsPointsOnTheRunOnlyWithTheirPredecessorsCode) {
  // A 2 x 2 square with a point 0.01 off the middle of each side.
  const std::vector<dPoint2D> ring = {{0, 0}, {1, -0.01}, {2, 0}, {2.01, 1}, {2, 2}, {1, 2.01}, {0, 2}, {-0.01, 1}};
  struct Row {
    const char* what;
    std::vector<int> codes;
    double tol;
    // A result of 0 does not mean that the polyline is unchanged: in the last row, a minimum of 6
    // gives 0, yet 5 of the 8 points remain.
    int minCount, result, count;
  };
  // In the second row, point 1 has code 5 while its predecessor has 0, so it stays beside the four
  // corners. The tolerance 0.5e-4 is below both the offset 0.01 and its square 1e-4.
  const std::vector<Row> rows = {
      {"equal codes: the side points go", {0, 0, 0, 0, 0, 0, 0, 0}, 0.01, 3, 1, 4},
      {"a side point with its own code stays", {0, 5, 0, 0, 0, 0, 0, 0}, 0.01, 3, 1, 5},
      {"a tolerance below the offset keeps them", {0, 0, 0, 0, 0, 0, 0, 0}, 0.5e-4, 3, 1, 8},
      {"fewer points than asked for", {0, 0, 0, 0, 0, 0, 0, 0}, 0.01, 6, 0, 5},
  };
  for (const Row& r : rows) {
    PolyLine2D p(8, 1);
    PolyLine3D q(8, 1);
    for (size_t i = 0; i < ring.size(); ++i) {
      p.AddPoint(ring[i].x, ring[i].y, r.codes[i]);
      q.AddPoint(ring[i].x, ring[i].y, 4, r.codes[i]);
    }
    EXPECT_EQ(p.MinimizePoints(r.tol, r.minCount), r.result) << r.what;
    EXPECT_EQ(p.m_nCount, r.count) << r.what;
    EXPECT_EQ(q.MinimizePoints(r.tol, r.minCount), r.result) << r.what;
    EXPECT_EQ(q.m_nCount, r.count) << r.what;
  }
}

TEST(PolyLine, MinimizeOutMovesACloseCornerOutward) {
  // The corner (2, 0.05) lies 0.05 from its predecessor (2, 0); the midpoint
  // of (2, 0) and (0, 2) lies inside, so it stays and is moved out to the
  // tolerance distance along the line from (2, 0).
  PolyLine2D p(4, 1);
  for (const dPoint2D& c : std::vector<dPoint2D>{{0, 0}, {2, 0}, {2, 0.05}, {0, 2}}) p.AddPoint(c.x, c.y, 0);
  EXPECT_EQ(p.MinimizeOut(0.01), 1);
  ASSERT_EQ(p.m_nCount, 4);
  EXPECT_NEAR(p.m_pPoints[2].x, 2, 1e-12);
  // With a tolerance of 0.01 the corner ends 0.1 from (2, 0), the square root of the tolerance.
  EXPECT_NEAR(p.m_pPoints[2].y, 0.1, 1e-12);
  EXPECT_EQ(p.IsPointInsidePolygon(1, 0.5, 0), 1);
}

// A corner whose x counts how often the point test reads it, and stops the
// test (by throwing) once it has read far more than any answer needs.
struct tCountedX {
  double v;
  // A pointer, so that copies made while the vector is built still add to one counter, which must
  // outlive them.
  long* reads;
  operator double() const {
    // The exception has to travel out through point_in_ring, which therefore must not be made
    // noexcept without another way to stop this test.
    if (++*reads > 1000000) throw std::runtime_error("the point test does not end");
    return v;
  }
};
// Stands in for dPoint2D, so point_in_ring has to remain a template that needs no more of a corner
// than x and y readable as doubles.
struct tCountedPoint {
  tCountedX x;
  double y;
};

// A point beside a vertical edge but within a wide tolerance of it, above or
// below the square: the line through the point moves by a relative 1e-10 a
// try and would need billions of tries to leave the tolerance, so the moves
// are bounded and the point is then counted without the vertical edges.
TEST(PolyLine, APointWithinAWideToleranceOfAVerticalEdgeIsAnswered) {
  const struct {
    // Each x is at most 0.5 from the line of a vertical edge (x = 0 or x = 10), inside the
    // tolerance of 1.0, and each y is far outside 0 to 10. At x = 0.5 a relative step of 1e-10
    // moves the line by just 5e-11.
    double x, y;
  } rows[] = {{0.5, 50}, {0.5, -50}, {9.5, 50}, {0, 60}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "(" << r.x << ", " << r.y << ")");
    long reads = 0;
    const std::vector<tCountedPoint> square = {
        {{0, &reads}, 0}, {{10, &reads}, 0}, {{10, &reads}, 10}, {{0, &reads}, 10}};
    // A value that is not among the expected answers, so a throw also fails the comparison below.
    int answer = -9;
    EXPECT_NO_THROW(answer = point_in_ring(square.data(), 4, r.x, r.y, 1.0));
    EXPECT_EQ(answer, kOutsidePolygon);
  }
}

TEST(PolyLine, ExportThenImportRestoresPointsAndCodes) {
  PolyLine3D q(3, 1);
  q.AddPoint(1, 2, 5, 7);
  q.AddPoint(3, 4, 5, 8);
  q.AddPoint(5, 6, 5, 9);
  q.m_bFlag0 = 1;
  PolyLine2D flat;
  ASSERT_EQ(q.ExportToPolyline2D(&flat), 1);
  EXPECT_EQ(flat.m_nCount, 3);
  EXPECT_EQ(flat.m_bFlag0, 1);
  PolyLine3D back;
  // The flat polyline carries no heights, so the caller supplies one z for all points; 5 matches
  // what the source had.
  back.ImportFromPolyline2D(&flat, 5);
  ASSERT_EQ(back.m_nCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.m_pPoints[i].x, q.m_pPoints[i].x);
    EXPECT_EQ(back.m_pPoints[i].y, q.m_pPoints[i].y);
    EXPECT_EQ(back.m_pPoints[i].z, 5);
    EXPECT_EQ(back.m_pCodes[i], q.m_pCodes[i]);
  }
  EXPECT_EQ(back.m_bFlag0, 1);
  // The selective export takes the coordinates asked for, and refuses
  // coordinates that are equal or out of range.
  ASSERT_EQ(q.ExportToPolyline2DSelective(&flat, 2, 0), 1);
  EXPECT_EQ(flat.m_pPoints[1].x, 5);
  EXPECT_EQ(flat.m_pPoints[1].y, 3);
  EXPECT_EQ(q.ExportToPolyline2DSelective(&flat, 1, 1), 0);
  EXPECT_EQ(q.ExportToPolyline2DSelective(&flat, 0, 3), 0);
  // The refused exports leave the target as the last successful one filled it.
  EXPECT_EQ(flat.m_pPoints[1].x, 5);
  // An upright rectangle triangulates on its (y, z) plane.
  PolyLine3D wall(4, 0);
  // All corners have x = 1, so seen from above the rectangle collapses to a line without area; its
  // shape shows in y and z.
  for (const dPoint3D& c : std::vector<dPoint3D>{{1, 0, 0}, {1, 2, 0}, {1, 2, 3}, {1, 0, 3}}) wall.AddPoint(c.x, c.y, c.z, 0);
  int triangles[6], n = 0;
  EXPECT_EQ(wall.MakeTriangles(triangles, &n), 1);
  EXPECT_EQ(n, 2);
}

TEST(PolyLine, SetZPutsThePointsOnThePlane) {
  PolyLine3D q(3, 1);
  q.AddPoint(1, 1, 0, 4);
  q.AddPoint(2, 0, 0, 5);
  // The first point (1, 1) gets 1 + 1 + 2 = 4 and the second (2, 0) gets 1 + 2 + 0 = 3.
  const dPoint3D a{0, 0, 1}, b{1, 0, 2}, c{0, 1, 3};  // z = 1 + x + 2 y
  EXPECT_EQ(q.SetZ(&a, &b, &c), 1);
  EXPECT_NEAR(q.m_pPoints[0].z, 4, 1e-12);
  EXPECT_NEAR(q.m_pPoints[1].z, 3, 1e-12);
  EXPECT_EQ(q.m_pCodes[1], 5);
  // This plane contains the vertical direction, so a given (x, y) has no single height on it. SetZ
  // returns 0 and leaves the heights as they were.
  const dPoint3D u1{0, 0, 0}, u2{1, 1, 0}, u3{0, 0, 1};  // upright
  EXPECT_EQ(q.SetZ(&u1, &u2, &u3), 0);
  EXPECT_NEAR(q.m_pPoints[0].z, 4, 1e-12);
  EXPECT_EQ(q.SetFixZ(9), 1);
  EXPECT_EQ(q.m_pPoints[1].z, 9);
}

}  // namespace
}  // namespace poly_line_test
