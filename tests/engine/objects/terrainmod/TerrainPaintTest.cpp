// Painting terrain-drawn primitives into one 64 x 64 block of a flat test
// terrain (one world unit a finest-level pixel, four levels): drawing order,
// the closing vertex, holes and their type bytes, terrain modifications,
// dashed lines at deeper drawing levels, the level table's touch-only entry
// and a polyline that passes far away, as one table of cases.
#include <gtest/gtest.h>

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
  void Paint() { prims.DrawPrimitivesOnTerrain(params, &block, drawingLevel, 0, colours.data(), nullptr); }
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

}  // namespace
