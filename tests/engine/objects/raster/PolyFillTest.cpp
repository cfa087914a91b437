// The block polygon fillers: the half-open scan (every pixel of a tiling
// painted exactly once), hand-computed spans, the full-block path, the height
// modes in both formats and the relative fill at the top of the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/core/geometry/TestPolygons.h"
#include "engine/core/geometry/PolyLine2DColor.h"
#include "engine/objects/raster/PolyFill.h"

namespace {

struct tBlock {
  std::vector<uint32_t> colours = std::vector<uint32_t>(kBlockPixels, 0);
  std::vector<uint16_t> heights = std::vector<uint16_t>(kBlockPixels, 0);
};

using geomtest::Polygon;

// A filler that counts how often each pixel is painted, and checks that
// both pointers point at the pixel the column and row name.
struct tCounter {
  tBlock* block;
  std::vector<int> count = std::vector<int>(kBlockPixels, 0);
  int calls = 0;
  bool pointersAgree = true;
};

void Count(uint32_t* colours, uint16_t* heights, int n, int column, int row, void* param) {
  auto* c = static_cast<tCounter*>(param);
  const int at = kBlockSide * row + column;
  if (colours != c->block->colours.data() + at || heights != c->block->heights.data() + at) c->pointersAgree = false;
  for (int i = 0; i < n; ++i) ++c->count[size_t(at + i)];
  ++c->calls;
}

// The pixels (column, row) a fill painted, as a sorted list.
std::vector<std::pair<int, int>> Painted(const tCounter& c) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < kBlockPixels; ++i)
    if (c.count[size_t(i)]) out.push_back({i % kBlockSide, i / kBlockSide});
  return out;
}

std::vector<std::pair<int, int>> Rect(int c0, int c1, int r0, int r1) {
  std::vector<std::pair<int, int>> out;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) out.push_back({c, r});
  std::sort(out.begin(), out.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
  return out;
}

// The square 0..64 cut into a grid of jittered quads, each split into two
// triangles along a random diagonal or kept whole; the border points stay on
// the border. Corners fall on whole, half and arbitrary fractions alike.
std::vector<PolyLine2D> TileBlock(std::mt19937& rng, int cells) {
  const double step = 64.0 / cells;
  std::uniform_real_distribution<double> jitter(-0.3 * step, 0.3 * step);
  std::uniform_int_distribution<int> pick(0, 3);
  std::vector<dPoint2D> grid(size_t((cells + 1) * (cells + 1)));
  const auto at = [&](int i, int j) -> dPoint2D& { return grid[size_t(j * (cells + 1) + i)]; };
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      double x = i * step, y = j * step;
      const int kind = pick(rng);
      const double dx = kind == 0 ? 0 : (kind == 1 ? std::round(jitter(rng) * 2) / 2 : jitter(rng));
      const double dy = kind == 0 ? 0 : (kind == 1 ? std::round(jitter(rng) * 2) / 2 : jitter(rng));
      if (i > 0 && i < cells) x += dx;
      if (j > 0 && j < cells) y += dy;
      at(i, j) = {x, y};
    }
  }
  std::vector<PolyLine2D> pieces;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const dPoint2D a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      switch (pick(rng)) {
        case 0: pieces.push_back(Polygon({a, b, c, d})); break;
        case 1:
          pieces.push_back(Polygon({a, b, c}));
          pieces.push_back(Polygon({a, c, d}));
          break;
        default:
          pieces.push_back(Polygon({b, c, d}));
          pieces.push_back(Polygon({d, a, b}));
      }
    }
  }
  // Some pieces listed the other way round.
  for (PolyLine2D& p : pieces)
    if (pick(rng) == 0) p.ChangeDirection();
  return pieces;
}

TEST(BlockFill, ATilingOfTheBlockPaintsEveryPixelExactlyOnce) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 200; ++round) {
    const int cells = 1 + round % 12;
    tBlock block;
    tCounter counter{&block};
    for (const PolyLine2D& piece : TileBlock(rng, cells)) DrawClippedPolyParam(block.colours.data(), block.heights.data(), &piece, &counter, Count, nullptr);
    ASSERT_TRUE(counter.pointersAgree);
    for (int i = 0; i < kBlockPixels; ++i)
      ASSERT_EQ(counter.count[size_t(i)], 1) << "round " << round << " pixel (" << i % 64 << ", " << i / 64 << ")";
  }
}

struct tSpanCase {
  const char* what;
  std::vector<dPoint2D> points;
  std::vector<int> codes;
  int result;
  std::vector<std::pair<int, int>> pixels;  // (column, row), row by row
};

