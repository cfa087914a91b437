// The measurements of polylines and polygons on a projected terrain: area
// texts in each unit, crossings, degenerate outlines, lengths and the
// information text; and the crossing test against the loop over all pairs
// of segments on random outlines of every awkward kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "app/primitives/base/SignedDist.h"
#include "app/primitives/poly/PolyMeasure.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// The crossing test as the loop over all pairs of non-adjacent segments
// states it: the reference the grid must agree with, pair by pair.
int AllPairsCrossing(CPrimitive2Poly& shape, int& degenerate, int last, const double* v) {
  degenerate = 0;
  if (last < 0) last = shape.m_nNumOfVertices;
  if (!v) v = shape.m_Vertices.data();
  if (last <= 3) return 0;
  const bool geographic = ViewServices().IsGeographic();
  for (int i = 0; i <= last - 3; ++i) {
    for (int j = i + 2; j <= last - 1; ++j) {
      if (i == 0 && j == last - 1) continue;
      const int k = (j + 1) % last;
      C3Point a{v[3 * i], v[3 * i + 2], 0}, b{v[3 * i + 3], v[3 * i + 5], 0};
      C3Point c{v[3 * j], v[3 * j + 2], 0}, d{v[3 * k], v[3 * k + 2], 0};
      auto same = [](const C3Point& p, const C3Point& q) { return p.x == q.x && p.y == q.y; };
      degenerate = same(a, b) || same(c, d) ? 1 : 0;
      if (same(a, d) || same(b, c) || same(a, c) || same(b, d)) continue;
      if (geographic) {
        for (C3Point* p : {&a, &b, &c, &d}) {
          const double x = SignedDist(p->x, p->y, shape.m_dX, p->y), y = SignedDist(p->x, p->y, p->x, shape.m_dY);
          p->x = x, p->y = y;
        }
      }
      if (Intersect(a, b, c, d)) return 1;
    }
  }
  return 0;
}

class PolyMeasureTest : public orvtest::PolyTest {
 protected:
  void TearDown() override {
    CUnits::m_AltitudeUnit = kAltitudeMeters;
    orvtest::PolyTest::TearDown();
  }
};

TEST_F(PolyMeasureTest, AreasCrossingsAndLengthsOfSmallOutlines) {
  struct tRow {
    const char* name;
    Points points;
    bool polygon;
    bool feet;
    int crossing, degenerate;
    double area;
    const char* text;
    double length;
  } rows[] = {
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, false, 0, 0, 1, "1.0000 sq Meter", 4},
      {"150,000 square metres", {{0, 0}, {300, 0}, {300, 500}, {0, 500}}, true, false, 0, 0, 150000,
       "0.1500 sq KM", 1600},
      {"50,000 square metres", {{0, 0}, {200, 0}, {200, 250}, {0, 250}}, true, false, 0, 0, 50000,
       "50000.0000 sq Meter", 900},
      {"100 square metres in feet", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, true, 0, 0, 100,
       "1076.4000 sq Foot", 40},
      {"10,000 square metres in feet stay feet", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, true, 0, 0, 10000,
       "107640.0000 sq Foot", 400},
      {"100,000 square metres in feet are miles", {{0, 0}, {100, 0}, {100, 1000}, {0, 1000}}, true, true, 0, 0,
       100000, "0.0386 sq Mile", 2200},
      {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, true, false, 1, 0, -1, "NA", 2 + 2 * std::sqrt(2.0)},
      {"triangle (never tested for crossings)", {{0, 0}, {2, 0}, {0, 2}}, true, false, 0, 0, 2, "2.0000 sq Meter",
       4 + 2 * std::sqrt(2.0)},
      {"polyline: no area, no closing segment", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false, false, 0, 0, -1, "NA", 3},
      {"repeated vertex: the zero-length segment decides", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, true, false, 1,
       1, -1, "NA", 4},
      {"vertex on a non-adjacent segment", {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 0}}, true, false, 1, 0, -1, "NA",
       16},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    CUnits::m_AltitudeUnit = row.feet ? kAltitudeFeet : kAltitudeMeters;
    auto shape = Make(row.points, row.polygon);
    int degenerate = -1;
    EXPECT_EQ(shape->CheckIntersection(degenerate), row.crossing);
    EXPECT_EQ(degenerate, row.degenerate);
    EXPECT_NEAR(shape->GetArea(), row.area, 1e-9);
    EXPECT_EQ(std::string(shape->GetAreaString()), row.text);
    EXPECT_NEAR(shape->GetLength(), row.length, 1e-9);
  }
}

