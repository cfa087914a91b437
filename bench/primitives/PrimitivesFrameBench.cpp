// The primitive manager's frame against plain references:
// - screen boxes of 10,000 primitives of 20 vertices filed in object tiles
//   against a plain loop projecting the same vertices with TransformVertex;
// - a frame of 2,000 filled 20-corner polygons drawn through the manager on
//   the OpenGL world offscreen against one glDrawArrays a polygon of the same
//   triangles with the same GL state, both ending in glFinish (timed by the
//   clock: the rasteriser works on threads of its own).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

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
    prims.CalculateScreenBox();  // heights resolved once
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

void BM_ScreenBoxes(benchmark::State& state) {
  BoxScene scene;
  for (auto _ : state) {
    scene.prims.CalculateScreenBox();
    benchmark::DoNotOptimize(scene.prims.m_dNearest);
  }
  state.SetItemsProcessed(state.iterations() * kBoxPrimitives);
}
BENCHMARK(BM_ScreenBoxes)->Unit(benchmark::kMicrosecond);

void BM_TransformVertexLoop(benchmark::State& state) {
  BoxScene scene;
  for (auto _ : state) {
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

void BM_PrimitiveFrame(benchmark::State& state) {
  FrameScene& scene = Frame();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.prims.CalculateScreenBox();
    scene.prims.DrawPrimitives();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kFramePolygons);
}
BENCHMARK(BM_PrimitiveFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainDrawArrays(benchmark::State& state) {
  FrameScene& scene = Frame();
  // The manager's drawing state (it leaves culling on when it is done), then
  // the same fans as camera-relative client arrays.
  scene.prims.DrawPrimitives();
  scene.world.m_pRenderDevice->DisableCullMode();
  scene.world.RestoreMatrices();
  std::vector<tRenderVertex> vertices(size_t(kFramePolygons) * kCorners);
  for (int q = 0; q < kFramePolygons; ++q) {
    const CPrimitive* p = scene.all[size_t(q)];
    for (int c = 0; c < kCorners; ++c) {
      tRenderVertex& w = vertices[size_t(q) * kCorners + size_t(c)];
      const double* v = p->m_pVertices + 3 * c;
      w.x = static_cast<float>(v[0] - scene.world.m_CamPos[0]);
      w.y = static_cast<float>(v[1] - scene.world.m_CamPos[1]);
      w.z = static_cast<float>(-v[2] - scene.world.m_CamPos[2]);
      ColourToBytes(0xFFFF0000u, w.colour);
      w.u = w.v = 0;
    }
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const GLsizei stride = sizeof(tRenderVertex);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int q = 0; q < kFramePolygons; ++q) {
      const tRenderVertex* first = &vertices[size_t(q) * kCorners];
      glVertexPointer(3, GL_FLOAT, stride, &first->x);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, first->colour);
      glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
      glDrawArrays(GL_TRIANGLE_FAN, 0, kCorners);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kFramePolygons);
}
BENCHMARK(BM_PlainDrawArrays)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the other drawing benchmarks: Mesa's large per-frame blocks are not
  // handed back to the system after every frame.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return orvbench::RunWithRatios(
      argc, argv,
      {{"screen boxes", "BM_ScreenBoxes", "BM_TransformVertexLoop", "TransformVertex loop"},
       {"primitive frame", "BM_PrimitiveFrame/real_time", "BM_PlainDrawArrays/real_time", "glDrawArrays"}});
}
