// Painting terrain-drawn primitives into one 64 x 64 block of a flat test
// terrain (one world unit a finest-level pixel, four levels): drawing order,
// the closing vertex, holes and their type bytes, terrain modifications,
// dashed lines at deeper drawing levels, the level table's touch-only entry
// and a polyline that passes far away, as one table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/objects/terrainmod/TerrainHole.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

constexpr uint32_t kGrey = 0x12808080u;  // type byte 0x12
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

struct tPaint {
  orvtest::CNullGraphicsManager gm;
  PrimObj prims{0};
  std::vector<uint32_t> colours = std::vector<uint32_t>(kBlockPixels, kGrey);
  std::vector<uint16_t> heights = std::vector<uint16_t>(kBlockPixels, 1000);  // 16-bit, or 32 x 32 floats
  tJPEGCacheBlock block{};
  tTerrainPaintParams params;
  int drawingLevel = 0;

  tPaint() {
    g_pGraphicsManager = &gm;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
    params.levels = 4;
    block.heights = reinterpret_cast<float*>(heights.data());
  }
  ~tPaint() {
    prims.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }
  // A primitive through the corners (x, z) given; a closed one gets its first
  // corner repeated at the end.
  CPrimitive* Add(std::vector<double> xz, int closed, uint32_t fill, int fillMode, CPrimitive* made = nullptr) {
    std::vector<double> v;
    for (size_t i = 0; i < xz.size(); i += 2) v.insert(v.end(), {xz[i], 0.0, xz[i + 1]});
    CPrimitive* p = made != nullptr ? made : new CPrimitive(int(xz.size() / 2), v.data(), closed);
    p->m_dwFillColor = fill;
    p->m_nFillMode = fillMode;
    p->m_nDrawingMode = 1;  // painted into the terrain: the extent is the ground outline's
    p->CalcMinMax();
    prims.AddPrimitive(p, 1);
    return p;
  }
  CPrimitive* Square(uint32_t fill, float order = 0) {
    CPrimitive* p = Add({10, 10, 30, 10, 30, 30, 10, 30}, 1, fill, kFillSolid);
    p->m_fOrder = order;
    return p;
  }
  // The world's kind as the interface hands it from the graphics manager.
  void Paint() {
    params.latLong = gm.m_LatLongEngine != 0, params.floatHeights = gm.m_PolygonalEngine != 0;
    prims.DrawPrimitivesOnTerrain(params, &block, drawingLevel, 0, colours.data(), nullptr);
  }
  uint32_t At(int x, int y) const { return colours[size_t(y * kBlockSide + x)]; }
  bool Untouched() const {
    for (uint32_t c : colours)
      if (c != kGrey) return false;
    return true;
  }
};

struct tPaintCase {
  std::string name;
  std::function<void(tPaint&)> run;  // sets up, paints and checks
};

class TerrainPaint : public testing::TestWithParam<tPaintCase> {};

TEST_P(TerrainPaint, PaintsTheBlockAsItsRulesSay) {
  tPaint t;
  GetParam().run(t);
}

