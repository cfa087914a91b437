// The 2D clipper's own cases: inside, outside, covering, the U shapes,
// coincident points, orientation; bad input; the shared work arrays.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/clip/ClipPoly.h"
#include "tests/support/clip/ClipCheck.h"
#include "engine/core/math/Constants.h"

namespace {

dRect2D Rect() { return {0, 0, 10, 10}; }

// Point i is given code i, so a test can tell from a piece's codes which input segment each of its
// sides came from. With codes false the polyline is made without a code array.
PolyLine2D Polygon(const std::vector<dPoint2D>& points, bool codes = true) {
  PolyLine2D p(static_cast<int>(points.size()), codes ? 1 : 0);
  for (size_t i = 0; i < points.size(); ++i) p.AddPoint(points[i].x, points[i].y, static_cast<int>(i));
  return p;
}

std::vector<dPoint2D> Reversed(std::vector<dPoint2D> p) { return {p.rbegin(), p.rend()}; }

// One clip run in the constructor, with its result held for the test. The pieces belong to this
// object and are gone when it goes out of scope. The count starts at -2, which is none of the
// results the tests expect (-1 refused, 0 nothing left, or the number of pieces).
struct Clip {
  explicit Clip(const std::vector<dPoint2D>& points, dRect2D r = Rect()) : input(points), rect(r) {
    PolyLine2D p = Polygon(points);
    count = CClipPoly().PolygonClip(&p, &rect, &pieces);
  }
  ~Clip() {
    // Only a positive count comes with an array to free.
    if (count > 0) delete[] pieces;
  }
  // The sum keeps its sign, so it is negative for one of the two orientations and callers compare
  // its absolute value. Pieces of opposite orientation would cancel here.
  double Area() const {
    double a = 0;
    for (int i = 0; i < count; ++i) a += clipcheck::SignedArea(pieces[i].m_pPoints, pieces[i].m_nCount);
    return a;
  }
  std::vector<dPoint2D> input;
  dRect2D rect;
  PolyLine2D* pieces = nullptr;
  int count = -2;
};

const std::vector<dPoint2D> kInside = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
const std::vector<dPoint2D> kCovering = {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}};
// Base inside, both arms out through the top edge.
const std::vector<dPoint2D> kUArmsOut = {{2, 2}, {8, 2}, {8, 12}, {6, 12}, {6, 4}, {4, 4}, {4, 12}, {2, 12}};
// Base outside above, both arms reaching down into the rectangle.
const std::vector<dPoint2D> kUArmsIn = {{2, 15}, {2, 5}, {4, 5}, {4, 12}, {6, 12}, {6, 5}, {8, 5}, {8, 15}};

struct TableCase {
  const char* name;
  std::vector<dPoint2D> polygon;
  int pieces;
  double area;  // absolute total
};

TEST(ClipPoly, TheOwnCasesGiveTheirPiecesAndAreas) {
  // The areas are worked out by hand. The U with its arms out keeps a base of 6 by 2 and two arms
  // of 2 by 6, cut at y = 10, which makes 36. With its arms in, only two strips of 2 by 5 reach
  // below y = 10, which makes 20. Contact without area counts as no piece at all.
  const std::vector<TableCase> cases = {
      {"wholly inside", kInside, 1, 36},
      {"wholly outside", {{20, 20}, {30, 20}, {30, 30}}, 0, 0},
      {"covering, counter-clockwise", kCovering, 1, 100},
      {"covering, clockwise", Reversed(kCovering), 1, 100},
      {"U, arms out through one edge", kUArmsOut, 1, 6 * 2 + 2 * 2 * 6},
      {"U, arms in through one edge", kUArmsIn, 2, 2 * 2 * 5},
      {"U, arms in, clockwise", Reversed(kUArmsIn), 2, 2 * 2 * 5},
      {"coincident points", {{2, 2}, {2, 2}, {8, 2}, {8, 8}, {8, 8}, {2, 8}}, 1, 36},
      {"coincident points on the cut", {{-2, 2}, {0, 2}, {0, 2}, {8, 2}, {8, 8}, {-2, 8}}, 1, 48},
      {"touching from outside at a corner", {{0, 0}, {-5, -1}, {-1, -5}}, 0, 0},
      {"touching from outside along an edge", {{0, 2}, {-3, 2}, {-3, 8}, {0, 8}}, 0, 0},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip(c.polygon);
    ASSERT_EQ(clip.count, c.pieces);
    EXPECT_NEAR(std::fabs(clip.Area()), c.area, 1e-9);
    EXPECT_EQ(clipcheck::CheckPieces(c.polygon, true, clip.rect, clip.pieces, clip.count), "");
  }
}

