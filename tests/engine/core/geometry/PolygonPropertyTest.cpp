// Property checks with a fixed seed on random simple polygons (star-shaped,
// and random points untangled by 2-opt moves): triangulation, area and the
// point-in-polygon test against independent references, and plane
// coordinates that convert back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry/EarClip.h"
#include "engine/core/geometry/Plane.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolygonShape.h"
#include "tests/engine/core/geometry/TestPolygons.h"

namespace polygon_property_test {
namespace {

using Ring = std::vector<dPoint2D>;

// Corners at increasing angles around the origin, no two more than half a
// turn apart, at random radii: star-shaped about the origin, so simple.
Ring Star(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> jitter(0, 0.5), radius(0.2, 1.0);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    // The jitter is below half a step, so neighbouring angles differ by 0.5 / n to 1.5 / n of a
    // turn. They always increase, and even for n = 3 the gap does not exceed half a turn.
    const double a = 6.283185307179586 * (i + jitter(rng)) / n, r = radius(rng);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the direction
// from o to a. For (0, 0), (1, 0), (0, 1) it is 1.
double Cross(dPoint2D o, dPoint2D a, dPoint2D b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The ends of each segment must lie strictly on opposite sides of the other. Touching or collinear
// segments give a zero and do not count as crossing.
bool ProperlyCross(dPoint2D a, dPoint2D b, dPoint2D c, dPoint2D d) {
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Random points, then 2-opt moves (reversing the run between two crossing
// edges) until no two edges cross; empty when that does not settle.
Ring Untangled(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> coordinate(-1, 1);
  Ring ring(static_cast<size_t>(n));
  for (dPoint2D& p : ring) p = {coordinate(rng), coordinate(rng)};
  // Replacing two crossing edges by the uncrossed pair shortens the ring, so the moves should run
  // out. The limit is a backstop against rounding.
  for (int moves = 0; moves < 100000; ++moves) {
    bool crossed = false;
    for (int i = 0; i < n && !crossed; ++i) {
      // Edge i + 1 shares a corner with edge i, so the search starts at i + 2. The first and last
      // edges share corner 0 and are skipped below for the same reason.
      for (int j = i + 2; j < n && !crossed; ++j) {
        if (i == 0 && j == n - 1) continue;
        if (ProperlyCross(ring[size_t(i)], ring[size_t(i + 1)], ring[size_t(j)], ring[size_t((j + 1) % n)])) {
          // Reverses corners i + 1 to j, so edges (i, i + 1) and (j, j + 1) become (i, j) and (i +
          // 1, j + 1). With i = 0 and j = 2, the order 0, 1, 2, 3 becomes 0, 2, 1, 3. Setting
          // crossed ends both loops, and the scan restarts on the changed ring.
          std::reverse(ring.begin() + i + 1, ring.begin() + j + 1);
          crossed = true;
        }
      }
    }
    if (!crossed) return ring;
  }
  return {};
}

using geomtest::Polygon;

// A reference area computed without the engine's own area code. The absolute value drops the
// winding, so it serves rings running either way.
double Shoelace(const Ring& r) {
  double twice = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const dPoint2D a = r[i], b = r[(i + 1) % r.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// The winding number of the ring around (x, y).
int Winding(const Ring& r, double x, double y) {
  int w = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const dPoint2D a = r[i], b = r[(i + 1) % r.size()];
    // Counts edges crossing the height y to the right of the point, upward as +1 and downward as
    // -1. One end is compared with <= and the other with >, so a corner exactly at height y is not
    // counted twice. For a counter-clockwise unit square and (0.5, 0.5), only the right edge
    // counts, giving 1.
    if (a.y <= y) {
      if (b.y > y && Cross(a, b, {x, y}) > 0) ++w;
    } else if (b.y <= y && Cross(a, b, {x, y}) < 0) {
      --w;
    }
  }
  return w;
}

double SegmentDistance(dPoint2D p, dPoint2D a, dPoint2D b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // The projection on the line, clamped to 0 to 1 so that beyond an end the distance is to that
  // end. The division needs a and b to be distinct.
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The generator is seeded anew on each call, so the tests that call this work on the same
// polygons.
std::vector<Ring> RandomPolygons() {
  std::mt19937 rng(4131);
  std::vector<Ring> rings;
  for (int k = 0; k < 300; ++k) {
    const int n = 3 + k % 40;
    // Odd k gives star shapes with 4 to 42 corners, even k untangled ones. The latter are capped
    // at 25 corners because their scan over edge pairs starts again after each move.
    rings.push_back(k % 2 ? Star(rng, n) : Untangled(rng, std::min(n, 25)));
    if (rings.back().empty()) rings.pop_back();
  }
  return rings;
}

TEST(PolygonProperty, TrianglesIndexThePolygonCoverItsAreaAndDoNotOverlap) {
  for (const Ring& ring : RandomPolygons()) {
    const PolyLine2D p = Polygon(ring);
    std::vector<int> t(3 * ring.size());
    int n = 0;
    ASSERT_EQ(p.MakeTriangles(t.data(), &n), 1) << ring.size() << " corners";
    ASSERT_EQ(n, int(ring.size()) - 2);
    double sum = 0;
    std::vector<dPoint2D> centroids;
    for (int k = 0; k < n; ++k) {
      for (int c = 0; c < 3; ++c) ASSERT_TRUE(t[size_t(3 * k + c)] >= 0 && t[size_t(3 * k + c)] < p.m_nCount);
      const dPoint2D a = ring[size_t(t[size_t(3 * k)])], b = ring[size_t(t[size_t(3 * k + 1)])],
                     c = ring[size_t(t[size_t(3 * k + 2)])];
      sum += std::fabs(triangle2D_area(a, b, c));
      // A centroid lies strictly inside its triangle, so finding it inside another triangle proves
      // an overlap.
      centroids.push_back({(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3});
    }
    const double area = std::fabs(p.Area());
    EXPECT_NEAR(sum, area, 1e-9 * area);
    // Checked against the independent sum as well, so a mistake shared by the engine's triangle
    // and polygon areas would still show.
    EXPECT_NEAR(sum, Shoelace(ring), 1e-9 * area);
    for (int k = 0; k < n; ++k) {
      const dPoint2D a = ring[size_t(t[size_t(3 * k)])], b = ring[size_t(t[size_t(3 * k + 1)])],
                     c = ring[size_t(t[size_t(3 * k + 2)])];
      for (int other = 0; other < n; ++other)
        if (other != k) {
          // Only the answer 1 fails; other answers of the triangle test are accepted.
          ASSERT_NE(is_point_inside_triangle(centroids[size_t(other)], a, b, c), 1);
        }
    }
  }
}

// The rule sets the engine's triangulating code runs the ear clipper with
// (outlines of polygons and of filled primitives, model faces, building
// faces) all cut a simple polygon into triangles that index it, turn its way
// and cover its area, whichever way it runs.
TEST(PolygonProperty, EveryEarClipperRuleSetCoversASimplePolygon) {
  struct RuleSet {
    const char* name;
    tEarClipOptions options;
  };
  std::vector<RuleSet> sets(4);
  sets[0].name = "outline";
  sets[0].options.duplicates = eEarDuplicates::kRepeatsAndSecond;
  sets[1].name = "filled primitive";
  sets[1].options.duplicates = eEarDuplicates::kRepeatsAndLast;
  sets[1].options.giveUp = eEarGiveUp::kWrongTurnsInARow;
  sets[1].options.onRejections = eEarOnGiveUp::kKeepPartial;
  sets[1].options.afterCut = eEarAfterCut::kFollowCorner;
  sets[1].options.blockers = eEarBlockers::kReflexNotAtCorner;
  sets[2].name = "model face";
  // Starts as a copy of the filled primitive's rules, so giveUp, onRejections and afterCut carry
  // over. Set 1 must be complete before this line, and changing it changes this set too.
  sets[2].options = sets[1].options;
  sets[2].options.duplicates = eEarDuplicates::kRepeatsAndClosing;
  sets[2].options.onWrongTurns = eEarOnGiveUp::kKeepPartial;
  sets[2].options.blockers = eEarBlockers::kAll;
  sets[3].name = "building face";
  sets[3].options.giveUp = eEarGiveUp::kFailuresPerCut;
  sets[3].options.onWrongTurns = sets[3].options.onRejections = eEarOnGiveUp::kFanRest;
  sets[3].options.afterCut = eEarAfterCut::kRestart;
  sets[3].options.blockers = eEarBlockers::kAllButAtEnds;
  sets[3].options.lastAlways = true;
  // Taken by value because the second pass reverses the ring in place.
  for (Ring ring : RandomPolygons()) {
    for (int reversed = 0; reversed < 2; ++reversed) {
      if (reversed) std::reverse(ring.begin(), ring.end());
      // Computed again after the reversal, since it serves as the clipper's direction, as the step
      // and as the expected turn of the triangles.
      const int dir = polygon_direction(ring.data(), int(ring.size()));
      ASSERT_NE(dir, 0);
      // A copy, because the step is set for the ring's current direction and must not remain in
      // the shared list.
      for (RuleSet set : sets) {
        SCOPED_TRACE(std::string(set.name) + ", " + std::to_string(ring.size()) + " corners");
        // The building face rules step forward whichever way the ring runs, while the others step
        // with its direction. The std::string makes this compare text rather than pointers.
        set.options.step = set.name == std::string("building face") ? 1 : dir;
        std::vector<int> t;
        ASSERT_EQ(ClipEars(ring.data(), int(ring.size()), dir, set.options, &t), eEarResult::kClipped);
        ASSERT_EQ(t.size(), 3 * (ring.size() - 2));
        double sum = 0;
        for (size_t k = 0; k < t.size(); k += 3) {
          for (size_t c = 0; c < 3; ++c) ASSERT_TRUE(t[k + c] >= 0 && t[k + c] < int(ring.size()));
          const dPoint2D a = ring[size_t(t[k])], b = ring[size_t(t[k + 1])], c = ring[size_t(t[k + 2])];
          ASSERT_EQ(direction_of_triangle2D(a, b, c), dir);
          sum += std::fabs(triangle2D_area(a, b, c));
        }
        EXPECT_NEAR(sum, Shoelace(ring), 1e-9 * Shoelace(ring));
      }
    }
  }
}

TEST(PolygonProperty, InsideTestAgreesWithTheWindingNumberAwayFromTheEdges) {
  std::mt19937 rng(4132);
  // The rings stay within -1 to 1 in both coordinates, so the slightly wider range also yields
  // points beyond them.
  std::uniform_real_distribution<double> coordinate(-1.1, 1.1);
  int inside = 0, tested = 0;
  for (const Ring& ring : RandomPolygons()) {
    const PolyLine2D p = Polygon(ring);
    for (int k = 0; k < 50; ++k) {
      const dPoint2D q{coordinate(rng), coordinate(rng)};
      double nearest = 1e300;
      for (size_t i = 0; i < ring.size(); ++i)
        nearest = std::min(nearest, SegmentDistance(q, ring[i], ring[(i + 1) % ring.size()]));
      // Close to an edge, the engine may give its edge or corner answer, which a winding number
      // cannot express. The margin of 1e-6 is far wider than the tolerance of 1e-10 passed below.
      if (nearest < 1e-6) continue;
      // A simple ring winds +1 or -1 around an inner point depending on its direction, so any
      // nonzero number means inside.
      const int expected = Winding(ring, q.x, q.y) != 0 ? 1 : 0;
      ASSERT_EQ(p.IsPointInsidePolygon(q.x, q.y, 1e-10), expected) << q.x << ", " << q.y;
      inside += expected;
      ++tested;
    }
  }
  EXPECT_GT(inside, tested / 10);  // the points test both answers
}

TEST(PolygonProperty, PlaneCoordinatesConvertBack) {
  std::mt19937 rng(4133);
  std::uniform_real_distribution<double> coordinate(-100, 100), along(-50, 50);
  int planes = 0;
  for (int k = 0; k < 500; ++k) {
    const dPoint3D a{coordinate(rng), coordinate(rng), coordinate(rng)}, b{coordinate(rng), coordinate(rng), coordinate(rng)},
        c{coordinate(rng), coordinate(rng), coordinate(rng)};
    C_Plane plane;
    // Triples that SetPoints refuses are skipped; the count at the end makes sure that more than
    // 450 of the 500 were really tested.
    if (!plane.SetPoints(a, b, c)) continue;
    ++planes;
    // Points of the plane: the first point plus steps along its axes, and
    // the three points it was built from.
    for (int j = 0; j < 10; ++j) {
      const double u = along(rng), v = along(rng);
      const dPoint3D p{plane.P1.x + u * plane.U.x + v * plane.V.x, plane.P1.y + u * plane.U.y + v * plane.V.y,
                       plane.P1.z + u * plane.U.z + v * plane.V.z};
      // The point was built as P1 + u * U + v * V, so getting u and v back shows that P1 is the
      // origin of the plane coordinates and that U and V are their unit steps.
      const dPoint2D q = plane.ConvertToPlaneCoordinates(p);
      EXPECT_NEAR(q.x, u, 1e-9);
      EXPECT_NEAR(q.y, v, 1e-9);
      const dPoint3D back = plane.ConvertFromPlaneCoordinates(q);
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
      EXPECT_NEAR(back.z, p.z, 1e-9);
    }
    // These points were not built from U and V. If the axes did not span the plane through a, b
    // and c, the loop above could still pass, but this one would fail.
    for (const dPoint3D& p : {a, b, c}) {
      const dPoint3D back = plane.ConvertFromPlaneCoordinates(plane.ConvertToPlaneCoordinates(p));
      EXPECT_NEAR(back.x, p.x, 1e-9);
      EXPECT_NEAR(back.y, p.y, 1e-9);
      EXPECT_NEAR(back.z, p.z, 1e-9);
      EXPECT_NEAR(plane.DistancePointPlane(p), 0, 1e-9);
    }
  }
  EXPECT_GT(planes, 450);
}

}  // namespace
}  // namespace polygon_property_test
