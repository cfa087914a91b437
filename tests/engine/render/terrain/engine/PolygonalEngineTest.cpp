// The polygonal engine's frame with recording doubles for the cache, the
// earth model and the drawer, on databases from the builder: the unchanged
// viewpoint, the viewport with the aspect, the disk error, height queries,
// lights across a rebuilt cache and the synchronous fill.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/terrain/engine/MPTPolygonalEngine.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/render/terrain/engine/EngineTestDb.h"
#include "tests/engine/render/terrain/engine/EngineTestDoubles.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"

using enginetest::CFakeEngineCache;

namespace polygonal_engine_test {
namespace {

class CFakeModel : public IEngineTerrainModel {
 public:
  void Init(IEngineBlockCache* c) override { caches.push_back(c); }
  int CreateModel(_MPTVIEWPOINT*) override {
    if (++builds >= completeAfter && completeCache != nullptr) completeCache->resolution = 100;
    return 0;
  }
  double* GetCameraPositionMeter() override { return camera; }
  void SetViewport(unsigned short w, unsigned short h) override { viewports.push_back({w, h}); }
  void SetQuality(double) override {}
  void SetZoom(float) override {}
  void SetFrontBackClip(double, double) override {}
  void GetFrontBackClip(double*, double*) override {}
  void GetFrontBackFloat(float*, float*) override {}
  int ScreenToWorld(double*, double*) override { return -20; }
  double GetHeight(double, double) override { return modelHeight; }
  int GetDataFromDisk(int on) override { return fromDisk.push_back(on), 0; }
  int RefreshVertexDevice(int) override { return 0; }
  int SetTextureFadeIn(int) override { return 0; }
  void* SetVideoObjectList(void*) override { return nullptr; }
  int GetVideoIntersect(double*, void**) override { return 0; }
  void SetRefreshFrame() override {}
  void SetFrameRate(double) override {}
  void SetRenderState(int, int) override {}

  double camera[3] = {0, 0, 0};
  int builds = 0;
  int completeAfter = std::numeric_limits<int>::max();  // builds after which the view is complete
  CFakeEngineCache* completeCache = nullptr;             // whose resolution then becomes 100
  double modelHeight = -99999.0;
  std::vector<std::pair<int, int>> viewports;
  std::vector<IEngineBlockCache*> caches;
  std::vector<int> fromDisk;
};

class CFakeDrawer : public IEngineTerrainDrawer {
 public:
  void GetViewportSize(int* w, int* h) override {
    *w = 640;
    *h = 480;
  }
  void SetTriangleList(int) override {}
  void SetLight(double r, double, double, int) override { lights.push_back(r); }
  void SetLightPosition(double, double, double) override {}
  void SetCameraLookAt(float, float, float, float, float, float) override {}
  void DrawModel(double*, IEngineTerrainModel*) override {}
  std::vector<double> lights;
};

class PolygonalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streamtest::InstallTestReader();
    streamtest::ShortenTimings();
    ResetEngineGlobals();
    ResetRenderTimings();
    render = std::make_unique<CMPTRender>();
    render->SetTerrainGM(HeadlessTerrainGM());
  }
  void TearDown() override {
    engine.reset();
    render.reset();
    ResetRenderTimings();
  }
  void Open(bool globe) {
    ASSERT_NO_FATAL_FAILURE(enginetest::OpenTestDb(*render, dir, globe, &db));
    tPolygonalParts parts;
    parts.makeCache = [this](const tEngineCacheShape& s) {
      shapes.push_back(s);
      auto c = std::make_unique<CFakeEngineCache>(s.levels + s.shift, s.shift, 2048u << s.shift);
      cache = c.get();
      return c;
    };
    parts.makeModel = [this](IEngineBlockCache*, int) {
      auto m = std::make_unique<CFakeModel>();
      model = m.get();
      return m;
    };
    parts.renderDataStep = [this] { return ++steps, idleSteps ? 0 : render->RenderDataStep(0, 0, 2); };
    parts.pause = [this](int on) { return render->Pause(on); };
    parts.drawer = &drawer;
    engine = std::make_unique<CMPTPolygonalEngine>(0, parts);
    ASSERT_EQ(engine->Init(300), 0);
  }
  _MPTPARAMSTRUCT Current() {
    _MPTPARAMSTRUCT r;
    engine->GetParam(&r);
    r.param[kMptParamRefresh] = 0;
    return r;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::unique_ptr<CMPTRender> render;
  std::unique_ptr<CMPTPolygonalEngine> engine;
  std::vector<tEngineCacheShape> shapes;
  CFakeEngineCache* cache = nullptr;
  CFakeModel* model = nullptr;
  CFakeDrawer drawer;
  int steps = 0;
  bool idleSteps = false;  // the render-data step finds nothing to read
};

TEST_F(PolygonalTest, InitMakesTheCacheAndTheModelAtTheDrawersSize) {
  Open(true);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].blocks, 300);
  EXPECT_EQ(shapes[0].spares, shapes[0].levels) << "a globe keeps one spare record a level";
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->viewports, (std::vector<std::pair<int, int>>{{640, 480}}));
}

