// The primitive manager's frame against plain references:
// - screen boxes of 10,000 primitives of 20 vertices filed in object tiles
//   against a plain loop projecting the same vertices with TransformVertex;
// - a frame of 2,000 filled 20-corner polygons drawn through the manager on
//   the OpenGL world offscreen against one glDrawArrays a polygon of the same
//   triangles with the same GL state, both ending in glFinish (timed by the
//   clock: the rasteriser works on threads of its own).
//
// The benchmark table gives each measure's mean over its own run. The ratio
// lines come from paired rounds after it: ours and the reference timed back
// to back, and the median of the rounds' ratios
// (bench/support/PairedRounds.h).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"
#include "tests/support/render/TestFrame.h"

namespace {

constexpr int kCorners = 20;

// A closed ring of kCorners corners about (cx, cz) at height 0.
std::vector<double> Ring(double cx, double cz, double radius) {
  std::vector<double> v;
  for (int i = 0; i < kCorners; ++i) {
    const double a = 2 * M_PI * i / kCorners;
    v.insert(v.end(), {cx + radius * std::cos(a), 0, cz + radius * std::sin(a)});
  }
  return v;
}

// The camera height above the ground, looking straight down.
void LookDown(CGraphicsManager& gm, double height) {
  std::memset(gm.m_Rot, 0, sizeof gm.m_Rot);
  gm.m_Rot[0][0] = 1;
  gm.m_Rot[1][2] = 1;
  gm.m_Rot[2][1] = -1;
  gm.m_Rot[3][3] = 1;
  gm.m_CamPos[0] = 0, gm.m_CamPos[1] = height, gm.m_CamPos[2] = 0;
}

// ---- Screen boxes ----

constexpr int kBoxPrimitives = 10000;

struct BoxScene {
  BoxScene() {
    g_pGraphicsManager = &gm;
    gm.m_PolygonalEngine = 1;
    gm.SetView(800, 600, 1);
    gm.m_pRenderDevice = &device;
    LookDown(gm, 100);
    gm.InitTiles(-256, 256, 256, -256, 0, 0);
    // Rings of 30 m on a 100 x 100 grid 1.5 m apart: each lies nearer than
    // twice its diagonal, so every vertex is projected.
    for (int i = 0; i < kBoxPrimitives; ++i) {
      const std::vector<double> v = Ring((i % 100 - 50) * 1.5, (i / 100 - 50) * 1.5, 30);
      CPrimitive* p = new CPrimitive(kCorners, v.data(), 0);  // 20 vertices
      prims.AddPrimitive(p, 0);
      all.push_back(p);
    }
    for (tTile* t = gm.m_pTileHead; t; t = t->next) t->visible = 1;
    if (gm.m_pTileRoot) gm.m_pTileRoot->visible = 1;
    prims.CalculateScreenBox(orvtest::FrameFor(gm, prims));  // heights resolved once
  }
  ~BoxScene() {
    prims.RemoveAllPrimitives();
    gm.m_pRenderDevice = nullptr;
    ResetGraphicsManagerGlobals();
  }

  orvtest::CNullGraphicsManager gm;
  orvtest::CRecordingRenderDevice device;
  PrimObj prims{1};
  std::vector<CPrimitive*> all;
};

void ScreenBoxes(BoxScene& scene) {
  scene.prims.CalculateScreenBox(orvtest::FrameFor(scene.gm, scene.prims));
  benchmark::DoNotOptimize(scene.prims.m_dNearest);
}

void TransformVertexLoop(BoxScene& scene) {
  double sum = 0;
  // The same primitives in the same order: the manager's lists.
  for (tTileList* l = scene.prims.m_pObjList; l; l = l->next)
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      const CPrimitive* p = static_cast<CPrimitive*>(o);
      for (int i = 0; i < p->m_nVertices; ++i) {
        const double* v = p->m_pVertices + 3 * i;
        double sx, sy, depth;
        scene.gm.TransformVertex(v[0], v[1], -v[2], &sx, &sy, &depth, nullptr);
        sum += sx + sy + depth;
      }
    }
  benchmark::DoNotOptimize(sum);
}

void BM_ScreenBoxes(benchmark::State& state) {
  BoxScene scene;
  for (auto _ : state) ScreenBoxes(scene);
  state.SetItemsProcessed(state.iterations() * kBoxPrimitives);
}
BENCHMARK(BM_ScreenBoxes)->Unit(benchmark::kMicrosecond);

void BM_TransformVertexLoop(benchmark::State& state) {
  BoxScene scene;
  for (auto _ : state) TransformVertexLoop(scene);
  state.SetItemsProcessed(state.iterations() * kBoxPrimitives);
}
BENCHMARK(BM_TransformVertexLoop)->Unit(benchmark::kMicrosecond);

// ---- A drawn frame ----

constexpr int kSize = 256;
constexpr int kFramePolygons = 2000;

struct FrameScene {
  FrameScene() : window(kSize, kSize) {
    init.window = window.Info();
    init.stretchX = init.stretchY = 1;
    if (world.Initialize(&init, 0, 0, 0, 0, 0) != 0) {
      std::fprintf(stderr, "bench_primitives_frame: no OpenGL world\n");
      std::exit(1);
    }
    g_pGraphicsManager = &world;
    world.m_PolygonalEngine = 1;
    world.m_BaseFogStart = 1e7, world.m_BaseFogEnd = 2e7;
    world.UpdateFog();
    world.m_NearPlane = 1, world.m_FarPlane = 1000;
    _MPTVIEWPOINT vp{};
    vp.height = 100;
    const double down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    world.MoveInWorld(&vp, down);
    world.SetProjection();
    prims.m_pRenderDevice = world.m_pRenderDevice;
    // Rings of 1.2 m on a 50 x 40 grid 3 m apart, red and opaque.
    for (int i = 0; i < kFramePolygons; ++i) {
      const std::vector<double> v = Ring((i % 50 - 25) * 3.0, (i / 50 - 20) * 3.0, 1.2);
      CPrimitive* p = new CPrimitive(kCorners, v.data(), 1);
      p->SetOutlineColor(1, 0, 0, 1);
      p->m_nFillMode = 1;
      p->SetFillColor(1, 0, 0, 1);
      prims.AddPrimitive(p, 1);
      all.push_back(p);
    }
  }
  ~FrameScene() {
    prims.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }

  OffscreenWindow window;
  _LomixInit init;
  COpenGLWorld world;
  PrimObj prims{1};
  std::vector<CPrimitive*> all;
};

FrameScene& Frame() {
  static FrameScene scene;
  return scene;
}

void PrimitiveFrame(FrameScene& scene) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.prims.CalculateScreenBox(orvtest::FrameFor(scene.world, scene.prims));
  scene.prims.DrawPrimitives(orvtest::FrameFor(scene.world, scene.prims));
  glFinish();
}

// The same fans as camera-relative client arrays, drawn one glDrawArrays a
// polygon in the state the manager's drawing leaves.
class PlainFans {
 public:
  explicit PlainFans(FrameScene& scene) : m_vertices(size_t(kFramePolygons) * kCorners) {
    for (int q = 0; q < kFramePolygons; ++q) {
      const CPrimitive* p = scene.all[size_t(q)];
      for (int c = 0; c < kCorners; ++c) {
        tRenderVertex& w = m_vertices[size_t(q) * kCorners + size_t(c)];
        const double* v = p->m_pVertices + 3 * c;
        w.x = static_cast<float>(v[0] - scene.world.m_CamPos[0]);
        w.y = static_cast<float>(v[1] - scene.world.m_CamPos[1]);
        w.z = static_cast<float>(-v[2] - scene.world.m_CamPos[2]);
        ColourToBytes(0xFFFF0000u, w.colour);
        w.u = w.v = 0;
      }
    }
  }
  // The manager's drawing state (it leaves culling on when it is done).
  static void Prepare(FrameScene& scene) {
    scene.prims.DrawPrimitives(orvtest::FrameFor(scene.world, scene.prims));
    scene.world.m_pRenderDevice->DisableCullMode();
    scene.world.RestoreMatrices();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  void Draw() const {
    const GLsizei stride = sizeof(tRenderVertex);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int q = 0; q < kFramePolygons; ++q) {
      const tRenderVertex* first = &m_vertices[size_t(q) * kCorners];
      glVertexPointer(3, GL_FLOAT, stride, &first->x);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, first->colour);
      glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
      glDrawArrays(GL_TRIANGLE_FAN, 0, kCorners);
    }
    glFinish();
  }

 private:
  std::vector<tRenderVertex> m_vertices;
};

void BM_PrimitiveFrame(benchmark::State& state) {
  FrameScene& scene = Frame();
  for (auto _ : state) PrimitiveFrame(scene);
  state.SetItemsProcessed(state.iterations() * kFramePolygons);
}
BENCHMARK(BM_PrimitiveFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainDrawArrays(benchmark::State& state) {
  FrameScene& scene = Frame();
  const PlainFans fans(scene);
  PlainFans::Prepare(scene);
  for (auto _ : state) fans.Draw();
  state.SetItemsProcessed(state.iterations() * kFramePolygons);
}
BENCHMARK(BM_PlainDrawArrays)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The ratio of ours against the reference from paired rounds, each round
// timing the same number of calls of both, enough for a few milliseconds;
// the median times of one call are printed with it. refSetUp, when given,
// runs untimed before the reference's calls of each round.
void PrintPairedRatio(const char* what, const char* reference, int rounds, const std::function<void()>& ours,
                      const std::function<void()>& ref, const std::function<void()>& refSetUp = {}) {
  ours();
  if (refSetUp) refSetUp();
  ref();
  const int calls = orvbench::CallsFor(ours, 0.005);
  auto timeCalls = [calls](const std::function<void()>& f) {
    return orvbench::Seconds([&] {
      for (int c = 0; c < calls; ++c) f();
    });
  };
  orvbench::PairedRounds paired;
  paired.Run(rounds, {[&](int) { return timeCalls(ours); },
                      [&](int) {
                        if (refSetUp) refSetUp();
                        return timeCalls(ref);
                      }});
  std::printf("median of %d paired rounds of %d calls: %s %.3f ms, %s %.3f ms\n", rounds, calls, what,
              paired.MedianSeconds(0) / calls * 1e3, reference, paired.MedianSeconds(1) / calls * 1e3);
  orvbench::PrintRatio(what, reference, paired.MedianRatio(0, 1));
}

}  // namespace

int main(int argc, char** argv) {
  // As the other drawing benchmarks: Mesa's large per-frame blocks are not
  // handed back to the system after every frame.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc != 0) return rc;
  constexpr int kRounds = 101;
  // The drawn frame first: a box scene, when it goes, leaves no graphics
  // manager behind for the frame's scene.
  FrameScene& scene = Frame();
  const PlainFans fans(scene);
  // The reference draws in the state the manager's drawing leaves, set
  // untimed before its calls in every round.
  PrintPairedRatio(
      "primitive frame", "glDrawArrays", kRounds, [&] { PrimitiveFrame(scene); }, [&] { fans.Draw(); },
      [&] { PlainFans::Prepare(scene); });
  BoxScene boxes;
  PrintPairedRatio("screen boxes", "TransformVertex loop", kRounds, [&] { ScreenBoxes(boxes); },
                   [&] { TransformVertexLoop(boxes); });
  return 0;
}
