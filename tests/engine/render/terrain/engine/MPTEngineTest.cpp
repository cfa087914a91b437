// The terrain engine on databases from the builder, with a recording
// decoded-block cache: the parameter record, viewpoints against the stand-in
// engine, the extra-data geometry, the transfer rate, the blocks under a
// changed polygon and the height map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry/PointInPolygon.h"
#include "engine/render/terrain/engine/BlockInsidePolygon.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/render/terrain/engine/EngineTestDb.h"
#include "tests/engine/render/terrain/engine/EngineTestDoubles.h"
#include "tests/support/Poll.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

using enginetest::CTestEngine;

namespace mpt_engine_test {
namespace {

std::vector<long long> g_DiskCacheSizes;
int RecordDiskCache(const char* path, long long size) {
  EXPECT_EQ(path, nullptr);
  g_DiskCacheSizes.push_back(size);
  return 0;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streamtest::InstallTestReader();
    streamtest::ShortenTimings();
    ResetEngineGlobals();
    g_DiskCacheSizes.clear();
    CMPTEngine::SetDiskCacheOpen(&RecordDiskCache);
    render = std::make_unique<CMPTRender>();
    render->SetTerrainGM(HeadlessTerrainGM());
  }
  void TearDown() override {
    engine.reset();
    render.reset();
    CMPTEngine::SetDiskCacheOpen(nullptr);
  }
  // Opens the database with the stand-in engine (the manager is the
  // process's) and initialises the engine under test on it.
  void Open(bool globe) {
    ASSERT_NO_FATAL_FAILURE(enginetest::OpenTestDb(*render, dir, globe, &db));
    engine = std::make_unique<CTestEngine>();
    ASSERT_EQ(engine->Init(300), 0);
  }
  _MPTPARAMSTRUCT Current() {
    _MPTPARAMSTRUCT r;
    for (double& v : r.param) v = -7.0;
    engine->GetParam(&r);
    r.param[kMptParamRefresh] = 0;
    return r;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::unique_ptr<CMPTRender> render;
  std::unique_ptr<CTestEngine> engine;
};

TEST_F(EngineTest, InitMakesTheCacheOnceWithTheStartingRecord) {
  Open(false);
  EXPECT_EQ(engine->restarts, 1);
  EXPECT_EQ(engine->cacheShift, 0);
  EXPECT_EQ(CMPTEngine::GetJPEGManager(), engine->GetCache());
  _MPTPARAMSTRUCT r = Current();
  EXPECT_EQ(r.param[kMptParamMemoryCache], 300);
  EXPECT_EQ(r.param[kMptParamMaxDepth], engine->Fake()->levels);
  EXPECT_EQ(r.param[kMptParamDiskCache], 1024000);
  EXPECT_EQ(r.param[kMptParamVersion], 1.06004);
  EXPECT_EQ(g_DiskCacheSizes, std::vector<long long>{1024000});
  EXPECT_EQ(engine->Fake()->fading, 0);
  engine->UnInit();
  EXPECT_EQ(CMPTEngine::GetJPEGManager(), nullptr);
}

// Each row changes one id of the current record and checks what the engine
// did with it.
TEST_F(EngineTest, ParameterTable) {
  Open(false);
  const double mpp = engine->Value(kMptParamMetersPerPixel);

  SCOPED_TRACE("unchanged record");
  _MPTPARAMSTRUCT r = Current();
  const int restarts = engine->restarts;
  EXPECT_EQ(engine->SetParam(&r), 0);
  EXPECT_EQ(engine->restarts, restarts);
  EXPECT_TRUE(engine->Fake()->enlarged.empty());
  EXPECT_EQ(g_DiskCacheSizes.size(), 1u);

  {
    SCOPED_TRACE("memory cache below the floor");
    r = Current();
    r.param[kMptParamMemoryCache] = 100;
    EXPECT_EQ(engine->SetParam(&r), 0);
    EXPECT_EQ(r.param[kMptParamMemoryCache], 200);
    EXPECT_EQ(Current().param[kMptParamMemoryCache], 200);
    EXPECT_TRUE(engine->Fake()->enlarged.empty()) << "a smaller cache does not grow";
    r.param[kMptParamMemoryCache] = 100;
    engine->SetParam(&r);
    EXPECT_EQ(r.param[kMptParamMemoryCache], 200) << "the stored 200 counts as no change";
    r.param[kMptParamMemoryCache] = 900;
    engine->SetParam(&r);
    EXPECT_EQ(engine->Fake()->enlarged, std::vector<int>{900});
  }
  {
    SCOPED_TRACE("refresh request");
    r = Current();
    r.param[kMptParamRefresh] = 3;
    engine->SetParam(&r);
    EXPECT_EQ(engine->refreshModes, std::vector<int>{3});
    EXPECT_EQ(r.param[kMptParamRefresh], 0);
  }
  {
    SCOPED_TRACE("disk cache");
    r = Current();
    r.param[kMptParamDiskCache] = 5000;
    engine->SetParam(&r);
    EXPECT_EQ(r.param[kMptParamDiskCache], 1024000) << "raised, and then the same as stored";
    EXPECT_EQ(g_DiskCacheSizes.size(), 1u);
    r.param[kMptParamDiskCache] = 4096000;
    engine->SetParam(&r);
    EXPECT_EQ(g_DiskCacheSizes.back(), 4096000);
  }
  {
    SCOPED_TRACE("fading");
    r = Current();
    r.param[kMptParamFading] = 1;
    engine->SetParam(&r);
    EXPECT_EQ(Current().param[kMptParamFading], 0.0);
    EXPECT_EQ(engine->Fake()->fading, 0);
    r.param[kMptParamFading] = 2;
    engine->SetParam(&r);
    EXPECT_EQ(Current().param[kMptParamFading], 1.0);
    EXPECT_EQ(engine->Fake()->fading, 1);
  }
  {
    SCOPED_TRACE("triangle list, zoom, render-data flag, transfer cap");
    r = Current();
    r.param[kMptParamTriangleList] = 0;
    r.param[kMptParamZoom] = 2.5;
    r.param[kMptParamResolutionPercent] = 1;
    engine->SetParam(&r);
    EXPECT_EQ(engine->triangleList.back(), 1);
    EXPECT_EQ(engine->zoom, 2.5f);
    EXPECT_EQ(render->GetManager()->GetRenderDataFlag(), 1);
    EXPECT_EQ(Current().param[kMptParamResolutionPercent], 57) << "read back: the cache's resolution percent";
  }
  {
    SCOPED_TRACE("quality");
    r = Current();
    engine->qualities.clear();
    r.param[kMptParamQuality] = 250;
    engine->SetParam(&r);
    EXPECT_EQ(engine->qualities, std::vector<double>{100});
  }
  {
    SCOPED_TRACE("horizon distance and version");
    r = Current();
    EXPECT_DOUBLE_EQ(r.param[kMptParamMaxHorizonDist], 28000.0 * mpp * std::ldexp(1.0, 9 - 0));
    EXPECT_EQ(r.param[kMptParamVersion], 1.06004);
  }
  {
    SCOPED_TRACE("ImagineDepth");
    // The render object's update thread steps the manager in its own mode:
    // it is held while the mode the rebuild sets is read.
    render->Pause(1);
    ASSERT_TRUE(orvtest::PollUntil([&] { return render->GetUpdateState() == MPT_UPDATE_HELD; }));
    udxpp.store(100.0);
    udzpp.store(50.0);
    double xScale0 = 0;
    engine->GetExtraDataParams(nullptr, &xScale0, nullptr, nullptr, nullptr, nullptr, nullptr);
    r = Current();
    const int levels0 = engine->Fake()->levels;
    r.param[kMptParamImagineDepth] = 2;
    EXPECT_EQ(engine->SetParam(&r), 0);
    EXPECT_EQ(engine->cacheShift, 2);
    EXPECT_EQ(engine->Fake()->levels, levels0 + 2);
    EXPECT_EQ(Current().param[kMptParamMaxDepth], levels0 + 2);
    EXPECT_DOUBLE_EQ(udxpp.load(), 400.0);
    EXPECT_DOUBLE_EQ(udzpp.load(), 200.0);
    EXPECT_EQ(render->GetManager()->GetCurrentMode(), 1);
    EXPECT_DOUBLE_EQ(Current().param[kMptParamMaxHorizonDist], 28000.0 * mpp * std::ldexp(1.0, 9 - 2));
    int shift = 0;
    double xScale = 0;
    engine->GetExtraDataParams(nullptr, &xScale, nullptr, nullptr, nullptr, nullptr, &shift);
    EXPECT_EQ(shift, 2);
    EXPECT_DOUBLE_EQ(xScale, 4 * xScale0);
    render->Pause(0);
  }
}

// The stored ids and what each change does, one id changed per row: the
// sky colour, front and alpha, the matrix flag, the horizon distance (the
// flat map's horizon level and pixel size, id 9), the globe feedback, the
// video list, the transfer cap (clamped into 32 bits for the manager) and
// the fog colour's packed bytes.
TEST_F(EngineTest, StoredIdsTable) {
  Open(false);
  const double mpp = engine->Value(kMptParamMetersPerPixel);
  struct tRow {
    int id;
    double value;
  };
  const tRow rows[] = {{kMptParamSkyColor, 0x204080},     {kMptParamSkyFront, 5000},     {kMptParamSkyAlpha, 3},
                       {kMptParamMatrix, 1},              {kMptParamHorizonDist, 90000}, {kMptParamGlobeFeedback, 1},
                       {kMptParamVideoList, 7},           {kMptParamMaxTransferRate, -5}, {kMptParamMaxTransferRate, 5e9},
                       {kMptParamMaxTransferRate, 1234.7}, {kMptParamFogColor, 0x12345678}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "id " << row.id << " = " << row.value);
    _MPTPARAMSTRUCT r = Current();
    r.param[row.id] = row.value;
    ASSERT_EQ(engine->SetParam(&r), 0);
    const _MPTPARAMSTRUCT back = Current();
    EXPECT_EQ(back.param[row.id], row.value) << "read back";
    for (int id : {kMptParamSkyColor, kMptParamMatrix, kMptParamHorizonDist, kMptParamGlobeFeedback, kMptParamVideoList,
                   kMptParamMaxTransferRate, kMptParamFogColor})
      if (id != row.id) {
        EXPECT_EQ(back.param[id], r.param[id]) << "id " << id << " unchanged";
      }
    if (row.id == kMptParamMaxTransferRate) {
      const double want = row.value < 0 ? 0 : row.value > 4294967295.0 ? 4294967295.0 : std::trunc(row.value);
      EXPECT_EQ(render->GetManager()->GetMaxTransferRate(), want);
    }
    if (row.id == kMptParamFogColor) {
      EXPECT_EQ(engine->GetPackedSkyColour(), 0x345678);
    }
    if (row.id == kMptParamHorizonDist) {
      const int lvl = int(std::floor(std::log2(90000 / mpp / 28000) + 0.5)) + engine->GetSubLevelShift();
      EXPECT_EQ(engine->GetHorizonLevel(), -lvl);
      EXPECT_DOUBLE_EQ(back.param[kMptParamHorizonPixel], std::ldexp(1.0, lvl) / engine->GetPixelsPerMetre());
    }
  }
}

// ImagineDepth sizes the cache's levels, its hash and its block positions:
// the largest value that keeps the picture's larger side times 2^S below
// 2^31 is taken (flat 1024 pixels: 20; globe 2048: 19, where database
// levels + S alone would allow 21 and the last column of level 24 would
// start at 2^31); any value past it, negative or not a number refuses the
// record and changes nothing.
class ImagineDepthBound : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ImagineDepthBound, PastTheLargestSafeValueIsRefused) {
  const bool globe = GetParam();
  Open(globe);
  CBlockCacheManager* manager = render->GetManager();
  const int dbLevels = manager->GetLevelCount();
  ASSERT_EQ(std::max(manager->GetPicturePixels(false), manager->GetPicturePixels(true)), globe ? 2048u : 1024u);
  const double largest = globe ? 19 : 20;
  ASSERT_LT(largest, CMPTEngine::kMaxCacheLevels - dbLevels) << "the level count alone would allow more";
  struct {
    double value;
    int rc;
  } cases[] = {{largest + 1, -32}, {1e9, -32}, {-1, -32}, {std::nan(""), -32}, {largest + 0.5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ImagineDepth " << c.value);
    _MPTPARAMSTRUCT before = Current(), r = before;
    const int restarts = engine->restarts, shift = engine->cacheShift;
    r.param[kMptParamImagineDepth] = c.value;
    r.param[kMptParamQuality] = 77;  // changed with it: kept only when the record is taken
    EXPECT_EQ(engine->SetParam(&r), c.rc);
    const _MPTPARAMSTRUCT after = Current();
    if (c.rc != 0) {
      EXPECT_EQ(engine->restarts, restarts);
      EXPECT_EQ(engine->cacheShift, shift);
      EXPECT_EQ(engine->GetSubLevelShift(), shift);
      for (int id = 0; id < 40; ++id) EXPECT_EQ(after.param[id], before.param[id]) << "id " << id;
    } else {
      EXPECT_EQ(engine->cacheShift, int(largest));
      EXPECT_EQ(after.param[kMptParamMaxDepth], dbLevels + int(largest));
      EXPECT_EQ(after.param[kMptParamQuality], 77);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, ImagineDepthBound, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Globe" : "Flat"); });

// The matrix is accepted and changes nothing; Load with no name hands out
// the manager's extra-data layers, with a name nothing; Unload does nothing.
TEST_F(EngineTest, MatrixLoadAndUnload) {
  Open(false);
  const _MPTPARAMSTRUCT before = Current();
  _MPTMATRIX m{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  EXPECT_EQ(engine->SetMatrix(&m), 0);
  EXPECT_EQ(engine->SetMatrix(nullptr), 0);
  const _MPTPARAMSTRUCT after = Current();
  for (int id = 0; id < kMptParamCount; ++id) EXPECT_EQ(after.param[id], before.param[id]) << id;
  void* out = nullptr;
  EXPECT_EQ(engine->Load(&out, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(out, &render->GetManager()->GetExtraDataLayers());
  void* kept = &m;
  char name[] = "layer";
  EXPECT_EQ(engine->Load(&kept, name, nullptr, nullptr), 0);
  EXPECT_EQ(kept, &m);
  EXPECT_EQ(engine->Unload(out), 0);
}

// A cache that grew on its own reports its count: the memory-cache
// parameter follows.
TEST_F(EngineTest, ACacheThatGrewUpdatesTheMemoryCacheParameter) {
  Open(false);
  ASSERT_TRUE(engine->Fake()->onEnlarged);
  engine->Fake()->onEnlarged(900);
  EXPECT_EQ(Current().param[kMptParamMemoryCache], 900);
  EXPECT_EQ(engine->restarts, 1) << "no rebuild";
}

void AfterDecompress(void*, int, int, int) {}
void RemoveBlock(int, int, int, int) {}
int AddExtraData(_ExtraDataCBStruct*) { return 0; }
void RemoveExtraData(tJPEGCacheBlock*) {}

// Each callback setter fills its named holder and reaches the present
// cache; a cache made later (a rebuild) is handed all four holders.
TEST_F(EngineTest, CallbackSettersFillTheirHoldersAndEveryNewCacheTakesThem) {
  Open(false);
  ASSERT_EQ(engine->SetStaticImageCB(&AfterDecompress), 0);
  ASSERT_EQ(engine->SetRemoveBlockCB(&RemoveBlock), 0);
  ASSERT_EQ(engine->SetAddExtraDataCB(&AddExtraData), 0);
  ASSERT_EQ(engine->SetRemoveExtraDataCB(&RemoveExtraData), 0);
  EXPECT_EQ(pAfterDecompressCallBack, &AfterDecompress);
  EXPECT_EQ(pRemoveBlockCallBack, &RemoveBlock);
  EXPECT_EQ(pAddExtraDataCB, &AddExtraData);
  EXPECT_EQ(pRemoveExtraDataCB, &RemoveExtraData);
  const auto handed = [](const tEngineCacheCallBacks& c) {
    EXPECT_EQ(c.afterDecompress, &AfterDecompress);
    EXPECT_EQ(c.removeBlock, &RemoveBlock);
    EXPECT_EQ(c.addExtraData, &AddExtraData);
    EXPECT_EQ(c.removeExtraData, &RemoveExtraData);
  };
  {
    SCOPED_TRACE("the present cache");
    handed(engine->Fake()->callbacks);
  }
  _MPTPARAMSTRUCT r = Current();
  r.param[kMptParamImagineDepth] = 1;
  ASSERT_EQ(engine->SetParam(&r), 0);
  ASSERT_EQ(engine->restarts, 2);
  {
    SCOPED_TRACE("the rebuilt cache");
    handed(engine->Fake()->callbacks);
  }
  CMPTEngine::ResetEngineCallBacks();
  EXPECT_EQ(pAfterDecompressCallBack, nullptr);
  EXPECT_EQ(pRemoveExtraDataCB, nullptr);
}

TEST_F(EngineTest, OnAGlobeTheHorizonIdIsFixed) {
  Open(true);
  _MPTPARAMSTRUCT r = Current();
  EXPECT_EQ(r.param[kMptParamMaxHorizonDist], 63781370.0);
  EXPECT_EQ(r.param[kMptParamHorizonPixel], 1.0);
}

TEST_F(EngineTest, RenderStateAcceptsOnlyItsRanges) {
  Open(false);
  struct {
    int mode, value, rc;
  } cases[] = {{0, 0, 0}, {1, 1000, 0}, {2, 0, 0}, {0, 1001, -32}, {1, -1, -32}, {2, 1, -32}, {3, 0, -32}, {-1, 0, -32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << " " << c.value);
    EXPECT_EQ(engine->SetRenderState(c.mode, c.value), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(engine->GetRenderValue(c.mode), c.value);
    }
  }
}

TEST_F(EngineTest, BlockIndexGoesToTheCacheAndNeedsOne) {
  Open(false);
  int index = 0;
  char channels[] = "C032";
  EXPECT_EQ(engine->GetBlockIndex(64, 128, 1, 0x55, channels, &index), 0);
  EXPECT_EQ(index, 5);
  ASSERT_EQ(engine->Fake()->indexAsked.size(), 1u);
  EXPECT_EQ(std::get<3>(engine->Fake()->indexAsked[0]), "C032");
  engine->UnInit();
  EXPECT_EQ(engine->GetBlockIndex(64, 128, 1, 0, channels, &index), -23);
}

TEST_F(EngineTest, ExtraDataParamsDescribeTheGrid) {
  Open(false);
  double xb, xs, yb, ys, unit, offset;
  int shift = -1;
  ASSERT_EQ(engine->GetExtraDataParams(&xb, &xs, &yb, &ys, &unit, &offset, &shift), 0);
  // A database point maps onto the engine's pixel as the viewpoint does.
  _MPTVIEWPOINT at{123.0, 0, 456.0, 0, 0, 0};
  double px = 0, py = 0;
  engine->SetViewpointXZ(&at, &px, &py);
  EXPECT_DOUBLE_EQ(xb + xs * at.x, px);
  EXPECT_DOUBLE_EQ(yb + ys * at.y, py);
  EXPECT_DOUBLE_EQ(unit, 65536.0 / std::ldexp(1.0, YDIV) / engine->GetPixelsPerMetre());
  EXPECT_EQ(shift, 0);
  // The manager's block estimate maps polygons with the same parameters: the
  // whole extent of 1024 x 1024 one-metre pixels gives 24 + 8 + 3 + 1 blocks
  // from the finest level up; without the engine, nothing.
  _MPTPOLYGON extent = {0, nullptr, 1.0};
  EXPECT_EQ(GetBlockManager()->CalculateNumBlocksInPolygons(1, &extent), 36);
  engine.reset();
  EXPECT_EQ(GetBlockManager()->CalculateNumBlocksInPolygons(1, &extent), 0);
  render.reset();
  CTestEngine lone;
  EXPECT_EQ(lone.GetExtraDataParams(&xb, &xs, &yb, &ys, &unit, &offset, &shift), -23);
}

// The average counts only the samples taken: on a network source it is the
// mean of the frames' throughputs, of the last 50 once the ring is full
// (its untouched entries, -1, are left out before that). A local source
// always reports 0, whatever the manager's throughput.
TEST_F(EngineTest, TransferRateAveragesOnlyTheSamplesTaken) {
  Open(false);
  // Frame i (from 1) samples 100 x i bytes a second.
  for (int i = 1; i <= 60; ++i) engine->throughputs.push_back(100.0 * i);
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "network" : "local");
    GetBlockManager()->SetICMParam(ICMPARAM_NETWORK, 0, reinterpret_cast<void*>(INT_PTR{network}));
    ASSERT_EQ(GetBlockManager()->IsNetwork(), network ? 1 : 0);
    engine->throughputsTaken = 0;
    // After 1, 3, 50 and 60 frames: the mean of 100 x (1..n), the ring's
    // last 50 at 60 (frames 11 to 60).
    const struct {
      int frames;
      double mean;
    } rows[] = {{1, 100}, {3, 200}, {50, 2550}, {60, 3550}};
    int done = 0;
    for (const auto& r : rows) {
      for (; done < r.frames; ++done) engine->CalculateThroughPut();
      const double want = network ? r.mean : 0.0;
      EXPECT_DOUBLE_EQ(engine->GetAverageRate(), want) << r.frames << " frames";
      EXPECT_DOUBLE_EQ(Current().param[kMptParamActualTransferRate], want) << r.frames << " frames";
    }
  }
}

// The stand-in engine's viewpoints: the real engine gives the same pixels.
struct tViewCase {
  const char* name;
  bool globe;
  _MPTVIEWPOINT at;
};
void PrintTo(const tViewCase& c, std::ostream* os) { *os << c.name; }

class EngineViewpointTest : public EngineTest, public ::testing::WithParamInterface<tViewCase> {};

TEST_P(EngineViewpointTest, SameAsTheStandIn) {
  const tViewCase& c = GetParam();
  Open(c.globe);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  render->GetEngine()->SetViewpointXZ(&c.at, &sx, &sy);
  engine->SetViewpointXZ(&c.at, &ex, &ey);
  EXPECT_DOUBLE_EQ(ex, sx);
  EXPECT_DOUBLE_EQ(ey, sy);
  EXPECT_EQ(engine->GetSubLevelShift(), render->GetEngine()->GetSubLevelShift());
}

const tViewCase kViewCases[] = {
    {"globe_centre", true, {0, 1000, 0, 0, -90, 0}},
    {"globe_north_west", true, {-120.5, 1000, 45.25, 0, -90, 0}},
    {"globe_south_east", true, {179.9, 0, -89.9, 10, 20, 30}},
    {"flat_origin", false, {0, 10, 0, 0, -90, 0}},
    {"flat_inside", false, {300.5, 10, 700.25, 0, -45, 5}},
    {"flat_outside", false, {-50, 10, 2000, 0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Databases, EngineViewpointTest, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, AWholeGlobePolygonMarksEveryDecodedBlock) {
  Open(true);
  auto* cache = engine->Fake();
  // A level beyond the cache's count: the polygon test would refuse it, so
  // marking it shows the test was not asked.
  const int beyond = cache->Add(0, 0, cache->levels + 3);
  const int stale = cache->Add(1, 1, 2, 0x1 | 0x8);
  const int empty = cache->Add(2, 2, 2, 0);
  cache->records.push_back({});  // a free record
  const int a = cache->Add(5, 3, 0);
  const double all[] = {0, 0, 2e9, 0, 2e9, 1e9, 0, 1e9};
  cache->budget = 1;
  EXPECT_EQ(engine->RefreshPoly(all, 4, 1, 0, 0.0), 0);
  EXPECT_EQ(cache->records[beyond].heights, 0x8);
  EXPECT_EQ(cache->records[a].heights, 0x8);
  EXPECT_EQ(cache->records[a].finalDetail, 0);
  EXPECT_EQ(cache->records[a].colour, 0x1) << "heights were selected";
  EXPECT_EQ(cache->records[stale].heights, 0x9);
  EXPECT_EQ(cache->records[empty].heights, 0);
  EXPECT_EQ(cache->budget, 1 + 2 + 1);
}

TEST_F(EngineTest, ASmallPolygonMarksOnlyTheBlocksItTouches) {
  Open(false);
  auto* cache = engine->Fake();
  const int under = cache->Add(1, 1, 0, 0x1 | 0x2);
  const int far = cache->Add(10, 10, 0, 0x1);
  const int coarse = cache->Add(0, 0, 1, 0x1);  // covers pixels 0..127
  const double square[] = {70, 70, 90, 70, 90, 90, 70, 90};
  EXPECT_EQ(engine->RefreshPoly(square, 4, 1, 0x1000 | 0x10 | 0x2, 0.0), 0);
  EXPECT_EQ(cache->records[under].colour, 0x1 | 0x2 | 0x8) << "kept, with the stale mark added";
  EXPECT_EQ(cache->records[under].finalDetail, 1);
  EXPECT_EQ(cache->records[coarse].colour, 0x9);
  EXPECT_EQ(cache->records[far].colour, 0x1);
  EXPECT_EQ(cache->budget, 150) << "the budget already covers two blocks";
  EXPECT_EQ(poly_rect[0], 70);
  EXPECT_EQ(poly_rect[3], 90);
}

struct tInsideCase {
  const char* name;
  int bx, by, level;
  std::vector<double> points;
  int closed;
  double width;
  int expected;
};

TEST(BlockInsidePolygon, Table) {
  const tInsideCase cases[] = {
      {"vertex_inside", 1, 1, 0, {70, 70, 300, 300, 300, 70}, 1, 0, 1},
      {"segment_crosses", 1, 1, 0, {0, 100, 300, 100}, 0, 0, 1},
      {"boxes_apart", 5, 5, 0, {0, 0, 10, 10}, 0, 0, 0},
      {"block_inside_polygon", 2, 2, 0, {0, 0, 1000, 0, 1000, 1000, 0, 1000}, 1, 0, 1},
      {"same_as_open_line", 2, 2, 0, {0, 0, 1000, 0, 1000, 1000, 0, 1000}, 0, 0, 0},
      {"short_of_the_widened_block", 1, 0, 0, {0, 10, 58, 10, 58, 500}, 0, 4, 0},
      {"widened_reach", 1, 0, 0, {0, 10, 58, 10, 58, 500}, 0, 12, 1},
      {"coarse_block", 0, 0, 2, {200, 200, 220, 220}, 0, 0, 1},
      {"level_beyond", 0, 0, 4, {10, 10, 20, 20}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double box[4] = {1e38, 1e38, -1e38, -1e38};
    const int n = static_cast<int>(c.points.size() / 2);
    for (int i = 0; i < n; ++i) {
      box[0] = std::min(box[0], c.points[2 * i]);
      box[1] = std::min(box[1], c.points[2 * i + 1]);
      box[2] = std::max(box[2], c.points[2 * i]);
      box[3] = std::max(box[3], c.points[2 * i + 1]);
    }
    EXPECT_EQ(BlockInsidePolygonAt(4, c.bx, c.by, c.level, box, c.points.data(), n, c.closed, c.width), c.expected);
  }
}

// The widened rectangle of the last block tested is kept, corner by corner:
// block (1, 2) of level 1 spans 128..256 by 256..384, widened by 6 / 2 + 2.
TEST(BlockInsidePolygon, KeepsTheLastBlockRectangle) {
  const double points[] = {0, 0, 10, 10};
  const double box[] = {0, 0, 10, 10};
  BlockInsidePolygonAt(4, 1, 2, 1, box, points, 2, 0, 6);
  const double want[8] = {123, 251, 261, 251, 261, 389, 123, 389};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(BlockPoly[i], want[i]) << i;
  // A level beyond the cache's is refused before any rectangle is made.
  BlockInsidePolygonAt(4, 0, 0, 4, box, points, 2, 0, 0);
  EXPECT_EQ(BlockPoly[0], 123);
}

TEST_F(EngineTest, HeightsMapTakesTheGridSamples) {
  Open(false);
  auto* cache = engine->Fake();
  const int b = cache->Add(0, 0, 0);
  for (int i = 0; i < 32 * 32; ++i) cache->records[b].grid[i] = float(i);
  // Pixel 2..9 in x and y at level 0, a database unit per pixel scale.
  const double mpp = engine->Value(kMptParamMetersPerPixel);
  double xb, xs, yb, ys;
  engine->GetExtraDataParams(&xb, &xs, &yb, &ys, nullptr, nullptr, nullptr);
  _MPTHEIGHTMAP map{};
  map.centerX = (6.0 - xb) / xs;
  map.centerY = (6.0 - yb) / ys;
  map.spacing = mpp / 2;
  map.width = 8 * mpp;
  map.depth = 8 * mpp;
  ASSERT_EQ(engine->GetHeightsMap(&map), 0);
  EXPECT_EQ(map.actualSpacing, mpp);
  ASSERT_EQ(map.columns, 8);
  ASSERT_EQ(map.rows, 8);
  ASSERT_NE(map.samples, nullptr);
  // Cell (c, r) is pixel (2 + c, 2 + r): grid sample ((2 + r) / 2, (2 + c) / 2).
  EXPECT_EQ(map.samples[0], float(1 * 32 + 1));
  EXPECT_EQ(map.samples[3 * 8 + 5], float(((2 + 3) / 2) * 32 + (2 + 5) / 2));
  engine->ReleaseHeightsMap(&map);
  EXPECT_EQ(map.samples, nullptr);

  map.centerX = (-5000.0 - xb) / xs;
  EXPECT_EQ(engine->GetHeightsMap(&map), -32) << "outside the database";
}

// A height map of more samples than a buffer may hold is refused, not
// allocated (or left unallocated with success) and walked cell by cell.
TEST_F(EngineTest, AHeightsMapBeyondTheBoundIsRefused) {
  Open(false);
  const double mpp = engine->Value(kMptParamMetersPerPixel);
  double xb, xs, yb, ys;
  engine->GetExtraDataParams(&xb, &xs, &yb, &ys, nullptr, nullptr, nullptr);
  // An extent of 10^6 pixels a side, and a map over all of it at one sample
  // a pixel: 10^12 samples.
  const double side = 1e6 * mpp;
  engine->SetExtent((-xb) / xs, (-yb) / ys, (side - xb) / xs, (side - yb) / ys);
  _MPTHEIGHTMAP map{};
  map.centerX = (side / 2 - xb) / xs;
  map.centerY = (side / 2 - yb) / ys;
  map.spacing = mpp;
  map.width = std::fabs(side / xs);
  map.depth = std::fabs(side / ys);
  EXPECT_EQ(engine->GetHeightsMap(&map), -32);
  EXPECT_EQ(map.samples, nullptr);
  EXPECT_EQ(map.columns, 0);
  EXPECT_EQ(map.rows, 0);
  engine->ReleaseHeightsMap(&map);
}

// The disk-cache size: NaN is corrected to the least size and stored, so a
// repeated NaN does not open the cache again; a size beyond a long long
// reaches the cache saturated.
TEST_F(EngineTest, ADiskCacheSizeOfNaNOrPastALongLongIsCorrected) {
  Open(false);
  g_DiskCacheSizes.clear();
  _MPTPARAMSTRUCT r = Current();
  r.param[kMptParamDiskCache] = 1e300;
  engine->SetParam(&r);
  ASSERT_EQ(g_DiskCacheSizes.size(), 1u);
  EXPECT_EQ(g_DiskCacheSizes.back(), std::numeric_limits<long long>::max());
  for (int round = 0; round < 3; ++round) {
    r = Current();
    r.param[kMptParamDiskCache] = std::nan("");
    engine->SetParam(&r);
    EXPECT_EQ(r.param[kMptParamDiskCache], 1024000);
  }
  EXPECT_EQ(g_DiskCacheSizes, (std::vector<long long>{std::numeric_limits<long long>::max(), 1024000}))
      << "opened once for the NaN";
}

}  // namespace
}  // namespace mpt_engine_test
