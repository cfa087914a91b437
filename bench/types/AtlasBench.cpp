// The font atlas of a 16-pixel font. The upload step: the keyed atlas made
// into a texture by the OpenGL texture manager as the atlas texture makes it
// (and deleted again), against glGenTextures, a raw glTexImage2D of the same
// atlas pixels and glDeleteTextures. The whole build (measuring, drawing the
// 224 glyphs with their outlines, reading the pixels back, keying, uploading)
// against the same raw upload shows where the time goes. Atlas bitmaps in 16
// bits, as on a device with packed pixels.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchGlContext.h"
#include "bench/types/TypesBench.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/FontType.h"
#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "platform/agl/Agl.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "wximpl/gdi/FontCache.h"

namespace {

class NoProjection : public CScreenProjection {
 public:
  void SetOrthoProjection() override {}
  int RestoreMatrices() override { return 0; }
};

// The context and a graphics manager with the OpenGL render device, its
// label textures 16 bits deep, published as the engine's graphics manager.
struct World : orvbench::BenchGlContext {
  World() : BenchGlContext("bench_types", 64, 64) {
    manager.m_pRenderDevice = new COpenGLRenderDevice(&projection, &manager, context);
    manager.m_TextureDepth = 16;
    manager.m_MaxTexWidth = manager.m_MaxTexHeight = 2048;
    g_pGraphicsManager = &manager;
  }

  NoProjection projection;
  orvtest::CNullGraphicsManager manager;
};

World& Gl() {
  static World* world = new World;  // kept to the end of the process with its context
  return *world;
}

_LomixLabel SixteenPixelFont() {
  _LomixLabel label;
  label.textRed = label.textGreen = label.textBlue = 1;
  label.backOpacity = 1;
  const HFONT font = CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  label.font = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(font));
  return label;
}

// The atlas bitmap as the font type draws it, keyed as its texture keys it.
struct Atlas {
  Atlas() {
    Gl();
    const _LomixLabel label = SixteenPixelFont();
    CFontType font(&label);
    tFontGlyph glyphs[CFontType::kGlyphs];
    int result = 0;
    bitmap = font.DrawAtlas(glyphs, &result);
    if (bitmap) CLomixTexture keyed(bitmap.get(), font.BackColour());
    back = font.BackColour();
  }
  std::unique_ptr<CLomixBitmap> bitmap;
  unsigned long back = 0;
};

Atlas& TheAtlas() {
  static Atlas* atlas = new Atlas;
  return *atlas;
}

void BM_AtlasUpload(benchmark::State& state) {
  Atlas& atlas = TheAtlas();
  if (!atlas.bitmap) {
    state.SkipWithError("the atlas could not be drawn");
    return;
  }
  CTextureManager* textures = Gl().manager.m_pRenderDevice->GetTextureManager();
  const CLomixBitmap& bitmap = *atlas.bitmap;
  for (auto _ : state) {
    const TextureName name = textures->CreateTextureFromImage(bitmap.m_width, bitmap.m_height, bitmap.m_data,
                                                              bitmap.m_pitch, 2, 0, 0, 1);
    textures->ReleaseTexture(name);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bitmap.m_dataSize));
}
BENCHMARK(BM_AtlasUpload)->Unit(benchmark::kMicrosecond);

void BM_AtlasBuild(benchmark::State& state) {
  Gl();
  const _LomixLabel label = SixteenPixelFont();
  const int64_t bytes = TheAtlas().bitmap ? TheAtlas().bitmap->m_dataSize : 0;
  for (auto _ : state) {
    CFontType font(&label);
    if (font.Init() != 0) {
      state.SkipWithError("the atlas could not be built");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_AtlasBuild)->Unit(benchmark::kMicrosecond);

void BM_RawAtlasTexImage(benchmark::State& state) {
  Atlas& atlas = TheAtlas();
  if (!atlas.bitmap) {
    state.SkipWithError("the atlas could not be drawn");
    return;
  }
  const int side = atlas.bitmap->m_width;
  glEnable(GL_TEXTURE_2D);
  for (auto _ : state) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                 atlas.bitmap->m_data);
    glDeleteTextures(1, &name);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(atlas.bitmap->m_dataSize));
}
BENCHMARK(BM_RawAtlasTexImage)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace orvbench {

std::vector<RatioPair> AtlasRatios() {
  return {{"atlas upload", "BM_AtlasUpload", "BM_RawAtlasTexImage", "glTexImage2D"},
          {"atlas build and upload", "BM_AtlasBuild", "BM_RawAtlasTexImage", "glTexImage2D"}};
}

}  // namespace orvbench
