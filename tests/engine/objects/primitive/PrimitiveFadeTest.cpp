// The fade by camera distance and the level table of terrain-drawn
// primitives, including a database opened later with more levels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

class PrimitiveFade : public testing::Test {
 protected:
  PrimitiveFade() {
    g_pGraphicsManager = &gm;
    gm.m_PolygonalEngine = 1;
    gm.m_FogStart = 1e7;  // the fog far away
    gm.m_FogEnd = 2e7;
  }
  ~PrimitiveFade() override {
    g_MPTps[kMptParamMaxDepth] = 0;
    ResetGraphicsManagerGlobals();
  }
  // Extra data of finest pixel 1 m over the given number of levels.
  static void OpenLevels(int levels) {
    g_MPTps[kMptParamMaxDepth] = levels;
    g_MPTps[kMptParamMetersPerPixel] = std::ldexp(1.0, levels);
    g_MPTps[kMptParamZoom] = 1;
  }
  static std::vector<int> Table(const CPrimitive& p) {
    return std::vector<int>(p.m_pLevelTable, p.m_pLevelTable + p.m_nLevelTableSize);
  }

  orvtest::CNullGraphicsManager gm;
  CPrimitive prim;
};

struct tFadeCase {
  const char* name;
  double minDist, maxDist;  // -1: none
  double dist;
  int result;
  double factor, start, end;  // the band when the result is 1
};

class PrimitiveFadeBand : public PrimitiveFade, public testing::WithParamInterface<tFadeCase> {};

TEST_P(PrimitiveFadeBand, FactorAtDistance) {
  const tFadeCase& c = GetParam();
  prim.SetFade(c.minDist, c.maxDist);
  double start = 0, end = 0, factor = 0;
  EXPECT_EQ(prim.CalculateStartEndFog(&gm, c.dist, &start, &end, &factor), c.result);
  if (c.result) {
    EXPECT_NEAR(factor, c.factor, 1e-6);
    EXPECT_NEAR(start, c.start, 1e-9);
    EXPECT_NEAR(end, c.end, 1e-9);
  }
}

const tFadeCase kFadeCases[] = {
    {"HalfAtTheBandMiddle", -1, 1000, 925, 1, 0.5, 850, 1000},
    {"NearlyGoneAtTheMaximum", -1, 1000, 999.9, 1, 0.1 / 150, 850, 1000},
    {"GoneBeyondTheMaximum", -1, 1000, 1000.5, 0, 0, 0, 0},
    {"JustPastTheMinimumNearlyZero", 100, -1, 100.01, 1, 0.01 / 10.25, 100, 110.25},
    {"RisingHalfWayIn", 100, -1, 105.125, 1, 0.5, 100, 110.25},
    {"NearlyOneJustBeforeTheMinimumTimes1_1025", 100, -1, 110.25 - 1e-6, 1, 1.0, 100, 110.25},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrimitiveFadeBand, testing::ValuesIn(kFadeCases),
                         [](const testing::TestParamInfo<tFadeCase>& info) { return info.param.name; });

