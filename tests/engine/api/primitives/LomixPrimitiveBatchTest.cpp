// The terrain refresh of the primitive family's creation, drawing-mode
// switch, removal and batches, read from what reaches the terrain engine:
// which primitive's outline is redrawn, with which kind (2 after a change, 4
// before it, 8 on removal), in which order, and when the whole terrain is
// asked for instead. A primitive deleted while queued is never redrawn, and
// a primitive moved inside a batch has the area it left redrawn once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/engine/api/primitives/PrimitiveApiFixture.h"

namespace lomix_primitive_batch_test {
namespace {

using primapi::PrimitiveApi;

// A square of side 10 with its west edge at x.
std::vector<double> Square(double x) { return {x, 0, 0, x + 10, 0, 0, x + 10, 0, 10, x, 0, 10}; }

class Refreshes : public PrimitiveApi {
 protected:
  // A polygon painted into the terrain (or drawn in 3D with mode 0), the
  // refreshes of its making forgotten.
  void* Polygon(double x, int mode = 1) {
    std::vector<double> p = Square(x);
    void* h = nullptr;
    EXPECT_EQ(LomixPrimitiveAddVector(&h, 4, p.data(), 1), 0);
    EXPECT_EQ(LomixPrimitiveSetDrawingMode(h, mode), 0);
    refreshes.Clear();
    g_Refresh = g_Refresh2 = 0;
    return h;
  }
  // Which polygon each refresh drew (its west edge over 100), and its kind.
  std::vector<std::pair<int, int>> Drawn() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& c : refreshes.Calls()) out.push_back({int(c.outline.at(0)) / 100, c.Kind()});
    return out;
  }
};

// A change that moves nothing: the polygon's points given again.
void Change(void* h, int i) {
  std::vector<double> p = Square(100.0 * i);
  LomixPrimitiveSetVector(h, 4, p.data(), 1);
}

struct tBatchCase {
  const char* name;
  std::function<void(std::vector<void*>&)> script;
  std::vector<std::pair<int, int>> drawn;  // polygon, kind
  int wholeRefresh;
};

std::vector<tBatchCase> BatchCases() {
  return {
      {"NestedBatchesRedrawOnceAtTheOuterUnlockLastQueuedFirst",
       [](std::vector<void*>& p) {
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         Change(p[0], 0);
         Change(p[1], 1);
         Change(p[0], 0);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
       },
       {{0, 4}, {1, 4}, {1, 2}, {0, 2}},
       0},
      {"RemovingAQueuedPrimitiveErasesItAtOnceAndTheUnlockSkipsIt",
       [](std::vector<void*>& p) {
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         Change(p[0], 0);
         Change(p[1], 1);
         LomixPrimitiveRemove(p[1]);
         EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 2);
         EXPECT_EQ(g_pClipRefreshPrimitives[1], nullptr);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
       },
       {{0, 4}, {1, 4}, {1, 8}, {0, 2}},
       0},
      {"ModeThirtyTwoOpensNoBatch",
       [](std::vector<void*>& p) {
         LomixPrimitiveSetLockMode(nullptr, 32, 0);
         EXPECT_EQ(g_nLockRef, 0);
         Change(p[0], 0);
       },
       {{0, 4}, {0, 2}},
       0},
      {"OtherModesOnlyCount",
       [](std::vector<void*>& p) {
         LomixPrimitiveSetLockMode(nullptr, 7, 0);
         EXPECT_EQ(g_nLockRef, 1);
         Change(p[0], 0);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
       },
       {{0, 4}, {0, 2}},
       0},
      // Unlocks without a lock leave no debt: the next nested batch still
      // ends at its outer unlock.
      {"UnlocksWithoutALockLeaveTheCountAtZero",
       [](std::vector<void*>& p) {
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
         EXPECT_EQ(g_nLockRef, 0);
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         Change(p[0], 0);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
         Change(p[1], 1);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
       },
       {{0, 4}, {1, 4}, {1, 2}, {0, 2}},
       0},
      {"ModeFourEmptiesTheQueueAndAsksForTheWholeTerrain",
       [](std::vector<void*>& p) {
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         Change(p[0], 0);
         LomixPrimitiveSetLockMode(nullptr, 4, 0);
         EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 0);
         Change(p[1], 1);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 8);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 8);
       },
       {{0, 4}},
       1},
      // Drawn in 3D again inside the batch, the polygon waits in the queue;
      // its removal must take it out before it is deleted.
      {"DrawingModeZeroThenRemovalLeavesNothingToRedraw",
       [](std::vector<void*>& p) {
         LomixPrimitiveSetLockMode(nullptr, 2, 0);
         LomixPrimitiveSetDrawingMode(p[0], 0);
         EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 1);
         LomixPrimitiveRemove(p[0]);
         LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
       },
       {},
       0},
  };
}

class Batch : public Refreshes, public testing::WithParamInterface<tBatchCase> {};

TEST_P(Batch, RedrawsWhatTheScriptLeftAndNothingElse) {
  std::vector<void*> p = {Polygon(0), Polygon(100)};
  GetParam().script(p);
  EXPECT_EQ(Drawn(), GetParam().drawn);
  EXPECT_EQ(g_Refresh, GetParam().wholeRefresh);
  EXPECT_EQ(g_nLockMode, kLockNone);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Batch, testing::ValuesIn(BatchCases()),
                         [](const testing::TestParamInfo<tBatchCase>& info) { return std::string(info.param.name); });