TEST(BlockFill, HandComputedSpans) {
  const std::vector<tSpanCase> cases = {
      {"four points whose codes sum to 0 are the whole block", {{10, 10}, {12, 10}, {12, 12}, {10, 12}}, {1, -1, 2, -2}, 1,
       Rect(0, 63, 0, 63)},
      {"the same square without codes", {{10, 10}, {12, 10}, {12, 12}, {10, 12}}, {}, 1, Rect(10, 11, 10, 11)},
      {"codes that do not sum to 0", {{10, 10}, {12, 10}, {12, 12}, {10, 12}}, {1, 1, 1, 1}, 1, Rect(10, 11, 10, 11)},
      {"a band of doubled y from 0.5 to 1.0 crosses no row", {{2, 0.5}, {10, 0.5}, {10, 1.0}, {2, 1.0}}, {}, 0, {}},
      {"y from 0.4 to 0.6 covers row 0", {{2, 0.4}, {10, 0.4}, {10, 0.6}, {2, 0.6}}, {}, 1, Rect(2, 9, 0, 0)},
      {"half-pixel corners", {{2.5, 3.5}, {6.5, 3.5}, {6.5, 5.5}, {2.5, 5.5}}, {}, 1, Rect(3, 6, 4, 5)},
      {"spans are clamped to columns 0..63", {{-10, 5}, {80, 5}, {80, 7}, {-10, 7}}, {}, 1, Rect(0, 63, 5, 6)},
      {"a span wholly left of the block", {{-10, 20}, {-2, 20}, {-2, 22}, {-10, 22}}, {}, 1, {}},
      {"a span wholly right of the block", {{64, 20}, {70, 20}, {70, 22}, {64, 22}}, {}, 1, {}},
      {"a polygon that starts above the block", {{5, -10}, {9, -10}, {9, 3}, {5, 3}}, {}, 1, Rect(5, 8, 0, 2)},
      {"a polygon that ends below the block", {{5, 60}, {9, 60}, {9, 80}, {5, 80}}, {}, 1, Rect(5, 8, 60, 63)},
      {"a shallow edge that enters half a pixel below its top stands where it crosses the row",
       {{0, 0.5}, {20, 1.5}, {0, 1.5}},
       {},
       1,
       Rect(0, 9, 1, 1)},
      {"a triangle: rows from its top, columns at or right of the left edge",
       {{0, 0}, {4, 0}, {0, 4}},
       {},
       1,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}},
  };
  for (const tSpanCase& c : cases) {
    SCOPED_TRACE(c.what);
    tBlock block;
    tCounter counter{&block};
    const PolyLine2D polygon = Polygon(c.points, c.codes);
    int out = -1;
    EXPECT_EQ(DrawClippedPolyParam(block.colours.data(), block.heights.data(), &polygon, &counter, Count, &out), c.result);
    EXPECT_EQ(Painted(counter), c.pixels);
    EXPECT_EQ(out, c.pixels.empty() ? 0 : 1);
    EXPECT_TRUE(counter.pointersAgree);
    for (int v : counter.count) ASSERT_LE(v, 1);
  }
}

// Corners far outside the block, huge slopes and values that are not numbers
// are bad input from a caller: they paint inside the block only and never
// fault.
TEST(BlockFill, FarAndNonFiniteCornersStayInTheBlock) {
  const double nan = std::nan(""), inf = 1.0 / 0.0;
  const std::vector<std::vector<dPoint2D>> shapes = {
      {{0, 0}, {1e9, 1}, {0, 2}},
      {{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}},
      {{3, 3}, {nan, 5}, {9, 40}},
      {{3, -inf}, {inf, 5}, {9, inf}},
      {{0, -3}, {64, 200000}, {1, -3}},
  };
  for (const auto& shape : shapes) {
    tBlock block;
    tCounter counter{&block};
    const PolyLine2D polygon = Polygon(shape);
    DrawClippedPolyParam(block.colours.data(), block.heights.data(), &polygon, &counter, Count, nullptr);
    EXPECT_TRUE(counter.pointersAgree);
    for (int v : counter.count) ASSERT_LE(v, 1);
    int value = 9, format = kHeightFormatFloat;
    DrawClippedPoly(block.colours.data(), block.heights.data(), &polygon, 0x80FFFFFF, kFillRelative, &value, &format);
  }
}

