// The fixed cost of the engine's frame: RenderScene over empty visual-object
// managers in every slot that can hold one (sky, terrain, models, meshes,
// primitives, painted primitives, buildings, building meshes, painted
// buildings, labels, shadow) against the graphics manager's own frame steps
// called bare (BeforeRender, the tile visibility pass, AfterRender), on the
// same manager, drawing into one 256 x 256 offscreen context. The graphics
// manager starts the frame as the OpenGL world does (clear colour and depth
// to the sky colour); each iteration ends with glFinish, where the view's
// buffer swap would wait for the frame.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchGlContext.h"
#include "bench/support/BenchRatio.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/visual/VisualRoles.h"
#include "platform/agl/Agl.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

constexpr int kSize = 256;

struct tContext : orvbench::BenchGlContext {
  tContext() : BenchGlContext("bench_scene", kSize, kSize) {
    glViewport(0, 0, kSize, kSize);
  }
};

// Draws through the visual objects; starts the frame with the sky-colour clear.
class CFrameGraphicsManager : public orvtest::CNullGraphicsManager {
 public:
  int BeforeRender(void*, int) override {
    BeforeRenderBase();
    glClearColor(Channel(16), Channel(8), Channel(0), Channel(24));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return 0;
  }
  int AfterRender() override { return AfterRenderBase(); }
  int IsUsingUvis() override { return 0; }

 private:
  float Channel(int shift) const { return ((m_SkyColor >> shift) & 0xFF) / 255.0f; }
};

// An empty sky and terrain: their frame operations do nothing.
class CEmptySky : public UvisObj, public ISkyVisual {
 public:
  CEmptySky() : UvisObj(1) {}
  void CalculateBackgroundColor() override {}
  void DrawLensFlare() override {}
};

class CEmptyTerrain : public UvisObj, public ITerrainVisual {
 public:
  CEmptyTerrain() : UvisObj(1) {}
  int RenderVoxelTerrain(const tFrameContext&) override { return 0; }
};

struct tScene {
  tScene() {
    gm.SetView(kSize, kSize, 1.0);
    gm.m_PolygonalEngine = 1;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
    const _MPTVIEWPOINT vp = {512, 300, 512, 0, 30, 0};
    gm.MoveInWorld(&vp, nullptr);
    g_pGraphicsManager = &gm;
    CLomixObjectsManager::SetVisualMaker(kVisualSky, [] { return new CEmptySky; });
    CLomixObjectsManager::SetVisualMaker(kVisualTerrain, [] { return new CEmptyTerrain; });
    for (tVisualType t = 1; t < kVisualSlots; ++t) objects.CreateVisualObject(t);
  }
  tContext gl;
  CFrameGraphicsManager gm;
  CLomixObjectsManager objects;
};

tScene& Scene() {
  static tScene scene;
  return scene;
}

void BM_RenderScene(benchmark::State& state) {
  tScene& s = Scene();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.objects.RenderScene(nullptr));
    glFinish();
  }
}
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMicrosecond);

void BM_BareFrame(benchmark::State& state) {
  tScene& s = Scene();
  CGraphicsManager& gm = s.gm;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gm.BeforeRender(nullptr, 1));
    gm.CheckTileVisible(nullptr, 2);
    benchmark::DoNotOptimize(gm.AfterRender());
    glFinish();
  }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The software rasteriser clears on the calling thread: both sides then
  // measure the same work without the wake-ups of its worker threads, which
  // on a busy machine swamp the difference measured here.
  setenv("LP_NUM_THREADS", "0", 0);
  return orvbench::RunWithRatios(argc, argv,
                                 {{"frame with empty managers", "BM_RenderScene", "BM_BareFrame",
                                   "the graphics manager's bare frame steps"}});
}
