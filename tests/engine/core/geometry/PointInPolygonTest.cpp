// The point and polygon tests: the edge cases of each function in one table,
// a point beside a vertical edge near x = 0, and random star-shaped polygons
// against a winding-number reference.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry/PointInPolygon.h"

namespace point_in_polygon_test {
namespace {

// Checks the point, segment and rectangle functions in two ways. Single edge cases sit in kCases,
// and each row names a function that Call runs with the row's arguments, so one parameterised test
// serves functions of different shapes. IsPointInsidePolygon is then also compared on random
// star-shaped polygons with Winding, an independent answer, while OutlineDistance filters out
// probes on the border, where the winding number settles nothing. Polygons are flat lists of x, y
// pairs without a repeated closing corner.
const std::vector<double> kSquare = {0, 0, 10, 0, 10, 10, 0, 10};
const std::vector<double> kTriangle = {0, 0, 10, 5, 0, 10};

// Selects the function a row exercises. A new value needs a branch in Call as well.
enum class Fn { Inside, OnSegment, Clip, PointLine, Points, Rects, Block };

struct GeomCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* label;
  Fn fn;
  std::vector<double> args;  // the function's arguments after the polygon
  // Read only for Fn::Inside; the other rows leave it empty.
  std::vector<double> polygon;
  double expected;
};

// Unpacks the arguments by position without checking how many there are, so a row must supply them
// all: 3 for Inside, 7 for OnSegment and Block, 8 for Clip, 9 for PointLine and Rects, 4 for
// Points. Returning double lets result codes and distances share one expected field.
double Call(const GeomCase& c) {
  const std::vector<double>& a = c.args;
  switch (c.fn) {
    case Fn::Inside:
      return IsPointInsidePolygon(static_cast<int>(c.polygon.size() / 2), c.polygon.data(), a[0], a[1], a[2]);
    case Fn::OnSegment: return IsPoint2DOnSegment(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    // Only the hit or miss is tested here; the z values are fixed at 0 and take no place in the
    // row.
    case Fn::Clip: return LineClip(a[0], a[1], 0, a[2], a[3], 0, a[4], a[5], a[6], a[7]);
    case Fn::PointLine: return DistancePointLine(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case Fn::Points: return DistancePoint2DPoint2D(a[0], a[1], a[2], a[3]);
    case Fn::Rects: return Is2RectsIntersect(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case Fn::Block: return IsPointInsideBlock(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  }
  // Reached only by a value without a branch; no row expects -99, so such a row fails.
  return -99;
}

class PointInPolygonCases : public ::testing::TestWithParam<GeomCase> {};

TEST_P(PointInPolygonCases, GiveTheResult) { EXPECT_DOUBLE_EQ(Call(GetParam()), GetParam().expected); }

// Inside answers 1 within, 0 outside, -1 on an edge and -2 on a vertex; OnSegment answers 1 or 2
// for an end, 3 between and 0 off. Both still accept offsets such as 5e-11 when given tolerance 0,
// whereas Is2RectsIntersect then treats the same gap as apart. Of the two corner clips, one
// follows y = x + 10 and touches (0, 10), while the other follows y = x + 10.5 and passes above
// it.
const GeomCase kCases[] = {
    {"SquareCentreInside", Fn::Inside, {5, 5, 0}, kSquare, 1},
    {"SquareRightOutside", Fn::Inside, {15, 5, 0}, kSquare, 0},
    {"SquareEdge", Fn::Inside, {10, 5, 0}, kSquare, -1},
    {"SquareVertex", Fn::Inside, {10, 10, 0}, kSquare, -2},
    {"SquareEdgeWithinTolerance", Fn::Inside, {5, 10 + 1e-11, 0}, kSquare, -1},
    {"SquareAboveOnTheLineOfAVerticalEdge", Fn::Inside, {0, 20, 0}, kSquare, 0},
    {"SquareBelowBesideAVerticalEdge", Fn::Inside, {10 - 5e-11, -3, 0}, kSquare, 0},
    {"TriangleExtremumVertex", Fn::Inside, {10, 5, 0}, kTriangle, -2},
    {"TriangleInside", Fn::Inside, {5, 5, 0}, kTriangle, 1},
    {"TriangleLineTouchesExtremumOnly", Fn::Inside, {10, 2, 0}, kTriangle, 0},
    {"TriangleLineThroughVertexCrosses", Fn::Inside, {0 + 1e-3, 5, 0}, kTriangle, 1},
    {"SegmentAtA", Fn::OnSegment, {0, 0, 10, 0, 0, 5e-11, 0}, {}, 1},
    {"SegmentAtB", Fn::OnSegment, {0, 0, 10, 0, 10, 0, 0}, {}, 2},
    {"SegmentBetween", Fn::OnSegment, {0, 0, 10, 0, 4, 5e-11, 0}, {}, 3},
    {"SegmentBeside", Fn::OnSegment, {0, 0, 10, 0, 4, 1, 0}, {}, 0},
    {"VerticalSegmentBetween", Fn::OnSegment, {3, 0, 3, 10, 3 + 5e-11, 4, 0}, {}, 3},
    {"VerticalSegmentBeyond", Fn::OnSegment, {3, 0, 3, 10, 3, 12, 0}, {}, 0},
    {"HorizontalSegmentPastTheEnd", Fn::OnSegment, {0, 0, 10, 0, 10.45, 0.3, 0.5}, {}, 0},
    {"SlopedSegmentPastTheEnd", Fn::OnSegment, {0, 0, 2, 2, 2.4, 2.4, 0.5}, {}, 0},
    {"BisectorMidpointOnXZeroHolds", Fn::OnSegment, {-1, -1, 1, 1, 1.4, 1.4, 0.5}, {}, 3},
    {"ClipAlongTheBorder", Fn::Clip, {0, 10, 10, 10, 0, 0, 10, 10}, {}, 1},
    {"ClipFullyLeft", Fn::Clip, {-5, -20, -1, 20, 0, 0, 10, 10}, {}, 0},
    {"ClipCrossing", Fn::Clip, {-5, 5, 15, 6, 0, 0, 10, 10}, {}, 1},
    {"ClipPastTheCorner", Fn::Clip, {-1, 9.5, 2, 12.5, 0, 0, 10, 10}, {}, 0},
    {"ClipThroughTheCorner", Fn::Clip, {-1, 9, 1, 11, 0, 0, 10, 10}, {}, 1},
    {"ClipVerticalInside", Fn::Clip, {5, -5, 5, 15, 0, 0, 10, 10}, {}, 1},
    {"ClipHorizontalAbove", Fn::Clip, {-5, 11, 15, 11, 0, 0, 10, 10}, {}, 0},
    {"DistanceFromLine", Fn::PointLine, {0, 0, 0, 10, 0, 0, 3, 4, 0}, {}, 4},
    {"DistanceFromLine3D", Fn::PointLine, {0, 0, 0, 0, 0, 2, 3, 4, 7}, {}, 5},
    {"DistanceFromNoLine", Fn::PointLine, {1, 1, 1, 1, 1, 1 + 1e-6, 3, 4, 0}, {}, -1},
    {"DistanceOfPoints", Fn::Points, {1, 1, 4, 5}, {}, 5},
    {"RectsTouching", Fn::Rects, {0, 0, 1, 1, 1, 1, 2, 2, 0}, {}, 1},
    {"RectsApartInX", Fn::Rects, {0, 0, 1, 1, 1.5, 0, 2, 1, 0}, {}, 0},
    {"RectsApartWithinTolerance", Fn::Rects, {0, 0, 1, 1, 1.5, 0, 2, 1, 0.6}, {}, 1},
    {"RectsApartInY", Fn::Rects, {0, 2, 1, 3, 0, 0, 1, 1, 0}, {}, 0},
    {"RectsApartByAHairWithNoTolerance", Fn::Rects, {0, 0, 1, 1, 1 + 5e-11, 0, 2, 1, 0}, {}, 0},
    {"BlockInside", Fn::Block, {5, 5, 0, 0, 10, 10, 0}, {}, 1},
    {"BlockOnBorderExcluded", Fn::Block, {10, 5, 0, 0, 10, 10, 0}, {}, 0},
    {"BlockOnBorderWithTolerance", Fn::Block, {10, 5, 0, 0, 10, 10, 1e-10}, {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, PointInPolygonCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PointInPolygon, PointBesideAVerticalEdgeNearZeroAnswersAtOnce) {
  // Within the tolerance of the edge x = 0 but above the square: the scan
  // moves off the edge once instead of creeping by 5e-21 a round.
  EXPECT_EQ(IsPointInsidePolygon(4, kSquare.data(), 5e-11, 20, 0), 0);
  // The mirrored case: just left of the edge and below the square.
  EXPECT_EQ(IsPointInsidePolygon(4, kSquare.data(), -5e-11, -20, 0), 0);
  // A wide tolerance beside both vertical edges of a thin rectangle.
  const double thin[] = {0, 0, 1e-3, 0, 1e-3, 1, 0, 1};
  // The probe is midway between the edges, 5e-4 from each, so a tolerance of 1e-3 covers both at
  // once. It is still outside, being 1 above the top.
  EXPECT_EQ(IsPointInsidePolygon(4, thin, 5e-4, 2, 1e-3), 0);
}

// Winding number of the polygon around (x, y).
int Winding(const std::vector<double>& p, double x, double y) {
  const size_t n = p.size() / 2;
  int w = 0;
  for (size_t i = 0; i < n; ++i) {
    // Wraps round, so the last corner joins the first and the outline closes itself.
    const size_t j = (i + 1) % n;
    const double ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * j], by = p[2 * j + 1];
    // Positive when the point is to the left of the edge from a to b.
    const double side = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
    // An edge includes its lower end but not its upper one, so a vertex level with the point is
    // counted once. For (5, 5) in kTriangle, the edge arriving at (10, 5) is not counted and the
    // one leaving it is, giving 1. Level edges match neither test.
    if (ay <= y && by > y && side > 0) ++w;
    if (ay > y && by <= y && side < 0) --w;
  }
  return w;
}

// The distance of (x, y) from the polygon's outline.
double OutlineDistance(const std::vector<double>& p, double x, double y) {
  const size_t n = p.size() / 2;
  double best = HUGE_VAL;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const double ax = p[2 * i], ay = p[2 * i + 1], dx = p[2 * j] - ax, dy = p[2 * j + 1] - ay;
    // The nearest spot on the edge as a fraction of its length; the clamp keeps it between the
    // ends when the perpendicular falls outside.
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

TEST(PointInPolygon, RandomStarPolygonsAgreeWithTheWindingNumber) {
  // A fixed seed makes the engine repeat the same sequence, so a failing round can be run again.
  std::mt19937 random(64106);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int round = 0; round < 300; ++round) {
    // A star-shaped polygon around (50, 50): angles ascending, radii random,
    // so it is simple. Vertices on a grid of 1 give vertical edges and
    // vertices level with the probes.
    const int n = 3 + static_cast<int>(random() % 12);
    std::vector<double> angles(n);
    for (double& a : angles) a = unit(random) * 2 * M_PI;
    std::sort(angles.begin(), angles.end());
    std::vector<double> poly;
    for (double a : angles) {
      // Radii from 5 to 45 keep the corners between 5 and 95, so probes over 0 to 100 fall on both
      // sides of the outline.
      const double r = 5 + unit(random) * 40;
      poly.push_back(std::round(50 + r * std::cos(a)));
      poly.push_back(std::round(50 + r * std::sin(a)));
    }
    for (int probe = 0; probe < 40; ++probe) {
      // Even probes share whole x values with the corners, which puts them in line with vertices
      // and vertical edges. The added 0.5 in y keeps them from landing on a corner.
      const bool onGrid = probe % 2 == 0;
      const double x = onGrid ? std::round(unit(random) * 100) : unit(random) * 100;
      const double y = onGrid ? std::round(unit(random) * 100) + 0.5 : unit(random) * 100;
      if (OutlineDistance(poly, x, y) < 1e-6) continue;  // on the outline: no reference answer
      // Any nonzero winding counts as inside, so the reference does not depend on which way the
      // polygon turns.
      const int expected = Winding(poly, x, y) != 0 ? 1 : 0;
      ASSERT_EQ(IsPointInsidePolygon(n, poly.data(), x, y, 0), expected)
          << "round " << round << " probe (" << x << ", " << y << ")";
      ++checked;
    }
  }
  // Of 12000 probes some are skipped as border points; this guards against the filter leaving too
  // few real comparisons.
  EXPECT_GT(checked, 8000);
}

}  // namespace
}  // namespace point_in_polygon_test