TEST(BlockFill, FillColorBlendsAndClearsTheTypeByte) {
  struct Row {
    const char* what;
    uint32_t pixel, colour, expected;
  };
  const std::vector<Row> rows = {
      {"alpha 0 keeps red, green and blue", 0x7F102030, 0x00FFFFFF, 0x00102030},
      {"alpha 255 writes the colour", 0x7F102030, 0xFFA0B0C0, 0x00A0B0C0},
      {"alpha 128 weighs with 256 - a", 0x7F000000, 0x80FF8040, 0x007F4020},
  };
  for (const Row& r : rows) {
    uint32_t pixels[3] = {r.pixel, r.pixel, r.pixel};
    FillColor(pixels, 2, r.colour);
    EXPECT_EQ(pixels[0], r.expected) << r.what;
    EXPECT_EQ(pixels[1], r.expected) << r.what;
    EXPECT_EQ(pixels[2], r.pixel) << r.what;
  }
}

TEST(BlockFill, DrawClippedPolySetsTheFormatCodeAndItsResultByMode) {
  const PolyLine2D square = Polygon({{10, 10}, {14, 10}, {14, 12}, {10, 12}});
  tBlock block;
  int value = 0, format = kHeightFormat16;
  EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &square, 0xFF112233, kFillColour, &value, &format), 0);
  EXPECT_EQ(format, 1);
  EXPECT_EQ(block.colours[size_t(64 * 11 + 13)], 0x112233u);
  EXPECT_EQ(block.colours[size_t(64 * 12 + 13)], 0u);
  value = 1234;
  format = kHeightFormat16;
  EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &square, 0, kFillHeight, &value, &format), 1);
  EXPECT_EQ(format, 0);
  EXPECT_EQ(block.heights[size_t(64 * 10 + 10)], 1234);
  EXPECT_EQ(block.heights[size_t(64 * 11 + 14)], 0);
  // A one-pixel span of colour leaves the code at 0.
  const PolyLine2D dot = Polygon({{20, 20}, {21, 20}, {21, 21}, {20, 21}});
  format = kHeightFormat16;
  DrawClippedPoly(block.colours.data(), block.heights.data(), &dot, 0xFF010101, kFillColour, &value, &format);
  EXPECT_EQ(format, 0);
  // No edge crosses a row: nothing, 0, even for a height mode.
  const PolyLine2D flat = Polygon({{2, 0.5}, {10, 0.5}, {10, 1.0}});
  value = 7;
  EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &flat, 0, kFillHeight, &value, nullptr), 0);
}

TEST(BlockFill, ARelativeFillRaisesTheFirstPixelAndGivesItsHeightToAll) {
  tBlock block;
  for (int i = 0; i < kBlockPixels; ++i) block.heights[size_t(i)] = uint16_t(100 + i % 7);
  const PolyLine2D square = Polygon({{10, 10}, {14, 10}, {14, 12}, {10, 12}});
  int delta = 50;
  EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &square, 0, kFillRelative, &delta, nullptr), 1);
  const int first = 100 + (64 * 10 + 10) % 7 + 50;
  EXPECT_EQ(delta, first);
  for (int r = 10; r < 12; ++r)
    for (int c = 10; c < 14; ++c) EXPECT_EQ(block.heights[size_t(64 * r + c)], first);
  EXPECT_EQ(block.heights[size_t(64 * 12 + 10)], 100 + (64 * 12 + 10) % 7);
}

// Colour polygons as the block tree keeps them: each record carries its own
// colour, mode and height into the filler, and a relative record gets back
// the height its fill gave, so the next block it is drawn into continues at
// that height.
TEST(BlockFill, ColourPolygonsFillWithTheirOwnColourModeAndHeight) {
  struct Row {
    const char* what;
    uint32_t colour;
    int mode, height;
    uint32_t colourAfter;
    int heightAfter, recordAfter;
  };
  const std::vector<Row> rows = {
      {"colour", 0xFF405060, kFillColour, 999, 0x405060, 200, 999},
      {"height", 0xFF405060, kFillHeight, 1234, 0, 1234, 1234},
      {"relative", 0xFF405060, kFillRelative, -50, 0, 150, 150},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    tBlock block;
    std::fill(block.heights.begin(), block.heights.end(), uint16_t(200));
    PolyLine2DColor record;
    EXPECT_EQ(record.m_nCount, 0);
    static_cast<PolyLine2D&>(record) = Polygon({{8, 8}, {24, 8}, {24, 16}, {8, 16}});
    record.m_dwColor = r.colour, record.m_nMode = r.mode, record.m_nHeight = r.height;
    DrawClippedPoly(block.colours.data(), block.heights.data(), &record, record.m_dwColor, record.m_nMode,
                    &record.m_nHeight, nullptr);
    EXPECT_EQ(block.colours[size_t(64 * 10 + 10)], r.colourAfter);
    EXPECT_EQ(block.heights[size_t(64 * 10 + 10)], r.heightAfter);
    EXPECT_EQ(block.heights[size_t(64 * 20 + 10)], 200) << "outside the polygon";
    EXPECT_EQ(record.m_nHeight, r.recordAfter);
  }
}