TEST_F(PolygonalTest, TheSecondFrameWithTheSameViewpointIsUnchanged) {
  Open(false);
  _MPTVIEWPOINT vp{100, 50, 100, 0, -90, 0};
  _MPTWORKSURFACE ws{0, 0, 640, 480};
  EXPECT_EQ(engine->Render(&vp, &ws), 0);
  EXPECT_EQ(cache->unchanged, 0);
  EXPECT_EQ(engine->Render(&vp, &ws), 0);
  EXPECT_EQ(cache->unchanged, 1);
  vp.yaw = 1;
  engine->Render(&vp, &ws);
  EXPECT_EQ(cache->unchanged, 0);
  EXPECT_EQ(cache->updates, 3);
  EXPECT_EQ(model->builds, 3);
}

TEST_F(PolygonalTest, AViewportChangeResizesTheModelWithTheAspect) {
  Open(false);
  _MPTPARAMSTRUCT r = Current();
  r.param[kMptParamAspect] = 1.5;
  engine->SetParam(&r);
  _MPTVIEWPOINT vp{100, 50, 100, 0, -90, 0};
  _MPTWORKSURFACE ws{0, 0, 1000, 500};
  engine->Render(&vp, &ws);
  EXPECT_EQ(model->viewports.back(), (std::pair<int, int>{1500, 500}));
  const size_t n = model->viewports.size();
  engine->Render(&vp, &ws);
  EXPECT_EQ(model->viewports.size(), n) << "the same size does nothing";
}

// An aspect beyond an int's range (a stretch of 0 makes it infinite) or
// below 0 gives the model the nearest width its 16 bits hold; a height query
// with an infinite spacing finds no level rather than overflowing.
TEST_F(PolygonalTest, AnAspectOrSpacingOutOfRangeIsHeldWithinRange) {
  Open(false);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double aspect;
    int width;
  } cases[] = {{inf, 0xFFFF}, {1e12, 0xFFFF}, {-inf, 0}, {-3, 0}, {std::nan(""), 0}, {2, 2000}};
  int height = 500;
  for (const auto& c : cases) {
    _MPTPARAMSTRUCT r = Current();
    r.param[kMptParamAspect] = c.aspect;
    engine->SetParam(&r);
    _MPTVIEWPOINT vp{100, 50, 100, 0, -90, 0};
    _MPTWORKSURFACE ws{0, 0, 1000, ++height};  // a new size: the model is resized
    engine->Render(&vp, &ws);
    ASSERT_FALSE(model->viewports.empty());
    EXPECT_EQ(model->viewports.back(), (std::pair<int, int>{c.width, height})) << "aspect " << c.aspect;
  }
  _MPTVIEWPOINT vp{300, 0, -700, 0, 0, 0};
  double h = 5, cell = 0;
  int level = -1;
  EXPECT_EQ(engine->GetHeightWithDepth(&vp, &h, 1, inf, &level, &cell), 7);
  EXPECT_EQ(h, 5);
}

TEST_F(PolygonalTest, ADiskErrorIsReturnedOnceAndCleared) {
  Open(false);
  _MPTVIEWPOINT vp{100, 50, 100, 0, -90, 0};
  _MPTWORKSURFACE ws{0, 0, 640, 480};
  // The update thread of a local source clears a read error itself by
  // opening the file again: it is held while the error is set.
  render->Pause(1);
  ASSERT_TRUE(streamtest::PollUntil([this] { return render->GetUpdateState() == MPT_UPDATE_HELD; }, 10000));
  render->GetManager()->SetErrorCode(-6);
  EXPECT_EQ(engine->Render(&vp, &ws), -6);
  EXPECT_EQ(render->GetManager()->GetErrorCode(), 0);
  EXPECT_EQ(engine->Render(&vp, &ws), 0);
}