INSTANTIATE_TEST_SUITE_P(
    Block, TerrainPaint,
    testing::Values(
        tPaintCase{"OrdersThreeAndOnePaintOrderOneFirst",
                   [](tPaint& t) {
                     t.Square(kRed, 3);
                     t.Square(kBlue, 1);
                     t.Paint();
                     EXPECT_EQ(t.At(20, 20), kRed & 0xFFFFFF);
                     EXPECT_EQ(t.At(50, 50), kGrey);
                     EXPECT_TRUE(t.block.state & 0x10000);
                   }},
        tPaintCase{"EqualOrdersKeepListOrder",
                   [](tPaint& t) {
                     t.Square(kRed, 2);
                     t.Square(kBlue, 2);
                     t.Paint();
                     EXPECT_EQ(t.At(20, 20), kBlue & 0xFFFFFF);
                   }},
        tPaintCase{"ClosedPolygonFillsAllButItsLastVertex",
                   [](tPaint& t) {
                     // The last vertex is taken for the repeat of the first and
                     // dropped: stored without the repeat, the fill is the
                     // triangle of the first three.
                     t.Add({10, 10, 40, 10, 40, 40, 10, 40}, 0, kRed, kFillSolid);
                     t.Paint();
                     EXPECT_EQ(t.At(38, 12), kRed & 0xFFFFFF);
                     EXPECT_EQ(t.At(12, 38), kGrey);
                   }},
        tPaintCase{"ArcFillsAllItsPoints",
                   [](tPaint& t) {
                     CPrimitive* p = t.Add({10, 10, 40, 10, 40, 40, 10, 40}, 0, kRed, kFillSolid);
                     p->m_nKind = kPrimArc;
                     t.Paint();
                     EXPECT_EQ(t.At(12, 38), kRed & 0xFFFFFF);
                   }},
        tPaintCase{"HoleSetsTypeBytesOnceAndClearsThemInside",
                   [](tPaint& t) {
                     const double v[] = {10, 0, 10, 30, 0, 10, 30, 0, 30, 10, 0, 30};
                     t.Add({}, 1, 0, kFillSolid, new CTerrainHole(4, v));
                     t.Paint();
                     EXPECT_EQ(t.At(20, 20), kGrey & 0xFFFFFF);
                     EXPECT_EQ(t.At(50, 50), kGrey | 0xFF000000u);
                     EXPECT_TRUE(t.block.state & 0x1000000);
                     // A second paint of the block keeps the type bytes outside.
                     t.colours.assign(kBlockPixels, kGrey);
                     t.Paint();
                     EXPECT_EQ(t.At(50, 50), kGrey);
                     EXPECT_EQ(t.At(20, 20), kGrey & 0xFFFFFF);
                   }},
        tPaintCase{"TerrainModificationInSixteenBitHeightsDrawsNothing",
                   [](tPaint& t) {
                     CPrimitive* p = t.Square(kRed);
                     p->m_nKind = kPrimTerrainModification;
                     const std::vector<uint16_t> before = t.heights;
                     t.Paint();
                     EXPECT_TRUE(t.Untouched());
                     EXPECT_EQ(t.heights, before);
                   }},
        tPaintCase{"DashedLineAtADeeperDrawingLevelIsNotDrawn",
                   [](tPaint& t) {
                     CPrimitive* p = t.Add({5, 20, 60, 20}, 0, 0, kFillOutline);
                     p->m_dwOutlineColor = kRed;
                     p->m_pLinePattern = new tLinePattern;
                     p->m_pLinePattern->pattern = 0xF0F0F0F0u;
                     t.drawingLevel = 1;
                     t.Paint();
                     EXPECT_TRUE(t.Untouched());
                     delete p->m_pLinePattern;  // a solid line is drawn
                     p->m_pLinePattern = nullptr;
                     t.Paint();
                     EXPECT_EQ(t.At(30, 20), kRed);
                   }},
        tPaintCase{"DashedLineAtItsOwnLevelKeepsItsDashes",
                   [](tPaint& t) {
                     CPrimitive* p = t.Add({5, 20, 60, 20}, 0, 0, kFillOutline);
                     p->m_dwOutlineColor = kRed;
                     p->m_pLinePattern = new tLinePattern;
                     p->m_pLinePattern->pattern = 0xF0F0F0F0u;
                     t.Paint();
                     int drawn = 0;
                     for (int x = 5; x <= 60; ++x) drawn += t.At(x, 20) == kRed;
                     EXPECT_GT(drawn, 20);
                     EXPECT_LT(drawn, 36);
                   }},
        tPaintCase{"LevelEntryNineMarksTheBlockAndDrawsNothing",
                   [](tPaint& t) {
                     CPrimitive* p = t.Square(kRed);
                     p->m_pLevelTable = new uint8_t[4]{9, 8, 8, 8};
                     p->m_nLevelTableSize = 4;
                     t.Paint();
                     EXPECT_TRUE(t.Untouched());
                     EXPECT_EQ(t.block.state, 0x10000);
                   }},
        tPaintCase{"LevelEntryZeroSkipsTheLevel",
                   [](tPaint& t) {
                     CPrimitive* p = t.Square(kRed);
                     p->m_pLevelTable = new uint8_t[4]{0, 8, 8, 8};
                     p->m_nLevelTableSize = 4;
                     t.Paint();
                     EXPECT_TRUE(t.Untouched());
                     EXPECT_EQ(t.block.state, 0);
                   }},
        tPaintCase{"PolylinePassingFarAwayLeavesTheFlags",
                   [](tPaint& t) {
                     // Its extent overlaps the block; its line passes beyond
                     // the block's corner.
                     CPrimitive* p = t.Add({-100, 30, 30, -100}, 0, 0, kFillOutline);
                     p->m_dwOutlineColor = kRed;
                     t.block.state = 0x80;  // one lock
                     t.Paint();
                     EXPECT_EQ(t.block.state, 0x80);
                     EXPECT_TRUE(t.Untouched());
                   }},
        tPaintCase{"PolylineCrossingTheBlockIsDrawnAndMarksIt",
                   [](tPaint& t) {
                     // Three vertices: the run that comes near the block is drawn.
                     CPrimitive* p = t.Add({-100, 140, 140, -100, 140, -200}, 0, 0, kFillOutline);
                     p->m_dwOutlineColor = kRed;
                     t.Paint();
                     int drawn = 0;
                     for (int y = 0; y < kBlockSide; ++y)
                       for (int x = 0; x < kBlockSide; ++x)
                         if (t.At(x, y) == kRed) {
                           ++drawn;
                           EXPECT_NEAR(x + y, 40, 1) << x << ", " << y;  // on the line x + z = 40
                         }
                     EXPECT_GE(drawn, 40);
                     EXPECT_EQ(t.block.state, 0x10000);
                   }}),
    [](const testing::TestParamInfo<tPaintCase>& info) { return info.param.name; });

