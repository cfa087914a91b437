// Polylines: storage, growth and codes.
#include <gtest/gtest.h>

#include "engine/objects/geometry/PolyLine2D.h"
#include "engine/objects/geometry/PolyLine3D.h"
#include "engine/objects/geometry/PolyLine3DTri.h"

namespace {

TEST(PolyLine, AddPointDoublesTheCapacityAndKeepsPointsAndCodes) {
  PolyLine2D p(4, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(p.AddPoint(i, 10 * i, 100 + i), 1);
  // The fifth point overflows the capacity of 4, which doubles to 8, while the count follows the
  // points actually added.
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
  // Index 5 lies inside the capacity of 8 but equals the count, so the bound is the count and the
  // read gives 0.
  EXPECT_EQ(p.GetPoint(5, nullptr, nullptr, nullptr), 0);
}

TEST(PolyLine, CodesStayAbsentWithoutACodeArray) {
  PolyLine2D p;
  EXPECT_EQ(p.AddPoint(1, 2, 3), 0);  // no storage: nothing added
  EXPECT_EQ(p.m_nCount, 0);
  ASSERT_EQ(p.SetData(1, 0), 1);
  EXPECT_EQ(p.AddPoint(1, 2, 3), 1);
  // The second point exceeds the single slot, so the array grows from 1 to 2, and growth must not
  // create a code array.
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
  // The third point grows the storage from 2 to 4, so this covers the 3D class's growth without
  // codes.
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
  // Changed after the assignment: if both polylines shared one point array, q would read 9 here
  // instead of 1.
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
  // Five points give 5 - 2 = 3 triangles of three indices each, so index 8 is the last one needed.
  // No expectation follows: a shorter array would show only under a memory checker.
  t.m_pTriangles[8] = 1;  // 3 triangles: 9 indices
}

}  // namespace
