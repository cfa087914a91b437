// The terrain refresh of terrain-drawn primitives: the batch queue (one entry
// per primitive, the overflow into a full refresh, removal while batching,
// the unlock) and the outline the terrain engine receives, in finest-level
// pixels with its flags and width.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/geotexture/GeoTexture.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

// What reached the terrain engine.
struct tRefreshCall {
  // Ground points as pairs, x then z, already converted to pixels.
  std::vector<double> points;
  int filled, flags;
  double width;
};
// The calls in the order they arrived; the fixture empties it before each test.
std::vector<tRefreshCall> g_calls;
double g_params[4] = {0, 1, 0, 1};  // x offset, x scale, z offset, z scale

int Params(double* xo, double* xs, double* zo, double* zs) {
  *xo = g_params[0], *xs = g_params[1], *zo = g_params[2], *zs = g_params[3];
  return 0;
}
// count is in points, hence 2 * count doubles. They are copied because the tests read them after
// the call has returned.
int Record(double* points, int count, int filled, int flags, double width) {
  g_calls.push_back({std::vector<double>(points, points + 2 * count), filled, flags, width});
  return 0;
}

// The batch queue, the lock mode, g_Refresh and the seam are process-wide, so they are reset on
// both sides of a test. Primitives are locals of the test body and are destroyed before the
// fixture, while the graphics manager and the seam are still in place.
class TerrainRefresh : public testing::Test {
 protected:
  TerrainRefresh() {
    g_pGraphicsManager = &gm;
    g_calls.clear();
    g_params[0] = 0, g_params[1] = 1, g_params[2] = 0, g_params[3] = 1;
    g_Refresh = 0;
    SetTerrainRefreshSeam({Params, Record});
    ResetClipRefresh();
  }
  ~TerrainRefresh() override {
    ResetClipRefresh();
    ResetTerrainRefreshSeam();
    g_Refresh = 0;
    ResetGraphicsManagerGlobals();
  }
  // Five vertices with the first repeated at the end, 10 units a side. x shifts the square, so the
  // first number of a recorded outline tells which primitive was drawn.
  static std::unique_ptr<CPrimitive> Square(double x = 0) {
    const double v[] = {x, 0, 0, x + 10, 0, 0, x + 10, 0, 10, x, 0, 10, x, 0, 0};
    return std::make_unique<CPrimitive>(5, v, 1);
  }
  orvtest::CNullGraphicsManager gm;
};

TEST_F(TerrainRefresh, OnePrimitiveChangedThreeTimesIsQueuedOnce) {
  auto a = Square(), b = Square(50);
  // From here until EndClipRefreshBatch an after-change request is queued instead of drawn.
  BeginClipRefreshBatch(kLockBatching);
  for (int i = 0; i < 3; ++i) {
    a->ClipRefresh(kRefreshBeforeChange);
    a->ClipRefresh(kRefreshAfterChange);
  }
  b->ClipRefresh(kRefreshAfterChange);
  a->ClipRefresh(kRefreshAfterChange);  // found again behind b
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 2);
  EXPECT_EQ(g_nCurrentPrimitive, 0);
  // Only a's first before-change request drew at once: the area it covered.
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].flags, kRefreshBeforeChange | kRefreshOrdinary);
  EndClipRefreshBatch(kRefreshAfterChange);
  // One call was made at once and two come from the queue, b at x 50 before a at x 0.
  ASSERT_EQ(g_calls.size(), 3u);  // last queued first
  EXPECT_DOUBLE_EQ(g_calls[1].points[0], 50);
  EXPECT_DOUBLE_EQ(g_calls[2].points[0], 0);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 0);
  EXPECT_EQ(g_nLockMode, kLockNone);
}

TEST_F(TerrainRefresh, MoreThanTwoHundredDistinctPrimitivesBecomeAFullRefresh) {
  std::vector<std::unique_ptr<CPrimitive>> prims;
  // Two more than the limit: indices 0 to kMaxQueuedRefreshes fill the queue, and the last
  // primitive is kept back to overflow it.
  for (int i = 0; i < kMaxQueuedRefreshes + 2; ++i) prims.push_back(Square(i));
  BeginClipRefreshBatch(kLockBatching);
  for (int i = 0; i <= kMaxQueuedRefreshes; ++i) prims[size_t(i)]->ClipRefresh(kRefreshAfterChange);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), kMaxQueuedRefreshes + 1);  // the 201st fits
  EXPECT_EQ(g_Refresh, 0);
  prims.back()->ClipRefresh(kRefreshAfterChange);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 0);
  EXPECT_EQ(g_nLockMode, kLockOverflowed);
  EXPECT_EQ(g_Refresh, 1);
  // Cleared by hand, so that the 1 below can only come from the next request and not from the
  // overflow.
  g_Refresh = 0;
  prims[0]->ClipRefresh(kRefreshAfterChange);  // later changes only ask again
  EXPECT_EQ(g_Refresh, 1);
  EXPECT_EQ(g_pClipRefreshPrimitives.GetCount(), 0);
  EndClipRefreshBatch(kRefreshAfterChange);
  EXPECT_TRUE(g_calls.empty());  // the unlock refreshes nothing itself
}

