// The label layer's frame against plain drawing: 2,000 text labels (screen
// boxes, fade, the duplicate table and the glyph drawing) on the OpenGL world
// offscreen against 2,000 textured quads of the same screen sizes drawn from
// the same font atlas with one glDrawArrays each, both ending in glFinish
// (timed by the clock: the rasteriser works on threads of its own), in
// paired rounds. Rows for a cost table beside it: the screen boxes alone,
// the drawing alone, and the labels' glyph quads drawn with plain calls
// (as laid out, and without the cells' transparent padding).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "tests/support/render/TestFrame.h"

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
    layer.CalculateScreenBox(orvtest::FrameFor(world, layer));
    world.m_RenderPass = tRenderPass::kOnePass;
    layer.DrawPrimitives(orvtest::FrameFor(world, layer));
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
    scene.layer.CalculateScreenBox(orvtest::FrameFor(scene.world, scene.layer));
    benchmark::DoNotOptimize(scene.layer.DrawHead());
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelScreenBoxes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LabelDrawOnly(benchmark::State& state) {
  LabelScene& scene = Scene();
  scene.layer.CalculateScreenBox(orvtest::FrameFor(scene.world, scene.layer));
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.world.m_RenderPass = tRenderPass::kOnePass;
    scene.layer.DrawPrimitives(orvtest::FrameFor(scene.world, scene.layer));
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LabelDrawOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Screen-space vertices drawn with plain calls, one glDrawArrays of the mode
// per run from first[i] to first[i + 1], over the font atlas in the label
// pass's drawing state, ending in glFinish.
void DrawPlain(LabelScene& scene, const std::vector<tRenderVertex>& vertices, const std::vector<int>& first,
               GLenum mode) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.labels.front()->m_pFontType->Texture()->SetTexture(0);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  scene.world.SetOrthoProjection();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const GLsizei stride = sizeof(tRenderVertex);
  for (size_t q = 0; q + 1 < first.size(); ++q) {
    const tRenderVertex* v = &vertices[size_t(first[q])];
    glVertexPointer(3, GL_FLOAT, stride, &v->x);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, v->colour);
    glTexCoordPointer(2, GL_FLOAT, stride, &v->u);
    glDrawArrays(mode, 0, first[q + 1] - first[q]);
  }
  glEnable(GL_CULL_FACE);
  scene.world.RestoreMatrices();
  glFinish();
}

// The reference: the labels' boxes as screen quads over the whole atlas,
// one glDrawArrays each, in the label pass's drawing state (blending, alpha
// and depth tests as the labels leave them, the atlas bound, no face
// culling: the pass draws both windings, and with culling left on as the
// rest of the frame has it these quads, wound the other way round from the
// glyphs, would not be drawn at all).
struct PlainQuads {
  explicit PlainQuads(LabelScene& s) : scene(s) {
    scene.Frame();
    for (const CLabel* l : scene.labels) {
      first.push_back(int(vertices.size()));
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
    first.push_back(int(vertices.size()));
  }
  void Frame() { DrawPlain(scene, vertices, first, GL_TRIANGLE_FAN); }

  LabelScene& scene;
  std::vector<tRenderVertex> vertices;
  std::vector<int> first;  // each quad's first vertex, then the end
};

PlainQuads& Quads() {
  static PlainQuads quads(Scene());
  return quads;
}

// The labels' own glyph quads (the vertices their text drawing lays out,
// one glDrawArrays of triangles per label, the label pass's state): what
// the glyph geometry costs the rasteriser without the label code around it.
// trim > 0 draws each cell less trim atlas pixels on every side: at 2 the
// cells lose their transparent padding and keep the outlined glyph, which
// shows what the padding of the atlas cells costs.
struct GlyphQuads {
  GlyphQuads(LabelScene& s, double trim) : scene(s) {
    scene.Frame();
    for (const CLabel* l : scene.labels) {
      const CFontType* font = l->m_pFontType;
      const double aw = font->AtlasWidth(), ah = font->AtlasHeight(), k = l->m_dScreenScale;
      double px = std::trunc(l->m_p3DObject->GetX(0) + 1) + 0.5, py = std::trunc(l->m_p3DObject->GetY(0) + 1) + 0.5;
      int ox, oy;
      l->GetTextPixelOffset(0, &ox, &oy);
      px += ox * k, py += oy * k;
      const float z = l->m_p3DObject->GetZ(0);
      first.push_back(int(vertices.size()));
      for (const char* c = l->m_pTextType->Text(); *c; ++c) {
        const tFontGlyph g = font->Glyph(static_cast<unsigned char>(*c));
        const double gw = (g.right - g.left) * k * aw, gh = (g.lower - g.upper) * k * ah;
        const double du = trim / aw, dv = trim / ah, d = trim * k;
        const double x0 = px + d, y0 = py + d, x1 = px + gw - d, y1 = py + gh - d;
        const double v[6][4] = {{x0, y0, g.left + du, g.upper + dv},  {x0, y1, g.left + du, g.lower - dv},
                                {x1, y0, g.right - du, g.upper + dv}, {x1, y1, g.right - du, g.lower - dv},
                                {x1, y0, g.right - du, g.upper + dv}, {x0, y1, g.left + du, g.lower - dv}};
        for (const auto& c6 : v) {
          tRenderVertex r{};
          r.x = float(c6[0]), r.y = float(c6[1]), r.z = z;
          ColourToBytes(l->m_p3DObject->GetColor(0), r.colour);
          r.u = float(c6[2]), r.v = float(c6[3]);
          vertices.push_back(r);
        }
        area += (x1 - x0) * (y1 - y0);
        px += gw - 5 * k;
      }
    }
    first.push_back(int(vertices.size()));
  }
  void Frame() { DrawPlain(scene, vertices, first, GL_TRIANGLES); }