TEST(ClipPoly, WhollyInsideIsTheInputWithItsCodes) {
  Clip clip(kInside);
  ASSERT_EQ(clip.count, 1);
  ASSERT_EQ(clip.pieces[0].m_nCount, 4);
  for (int i = 0; i < 4; ++i) {
    // Exact comparison is meant: points that are not cut must come through unchanged, in order and
    // from the same first point.
    EXPECT_EQ(clip.pieces[0].m_pPoints[i].x, kInside[i].x);
    EXPECT_EQ(clip.pieces[0].m_pPoints[i].y, kInside[i].y);
    EXPECT_EQ(clip.pieces[0].m_pCodes[i], i);
  }
}

TEST(ClipPoly, WhollyOutsideLeavesTheOutputAlone) {
  PolyLine2D p = Polygon({{20, 20}, {30, 20}, {30, 30}});
  dRect2D r = Rect();
  // A marker address that is never dereferenced; finding it unchanged shows that a result of 0
  // does not write the output pointer.
  PolyLine2D* untouched = reinterpret_cast<PolyLine2D*>(0x1234);
  EXPECT_EQ(CClipPoly().PolygonClip(&p, &r, &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<PolyLine2D*>(0x1234));
}

TEST(ClipPoly, ACoveringSquareGivesTheFourCornersInBothOrientations) {
  for (const auto& polygon : {kCovering, Reversed(kCovering)}) {
    Clip clip(polygon);
    ASSERT_EQ(clip.count, 1);
    const PolyLine2D& piece = clip.pieces[0];
    // Both orientations give this same ring, because no input point or crossing is left to set a
    // direction.
    const std::vector<dPoint2D> corners = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    ASSERT_EQ(piece.m_nCount, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(piece.m_pPoints[i].x, corners[i].x);
      EXPECT_EQ(piece.m_pPoints[i].y, corners[i].y);
      // A code belongs to the side that leaves its point. From (0, 10) the side along y = 10 has
      // -4, then x = 10 has -3, y = 0 has -2 and x = 0 has -1.
      EXPECT_EQ(piece.m_pCodes[i], -4 + i);
    }
  }
}

TEST(ClipPoly, PiecesKeepTheInputsOrientation) {
  // The covering square is left out, since its ring runs the same way for either input.
  for (const auto& polygon : {kUArmsIn, Reversed(kUArmsIn), kUArmsOut, Reversed(kUArmsOut)}) {
    Clip clip(polygon);
    const double input = clipcheck::SignedArea(polygon.data(), static_cast<int>(polygon.size()));
    for (int i = 0; i < clip.count; ++i)
      EXPECT_GT(clipcheck::SignedArea(clip.pieces[i].m_pPoints, clip.pieces[i].m_nCount) * input, 0);
  }
}

TEST(ClipPoly, APieceIsExactlySizedWhenPointsCollapse) {
  // The cut at x = 0 falls on the repeated point (0, 2), so all those copies must become one
  // point: (0, 2), (8, 2), (8, 8) and (0, 8) remain.
  Clip clip({{-2, 2}, {0, 2}, {0, 2}, {0, 2}, {8, 2}, {8, 8}, {-2, 8}});
  ASSERT_EQ(clip.count, 1);
  EXPECT_EQ(clip.pieces[0].m_nCount, clip.pieces[0].m_nSize);
  EXPECT_EQ(clip.pieces[0].m_nCount, 4);
}

TEST(ClipPoly, APolygonWithoutCodesIsClippedAsIfEveryCodeWere0) {
  PolyLine2D p = Polygon({{-2, 2}, {8, 2}, {8, 8}, {-2, 8}}, false);
  dRect2D r = Rect();
  PolyLine2D* pieces = nullptr;
  ASSERT_EQ(CClipPoly().PolygonClip(&p, &r, &pieces), 1);
  std::vector<int> codes(pieces[0].m_pCodes, pieces[0].m_pCodes + pieces[0].m_nCount);
  // From (8, 2): up, across the top, down along the left edge (-1), back.
  EXPECT_EQ(codes, (std::vector<int>{0, 0, -1, 0}));
  delete[] pieces;
}

TEST(ClipPoly, BadInputIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  PolyLine2D good = Polygon(kInside);
  dRect2D r = Rect();
  PolyLine2D* pieces = nullptr;
  CClipPoly clip;
  EXPECT_EQ(clip.PolygonClip(nullptr, &r, &pieces), -1);
  EXPECT_EQ(clip.PolygonClip(&good, nullptr, &pieces), -1);
  // NaN fails every ordered comparison, so a plain range check would not catch it as it might an
  // infinity.
  for (double bad : {nan, inf, -inf}) {
    PolyLine2D p = Polygon({{1, 1}, {bad, 2}, {3, 3}});
    EXPECT_EQ(clip.PolygonClip(&p, &r, &pieces), -1);
    dRect2D badRect = {0, 0, bad, 10};
    EXPECT_EQ(clip.PolygonClip(&good, &badRect, &pieces), -1);
  }
  dRect2D inverted = {10, 0, 0, 10};
  EXPECT_EQ(clip.PolygonClip(&good, &inverted, &pieces), -1);
  PolyLine2D empty;
  EXPECT_EQ(clip.PolygonClip(&empty, &r, &pieces), 0);
  // A count the work arrays cannot be sized for (12 entries a point in an int).
  PolyLine2D huge = Polygon(kInside);
  // INT_MAX / 12 + 1 is 178956971, and twelve times that is 2147483652, just over INT_MAX. The
  // polygon really holds four points, so the refusal has to come before any point is read.
  huge.m_nCount = huge.m_nSize = INT_MAX / 12 + 1;
  EXPECT_EQ(clip.PolygonClip(&huge, &r, &pieces), -1);
  // Puts the true counts back before the polyline is destroyed.
  huge.m_nCount = huge.m_nSize = 4;
}

TEST(ClipPoly, ASmallClipAfterAHugeOneIsStillExact) {
  std::vector<dPoint2D> star;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    // The radii alternate between 3 and 9 about the centre. Even a corner is only about 7.07 away,
    // so every tip lies outside and every inner point inside, and each of the 100000 segments
    // crosses the border.
    const double a = 2 * kPi * i / n, radius = (i % 2) ? 9 : 3;
    star.push_back({5 + radius * std::cos(a), 5 + radius * std::sin(a)});
  }
  {
    Clip big(star);
    ASSERT_GT(big.count, 0);
    EXPECT_NEAR(std::fabs(big.Area()), clipcheck::IntersectionArea(star, Rect()), 1e-9 * 100);
  }
  // Read after the big clip is destroyed: the capacity belongs to the global work arrays, not to a
  // clipper.
  const int grown = g_CClipPolyOne.capacity;
  EXPECT_GE(grown, 2 * n);
  const std::vector<dPoint2D> small = {{-1, 1}, {3, -2}, {11, 4}, {9, 12}, {4, 9}, {2, 11}, {1, 4}, {-3, 6}, {0, 5}, {-1, 3}};
  Clip clip(small);
  EXPECT_EQ(g_CClipPolyOne.capacity, grown);
  // The crossing arrays went with the clipper that used them; the work
  // arrays stay.
  for (const auto& e : g_CClipPolyOne.edges) EXPECT_EQ(e.records.capacity(), 0u);
  // A much tighter bound than for the star, so that anything left in the arrays by the big clip
  // would show.
  EXPECT_NEAR(std::fabs(clip.Area()), clipcheck::IntersectionArea(small, Rect()), 1e-12);
  EXPECT_EQ(clipcheck::CheckPieces(small, true, clip.rect, clip.pieces, clip.count), "");
  ResetClipPolyWorkArrays();
  EXPECT_EQ(g_CClipPolyOne.capacity, 0);
}

}  // namespace