TEST_F(PrimitiveFade, TerrainDrawnLevelTableAndSnappedDistances) {
  OpenLevels(10);
  prim.m_nDrawingMode = 1;
  prim.SetFade(1000, 5000);
  EXPECT_EQ(Table(prim), (std::vector<int>{9, 8, 8, 8, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(prim.m_fMinVisibleDist, 512);
  EXPECT_EQ(prim.m_fMaxVisibleDist, 8192);

  // Swapped distances mean the same band; a 3D primitive gets no table.
  CPrimitive swapped;
  swapped.m_nDrawingMode = 1;
  swapped.SetFade(5000, 1000);
  EXPECT_EQ(Table(swapped), Table(prim));
  CPrimitive in3D;
  in3D.SetFade(1000, 5000);
  EXPECT_EQ(in3D.m_pLevelTable, nullptr);
  EXPECT_EQ(in3D.m_fMaxVisibleDist, 5000);
}

// A missing maximum (-1, what the interface makes of any negative distance)
// is no far limit: every level from the minimum up is painted and the
// maximum stays unset, so the shape is not dropped from the terrain.
TEST_F(PrimitiveFade, NoMaximumPaintsEveryLevelFromTheMinimumUp) {
  OpenLevels(10);
  const struct {
    double minDist;
    std::vector<int> table;
    float snappedMin;
  } cases[] = {
      {0, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 256},
      {-1, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 256},
      {100, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 256},
      {1000, {9, 8, 8, 8, 8, 8, 8, 8, 8, 8}, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minDist);
    CPrimitive p;
    p.m_nDrawingMode = 1;
    p.SetFade(c.minDist, -1);
    EXPECT_EQ(Table(p), c.table);
    EXPECT_EQ(p.m_fMaxVisibleDist, -1);
    EXPECT_EQ(p.m_fMinVisibleDist, c.snappedMin);
  }
  // A far maximum beyond every level paints the same levels.
  prim.m_nDrawingMode = 1;
  prim.SetFade(0, 1e9);
  EXPECT_EQ(Table(prim), (std::vector<int>{8, 8, 8, 8, 8, 8, 8, 8, 8, 8}));
}

// A table built for one database is rebuilt to the level count of the next:
// with more levels every level gets its entry (and nothing is written past
// the old table, which the address sanitizer would catch); with fewer the
// table shrinks.
TEST_F(PrimitiveFade, ADatabaseWithAnotherLevelCountResizesTheTable) {
  prim.m_nDrawingMode = 1;
  OpenLevels(4);
  prim.SetFade(1000, 5000);
  EXPECT_EQ(Table(prim), (std::vector<int>{9, 8, 8, 8}));
  OpenLevels(14);
  prim.SetFade(1000, 5000);
  EXPECT_EQ(Table(prim), (std::vector<int>{9, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(prim.GetSizeOf() - CPrimitive().GetSizeOf(), 14);
  OpenLevels(3);
  prim.SetFade(1000, 5000);
  EXPECT_EQ(Table(prim), (std::vector<int>{9, 8, 8}));
}

// Into the terrain and back: the primitive leaves the 3D frame (the world
// offset taken off its x and z), gets its level table, and comes back;
// between two painted modes nothing moves.
TEST_F(PrimitiveFade, ChangingTheDrawingModeMovesByTheWorldOffsetAndBuildsTheTable) {
  OpenLevels(10);
  gm.m_WorldOffsetX = 100, gm.m_WorldOffsetZ = -50;
  const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10};
  CPrimitive p(3, v, 0);
  const double x0 = p.m_pVertices[3], z0 = p.m_pVertices[5], px = p.m_dPosition[0], pz = p.m_dPosition[2];
  p.SetFade(1000, 5000);
  EXPECT_EQ(p.m_pLevelTable, nullptr);
  p.SetDrawingMode(1);
  EXPECT_DOUBLE_EQ(p.m_pVertices[3], x0 - 100);
  EXPECT_DOUBLE_EQ(p.m_pVertices[5], z0 + 50);
  EXPECT_DOUBLE_EQ(p.m_dPosition[0], px - 100);
  EXPECT_DOUBLE_EQ(p.m_dPosition[2], pz + 50);
  EXPECT_EQ(Table(p), (std::vector<int>{9, 8, 8, 8, 9, 9, 9, 9, 9, 9}));
  p.SetDrawingMode(2);
  EXPECT_DOUBLE_EQ(p.m_pVertices[3], x0 - 100);
  p.SetDrawingMode(0);
  EXPECT_DOUBLE_EQ(p.m_pVertices[3], x0);
  EXPECT_NEAR(p.m_dPosition[2], pz, 1e-9);
  EXPECT_EQ(p.m_nDrawingMode, 0);
}

}  // namespace