// Where a draped shape's edges land. The terrain shows block pixel (c, k) as
// the square c .. c + 1, k .. k + 1 of the block's pixel coordinates: a fill
// covers the pixels whose centres lie inside its outline, and the outline
// runs through the pixels that hold it, alike on all four sides. Each row
// puts the four edges at given block pixels, a quarter or three quarters
// into a pixel (so no centre lies on an edge), at a block level of the flat
// test terrain or in a block of a lat-long surface world; the whole block
// must match.
TEST(TerrainPaintEdges, FillAndOutlineLieOnTheOutlineOnEverySide) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu;  // an opaque line writes its type byte too
  struct tCase {
    const char* name;
    int level;      // the block's level on the flat terrain
    bool latLong;   // else block (16, 2) of level 0 of a lat-long world
    double west, east, north, south;  // block pixels
  } cases[] = {
      {"flat level 0, west and south a quarter in", 0, false, 10.25, 30.75, 12.75, 28.25},
      {"flat level 0, east and north a quarter in", 0, false, 10.75, 30.25, 12.25, 28.75},
      {"flat level 1, west and south a quarter in", 1, false, 10.25, 30.75, 12.75, 28.25},
      {"flat level 1, east and north a quarter in", 1, false, 10.75, 30.25, 12.25, 28.75},
      {"flat level 2, west and south a quarter in", 2, false, 20.25, 60.75, 3.75, 41.25},
      {"flat level 2, east and north a quarter in", 2, false, 20.75, 60.25, 3.25, 41.75},
      {"lat-long, west and south a quarter in", 0, true, 10.25, 30.75, 12.75, 28.25},
      {"lat-long, east and north a quarter in", 0, true, 10.75, 30.25, 12.25, 28.75},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPaint t;
    t.block.level = c.level;
    // Block pixels to the primitive's (x, z): finest-level pixels on the flat
    // terrain; degrees from longitude 0 and latitude 67.5 southwards (11.25
    // degrees a block) on the lat-long one.
    auto world = [&](double u, double v, std::vector<double>* xz) {
      if (c.latLong) {
        const double degrees = 11.25 / kBlockSide;
        xz->insert(xz->end(), {u * degrees, 67.5 - v * degrees});
      } else {
        const double scale = std::ldexp(1.0, c.level);
        xz->insert(xz->end(), {u * scale, v * scale});
      }
    };
    if (c.latLong) {
      t.gm.m_LatLongEngine = 1;
      t.block.x = 16, t.block.y = 2;
    }
    std::vector<double> xz;
    world(c.west, c.north, &xz);
    world(c.east, c.north, &xz);
    world(c.east, c.south, &xz);
    world(c.west, c.south, &xz);
    CPrimitive* p = t.Add(xz, 1, kBlue, kFillWithOutline);
    p->m_dwOutlineColor = kWhite;
    t.Paint();

    const int w = int(std::floor(c.west)), e = int(std::floor(c.east));
    const int n = int(std::floor(c.north)), s = int(std::floor(c.south));
    int wrong = 0;
    std::string shown;
    for (int y = 0; y < kBlockSide; ++y)
      for (int x = 0; x < kBlockSide; ++x) {
        const bool rim = ((x == w || x == e) && y >= n && y <= s) || ((y == n || y == s) && x >= w && x <= e);
        const bool inside = x + 0.5 > c.west && x + 0.5 < c.east && y + 0.5 > c.north && y + 0.5 < c.south;
        const uint32_t expected = rim ? kWhite : inside ? (kBlue & 0xFFFFFF) : kGrey;
        if (t.At(x, y) == expected) continue;
        if (++wrong <= 6) shown += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    EXPECT_EQ(wrong, 0) << "pixels off, the first at" << shown;
  }
}

