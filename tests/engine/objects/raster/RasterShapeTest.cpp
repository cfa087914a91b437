// The rasteriser's lines, height triangles, widening, winding and splitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/engine/core/geometry/TestPolygons.h"
#include "engine/objects/raster/BlockRaster.h"
#include "engine/objects/raster/Enlarge.h"
#include "engine/objects/raster/LineDraw.h"
#include "engine/objects/raster/PolySplit.h"
#include "engine/objects/raster/TriangleFill.h"
#include "engine/objects/raster/Winding.h"

namespace {

using geomtest::Polygon;

// The columns of row 5 a line painted.
std::vector<int> PaintedColumns(const std::vector<uint32_t>& colours) {
  std::vector<int> out;
  for (int c = 0; c < kBlockSide; ++c)
    if (colours[size_t(5 * kBlockSide + c)]) out.push_back(c);
  return out;
}

TEST(BlockLine, ThePatternAdvancesOneBitAPixelAlsoOutsideTheBlock) {
  const uint32_t dashes = 0xF0F0F0F0u;  // four on, four off
  std::vector<uint32_t> block(kBlockPixels, 0);
  EXPECT_EQ(DrawLine(block.data(), 0, 5, 15, 5, 0xFF123456, 0, dashes), 1);
  EXPECT_EQ(PaintedColumns(block), (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11}));
  EXPECT_EQ(block[5 * 64], 0xFF123456u);  // opaque: the whole word, type byte 255
  // Entering the block from column -6, the dashes keep the phase of the
  // line's start: columns -6..-3, 2..5, 10..13 are on.
  std::vector<uint32_t> entered(kBlockPixels, 0);
  EXPECT_EQ(DrawLine(entered.data(), -6, 5, 15, 5, 0xFF123456, 0, dashes), 1);
  EXPECT_EQ(PaintedColumns(entered), (std::vector<int>{2, 3, 4, 5, 10, 11, 12, 13}));
  // The same as starting at the block's edge with the pattern rotated by the
  // six positions cut off, as the painter does when it clips a line.
  uint32_t rotated = dashes;
  for (int i = 0; i < 6; ++i) __rotate_pattern(&rotated);
  std::vector<uint32_t> clipped(kBlockPixels, 0);
  DrawLine(clipped.data(), 0, 5, 15, 5, 0xFF123456, 0, rotated);
  EXPECT_EQ(clipped, entered);
}

TEST(BlockLine, PatternsAlphasAndExtents) {
  std::vector<uint32_t> block(kBlockPixels, 0);
  EXPECT_EQ(DrawLine(block.data(), 0, 5, 20, 5, 0xFF010203, 0, 0), 0);  // pattern 0: nothing
  EXPECT_EQ(PaintedColumns(block), std::vector<int>{});
  EXPECT_EQ(DrawLine(block.data(), 0, 5, 20, 5, 0x00010203, 0, ~0u), 0);  // alpha 0: nothing
  EXPECT_EQ(DrawLine(block.data(), 3, 5, 7, 5, 0xFF010203, 0, ~0u), 1);   // solid: n + 1 pixels
  EXPECT_EQ(PaintedColumns(block), (std::vector<int>{3, 4, 5, 6, 7}));
  // Wholly outside: bits were set, so 1, with nothing painted.
  EXPECT_EQ(DrawLine(block.data(), -20, -5, -10, -5, 0xFF010203, 0, ~0u), 1);
  // A diagonal visits one pixel a step on both axes; a steep line is y-major.
  std::vector<uint32_t> diagonal(kBlockPixels, 0);
  DrawLine(diagonal.data(), 0, 0, 3, 6, 0xFF000001, 0, ~0u);
  int painted = 0;
  for (uint32_t v : diagonal) painted += v != 0;
  EXPECT_EQ(painted, 7);
  EXPECT_NE(diagonal[6 * 64 + 3], 0u);
  // A blended line weighs with 255 - a and keeps the type byte.
  std::vector<uint32_t> blend(kBlockPixels, 0x7F000000u);
  DrawLine(blend.data(), 0, 5, 0, 5, 0x80FF0000, 0, ~0u);
  EXPECT_EQ(blend[5 * 64], 0x7F7F0000u);  // (255 x 128) >> 8 = 127
}

TEST(BlockLine, ClippingToTheBlock) {
  struct Row {
    const char* what;
    int in[4];
    int result;
    int out[4];
  };
  const std::vector<Row> rows = {
      {"inside", {1, 2, 30, 40}, 1, {1, 2, 30, 40}},
      {"from the left", {-10, 10, 10, 10}, 1, {0, 10, 10, 10}},
      {"across top and bottom", {10, -10, 10, 80}, 1, {10, 0, 10, 63}},
      {"the diagonal beyond both corners", {-10, -10, 73, 73}, 1, {0, 0, 63, 63}},
      // The cut is measured from the end that moves: 0 + 10 x 10 / 30
      // truncates to 3 (from the other end 10 - 200 / 30 would give 4).
      {"a cut truncated from the moved end", {0, -10, 10, 20}, 1, {3, 0, 10, 20}},
      {"the second end moved, from itself", {10, 20, 0, -10}, 1, {10, 20, 3, 0}},
      {"wholly left", {-10, 0, -1, 63}, 0, {}},
      {"wholly below", {0, 64, 63, 100}, 0, {}},
  };
  for (const Row& r : rows) {
    int x0 = r.in[0], y0 = r.in[1], x1 = r.in[2], y1 = r.in[3];
    ASSERT_EQ(LineClipAndDraw(x0, y0, x1, y1), r.result) << r.what;
    if (r.result) {
      EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), std::vector<int>(r.out, r.out + 4)) << r.what;
    }
  }
}

