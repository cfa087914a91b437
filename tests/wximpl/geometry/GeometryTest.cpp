// CPoint, CSize, CRect and the functions on plain rectangles.
#include <gtest/gtest.h>

#include "wximpl/geometry/Point.h"
#include "wximpl/geometry/Rect.h"
#include "wximpl/geometry/Size.h"

namespace {

// Takes the plain record by pointer, so passing a CRect here compiles only while CRect converts to
// one.
LONG Left(const _RECT* r) { return r->left; }

TEST(CPoint, OffsetAndEquality) {
  CPoint p;
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  CPoint q(3, 4);
  // Offset moves q itself as well as returning the result: (3, 4) moved by (-1, 2) is (2, 6), and
  // the copy taken below therefore has y = 6.
  EXPECT_TRUE(q.Offset(-1, 2) == CPoint(2, 6));
  EXPECT_FALSE(q == CPoint(2, 7));
  tagPOINT plain = q;
  EXPECT_EQ(plain.y, 6);
  CSize s(5, -6);
  EXPECT_EQ(s.cx, 5);
  EXPECT_EQ(s.cy, -6);
  EXPECT_EQ(CSize().cx, 0);
}

TEST(CRect, SizesAreAbsolute) {
  // Right and bottom lie before left and top here: 0 - 10 is -10, reported as 10.
  EXPECT_EQ(CRect(10, 10, 0, 0).Width(), 10);
  EXPECT_EQ(CRect(10, 10, 0, 0).Height(), 10);
  EXPECT_EQ(CRect(1, 2, 4, 8).Width(), 3);
  EXPECT_EQ(CRect(1, 2, 4, 8).Height(), 6);
  EXPECT_EQ(CRect().Width(), 0);
}

TEST(CRect, PointInsideIncludesLeftAndTopOnly) {
  const CRect r(0, 0, 10, 20);
  struct Case {
    LONG x, y;
    bool inside;
  };
  // The corner (9, 19) is the last point inside; x = 10 or y = 20 already lies outside.
  const Case cases[] = {{0, 0, true}, {9, 19, true}, {10, 0, false}, {0, 20, false}, {-1, 5, false}, {5, -1, false}};
  for (const Case& c : cases) EXPECT_EQ(r.PtInRect(tagPOINT{c.x, c.y}) != 0, c.inside) << c.x << "," << c.y;
}

TEST(CRect, ChangesAndPlainRecords) {
  CRect r(0, 0, 10, 10);
  // Each side moves inwards: left 0 + 2, top 0 + 3, right 10 - 2, bottom 10 - 3.
  EXPECT_TRUE(r.DeflateRect(2, 3) == CRect(2, 3, 8, 7));
  EXPECT_TRUE(r != CRect(2, 3, 8, 8));
  r.SetRect(-1, -2, 3, 4);
  EXPECT_TRUE(r == CRect(-1, -2, 3, 4));
  EXPECT_EQ(Left(r), -1);  // the rectangle is its own plain record
  const CRect& c = r;
  const _RECT* plain = c;
  EXPECT_EQ(plain->bottom, 4);

  // A result of 0 goes with an unchanged r, which the next line checks.
  EXPECT_EQ(r.SubtractRect(CRect(0, 0, 1, 1), CRect(0, 0, 2, 2)), 0);
  EXPECT_TRUE(r == CRect(-1, -2, 3, 4));

  RECT dst = {9, 9, 9, 9};
  EXPECT_EQ(CopyRect(&dst, r), 1);
  EXPECT_EQ(dst.left, -1);
  EXPECT_EQ(dst.bottom, 4);
  RECT kept = {1, 2, 3, 4};
  // A null source or destination gives 0, and the destination keeps its old values.
  EXPECT_EQ(CopyRect(&kept, nullptr), 0);
  EXPECT_EQ(kept.left, 1);
  EXPECT_EQ(kept.bottom, 4);
  EXPECT_EQ(CopyRect(nullptr, &kept), 0);
  EXPECT_EQ(UnionRect(&dst, &kept, r), 0);
  EXPECT_EQ(dst.left, -1);
}

}  // namespace