TEST_F(PolygonalTest, HeightKindZeroClimbsWithoutDecoding) {
  Open(false);
  // The point's pixel, and a block with heights only at level 2.
  _MPTVIEWPOINT vp{300, 0, -700, 0, 0, 0};
  double px = 0, py = 0;
  engine->SetViewpointXZ(&vp, &px, &py);
  ASSERT_GT(px, 0) << py;
  ASSERT_GT(py, 0) << px;
  const auto x = static_cast<uint32_t>(px), y = static_cast<uint32_t>(py);
  const int b = cache->Add(int((x >> 2) / 64), int((y >> 2) / 64), 2);
  cache->records[b].grid[((y >> 3) & 31) * 32 + ((x >> 3) & 31)] = 42.5f;
  double height = 0, cell = 0;
  int level = -1;
  EXPECT_EQ(engine->GetHeightWithDepth(&vp, &height, 0, 0.0, &level, &cell), 0);
  EXPECT_EQ(height, 42.5);
  EXPECT_EQ(level, 2);
  EXPECT_DOUBLE_EQ(cell, 4.0 / engine->GetPixelsPerMetre());
  EXPECT_EQ(cache->decodes, 0);
  ASSERT_EQ(cache->tried.size(), 3u) << "levels 0, 1 and 2";

  cache->records.clear();
  height = 5;
  EXPECT_EQ(engine->GetHeightWithDepth(&vp, &height, 0, 0.0, &level, &cell), 7);
  EXPECT_EQ(height, 5) << "left unchanged";
  EXPECT_EQ(cache->decodes, 0);
  EXPECT_EQ(engine->GetHeightWithDepth(&vp, &height, 2, 0.0, &level, &cell), 7);
  EXPECT_GT(cache->decodes, 0) << "kind 2 may decode";
}

TEST_F(PolygonalTest, HeightOnAGlobeWrapsLongitudeAndColatitude) {
  Open(true);
  cache->records.clear();
  _MPTVIEWPOINT a{-170, 0, 10, 0, 0, 0}, b{190, 0, 10, 0, 0, 0}, c{-170, 0, 190, 0, 0, 0};
  double h = 0;
  int level = 0;
  auto asked = [&](_MPTVIEWPOINT* vp) {
    cache->tried.clear();
    engine->GetHeightWithDepth(vp, &h, 0, 0.0, &level, nullptr);
    return cache->tried;
  };
  EXPECT_EQ(asked(&a), asked(&b));
  EXPECT_EQ(asked(&a), asked(&c)) << "colatitude -100 wraps to 80";
}

TEST_F(PolygonalTest, ANegativeLightIsNotReappliedAfterARebuild) {
  Open(false);
  auto rebuild = [&](double depth) {
    _MPTPARAMSTRUCT r = Current();
    r.param[kMptParamImagineDepth] = depth;
    engine->SetParam(&r);
  };
  engine->SetLight(0.5, 0.5, 0.5, 0);
  rebuild(1);
  EXPECT_EQ(drawer.lights, (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(model->caches.size(), 1u) << "the model takes the new cache";
  engine->SetLight(-1, -1, -1, 0);
  EXPECT_EQ(engine->IsLightSet(), 0);
  rebuild(2);
  EXPECT_EQ(drawer.lights.size(), 3u);
}

TEST_F(PolygonalTest, DataFromDiskFillsTheViewBeforeTheFrame) {
  Open(false);
  EXPECT_EQ(engine->GetDataFromDisk(1), 0);
  EXPECT_EQ(cache->dataFromDisk, 1);
  EXPECT_EQ(render->GetPaused(), 1);
  _MPTVIEWPOINT vp{100, 50, 100, 0, -90, 0};
  _MPTWORKSURFACE ws{0, 0, 640, 480};
  // The view never completes: the cap of 0 ms ends the fill after one pass.
  GetRenderTimings().dataFromDiskCapMs.store(0);
  EXPECT_EQ(engine->Render(&vp, &ws), 0);
  EXPECT_GT(steps, 0);
  EXPECT_EQ(cache->heightsLeft, 150) << "the budget is restored";
  EXPECT_EQ(model->fromDisk.back(), 1);
  // A complete view stops before any step.
  cache->resolution = 100;
  steps = 0;
  engine->Render(&vp, &ws);
  EXPECT_EQ(steps, 0);
  engine->GetDataFromDisk(0);
  EXPECT_EQ(render->GetPaused(), 0);
}

// Passes that find nothing to read take well under a millisecond each; their
// time still adds up to the cap, so a view that cannot complete ends the
// fill. The model completes the view after a bound of passes far beyond
// what the cap allows, so that a fill that ignores its cap ends too.
TEST_F(PolygonalTest, FastPassesOfAFillThatCannotCompleteReachTheCap) {
  Open(false);
  engine->GetDataFromDisk(1);
  model->completeAfter = 1000000;
  model->completeCache = cache;
  idleSteps = true;
  GetRenderTimings().dataFromDiskCapMs.store(2);
  _MPTVIEWPOINT vp{100, 50, 100, 0, -90, 0};
  _MPTWORKSURFACE ws{0, 0, 640, 480};
  EXPECT_EQ(engine->Render(&vp, &ws), 0);
  EXPECT_LT(model->builds, model->completeAfter) << "the fill ran until the view was made complete";
  EXPECT_LT(cache->resolution, 100);
  EXPECT_GT(steps, 0);
}

}  // namespace
}  // namespace polygonal_engine_test