TEST(BlockWidening, OffsetsAtACornerAStraightVertexAndASpike) {
  const double h = 1.5;
  struct Row {
    const char* what;
    std::vector<dPoint2D> polygon;
    int vertex;
    dPoint2D offset;
  };
  // Both polygons run counter-clockwise with y up (winding -1).
  const std::vector<Row> rows = {
      {"a square's corner moves out on both axes", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, {h, -h}},
      {"a straight vertex moves exactly h along the normal", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, {0, -h}},
      {"a spike stays", {{0, 0}, {10, 0}, {0, 0.01}}, 1, {0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const PolyLine2D polygon = Polygon(r.polygon);
    const int winding = TriPoly(&polygon);
    if (r.polygon.size() > 3) {
      EXPECT_EQ(winding, -1);
    }
    PolyLine2D offsets(polygon.m_nSize, 0);
    EnlargePolygonPoint(r.vertex, h, winding, &polygon, polygon.m_nSize, &offsets);
    EXPECT_NEAR(offsets.m_pPoints[r.vertex].x, r.offset.x, 1e-9);
    EXPECT_NEAR(offsets.m_pPoints[r.vertex].y, r.offset.y, 1e-9);
  }
  // Every vertex of the square moved by its offset makes the square grown by
  // h on all sides.
  const PolyLine2D square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  PolyLine2D offsets(4, 0);
  for (int i = 0; i < 4; ++i) EnlargePolygonPoint(i, h, TriPoly(&square), &square, 4, &offsets);
  const dPoint2D grown[4] = {{-h, -h}, {10 + h, -h}, {10 + h, 10 + h}, {-h, 10 + h}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(square.m_pPoints[i].x + offsets.m_pPoints[i].x, grown[i].x, 1e-9) << i;
    EXPECT_NEAR(square.m_pPoints[i].y + offsets.m_pPoints[i].y, grown[i].y, 1e-9) << i;
  }
  double ox = 1, oy = 1;
  EnlargePolylineEdge(0, 1, 2, &square, &ox, &oy);  // from (0, 0) to (10, 0)
  EXPECT_DOUBLE_EQ(ox, 0);
  EXPECT_DOUBLE_EQ(oy, 2);
  const PolyLine2D twice = Polygon({{3, 3}, {3, 3}});
  EnlargePolylineEdge(0, 1, 2, &twice, &ox, &oy);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);
}

TEST(BlockWinding, ADegeneratePolygonCountsAsConvexAndIsFanned) {
  const PolyLine2D line = Polygon({{0, 0}, {1, 1}, {2, 2}});
  int winding = 5;
  EXPECT_EQ(IsConvex(&winding, &line), 1);
  EXPECT_EQ(winding, 0);
  int triangles[3], count = 0;
  EXPECT_EQ(MakeTriangles(&line, triangles, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(line.MakeTriangles(triangles, &count), 0);  // the polyline's own refuses it
  const PolyLine2D l = Polygon({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
  EXPECT_EQ(IsConvex(&winding, &l), 0);
  int ears[12];
  EXPECT_EQ(MakeTriangles(&l, ears, &count), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(TriArea(&l, 0, 1, 2), winding);
  EXPECT_EQ(SameSide(&l, 3, 5, 0, 2), 1);
  EXPECT_EQ(InsideTri(&l, 3, 0, 1, 2), 0);
}

TEST(BlockSplit, CutsIntoTwoExactlySizedPieces) {
  // The first piece runs round the ring the long way: it needs room for
  // three corners besides the cut points.
  const PolyLine2D pentagon = Polygon({{4, 4}, {0, 4}, {0, 0}, {4, 0}, {6, 2}}, {10, 11, 12, 13, 14});
  PolyLine2D *first = nullptr, *second = nullptr;
  ASSERT_EQ(DrawClippedPolyX(&pentagon, 1, &first, &second), 2);
  std::unique_ptr<PolyLine2D> a(first), b(second);
  EXPECT_EQ(a->m_nCount, a->m_nSize);
  EXPECT_EQ(b->m_nCount, b->m_nSize);
  ASSERT_EQ(a->m_nCount, 5);
  ASSERT_EQ(b->m_nCount, 4);
  const std::vector<dPoint2D> expected = {{1, 0}, {4, 0}, {6, 2}, {4, 4}, {1, 4}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(a->m_pPoints[i].x, expected[size_t(i)].x) << i;
    EXPECT_DOUBLE_EQ(a->m_pPoints[i].y, expected[size_t(i)].y) << i;
  }
  EXPECT_EQ(std::vector<int>(a->m_pCodes, a->m_pCodes + 5), (std::vector<int>{12, 13, 14, 10, -1}));
  EXPECT_EQ(std::vector<int>(b->m_pCodes, b->m_pCodes + 4), (std::vector<int>{10, 11, 12, -1}));
  EXPECT_NEAR(std::fabs(a->Area()) + std::fabs(b->Area()), std::fabs(pentagon.Area()), 1e-12);
  // The same along y.
  ASSERT_EQ(DrawClippedPolyY(&pentagon, 1, &first, &second), 2);
  a.reset(first);
  b.reset(second);
  EXPECT_NEAR(std::fabs(a->Area()) + std::fabs(b->Area()), std::fabs(pentagon.Area()), 1e-12);
  // A line through corners only touches the edges there: no cut.
  const PolyLine2D diamond = Polygon({{0, 2}, {2, 0}, {4, 2}, {2, 4}});
  first = second = nullptr;
  EXPECT_EQ(DrawClippedPolyX(&diamond, 2, &first, &second), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(DrawClippedPolyX(&diamond, 4, &first, &second), 0);
}

PolyLine3D Triangle(const std::vector<dPoint3D>& corners, const std::vector<int>& codes = {}) {
  PolyLine3D t(3, codes.empty() ? 0 : 1);
  for (size_t i = 0; i < 3; ++i) t.AddPoint(corners[i].x, corners[i].y, corners[i].z, codes.empty() ? 0 : codes[i]);
  return t;
}

TEST(BlockTriangle, HeightsRunLinearlyBetweenTheEdges) {
  std::vector<uint16_t> heights(kBlockPixels, 0);
  const PolyLine3D t = Triangle({{0, 0, 0}, {8, 0, 80}, {0, 8, 0}});
  EXPECT_EQ(DrawClippedTriangle(heights.data(), &t), 1);
  // Row 0 runs from the long edge (x 0, z 0) to the short one (x 8, z 80).
  for (int c = 0; c <= 8; ++c) EXPECT_EQ(heights[size_t(c)], 10 * c) << c;
  EXPECT_EQ(heights[9], 0);
  // Row r reaches column 8 - r; row 8, the bottom corner's, is not filled.
  for (int r = 1; r < 8; ++r) EXPECT_EQ(heights[size_t(64 * r + 8 - r)], 10 * (8 - r)) << r;
  EXPECT_EQ(heights[size_t(64 * 8)], 0);
  // Clipped at the block's top: the rows below 0 are skipped, not squeezed.
  std::vector<uint16_t> clipped(kBlockPixels, 0);
  const PolyLine3D high = Triangle({{0, -4, 7}, {8, -4, 7}, {0, 4, 7}});
  DrawClippedTriangle(clipped.data(), &high);
  EXPECT_EQ(clipped[4], 7);   // row 0 reaches column 4
  EXPECT_EQ(clipped[5], 0);
  std::vector<uint16_t> untouched(kBlockPixels, 0);
  const PolyLine3D away = Triangle({{70, 0, 5}, {80, 0, 5}, {70, 9, 5}});
  DrawClippedTriangle(untouched.data(), &away);
  EXPECT_EQ(untouched, std::vector<uint16_t>(kBlockPixels, 0));
}

TEST(BlockTriangle, FloatBlendsByCornerWeight) {
  struct Row {
    const char* what;
    int mode, code;
    float expected;
  };
  const std::vector<Row> rows = {
      {"weight 1 takes the triangle's height", 1, 1, 10},
      {"weight 0 keeps the source", 1, 0, 5},
      {"maximum", 2, 1, 10},
      {"minimum", 3, 1, 5},
  };
  for (const Row& r : rows) {
    std::vector<float> source(1024, 5), destination(1024, 0);
    const PolyLine3D t = Triangle({{0, 0, 10}, {16, 0, 10}, {0, 16, 10}}, {r.code, r.code, r.code});
    int touched = 0;
    EXPECT_EQ(DrawClippedTriangle2(source.data(), destination.data(), &t, r.mode, &touched), 1);
    EXPECT_EQ(touched, 1) << r.what;
    EXPECT_EQ(destination[0], r.expected) << r.what;
    EXPECT_EQ(destination[32 + 3], r.expected) << r.what;
    EXPECT_EQ(destination[31], 0) << r.what;  // beyond the triangle
  }
  std::vector<float> source(1024, 5), destination(1024, 0);
  const PolyLine3D away = Triangle({{0, 70, 1}, {9, 70, 1}, {0, 80, 1}}, {1, 1, 1});
  int touched = 0;
  DrawClippedTriangle2(source.data(), destination.data(), &away, 1, &touched);
  EXPECT_EQ(touched, 0);
}

}  // namespace