// The relative fill clamps to 0..65535 in both of its paths: the scan and the
// full block (which once added the delta truncated to 16 bits, wrapping a
// block near 65535 round to near 0).
TEST(BlockFill, ARelativeFillNearTheTopOfTheRangeStopsAt65535InBothPaths) {
  struct Row {
    const char* what;
    std::vector<int> codes;
    int delta, expected;
  };
  const std::vector<Row> rows = {
      {"scan path, up", {}, 100, 65535},
      {"full-block path, up", {1, -1, 1, -1}, 100, 65535},
      {"scan path, down", {}, -70000, 0},
      {"full-block path, down", {1, -1, 1, -1}, -70000, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    tBlock block;
    std::fill(block.heights.begin(), block.heights.end(), uint16_t(65500));
    const PolyLine2D polygon = Polygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}}, r.codes);
    int delta = r.delta;
    EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &polygon, 0, kFillRelative, &delta, nullptr), 1);
    EXPECT_EQ(delta, r.expected);
    EXPECT_EQ(block.heights.front(), r.expected);
    EXPECT_EQ(block.heights.back(), r.expected);
  }
}

TEST(BlockFill, FloatHeightsAreWrittenFromEvenRowsOnly) {
  struct Row {
    const char* what;
    double top;
    bool written;
  };
  // One pixel high, columns 4..9: on an even row the cells 2..4 of its cell
  // row take the height; on an odd row only the colour is painted.
  for (const Row& r : std::vector<Row>{{"odd row", 3, false}, {"even row", 2, true}}) {
    SCOPED_TRACE(r.what);
    tBlock block;
    float* cells = reinterpret_cast<float*>(block.heights.data());
    const PolyLine2D strip = Polygon({{4, r.top}, {10, r.top}, {10, r.top + 1}, {4, r.top + 1}});
    int value = 321, format = kHeightFormatFloat;
    EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &strip, 0, kFillHeight, &value, &format), 1);
    const int cellRow = int(r.top) / 2;
    for (int c = 0; c < kFloatBlockSide; ++c)
      EXPECT_EQ(cells[cellRow * kFloatBlockSide + c], r.written && c >= 2 && c <= 4 ? 321.0f : 0.0f) << c;
    format = kHeightFormatFloat;
    DrawClippedPoly(block.colours.data(), block.heights.data(), &strip, 0xFF00FF00, kFillColour, &value, &format);
    EXPECT_EQ(format, 1);
    for (int c = 0; c < kBlockSide; ++c)
      EXPECT_EQ(block.colours[size_t(64 * int(r.top) + c)], c >= 4 && c <= 9 ? 0x00FF00u : 0u) << c;
  }
  // The relative float fill: the first cell's whole height plus the delta,
  // clamped, for every cell.
  tBlock block;
  float* cells = reinterpret_cast<float*>(block.heights.data());
  std::fill(cells, cells + 1024, 10.75f);
  const PolyLine2D square = Polygon({{0, 0}, {8, 0}, {8, 4}, {0, 4}});
  int delta = 5, format = kHeightFormatFloat;
  EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &square, 0, kFillRelative, &delta, &format), 1);
  EXPECT_EQ(delta, 15);
  EXPECT_EQ(cells[0], 15.0f);
  EXPECT_EQ(cells[32 + 3], 15.0f);
  EXPECT_EQ(cells[32 + 4], 10.75f);
}

// The relative float fill over the whole block adds the delta to the first
// cell as a float, unclamped, and hands back its whole part; the scan lines
// take the first cell's whole part plus the delta, within 0..65535.
TEST(BlockFill, RelativeFloatFillOverTheBlockAndByScanLines) {
  struct tCase {
    float start;
    int delta;
    float whole;
    int wholeDelta;
    float scanned;
  };
  const tCase cases[] = {{10.75f, 5, 15.75f, 15, 15.0f},
                         {65530.0f, 100, 65630.0f, 65630, 65535.0f},
                         {3.5f, -10, -6.5f, -6, 0.0f}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta);
    std::vector<float> whole(size_t(kFloatBlockSide) * kFloatBlockSide, c.start);
    int delta = c.delta;
    EXPECT_EQ(DrawRectPolyHeightsFloat(nullptr, whole.data(), 0, kFillRelative, &delta), 1);
    EXPECT_EQ(delta, c.wholeDelta);
    EXPECT_EQ(whole[0], c.whole);
    EXPECT_EQ(whole.back(), c.whole);

    tBlock block;
    float* cells = reinterpret_cast<float*>(block.heights.data());
    std::fill(cells, cells + 1024, c.start);
    const PolyLine2D square = Polygon({{0, 0}, {8, 0}, {8, 4}, {0, 4}});
    int scanDelta = c.delta, format = kHeightFormatFloat;
    EXPECT_EQ(DrawClippedPoly(block.colours.data(), block.heights.data(), &square, 0, kFillRelative, &scanDelta, &format),
              1);
    EXPECT_EQ(scanDelta, int(c.scanned));
    EXPECT_EQ(cells[0], c.scanned);
  }
}