TEST_F(Refreshes, TheTwoHundredAndSecondDistinctPrimitiveTurnsTheBatchIntoAWholeRefresh) {
  std::vector<void*> p;
  for (int i = 0; i < kMaxQueuedRefreshes + 2; ++i) p.push_back(Polygon(100.0 * i));
  LomixPrimitiveSetLockMode(nullptr, 2, 0);
  for (int i = 0; i <= kMaxQueuedRefreshes; ++i) Change(p[size_t(i)], i);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), kMaxQueuedRefreshes + 1);
  EXPECT_EQ(g_Refresh, 0);
  Change(p.back(), kMaxQueuedRefreshes + 1);
  EXPECT_EQ(g_nLockMode, kLockOverflowed);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 0);
  EXPECT_EQ(g_Refresh, 1);
  refreshes.Clear();
  LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
  EXPECT_TRUE(refreshes.Calls().empty());
}

// Moved three times inside a batch, the polygon's first outline is redrawn
// at once (the unlock only knows where it ends up) and its last one at the
// unlock; nothing in between.
TEST_F(Refreshes, APolygonMovedInABatchHasTheAreaItLeftRedrawnOnce) {
  void* h = Polygon(0);
  LomixPrimitiveSetLockMode(nullptr, 2, 0);
  for (double x : {300.0, 600.0, 900.0}) {
    std::vector<double> p = Square(x);
    LomixPrimitiveSetVector(h, 4, p.data(), 1);
  }
  LomixPrimitiveUnSetLockMode(nullptr, 0, 2);
  EXPECT_EQ(Drawn(), (std::vector<std::pair<int, int>>{{0, 4}, {9, 2}}));
}

struct tModeCase {
  const char* name;
  int from, to;
  std::vector<int> kinds;
  int wholeRefresh;
};

class DrawingMode : public Refreshes, public testing::WithParamInterface<tModeCase> {};

TEST_P(DrawingMode, RedrawsTheTerrainOnlyWhenThePrimitiveEntersOrLeavesIt) {
  const tModeCase& c = GetParam();
  void* h = Polygon(0, c.from);
  EXPECT_EQ(LomixPrimitiveSetDrawingMode(h, c.to), 0);
  EXPECT_EQ(static_cast<CPrimitive*>(h)->m_nDrawingMode, c.to);
  EXPECT_EQ(refreshes.Kinds(), c.kinds);
  EXPECT_EQ(g_Refresh2, c.wholeRefresh);
}

INSTANTIATE_TEST_SUITE_P(Switches, DrawingMode,
                         testing::Values(tModeCase{"PaintedToPainted", 1, 2, {}, 0},
                                         tModeCase{"SameMode", 2, 2, {}, 0},
                                         tModeCase{"ThreeDToPainted", 0, 1, {4}, 0},
                                         tModeCase{"PaintedToThreeD", 1, 0, {2}, 0},
                                         tModeCase{"ThreeDToModeThree", 0, 3, {4}, 1},
                                         tModeCase{"ModeThreeToThreeD", 3, 0, {2}, 1},
                                         tModeCase{"ModeThreeToPainted", 3, 1, {}, 1}),
                         [](const testing::TestParamInfo<tModeCase>& info) { return std::string(info.param.name); });

TEST_F(Refreshes, ARefusedBuildingKeepsItsModeAndRedrawsNothing) {
  ASSERT_NE(g_pGraphicsManager, nullptr);
  g_pGraphicsManager->m_PolygonalEngine = 1;  // buildings there are painted only in mode 3
  double points[] = {0, 10, 0, 10, 10, 0, 10, 10, 10, 0, 0, 0, 10, 0, 0, 10, 0, 10};
  void* b = nullptr;
  ASSERT_EQ(LomixPrimitiveAddBuilding(&b, 6, points), 0);
  refreshes.Clear();
  EXPECT_EQ(LomixPrimitiveSetDrawingMode(b, 1), 0);
  EXPECT_EQ(static_cast<CPrimitive*>(b)->m_nDrawingMode, 0);
  EXPECT_TRUE(refreshes.Calls().empty());
  EXPECT_EQ(g_Refresh2, 0);
}

TEST_F(Refreshes, RemovalRedrawsOnlyTerrainDrawnPrimitives) {
  const struct {
    int mode;
    std::vector<int> kinds;
    int wholeRefresh;
  } cases[] = {{0, {}, 0}, {1, {8}, 0}, {3, {8}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    void* h = Polygon(0, c.mode);
    const int before = Count();
    EXPECT_EQ(LomixPrimitiveRemove(h), 0);
    EXPECT_EQ(Count(), before - 1);
    EXPECT_EQ(refreshes.Kinds(), c.kinds);
    EXPECT_EQ(g_Refresh2, c.wholeRefresh);
  }
  EXPECT_EQ(LomixPrimitiveRemove(nullptr), 20004);
  EXPECT_EQ(LomixPrimitiveSetDrawingMode(nullptr, 1), 20004);
}

}  // namespace
}  // namespace lomix_primitive_batch_test
