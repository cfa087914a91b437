// The engine's terrain functions: each forwards to the terrain engine in
// g_pMPTEngine and answers -24 without one (also when the engine is the
// stand-in of the tools without GL); the engine's disk-cache size reaches
// MPTDiskCacheOpen once the engine is connected.
#include <gtest/gtest.h>

#include <string>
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

namespace {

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

TEST(MPTEngineApi, WithoutATerrainEngineEveryCallAnswersMinus24) {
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
  }
  g_pMPTEngine = nullptr;
}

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
  EXPECT_EQ(engine.calls,
            (std::vector<std::string>{"Render", "DrawPrimitive", "SetFrontBackClip", "GetFrontBackClip", "ScreenToWorld"}));
  EXPECT_EQ(MPTTerrainEngine(), &engine);
  g_pMPTEngine = nullptr;
}

TEST(MPTEngineApi, TheDiskCacheSizeReachesMPTDiskCacheOpen) {
  streamtest::InstallTestReader();
  streamtest::ShortenTimings();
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
  MPTConnectEngine();
  {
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
  CMPTEngine::SetDiskCacheOpen(nullptr);
  EXPECT_EQ(MPTDeleteInstance(), 0);
}

}  // namespace