TEST_F(PolyMeasureTest, InformationTextHasALengthOrAPerimeterAndAnAreaRow) {
  auto polyline = Make({{0, 0}, {3, 0}, {3, 4}}, false);
  const std::string line = static_cast<const char*>(polyline->GetGeneralInfoString());
  EXPECT_NE(line.find("<p var=\"Length\">7.00 "), std::string::npos) << line;
  ASSERT_GE(line.size(), 1u);
  EXPECT_EQ(line.back(), '\n') << "a polyline's area row is empty";
  auto polygon = Make({{0, 0}, {3, 0}, {3, 4}});
  const std::string gon = static_cast<const char*>(polygon->GetGeneralInfoString());
  EXPECT_NE(gon.find("<p var=\"Perimeter\">12.00 "), std::string::npos) << gon;
  EXPECT_NE(gon.find("<p var=\"Area\" tooltip=\"Area of the horizontal projection\">6.0000 sq Meter</p>"),
            std::string::npos)
      << gon;
  // With feet chosen the length is given in feet.
  CUnits::m_AltitudeUnit = kAltitudeFeet;
  const std::string feet = static_cast<const char*>(polyline->GetGeneralInfoString());
  EXPECT_NE(feet.find("<p var=\"Length\">22.97 " + std::string(CUnits::GetAltitudeString()) + "</p>"),
            std::string::npos)
      << feet;
}

// Between counts both end points of the segment, in either order, along x
// and, for an upright segment, along y; a point just beyond an end does
// not count, nor one off the line by the tolerance.
TEST_F(PolyMeasureTest, BetweenCountsBothEndsInEitherOrder) {
  const struct {
    C3Point a, b, c;
    int between;
  } rows[] = {
      {{0, 0}, {2, 0}, {0, 0}, 1},       {{0, 0}, {2, 0}, {2, 0}, 1},     {{2, 0}, {0, 0}, {0, 0}, 1},
      {{2, 0}, {0, 0}, {2, 0}, 1},       {{0, 0}, {2, 1}, {2, 1}, 1},     {{2, 1}, {0, 0}, {0, 0}, 1},
      {{0, 0}, {0, 2}, {0, 0}, 1},       {{0, 0}, {0, 2}, {0, 2}, 1},     {{0, 2}, {0, 0}, {0, 0}, 1},
      {{0, 2}, {0, 0}, {0, 2}, 1},       {{0, 0}, {2, 0}, {1, 0}, 1},     {{0, 0}, {2, 0}, {2.0001, 0}, 0},
      {{0, 0}, {2, 0}, {-0.0001, 0}, 0}, {{0, 0}, {0, 2}, {0, 2.0001}, 0}, {{0, 0}, {0, 2}, {0, -0.0001}, 0},
      {{0, 0}, {2, 0}, {1, 0.0006}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "(" << row.a.x << "," << row.a.y << ")-(" << row.b.x << "," << row.b.y
                                    << ") and (" << row.c.x << "," << row.c.y << ")");
    EXPECT_EQ(Between(row.a, row.b, row.c), row.between);
  }
  // A segment that ends exactly on another's end, the two not joined in
  // the outline: they touch.
  EXPECT_EQ(Intersect({0, 0}, {2, 0}, {2, 0}, {3, 5}), 1);
  EXPECT_EQ(Intersect({3, 5}, {0, 0}, {4, 7}, {0, 0}), 1);
}

// A vertex within the collinearity tolerance of a non-adjacent segment
// counts as lying on it, though it sits above the segment's own box: the
// segment's reach is widened across by that tolerance, on either side. The
// segment that comes down to the vertex is upright, so only that widening
// brings the two together; with the vertex doubled, the zero-length segment
// after it meets every segment, but the upright one comes first in the
// loop's order and decides the degenerate output (0).
TEST_F(PolyMeasureTest, AVertexWithinTheToleranceBesideASegmentTouchesIt) {
  for (const double lift : {0.0005, 0.0009, 0.0011}) {
    const Points points = {{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, lift}, {0.4, 1}, {0, 1}};
    Points doubled = points;
    doubled.insert(doubled.begin() + 4, doubled[4]);
    // Twice the triangle's area with the bottom edge: 1 x lift.
    const int expected = lift < kCollinearArea2 ? 1 : 0;
    for (const Points& base : {points, doubled}) {
      // As drawn; upside down (the vertex below the segment); mirrored; and
      // turned a quarter (the segment upright, the vertex beside it, on
      // either side).
      Points flipped = base, mirrored = base, turned = base, turnedBack = base;
      for (auto& [x, y] : flipped) y = -y;
      for (auto& [x, y] : mirrored) x = -x;
      for (auto& [x, y] : turned) std::swap(x, y);
      for (auto& [x, y] : turnedBack) std::swap(x, y), x = -x;
      const Points* variants[] = {&base, &flipped, &mirrored, &turned, &turnedBack};
      for (int v = 0; v < 5; ++v) {
        const Points& outline = *variants[v];
        SCOPED_TRACE(testing::Message() << "vertex " << lift << " off the edge, " << outline.size()
                                        << " vertices, the first (" << outline[1].first << ", "
                                        << outline[1].second << ")");
        auto shape = Make(outline);
        int degenerate = -1, expectedDegenerate = -1;
        const int loop = AllPairsCrossing(*shape, expectedDegenerate, -1, nullptr);
        EXPECT_EQ(shape->CheckIntersection(degenerate), loop);
        EXPECT_EQ(degenerate, expectedDegenerate);
        EXPECT_EQ(shape->GetArea() == -1, loop == 1);
        // The doubled vertex of the turned outline shares its y with a
        // corner, which a zero-length segment counts as lying on it: only
        // the others answer by the lift alone.
        if (outline.size() == points.size() || v < 3) {
          EXPECT_EQ(loop, expected);
          if (expected == 1) {
            EXPECT_EQ(degenerate, 0);
          }
        }
      }
    }
  }
}