TEST_F(TerrainRefresh, RemovalWhileBatchingRefreshesAtOnceAndLeavesANullEntry) {
  auto a = Square(), b = Square(50);
  BeginClipRefreshBatch(kLockBatching);
  a->ClipRefresh(kRefreshAfterChange);
  b->ClipRefresh(kRefreshAfterChange);
  // A removed primitive may be gone by the time of the unlock, so its refresh cannot wait. Its
  // entry becomes null rather than being taken out, which leaves the count at 2, and the unlock
  // has to skip it.
  b->ClipRefresh(kRefreshRemoval);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].flags, kRefreshRemoval | kRefreshOrdinary);
  ASSERT_EQ(g_pClipRefreshPrimitives.GetCount(), 2);
  EXPECT_EQ(g_pClipRefreshPrimitives[1], nullptr);
  EXPECT_EQ(g_nCurrentPrimitive, 0);
  EndClipRefreshBatch(kRefreshAfterChange);
  ASSERT_EQ(g_calls.size(), 2u);  // only a
  EXPECT_DOUBLE_EQ(g_calls[1].points[0], 0);
}

TEST_F(TerrainRefresh, ADeletedPrimitiveLeavesTheQueue) {
  auto a = Square();
  BeginClipRefreshBatch(kLockBatching);
  a->ClipRefresh(kRefreshAfterChange);
  // Destroys the primitive while it is still queued. Its entry must be null afterwards, or the
  // unlock would follow a pointer to freed memory.
  a.reset();
  EXPECT_EQ(g_pClipRefreshPrimitives[0], nullptr);
  EndClipRefreshBatch(kRefreshAfterChange);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(TerrainRefresh, OutlineArrivesInFinestLevelPixels) {
  // A pixel is offset + scale * coordinate. For x, 0 and 10 become 100 and 100 + 2 * 10 = 120; for
  // z they become -50 and -50 - 4 * 10 = -90.
  g_params[0] = 100, g_params[1] = 2, g_params[2] = -50, g_params[3] = -4;
  auto a = Square();
  a->m_nFillMode = kFillSolid;
  a->m_dLineWidth = 10;
  a->m_dwParam = kParamRefresh;
  a->ClipRefresh(kRefreshAfterChange);
  ASSERT_EQ(g_calls.size(), 1u);
  const tRefreshCall& c = g_calls[0];
  const std::vector<double> want = {100, -50, 120, -50, 120, -90, 100, -90, 100, -50};
  EXPECT_EQ(c.points, want);
  EXPECT_EQ(c.filled, 1);
  EXPECT_EQ(c.flags, kRefreshAfterChange | kRefreshOrdinary | kRefreshAddMark);
  EXPECT_DOUBLE_EQ(c.width, 10);  // without the polygonal engine, in world units

  // With the polygonal engine on, the width is converted to pixels by the x scale, just as the
  // points are.
  gm.m_PolygonalEngine = 1;
  a->ClipRefresh(kRefreshAfterChange);
  EXPECT_DOUBLE_EQ(g_calls.back().width, 20);  // width 10 with x scale 2
}

TEST_F(TerrainRefresh, OutlineCountsByKind) {
  auto building = Square();
  building->m_nKind = kPrimBuilding;
  building->ClipRefresh(kRefreshAfterChange);
  // 5 / 2 is 2 in whole numbers, and each point is two doubles.
  EXPECT_EQ(g_calls.back().points.size(), 2u * 2);  // half of five vertices

  auto modification = Square();
  modification->m_nKind = kPrimTerrainModification;
  tGeoTexture geo;
  // A terrain modification takes its outline count from here and not from its own five vertices.
  geo.m_nGroundVertices = 3;
  modification->m_pGeoTexture = &geo;
  modification->ClipRefresh(kRefreshAfterChange);
  EXPECT_EQ(g_calls.back().points.size(), 3u * 2);
  // geo is declared after the primitive and so is destroyed first; the pointer is cleared to keep
  // the primitive's destructor away from it.
  modification->m_pGeoTexture = nullptr;
}

TEST_F(TerrainRefresh, ElevationSourcedPrimitivesMarkTheHeights) {
  auto a = Square();
  tGeoTexture geo;
  geo.m_nSourceMode = kGeoSourceElevation;
  geo.m_pPlug = reinterpret_cast<CMyPlug*>(&geo);  // any holder; never read here
  a->m_pGeoTexture = &geo;
  a->m_nFillMode = kFillSolid;
  a->ClipRefresh(kRefreshAfterChange);
  // The elevation flag takes the place of the ordinary one; the two are not combined here.
  EXPECT_EQ(g_calls.back().flags, kRefreshAfterChange | kRefreshElevation);
  a->m_pGeoTexture = nullptr;
}

TEST_F(TerrainRefresh, SurfaceWorldAsksForAFullRefresh) {
  // In this mode no outline is sent; the change raises g_Refresh instead, even though no batch is
  // open.
  gm.m_LatLongEngine = 1;
  auto a = Square();
  a->ClipRefresh(kRefreshAfterChange);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g_Refresh, 1);
}

}  // namespace
