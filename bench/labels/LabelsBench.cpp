// The label layer's frame against plain drawing: 2,000 text labels (screen
// boxes, fade, the duplicate table and the glyph drawing) on the OpenGL world
// offscreen against 2,000 textured quads of the same screen sizes drawn from
// the same font atlas with one glDrawArrays each, both ending in glFinish
// (timed by the clock: the rasteriser works on threads of its own).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/RenderVertex.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "wximpl/sync/LomixList.h"
#include "wximpl/util/LayerInit.h"

namespace {

constexpr int kSize = 512;
constexpr int kLabels = 2000;

struct LabelScene {
  LabelScene() : window(kSize, kSize) {
    if (WxImplInitialize() != 1 || !WxImplHasGui()) {
      std::fprintf(stderr, "bench_labels: needs an X display (run under xvfb-run)\n");
      std::exit(1);
    }
    init.window = window.Info();
    init.stretchX = init.stretchY = 1;
    if (world.Initialize(&init, 0, 0, 0, 0, 0) != 0) {
      std::fprintf(stderr, "bench_labels: no OpenGL world\n");
      std::exit(1);
    }
    g_pGraphicsManager = &world;
    world.m_PolygonalEngine = 1;
    world.m_BaseFogStart = 1e7, world.m_BaseFogEnd = 2e7;
    world.UpdateFog();
    world.m_NearPlane = 1, world.m_FarPlane = 1000;
    const double level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    _MPTVIEWPOINT vp{};
    world.MoveInWorld(&vp, level);
    world.SetProjection();
    layer.m_pRenderDevice = world.m_pRenderDevice;
    // White outlined text on no background, one font for all.
    _LomixLabel desc;
    desc.textRed = desc.textGreen = desc.textBlue = 1;
    CFontType* font = new CFontType(&desc);
    if (font->Init() != 0) {
      std::fprintf(stderr, "bench_labels: no font atlas\n");
      std::exit(1);
    }
    // A 50 x 40 grid 2 m apart at 100 m, every label with its own text and
    // the duplicate check on.
    for (int i = 0; i < kLabels; ++i) {
      std::string text = "L" + std::to_string(i);
      desc.text = text.data();
      CTextType* type = new CTextType(&desc);
      type->CalcTextSize();
      font->AddRef();
      CLomixList list;
      list.AddElement(type);
      list.AddElement(font);
      double p[3] = {(i % 50 - 25) * 2.0, (i / 50 - 20) * 2.0, -100};
      CLabel* label = nullptr;
      layer.AddLabel(&label, &list, kLabelFormList, p, 2, 2, 1.0);
      label->SetParam(kLabelParamUnique | kLabelParamPixelCentres);
      labels.push_back(label);
    }
    font->Release();
    Frame();  // every label shown from here on
  }
  ~LabelScene() {
    layer.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }
  void Frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layer.CalculateScreenBox();
    world.m_RenderPass = 0;
    layer.DrawPrimitives();
    glFinish();
  }

  OffscreenWindow window;
  _LomixInit init;
  COpenGLWorld world;
  LabelObj layer;
  std::vector<CLabel*> labels;
};

LabelScene& Scene() {
  static LabelScene scene;
  return scene;
}

void BM_LabelFrame(benchmark::State& state) {
  LabelScene& scene = Scene();
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frame's steps alone, for a cost table: the screen boxes (fade,
// duplicates, order), then the drawing of the list they leave.
void BM_LabelScreenBoxes(benchmark::State& state) {
  LabelScene& scene = Scene();
  for (auto _ : state) {
    scene.layer.CalculateScreenBox();
    benchmark::DoNotOptimize(scene.layer.DrawHead());
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelScreenBoxes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LabelDrawOnly(benchmark::State& state) {
  LabelScene& scene = Scene();
  scene.layer.CalculateScreenBox();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.world.m_RenderPass = 0;
    scene.layer.DrawPrimitives();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelDrawOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainTexturedQuads(benchmark::State& state) {
  LabelScene& scene = Scene();
  // The labels' drawing state and their boxes as screen quads over the
  // whole atlas.
  scene.Frame();
  std::vector<tRenderVertex> vertices;
  for (const CLabel* l : scene.labels) {
    const _RECT& r = l->m_rcScreen;
    const float corners[4][4] = {{float(r.left), float(r.top), 0, 0},
                                 {float(r.right), float(r.top), 1, 0},
                                 {float(r.right), float(r.bottom), 1, 1},
                                 {float(r.left), float(r.bottom), 0, 1}};
    for (const auto& c : corners) {
      tRenderVertex v{};
      v.x = c[0], v.y = c[1], v.z = 0;
      ColourToBytes(0xFFFFFFFFu, v.colour);
      v.u = c[2], v.v = c[3];
      vertices.push_back(v);
    }
  }
  scene.labels.front()->m_pFontType->Texture()->SetTexture(0);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(scene.world.m_Ortho);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const GLsizei stride = sizeof(tRenderVertex);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int q = 0; q < kLabels; ++q) {
      const tRenderVertex* first = &vertices[size_t(q) * 4];
      glVertexPointer(3, GL_FLOAT, stride, &first->x);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, first->colour);
      glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
      glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    glFinish();
  }
  scene.world.RestoreMatrices();
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_PlainTexturedQuads)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the other drawing benchmarks: Mesa's large per-frame blocks are not
  // handed back to the system after every frame.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return orvbench::RunWithRatios(
      argc, argv,
      {{"label frame", "BM_LabelFrame/real_time", "BM_PlainTexturedQuads/real_time", "textured quads"}});
}
