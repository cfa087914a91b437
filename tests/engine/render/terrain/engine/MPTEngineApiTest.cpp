// The engine's terrain functions: each forwards to the terrain engine in
// g_pMPTEngine and answers -24 without one (also when the engine is the
// stand-in of the tools without GL), except the terrain refresh, which
// answers 0; the engine's disk-cache size reaches MPTDiskCacheOpen once the
// engine is connected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/enginestandin/MinimalMPTEngine.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "tests/engine/render/terrain/engine/EngineTestDoubles.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

namespace mpt_engine_api_test {
namespace {

// Logs each call's name and gives an answer the test can tell apart. In the return statements the
// comma operator logs first and then yields the value on its right.
class CRecordingEngine : public enginetest::CTestEngine {
 public:
  int Render(_MPTVIEWPOINT*, _MPTWORKSURFACE* s) override { return calls.push_back("Render"), s->width; }
  int DrawPrimitive() override { return calls.push_back("DrawPrimitive"), 11; }
  int SetFrontBackClip(double n, double f) override { return calls.push_back("SetFrontBackClip"), int(n + f); }
  int GetFrontBackClip(double* n, double* f) override {
    *n = 1;
    *f = 2;
    return calls.push_back("GetFrontBackClip"), 0;
  }
  int ScreenToWorld(double*, double*) override { return calls.push_back("ScreenToWorld"), -20; }
  std::vector<std::string> calls;
};

TEST(MPTEngineApi, WithoutATerrainEngineEveryCallButTheRefreshAnswersMinus24) {
  CMinimalMPTEngine standIn;
  for (IMPTEngine* e : {static_cast<IMPTEngine*>(nullptr), static_cast<IMPTEngine*>(&standIn)}) {
    g_pMPTEngine = e;
    _MPTVIEWPOINT vp{};
    _MPTWORKSURFACE ws{};
    double a = 0, b = 0, p[2] = {0, 0}, w[3] = {0, 0, 0};
    int l = 0;
    EXPECT_EQ(MPTRender(&vp, &ws), -24);
    EXPECT_EQ(MPTDrawPrimitive(), -24);
    EXPECT_EQ(MPTSetFrontBackClip(1, 2), -24);
    EXPECT_EQ(MPTGetFrontBackClip(&a, &b), -24);
    EXPECT_EQ(MPTGetExtraDataParams(&a, &a, &a, &a, &a, &a, &l), -24);
    EXPECT_EQ(MPTScreenToWorld(p, w), -24);
    EXPECT_EQ(MPTGetHeight(&vp, &a, 0, 0, nullptr), -24);
    EXPECT_EQ(MPTGetBlockIndex(0, 0, 0, 0, nullptr, &l), -24);
    // A refresh has nothing to redraw: it succeeds.
    EXPECT_EQ(MPTRefreshPoly(p, 1, 1, 0, 0), 0);
  }
  // standIn dies with this test, so the global must not keep its address.
  g_pMPTEngine = nullptr;
}

// The answers tie each call to its override and its arguments: 640 is the surface's width, 7 is 3
// + 4, and -20 comes through unchanged.
TEST(MPTEngineApi, CallsReachTheEngine) {
  CRecordingEngine engine;
  g_pMPTEngine = &engine;
  _MPTVIEWPOINT vp{};
  _MPTWORKSURFACE ws{0, 0, 640, 480};
  double n = 0, f = 0, p[2] = {0, 0}, w[3] = {0, 0, 0};
  EXPECT_EQ(MPTRender(&vp, &ws), 640);
  EXPECT_EQ(MPTDrawPrimitive(), 11);
  EXPECT_EQ(MPTSetFrontBackClip(3, 4), 7);
  EXPECT_EQ(MPTGetFrontBackClip(&n, &f), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(MPTScreenToWorld(p, w), -20);
  // The whole log is compared, so an extra, missing or reordered call fails here.
  EXPECT_EQ(engine.calls,
            (std::vector<std::string>{"Render", "DrawPrimitive", "SetFrontBackClip", "GetFrontBackClip", "ScreenToWorld"}));
  EXPECT_EQ(MPTTerrainEngine(), &engine);
  g_pMPTEngine = nullptr;
}

// An engine with a decoded-block cache that records the block lookups, and
// heights that record the point and level asked.
class CTerrainQueryEngine : public enginetest::CTestEngine {
 public:
  // The cache is put in directly because Init never runs in this test, so no restart would make
  // one: 4 levels, shift 0, 1024 pixels wide.
  CTerrainQueryEngine() { ReplaceCache(std::make_unique<enginetest::CFakeEngineCache>(4, 0, 1024)); }
  int GetHeightWithDepth(_MPTVIEWPOINT* vp, double* height, int kind, double spacing, int*, double*) override {
    asked = {vp->x, vp->y, double(kind), spacing};
    *height = 321;
    return 0;
  }
  std::vector<double> asked;
};

// The 3 and 0.5 given to MPTGetHeight must arrive as kind and spacing. The fake's index 5 comes
// out through the pointer, while the return value is only the status 0.
TEST(MPTEngineApi, TerrainQueriesReachTheEngineWithTheirArguments) {
  CTerrainQueryEngine engine;
  g_pMPTEngine = &engine;
  _MPTVIEWPOINT vp{};
  vp.x = 12;
  vp.y = 34;
  double height = 0;
  EXPECT_EQ(MPTGetHeight(&vp, &height, 3, 0.5, nullptr), 0);
  EXPECT_EQ(height, 321);
  EXPECT_EQ(engine.asked, (std::vector<double>{12, 34, 3, 0.5}));
  int index = 0;
  char channels[] = "rgb";
  // The mode does not fit a positive int, so it travels as a negative one and must reach the cache
  // with the same 32 bits.
  EXPECT_EQ(MPTGetBlockIndex(640, 128, 2, int(0xFCBF0B00u), channels, &index), 0);
  EXPECT_EQ(index, 5);
  ASSERT_EQ(engine.Fake()->indexAsked.size(), 1u);
  EXPECT_EQ(engine.Fake()->indexAsked[0], std::make_tuple(640, 128, 2, std::string("rgb"), 0xFCBF0B00u));
  // Three x, y pairs: the smallest x is 10 and y 5, the largest x 50 and y 90, so poly_rect
  // becomes {10, 5, 50, 90}.
  double outline[6] = {10, 20, 50, 5, 30, 90};
  EXPECT_EQ(MPTRefreshPoly(outline, 3, 1, 0, 2.0), 0);
  EXPECT_EQ(std::vector<double>(poly_rect, poly_rect + 4), (std::vector<double>{10, 5, 50, 90}));
  g_pMPTEngine = nullptr;
}

// Both values start at 7, so the failing call can be seen to leave scale alone and the later one
// to write 1.0 and 0.0.
TEST(MPTEngineApi, BlockScaleAndOffsetAreUnitAndZeroWithARenderObject) {
  double scale = 7, offset = 7;
  ASSERT_EQ(g_pMPTRender, nullptr);
  EXPECT_EQ(MPTGetBlockScaleAndOffsetAsDouble(0, &scale, &offset), -25);
  EXPECT_EQ(scale, 7);
  ASSERT_EQ(MPTCreateInstance(), 0);
  EXPECT_EQ(MPTGetBlockScaleAndOffsetAsDouble(0, &scale, &offset), 0);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(offset, 0.0);
  EXPECT_EQ(MPTDeleteInstance(), 0);
}

// Follows the size into g_GlobalDiskCacheInit.nSize twice: Init alone sends 1024000, then a record
// with 3000000 replaces it.
TEST(MPTEngineApi, TheDiskCacheSizeReachesMPTDiskCacheOpen) {
  streamtest::InstallTestReader();
  streamtest::ShortenTimings();
  // These globals outlive a test, so both are reset before anything opens; a size left from
  // earlier could otherwise satisfy the checks.
  ResetEngineGlobals();
  ResetGlobalDiskCacheInit();
  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 512, 512, 3, &db, &error)) << error;
  ASSERT_EQ(MPTCreateInstance(), 0);
  ASSERT_EQ(MPTSetTerrainGM(HeadlessTerrainGM()), 0);
  int types = 0;
  ASSERT_EQ(MPTOpen(db.path.c_str(), 40, nullptr, &types), 0);
  ASSERT_EQ(MPTInitEngine(2, 1000), 0);
  // Must come before the engine's Init, which already sends its first size through this
  // connection.
  MPTConnectEngine();
  {
    // The inner scope destroys the engine while the render object still exists, before
    // MPTDeleteInstance removes it.
    enginetest::CTestEngine engine;
    ASSERT_EQ(engine.Init(300), 0);
    EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 1024000);
    _MPTPARAMSTRUCT r;
    engine.GetParam(&r);
    r.param[kMptParamRefresh] = 0;
    r.param[kMptParamDiskCache] = 3000000;
    engine.SetParam(&r);
    EXPECT_EQ(g_GlobalDiskCacheInit.nSize, 3000000);
  }
  // The hook is set on the class, not on one engine, so it would stay in place for later tests.
  CMPTEngine::SetDiskCacheOpen(nullptr);
  EXPECT_EQ(MPTDeleteInstance(), 0);
}

}  // namespace
}  // namespace mpt_engine_api_test