  LabelScene& scene;
  std::vector<tRenderVertex> vertices;
  std::vector<int> first;
  double area = 0;
};

GlyphQuads& Glyphs() {
  static GlyphQuads glyphs(Scene(), 0);
  return glyphs;
}
GlyphQuads& Trimmed() {
  static GlyphQuads glyphs(Scene(), 2);
  return glyphs;
}

void BM_GlyphQuadsRaw(benchmark::State& state) {
  GlyphQuads& glyphs = Glyphs();
  for (auto _ : state) glyphs.Frame();
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_GlyphQuadsRaw)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GlyphQuadsTrimmed(benchmark::State& state) {
  GlyphQuads& glyphs = Trimmed();
  for (auto _ : state) glyphs.Frame();
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_GlyphQuadsTrimmed)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The share of the window's pixels that a frame changed from the clear
// colour: a side that draws nothing is no measure.
double CoveredShare() {
  std::vector<uint32_t> pixels(size_t(kSize) * kSize);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  float c[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(std::lround(c[i] * 255));
  uint32_t clear = 0;
  std::memcpy(&clear, bytes, 4);
  size_t changed = 0;
  for (uint32_t p : pixels) changed += p != clear;
  return double(changed) / double(pixels.size());
}

void BM_PlainTexturedQuads(benchmark::State& state) {
  PlainQuads& quads = Quads();
  for (auto _ : state) quads.Frame();
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_PlainTexturedQuads)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the other drawing benchmarks: Mesa's large per-frame blocks are not
  // handed back to the system after every frame.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Both sides must draw: each frame once, then its covered share.
  PlainQuads& quads = Quads();
  quads.Frame();
  const double reference = CoveredShare();
  Scene().Frame();
  const double labels = CoveredShare();
  std::fprintf(stderr, "bench_labels: pixels changed: labels %.2f, textured quads %.2f\n", labels, reference);
  double boxes = 0;
  for (const CLabel* l : Scene().labels)
    boxes += double(l->m_rcScreen.right - l->m_rcScreen.left) * (l->m_rcScreen.bottom - l->m_rcScreen.top);
  std::fprintf(stderr, "bench_labels: pixels drawn: glyph cells %.0f, trimmed %.0f, boxes %.0f\n", Glyphs().area,
               Trimmed().area, boxes);
  if (labels < 0.05 || reference < 0.05) {
    std::fprintf(stderr, "bench_labels: a side drew (almost) nothing\n");
    return 1;
  }
  // Paired rounds of a few frames a side: the load of the shared machine
  // changes over seconds and would otherwise follow one side's mean.
  return orvbench::RunWithPairedRatios(argc, argv,
                                       {{"label frame", "textured quads",
                                         [] {
                                           Scene().Frame();
                                           return true;
                                         },
                                         [] {
                                           Quads().Frame();
                                           return true;
                                         }}},
                                       21, 0.1);
}
