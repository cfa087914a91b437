// The 2D geometry functions: one table per function, and segment clipping
// against an exact parametric clip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/geometry/Geometry2D.h"

namespace geometry2_d_test {
namespace {

// Checks the 2D geometry functions against tables of hand-worked rows: each test builds its
// inputs, calls the function and compares return codes and output coordinates. The tests share
// only the two non-finite constants, which stand for bad coordinates, so they can run in any
// order. Segment clipping is covered twice, first by a table with known end points and then by
// random segments whose answers come from ExactClip, a separate parametric solution. The numeric
// codes in the rows are the contract of the functions, so changing a code means changing the rows
// too.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Geometry2D, TriangleAreaAndDirection) {
  struct Row {
    dPoint2D a, b, c;
    double area;
    int direction;
  };
  // The sign follows the turn: with y up, (0, 0), (0, 1), (1, 0) runs clockwise and gives +0.5 and
  // 1, the opposite of the usual cross product sign. Swapping the last two corners flips both
  // results.
  const std::vector<Row> rows = {
      {{0, 0}, {0, 1}, {1, 0}, 0.5, 1},
      {{0, 0}, {1, 0}, {0, 1}, -0.5, -1},
      {{0, 0}, {1, 1}, {2, 2}, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(triangle2D_area(r.a, r.b, r.c), r.area);
    EXPECT_EQ(direction_of_triangle2D(r.a, r.b, r.c), r.direction);
  }
  // A NaN corner yields 0, the same answer as collinear corners, so the direction alone does not
  // tell the two apart.
  EXPECT_EQ(direction_of_triangle2D({0, 0}, {kNaN, 1}, {1, 0}), 0);
}

TEST(Geometry2D, PointInsideTriangle) {
  struct Row {
    dPoint2D p, a, b, c;
    int expected;
  };
  // Anything not outside gives 1, borders included, while a negative result counts the edges the
  // point lies beyond. For (5, 5) only the slanted edge x + y = 4 is passed, so -1; (-1, -1) is
  // past both x = 0 and y = 0, so -2.
  const std::vector<Row> rows = {
      {{0, 0}, {0, 0}, {4, 0}, {0, 4}, 1},     // a corner
      {{1, 1}, {0, 0}, {4, 0}, {0, 4}, 1},     // inside
      {{2, 0}, {0, 0}, {4, 0}, {0, 4}, 1},     // on an edge
      {{5, 5}, {0, 0}, {4, 0}, {0, 4}, -1},    // beyond one edge
      {{-1, -1}, {0, 0}, {4, 0}, {0, 4}, -2},  // beyond two edges
      {{7, 3}, {0, 0}, {1, 1}, {2, 2}, 1},     // a collinear triangle holds every point
  };
  for (const Row& r : rows) EXPECT_EQ(is_point_inside_triangle(r.p, r.a, r.b, r.c), r.expected);
  // The last two arguments span the line y = 0. The third call shows that a point on the line
  // itself agrees with either side.
  EXPECT_EQ(is_on_same_side({0, 1}, {5, 2}, {0, 0}, {1, 0}), 1);
  EXPECT_EQ(is_on_same_side({0, 1}, {5, -2}, {0, 0}, {1, 0}), 0);
  EXPECT_EQ(is_on_same_side({0, 0}, {5, -2}, {0, 0}, {1, 0}), 1);
}

TEST(Geometry2D, PointOnSegment) {
  struct Row {
    double x1, y1, x2, y2, px, py, tol;
    int expected;
  };
  // An end point has its own code and wins over "inside", although it lies on the segment too. The
  // tolerance also limits the reach past an end: 10.5 is 0.5 beyond x = 10, more than the 0.1
  // allowed.
  const std::vector<Row> rows = {
      {0, 0, 10, 0, 0, 0, 0, kOnSegmentFirstEnd},
      {0, 0, 10, 0, 10, 0, 0, kOnSegmentSecondEnd},
      {0, 0, 10, 0, 5, 0, 0, kOnSegmentInside},       // midpoint of a segment on y = 0
      {0, 0, 10, 0, 10.5, 0, 0.1, kOnSegmentNo},      // on the line beyond the end
      {0, 0, 10, 0, 5, 0.05, 0.1, kOnSegmentInside},  // within the tolerance
      {0, 0, 10, 0, 5, 1, 0.1, kOnSegmentNo},
      {3, 0, 3, 10, 3, 4, 0, kOnSegmentInside},       // vertical
      {3, 0, 3, 10, 3.5, 4, 0.1, kOnSegmentNo},
      {0, 0, 10, 10, 5, 5, 0, kOnSegmentInside},      // diagonal
  };
  for (const Row& r : rows)
    EXPECT_EQ(is_point2D_on_segment(r.x1, r.y1, r.x2, r.y2, r.px, r.py, r.tol), r.expected)
        << r.px << ", " << r.py;
}

TEST(Geometry2D, SegmentContactsAndCrossings) {
  struct Row {
    const char* name;
    dPoint2D a1, a2, b1, b2;
    int expected;
  };
  // A contact code has two digits, the first for segment a and the second for b: 1 and 2 are the
  // ends of a, 3 and 4 the ends of b, and 5 is the inside of either. So 15 is a1 inside b and 53
  // is b1 inside a. When a segment has no length both its ends fit, and the first end is the one
  // reported: 15 rather than 25, 53 rather than 54.
  const std::vector<Row> rows = {
      {"first ends shared", {0, 0}, {10, 0}, {0, 0}, {0, 5}, 13},
      {"a1 at b2", {0, 0}, {10, 0}, {0, 5}, {0, 0}, 14},
      {"a2 at b1", {0, 0}, {10, 0}, {10, 0}, {10, 5}, 23},
      {"second ends shared", {0, 0}, {10, 0}, {10, 5}, {10, 0}, 24},
      {"a1 inside b", {5, 0}, {5, 5}, {0, 0}, {10, 0}, 15},
      {"T-junction: b1 inside a", {0, 0}, {10, 0}, {5, 0}, {5, 5}, 53},
      {"a2 inside b", {5, 5}, {5, 0}, {0, 0}, {10, 0}, 25},
      {"b2 inside a", {0, 0}, {10, 0}, {5, 5}, {5, 0}, 54},
      {"X-crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, kSegmentsCross},
      {"lines cross beyond the segments", {0, 0}, {1, 1}, {5, 0}, {6, -1}, kSegmentsApart},
      {"parallel apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, kSegmentsApart},
      {"collinear, disjoint", {0, 0}, {1, 0}, {2, 0}, {3, 0}, kSegmentsApart},
      {"a of no length inside b", {5, 0}, {5, 0}, {0, 0}, {10, 0}, 15},
      {"a of no length at b2", {10, 0}, {10, 0}, {0, 0}, {10, 0}, 14},
      {"b of no length inside a", {0, 0}, {10, 0}, {5, 0}, {5, 0}, 53},
      {"a of no length off b", {5, 3}, {5, 3}, {0, 0}, {10, 0}, kSegmentsApart},
  };
  for (const Row& r : rows) {
    dPoint2D out{-7, -7};
    EXPECT_EQ(intersect2segments(&r.a1, &r.a2, &r.b1, &r.b2, &out, 0), r.expected) << r.name;
    // The point is compared only for a true crossing, and the expected (5, 5) belongs to the one
    // crossing row in the table. A second such row would need its own expected point.
    if (r.expected == kSegmentsCross) {
      EXPECT_DOUBLE_EQ(out.x, 5);
      EXPECT_DOUBLE_EQ(out.y, 5);
    }
  }
}

TEST(Geometry2D, DistancesAnglesProjectionsAndRounding) {
  EXPECT_DOUBLE_EQ(distance_point_line(0, 0, 0, 4, 0, 0, 2, 3, 0), 3);
  // Two equal line points define no line, and -1 reports that because no distance can be negative.
  EXPECT_EQ(distance_point_line(1, 1, 1, 1, 1, 1, 2, 3, 0), -1);
  EXPECT_DOUBLE_EQ(distance_point2D_point2D(0, 0, 3, 4), 5);
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, x2[3] = {3, 0, 0};
  // The result is the cosine, not an angle: 0 for perpendicular directions and 1 for parallel
  // ones. The lengths 2 and 3 of y and x2 show that length does not matter.
  EXPECT_DOUBLE_EQ(angle_between_2_lines(o, x, o, y), 0);
  EXPECT_DOUBLE_EQ(angle_between_2_lines(o, x, o, x2), 1);
  // A zero-length direction keeps its NaN: the polygon code's spike test reads it.
  EXPECT_TRUE(std::isnan(angle_between_2_lines(o, o, o, x)));
  double px = 0, py = 0;
  // A vertical, a horizontal and a diagonal line in turn. For the diagonal, (2, 0) against
  // direction (2, 2) gives 4 / 8 = 0.5, so the foot is halfway along, at (1, 1).
  EXPECT_EQ(project_point_on_line(2, 0, 2, 5, 7, 3, px, py), 1);
  EXPECT_EQ(px, 2);
  EXPECT_EQ(py, 3);
  EXPECT_EQ(project_point_on_line(0, 1, 5, 1, 7, 3, px, py), 1);
  EXPECT_EQ(px, 7);
  EXPECT_EQ(py, 1);
  EXPECT_EQ(project_point_on_line(0, 0, 2, 2, 2, 0, px, py), 1);
  EXPECT_DOUBLE_EQ(px, 1);
  EXPECT_DOUBLE_EQ(py, 1);
  struct RoundRow {
    double x;
    int digits;
    double expected;
  };
  // Halves go up, not away from zero: -1.5 becomes -1, where std::round would give -2. Negative
  // digits round left of the decimal point, so -2 rounds to hundreds.
  for (const RoundRow& r : std::vector<RoundRow>{{2.125, 2, 2.13}, {-1.5, 0, -1}, {1234.5, -2, 1200}})
    EXPECT_DOUBLE_EQ(Round(r.x, r.digits), r.expected);
}

TEST(Geometry2D, RectangleOverlaps) {
  EXPECT_EQ(is_2_rects_intersect({0, 0}, {1, 1}, {1, 1}, {2, 2}, 0), 1);
  EXPECT_EQ(is_2_rects_intersect({0, 0}, {1, 1}, {1.5, 0}, {2, 2}, 0), 0);
  // The gap of 0.5 equals the tolerance, so the limit itself still counts as contact.
  EXPECT_EQ(is_2_rects_intersect({0, 0}, {1, 1}, {1.5, 0}, {2, 2}, 0.5), 1);
  EXPECT_EQ(is_2_boxes_intersect({0, 0, 0}, {1, 1, 1}, {0, 0, 2}, {1, 1, 3}, 0), 0);
  EXPECT_EQ(is_2_boxes_intersect({0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {1, 1, 3}, 0), 1);
  // A tolerance below 1e-10 (none, or a negative one) counts as 1e-10: a gap
  // of 5e-11 is contact, one of 1e-9 is not.
  for (double tolerance : {0.0, -1.0, 1e-12}) {
    EXPECT_EQ(is_2_rects_intersect({0, 0}, {1, 1}, {1 + 5e-11, 0}, {2, 1}, tolerance), 1) << tolerance;
    // Here the gap is in y and the first rectangle is the upper one, so the comparison in the
    // other direction is exercised.
    EXPECT_EQ(is_2_rects_intersect({0, 1 + 5e-11}, {1, 2}, {0, 0}, {1, 1}, tolerance), 1) << tolerance;
    EXPECT_EQ(is_2_rects_intersect({0, 0}, {1, 1}, {0, 0}, {1, 1}, tolerance), 1) << tolerance;
    EXPECT_EQ(is_2_rects_intersect({0, 0}, {1, 1}, {1 + 1e-9, 0}, {2, 1}, tolerance), 0) << tolerance;
    EXPECT_EQ(is_2_boxes_intersect({0, 0, 0}, {1, 1, 1}, {0, 0, 1 + 5e-11}, {1, 1, 3}, tolerance), 1) << tolerance;
    EXPECT_EQ(is_2_boxes_intersect({0, 0, 0}, {1, 1, 1}, {0, 0, 1 + 1e-9}, {1, 1, 3}, tolerance), 0) << tolerance;
  }
  dRect2D out{};
  dRect2D a{0, 0, 1, 1}, b{1, 0, 2, 1};
  EXPECT_EQ(dIntersectRect(&out, &a, &b), 1);  // sharing an edge: a rectangle of zero width
  EXPECT_EQ(out.x1, 1);
  EXPECT_EQ(out.x2, 1);
  // The corners of c arrive reversed. The function writes to its inputs even when it answers 0, so
  // callers must pass rectangles they can afford to have reordered.
  dRect2D c{3, 3, 2, 2}, d{0, 0, 1, 1};
  EXPECT_EQ(dIntersectRect(&out, &c, &d), 0);
  EXPECT_EQ(c.x1, 2);  // corners put in order in place
  EXPECT_EQ(c.y2, 3);
}

TEST(Geometry2D, LineIntersectCases) {
  struct Row {
    double x1, y1, x2, y2;
    int expected;
    double ex1, ey1, ex2, ey2;
  };
  const std::vector<Row> rows = {
      {-5, 1, -3, 8, 0, 0, 0, 0, 0},      // wholly to the left
      {-5, 5, 15, 5, 1, 0, 5, 10, 5},     // crossing: both ends onto the border
      {2, 2, 3, 3, 1, 2, 2, 3, 3},        // inside: unchanged
      {-5, -5, 15, 15, 1, 0, 0, 10, 10},  // through two corners
      {-1, 9, 1, 11, 1, 0, 10, 0, 10},    // touching a corner
  };
  for (const Row& r : rows) {
    double x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    // The end points go in by reference and come back clipped, so the row is copied first. They
    // are compared only after a hit.
    ASSERT_EQ(LineIntersect(x1, y1, 0, x2, y2, 0, 0, 0, 10, 10), r.expected);
    if (!r.expected) continue;
    EXPECT_DOUBLE_EQ(x1, r.ex1);
    EXPECT_DOUBLE_EQ(y1, r.ey1);
    EXPECT_DOUBLE_EQ(x2, r.ex2);
    EXPECT_DOUBLE_EQ(y2, r.ey2);
  }
  for (double bad : {kNaN, kInf}) {
    double x1 = 1, y1 = bad, x2 = 5, y2 = 5;
    EXPECT_EQ(LineIntersect(x1, y1, 0, x2, y2, 0, 0, 0, 10, 10), 0);
  }
}

// The exact clip: the parameter range of the segment inside the rectangle.
bool ExactClip(long double x1, long double y1, long double x2, long double y2, const dRect2D& r, long double* t0,
               long double* t1) {
  *t0 = 0;
  *t1 = 1;
  const long double dx = x2 - x1, dy = y2 - y1;
  // Each border becomes a condition p * t <= q, in the order left, right, y1 side, y2 side. For
  // (-5, 5) to (15, 5), dx is 20: left gives -5 / -20 = 0.25 and right 15 / 20 = 0.75, so x runs
  // from 0 to 10.
  const long double p[4] = {-dx, dx, -dy, dy};
  const long double q[4] = {x1 - r.x1, r.x2 - x1, y1 - r.y1, r.y2 - y1};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this border never crosses it: it is either outside all along or not
    // limited by it. Handling it here also avoids dividing by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const long double t = q[i] / p[i];
    // A negative p means the segment is entering through this border, so the start moves up; a
    // positive p means it is leaving, so the end moves down.
    if (p[i] < 0)
      *t0 = std::max(*t0, t);
    else
      *t1 = std::min(*t1, t);
  }
  // Equal parameters mean a touch at a single point, which counts as a hit, as in the corner row
  // of the table above.
  return *t0 <= *t1;
}

TEST(Geometry2D, LineIntersectAgreesWithAnExactClipOnRandomSegments) {
  std::mt19937 rng(7);
  // The range is centred on the rectangle and five times as wide, which mixes misses, crossings
  // and segments with an end inside.
  std::uniform_real_distribution<double> coordinate(-20, 30);
  const dRect2D r{0, 0, 10, 10};
  for (int i = 0; i < 20000; ++i) {
    const double ax = coordinate(rng), ay = coordinate(rng), bx = coordinate(rng), by = coordinate(rng);
    double x1 = ax, y1 = ay, x2 = bx, y2 = by;
    const int got = LineIntersect(x1, y1, 0, x2, y2, 0, r.x1, r.y1, r.x2, r.y2);
    long double t0, t1;
    const bool inside = ExactClip(ax, ay, bx, by, r, &t0, &t1);
    // Segments grazing the rectangle within rounding may go either way.
    if (inside && (t1 - t0) * std::hypot(bx - ax, by - ay) < 1e-9) continue;
    ASSERT_EQ(got, inside ? 1 : 0) << ax << " " << ay << " " << bx << " " << by;
    if (!got) continue;
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
      EXPECT_TRUE(x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2);
      // The cross product is zero when the clipped end still lies on the original line. Coordinate
      // differences stay within 50, so each product stays within 2500, and the allowance scales
      // with that.
      EXPECT_NEAR((x - ax) * (by - ay) - (y - ay) * (bx - ax), 0, 1e-9 * 2500);
    }
    // The ends are the exact clip's ends, in some order.
    const double ex1 = ax + double(t0) * (bx - ax), ey1 = ay + double(t0) * (by - ay);
    const double ex2 = ax + double(t1) * (bx - ax), ey2 = ay + double(t1) * (by - ay);
    const bool same = std::hypot(x1 - ex1, y1 - ey1) < 1e-9 && std::hypot(x2 - ex2, y2 - ey2) < 1e-9;
    const bool swapped = std::hypot(x1 - ex2, y1 - ey2) < 1e-9 && std::hypot(x2 - ex1, y2 - ey1) < 1e-9;
    EXPECT_TRUE(same || swapped) << ax << " " << ay << " " << bx << " " << by;
  }
}

}  // namespace
}  // namespace geometry2_d_test