// A filled diamond with an outline, its corners 0.7 into their pixels: along
// the diagonal edges the outline's pixels and the fill's meet, and no filled
// pixel's centre lies outside the diamond (filled at the pixels' corners, the
// fill reached a row past the outline on its south-east side).
TEST(TerrainPaintEdges, ADiagonalFillStaysWithinItsOutline) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  constexpr double kCentre = 32.7, kReach = 24;
  tPaint t;
  CPrimitive* p = t.Add({kCentre, kCentre - kReach, kCentre + kReach, kCentre, kCentre, kCentre + kReach,
                         kCentre - kReach, kCentre},
                        1, kBlue, kFillWithOutline);
  p->m_dwOutlineColor = kWhite;
  t.Paint();
  int outside = 0, filled = 0;
  std::string shown;
  for (int y = 0; y < kBlockSide; ++y)
    for (int x = 0; x < kBlockSide; ++x) {
      if (t.At(x, y) != (kBlue & 0xFFFFFF)) continue;
      ++filled;
      if (std::fabs(x + 0.5 - kCentre) + std::fabs(y + 0.5 - kCentre) < kReach) continue;
      if (++outside <= 6) shown += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  EXPECT_GT(filled, 900);
  EXPECT_EQ(outside, 0) << "filled pixels outside the diamond, the first at" << shown;
}

