// A frame of 5,000 extruded 8-corner buildings drawn through the building
// layer on the OpenGL world offscreen (screen boxes, colours, roofs and
// walls) against one glDrawArrays a building of the same triangles with the
// same GL state, both ending in glFinish. The ratio comes from paired rounds
// (bench/support/PairedRounds.h).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/buildings/RoofCutting.h"
#include "bench/support/BenchRatio.h"
#include "engine/models/building/BuildObj.h"
#include "engine/models/building/Building.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/render/TestFrame.h"

namespace {

constexpr int kCorners = 8;
constexpr int kBuildings = 5000;
constexpr int kSize = 256;
constexpr double kHeight = 6;

// An octagonal building about (cx, cz), its roof counter-clockwise.
std::vector<double> Octagon(double cx, double cz, double radius) {
  std::vector<double> v;
  for (double y : {kHeight, 0.0})
    for (int i = 0; i < kCorners; ++i) {
      const double a = 2 * M_PI * i / kCorners;
      v.insert(v.end(), {cx + radius * std::cos(a), y, cz + radius * std::sin(a)});
    }
  return v;
}

struct Scene {
  Scene() : window(kSize, kSize) {
    init.window = window.Info();
    init.stretchX = init.stretchY = 1;
    if (world.Initialize(&init, 0, 0, 0, 0, 0) != 0) {
      std::fprintf(stderr, "bench_buildings: no OpenGL world\n");
      std::exit(1);
    }
    g_pGraphicsManager = &world;
    world.m_PolygonalEngine = 1;
    world.m_BaseFogStart = 1e7, world.m_BaseFogEnd = 2e7;
    world.UpdateFog();
    world.m_NearPlane = 1, world.m_FarPlane = 1000;
    _MPTVIEWPOINT vp{};
    vp.height = 150;
    const double down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    world.MoveInWorld(&vp, down);
    world.SetProjection();
    layer.m_pRenderDevice = world.m_pRenderDevice;
    // A 100 x 50 grid 2 m apart, light grey and shaded.
    for (int i = 0; i < kBuildings; ++i) {
      std::vector<double> v = Octagon((i % 100 - 50) * 2.0, (i / 100 - 25) * 2.0, 0.8);
      CBuilding* b = nullptr;
      layer.AddBuilding(&b, 2 * kCorners, v.data(), nullptr);
      all.push_back(b);
    }
  }
  ~Scene() {
    layer.RemoveAllBuildings();
    ResetGraphicsManagerGlobals();
  }

  bool Ours() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layer.CalculateScreenBox(orvtest::FrameFor(world, layer));
    layer.DrawPrimitives(orvtest::FrameFor(world, layer));
    glFinish();
    return true;
  }

  // The layer's drawing state, then each building's roof fan and walls as
  // one list of triangles in camera-relative client arrays.
  void PrepareReference() {
    layer.DrawPrimitives(orvtest::FrameFor(world, layer));
    world.m_pRenderDevice->DisableCullMode();
    world.RestoreMatrices();
    perBuilding = 3 * (kCorners - 2) + 6 * kCorners;
    vertices.resize(size_t(kBuildings) * size_t(perBuilding));
    for (int q = 0; q < kBuildings; ++q) {
      const CBuilding* b = all[size_t(q)];
      tRenderVertex* out = &vertices[size_t(q) * size_t(perBuilding)];
      auto put = [&](int point, uint32_t colour) {
        const double* v = b->m_pVertices + 3 * point;
        out->x = float(v[0] - world.m_CamPos[0]);
        out->y = float(v[1] - world.m_CamPos[1]);
        out->z = float(-v[2] - world.m_CamPos[2]);
        ColourToBytes(colour, out->colour);
        out->u = out->v = 0;
        ++out;
      };
      for (int t = 1; t + 1 < kCorners; ++t) put(0, b->m_pRenderColors[kCorners]), put(t, b->m_pRenderColors[kCorners]),
                                              put(t + 1, b->m_pRenderColors[kCorners]);
      for (int k = 0; k < kCorners; ++k) {
        const int r0 = k, r1 = (k + 1) % kCorners, b0 = k + kCorners, b1 = r1 + kCorners;
        const uint32_t c = b->m_pRenderColors[k];
        put(r0, c), put(b0, c), put(r1, c), put(r1, c), put(b0, c), put(b1, c);
      }
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }

  // Paired with ours, each round finds the state ours left: the culling and
  // the perspective matrices are put back first (a few calls a frame).
  bool Reference() {
    world.m_pRenderDevice->DisableCullMode();
    world.RestoreMatrices();
    const GLsizei stride = sizeof(tRenderVertex);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int q = 0; q < kBuildings; ++q) {
      const tRenderVertex* first = &vertices[size_t(q) * size_t(perBuilding)];
      glVertexPointer(3, GL_FLOAT, stride, &first->x);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, first->colour);
      glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
      glDrawArrays(GL_TRIANGLES, 0, perBuilding);
    }
    glFinish();
    return true;
  }

  // Pixels of the frame just drawn that differ from a cleared frame.
  long Covered() {
    std::vector<uint8_t> frame(size_t(kSize) * kSize * 4), clear(frame.size());
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    long covered = 0;
    for (size_t i = 0; i < frame.size(); i += 4) covered += std::memcmp(&frame[i], &clear[i], 4) != 0;
    return covered;
  }

  OffscreenWindow window;
  _LomixInit init;
  COpenGLWorld world;
  BuildObj layer{1};
  std::vector<CBuilding*> all;
  std::vector<tRenderVertex> vertices;
  int perBuilding = 0;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_BuildingFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) scene.Ours();
  state.SetItemsProcessed(state.iterations() * kBuildings);
}
BENCHMARK(BM_BuildingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainDrawArrays(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.PrepareReference();
  for (auto _ : state) scene.Reference();
  state.SetItemsProcessed(state.iterations() * kBuildings);
}
BENCHMARK(BM_PlainDrawArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the other drawing benchmarks: Mesa's large per-frame blocks are not
  // handed back to the system after every frame.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  Scene& scene = TheScene();
  // Both sides must draw the same buildings: a reference left culled or
  // off screen by some state would make the ratio meaningless.
  scene.Ours();
  const long ours = scene.Covered();
  scene.PrepareReference();
  scene.Reference();
  const long reference = scene.Covered();
  std::printf("covered pixels: building frame %ld, glDrawArrays %ld\n", ours, reference);
  if (ours == 0 || std::labs(ours - reference) > reference / 50) {
    std::fprintf(stderr, "bench_buildings: the two frames cover different pixels\n");
    return 1;
  }
  return orvbench::RunWithPairedRatios(
      argc, argv,
      {{"building frame", "glDrawArrays", [&scene] { return scene.Ours(); },
        [&scene] { return scene.Reference(); }},
       {"roof cutting", "Clipper", CutRoofsOurs, CutRoofsClipper}},
      15, 0.2);
}