TEST(BlockFill, DrawClippedPoly2KeepsTheLargerOrSmallerHeightAndCollectsItsFlags) {
  const PolyLine2D square = Polygon({{0, 0}, {4, 0}, {4, 1}, {0, 1}});
  struct Row {
    const char* what;
    int minMax;
    uint16_t expected[2];  // columns 0 (old 100) and 1 (old 300)
  };
  for (const Row& r : std::vector<Row>{{"maximum", kHeightMax, {200, 300}},
                                       {"minimum", kHeightMin, {100, 200}},
                                       {"write", kHeightWrite, {200, 200}}}) {
    SCOPED_TRACE(r.what);
    tBlock block;
    block.heights[0] = 100;
    block.heights[1] = 300;
    int value = 200, format = kHeightFormat16;
    EXPECT_EQ(DrawClippedPoly2(block.colours.data(), block.heights.data(), &square, 0, kFillHeight, &value, &format,
                               block.heights.data(), r.minMax),
              1);
    EXPECT_EQ(block.heights[0], r.expected[0]);
    EXPECT_EQ(block.heights[1], r.expected[1]);
    EXPECT_EQ(format, 2);
  }
  // Relative to a source: each pixel its own source height plus the delta.
  tBlock block;
  std::vector<uint16_t> source(kBlockPixels, 0);
  for (int c = 0; c < 4; ++c) source[size_t(c)] = uint16_t(1000 * c);
  int delta = 10, format = kHeightFormat16;
  DrawClippedPoly2(block.colours.data(), block.heights.data(), &square, 0, kFillRelative, &delta, &format, source.data(),
                   kHeightWrite);
  EXPECT_EQ(std::vector<uint16_t>(block.heights.begin(), block.heights.begin() + 5),
            (std::vector<uint16_t>{10, 1010, 2010, 3010, 0}));
  EXPECT_EQ(delta, 10);
}

TEST(BlockFill, RelativeFillAgainstASourceGivesEveryPixelOfASpanItsSourcePlusTheDelta) {
  // A full 64-pixel row, and the whole block: nothing accumulates along the
  // span, and the sum is clamped to 0..65535.
  std::vector<uint16_t> source(kBlockPixels, 0);
  for (int c = 0; c < kBlockSide; ++c) source[size_t(c)] = uint16_t(c < 32 ? 100 * c : 65500 + (c - 32));
  struct tCase {
    const char* name;
    int delta;
  };
  for (const tCase& t : {tCase{"raised", 40}, tCase{"lowered", -150}}) {
    SCOPED_TRACE(t.name);
    const PolyLine2D row = Polygon({{0, 0}, {64, 0}, {64, 1}, {0, 1}});
    tBlock block;
    int delta = t.delta, format = kHeightFormat16;
    DrawClippedPoly2(block.colours.data(), block.heights.data(), &row, 0, kFillRelative, &delta, &format, source.data(),
                     kHeightWrite);
    EXPECT_EQ(delta, t.delta);
    for (int c = 0; c < kBlockSide; ++c)
      ASSERT_EQ(block.heights[size_t(c)], std::clamp(int(source[size_t(c)]) + t.delta, 0, 65535)) << "column " << c;
    EXPECT_EQ(block.heights[kBlockSide], 0) << "the next row is left alone";

    const PolyLine2D whole = Polygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}}, {1, -1, 2, -2});
    tBlock all;
    delta = t.delta, format = kHeightFormat16;
    DrawClippedPoly2(all.colours.data(), all.heights.data(), &whole, 0, kFillRelative, &delta, &format, source.data(),
                     kHeightWrite);
    for (int c = 0; c < kBlockSide; ++c)
      ASSERT_EQ(all.heights[size_t(c)], std::clamp(int(source[size_t(c)]) + t.delta, 0, 65535)) << "column " << c;
  }
}

}  // namespace