// A line drawn beside the block's edges: a line a little inside an edge is
// drawn in the edge's pixels, one a little outside is left to the next
// block, on every side. Three points keep the painter's run tracking on: the
// line runs across the block and turns away outside it.
TEST(TerrainPaintEdges, LinesBesideTheBlockEdgesFallInTheBlockThatHoldsThem) {
  struct tCase {
    const char* name;
    bool vertical;
    double at;  // block pixels: the column of a vertical line, the row of a horizontal one
    int drawn;  // the column or row drawn, -1 for none
  } cases[] = {
      {"a quarter inside the west edge", true, 0.25, 0},
      {"a quarter inside the east edge", true, 63.75, 63},
      {"a quarter beyond the west edge", true, -0.25, -1},
      {"a quarter beyond the east edge", true, 64.25, -1},
      {"a quarter inside the north edge", false, 0.25, 0},
      {"a quarter inside the south edge", false, 63.75, 63},
      {"a quarter beyond the north edge", false, -0.25, -1},
      {"a quarter beyond the south edge", false, 64.25, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tPaint t;
    CPrimitive* p = c.vertical ? t.Add({c.at, -20, c.at, 84, c.at + 200, 84}, 0, 0, kFillOutline)
                               : t.Add({-20, c.at, 84, c.at, 84, c.at + 200}, 0, 0, kFillOutline);
    p->m_dwOutlineColor = kRed;
    t.Paint();
    int onLine = 0, elsewhere = 0;
    for (int y = 0; y < kBlockSide; ++y)
      for (int x = 0; x < kBlockSide; ++x) {
        if (t.At(x, y) == kGrey) continue;
        ++((c.vertical ? x : y) == c.drawn ? onLine : elsewhere);
      }
    EXPECT_EQ(onLine, c.drawn < 0 ? 0 : kBlockSide);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ((t.block.state & 0x10000) != 0, c.drawn >= 0);
  }
}

TEST(TerrainModAdders, HolesAndGradientsAreFiledGloballyFromTheCallersPoints) {
  tPaint t;
  t.gm.m_WorldOffsetX = 64.5, t.gm.m_WorldOffsetZ = -32.25;
  const std::vector<double> square = {0, 0, 0, 8, 0, 0, 8, 0, 8, 0, 0, 8};
  struct tCase {
    const char* name;
    int n, closed;
    bool hole;
    int result;
  } cases[] = {
      {"a hole of 2 points", 2, 1, true, LOMIX_ERR_TOO_FEW_VERTICES},
      {"a hole of 4 points", 4, 1, true, 0},
      {"a gradient of 2 closed points", 2, 1, false, LOMIX_ERR_TOO_FEW_VERTICES},
      {"an open gradient of 2 points", 2, 0, false, 0},
      {"a gradient of 4 points", 4, 1, false, 0},
  };
  for (const tCase& c : cases) {
    std::vector<double> points = square;
    CPrimitive* out = reinterpret_cast<CPrimitive*>(&points);
    const int before = t.prims.Count();
    const int rc = c.hole ? t.prims.AddTerrainHole(&out, c.n, points.data())
                          : t.prims.AddVectorTerrainGrad(&out, c.n, points.data(), c.closed);
    EXPECT_EQ(rc, c.result) << c.name;
    EXPECT_EQ(points, square) << c.name;
    if (rc != 0) {
      EXPECT_EQ(out, nullptr) << c.name;
      EXPECT_EQ(t.prims.Count(), before) << c.name;
      continue;
    }
    ASSERT_NE(out, nullptr) << c.name;
    EXPECT_EQ(t.prims.Count(), before + 1) << c.name;
    EXPECT_EQ(t.prims.m_pObjList->last, out) << c.name;
    EXPECT_EQ(c.hole ? dynamic_cast<CTerrainHole*>(out) != nullptr : dynamic_cast<CTerrainGrad*>(out) != nullptr,
              true)
        << c.name;
    EXPECT_EQ(out->m_pVertices[3], 72.5) << c.name;
    EXPECT_EQ(out->m_pVertices[5], -32.25) << c.name;
  }
}

// A filled circle with a dark rim across the border between two blocks of a
// lat-long world: wherever either block holds a filled pixel on its row or
// column next to the border, the rim is drawn there too, in both blocks (a
// rim missing where the fill reaches leaves the fill's last row soft once the
// blocks are drawn).
TEST(TerrainPaintEdges, ARimCrossingABlockBorderIsDrawnInBothBlocks) {
  constexpr uint32_t kDark = 0xFF004000u;
  constexpr double kDegrees = 11.25 / kBlockSide;  // one block pixel
  struct tCase {
    const char* name;
    double reach;   // block pixels the circle reaches into the southern block
    int segments;
    int drawingLevel;
  } cases[] = {
      {"13 sides, 0.9 pixel south", 0.9, 13, 0},
      {"13 sides, 0.6 pixel south", 0.6, 13, 0},
      {"64 sides, 0.9 pixel south", 0.9, 64, 0},
      {"13 sides, 0.9 pixel south, painted below its data", 0.9, 13, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr double kRadius = 20;  // block pixels
    const double cx = 32.3, cy = 64 - kRadius + c.reach;  // in the northern block's pixels
    std::vector<double> xz;
    for (int i = 0; i <= c.segments; ++i) {
      const double a = 2 * M_PI * i / c.segments;
      xz.insert(xz.end(), {(cx + kRadius * std::cos(a)) * kDegrees, 67.5 - (cy + kRadius * std::sin(a)) * kDegrees});
    }
    for (int by : {2, 3}) {
      SCOPED_TRACE(by == 2 ? "northern block" : "southern block");
      tPaint t;
      t.gm.m_LatLongEngine = 1;
      t.block.x = 16, t.block.y = by;
      t.drawingLevel = c.drawingLevel;
      CPrimitive* p = t.Add(xz, 0, kBlue, kFillWithOutline);
      p->m_dwOutlineColor = kDark;
      t.Paint();
      const int row = by == 2 ? kBlockSide - 1 : 0;
      int filled = 0, rim = 0;
      for (int x = 0; x < kBlockSide; ++x) {
        filled += t.At(x, row) == (kBlue & 0xFFFFFF);
        rim += t.At(x, row) == kDark;
      }
      EXPECT_GT(rim, 0) << "no rim on the row next to the border";
      // Below the rim's pixels the fill has no row of its own at the border.
      if (by == 3) {
        EXPECT_EQ(filled, 0) << "filled pixels beside the rim on the border row";
      }
    }
  }
}

// A filled circle with a dark rim inside one block: the rim encloses the
// fill, along its diagonals too. Walking from the block's border through
// the pixels that are not rim, no filled pixel is met (the fill covers the
// pixels whose centres lie inside, the outline the pixels its edges pass
// through: the two must agree on the boundary).
TEST(TerrainPaintEdges, TheRimOfAFilledCircleEnclosesItsFill) {
  constexpr uint32_t kDark = 0xFF004000u;
  struct tCase {
    double cx, cy, radius;
    int segments;
  };
  std::vector<tCase> cases;
  for (int segments : {13, 36, 64})
    for (double radius : {9.3, 20.0, 27.6})
      for (double dx : {0.0, 0.25, 0.5, 0.8})
        for (double dy : {0.0, 0.3, 0.5, 0.75}) cases.push_back({32 + dx, 32 + dy, radius, segments});
  int failing = 0;
  for (const tCase& c : cases) {
    std::vector<double> xz;
    for (int i = 0; i <= c.segments; ++i) {
      const double a = 2 * M_PI * i / c.segments;
      xz.insert(xz.end(), {c.cx + c.radius * std::cos(a), c.cy + c.radius * std::sin(a)});
    }
    tPaint t;
    CPrimitive* p = t.Add(xz, 0, kBlue, kFillWithOutline);
    p->m_dwOutlineColor = kDark;
    t.Paint();
    // From the border, four ways at a time, over the pixels that are not rim.
    std::vector<char> seen(kBlockPixels, 0);
    std::vector<int> todo;
    for (int k = 0; k < kBlockSide; ++k)
      for (int at : {k, (kBlockSide - 1) * kBlockSide + k, k * kBlockSide, k * kBlockSide + kBlockSide - 1})
        if (!seen[size_t(at)] && t.colours[size_t(at)] != kDark) seen[size_t(at)] = 1, todo.push_back(at);
    std::string stray;
    int strays = 0;
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      const int x = at % kBlockSide, y = at / kBlockSide;
      if ((t.colours[size_t(at)] & 0xFFFFFF) == (kBlue & 0xFFFFFF) && ++strays <= 3)
        stray += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= kBlockSide || n[1] >= kBlockSide) continue;
        const int to = n[1] * kBlockSide + n[0];
        if (seen[size_t(to)] || t.colours[size_t(to)] == kDark) continue;
        seen[size_t(to)] = 1;
        todo.push_back(to);
      }
    }
    if (strays > 0 && ++failing <= 8)
      ADD_FAILURE() << c.segments << " sides, radius " << c.radius << " at (" << c.cx << ", " << c.cy << "): "
                    << strays << " filled pixels outside the rim, at" << stray;
  }
  EXPECT_EQ(failing, 0) << "of " << cases.size() << " circles";
}

}  // namespace