// Random outlines of every kind the loop must agree on: simple star
// shapes, random (mostly crossing) ones, outlines with repeated vertices,
// points on a coarse grid (collinear touches and overlaps everywhere), and
// simple outlines with a vertex placed exactly on a non-adjacent edge.
Points RandomOutline(std::mt19937& random, int kind) {
  std::uniform_int_distribution<int> count(4, 40);
  const int n = count(random);
  std::uniform_real_distribution<double> unit(0, 1);
  Points p;
  switch (kind) {
    case 0: {  // simple star shape
      std::vector<double> angles;
      for (int i = 0; i < n; ++i) angles.push_back(unit(random) * 6.283185307179586);
      std::sort(angles.begin(), angles.end());
      for (double a : angles) {
        const double r = 100 + 900 * unit(random);
        p.emplace_back(r * std::cos(a), r * std::sin(a));
      }
      break;
    }
    case 1:  // random points
      for (int i = 0; i < n; ++i) p.emplace_back(1000 * unit(random), 1000 * unit(random));
      break;
    case 2: {  // repeated vertices, next to each other and apart
      for (int i = 0; i < n; ++i) p.emplace_back(std::floor(50 * unit(random)), std::floor(50 * unit(random)));
      std::uniform_int_distribution<int> at(0, n - 1);
      for (int k = 0; k < 3; ++k) {
        const int i = at(random);
        p.insert(p.begin() + i, p[(i + (k == 2 ? n / 2 : 0)) % p.size()]);
      }
      break;
    }
    case 3:  // a coarse grid: collinear touches and overlaps
      for (int i = 0; i < n; ++i)
        p.emplace_back(std::floor(4 * unit(random)) * 10, std::floor(4 * unit(random)) * 10);
      break;
    default: {  // a rectangle's edge carries a vertex of the far side
      const double w = 10 + std::floor(90 * unit(random)) * 2, h = 10 + std::floor(90 * unit(random));
      p = {{0, 0}, {w, 0}, {w, h}, {w / 2, h / 2}, {w / 2, 0}, {w / 4, h}, {0, h}};
      if (unit(random) < 0.5) std::reverse(p.begin(), p.end());
      break;
    }
  }
  return p;
}

TEST_F(PolyMeasureTest, CrossingTestAgreesWithTheAllPairsLoopOnRandomOutlines) {
  std::mt19937 random(104);
  int crossings = 0, degenerates = 0;
  for (int t = 0; t < 2000; ++t) {
    const int kind = t % 5;
    const Points points = RandomOutline(random, kind);
    auto shape = Make(points);
    SCOPED_TRACE(testing::Message() << "outline " << t << " of kind " << kind << " with " << points.size()
                                    << " vertices");
    int degenerate = -1, expectedDegenerate = -1;
    const int expected = AllPairsCrossing(*shape, expectedDegenerate, -1, nullptr);
    ASSERT_EQ(shape->CheckIntersection(degenerate), expected);
    ASSERT_EQ(degenerate, expectedDegenerate);
    // The first vertices alone, from a separate array.
    const int last = static_cast<int>(points.size()) - 1;
    const int partExpected = AllPairsCrossing(*shape, expectedDegenerate, last, shape->m_Vertices.data());
    ASSERT_EQ(shape->CheckIntersection(degenerate, last, shape->m_Vertices.data()), partExpected);
    ASSERT_EQ(degenerate, expectedDegenerate);
    crossings += expected;
    degenerates += degenerate;
  }
  // Every kind of answer was met.
  EXPECT_GT(crossings, 200);
  EXPECT_LT(crossings, 1900);
  EXPECT_GT(degenerates, 10);
}

TEST_F(PolyMeasureTest, CrossingTestAgreesWithTheAllPairsLoopOnTheGlobe) {
  OpenTerrain(true);
  std::mt19937 random(7);
  for (int t = 0; t < 200; ++t) {
    Points points = RandomOutline(random, t % 5);
    // Degrees around (10, 45): about 100 m per unit for the kinds in metres.
    for (auto& [x, y] : points) x = 10 + x / 1000, y = 45 + y / 1000;
    auto shape = Make(points);
    shape->m_dX = 10.2, shape->m_dY = 45.3;
    SCOPED_TRACE(testing::Message() << "outline " << t);
    int degenerate = -1, expectedDegenerate = -1;
    const int expected = AllPairsCrossing(*shape, expectedDegenerate, -1, nullptr);
    ASSERT_EQ(shape->CheckIntersection(degenerate), expected);
    ASSERT_EQ(degenerate, expectedDegenerate);
  }
}

}  // namespace
