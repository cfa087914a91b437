// A frame of textured screen quads drawn through the render device's vertex
// objects against the same quads drawn with raw client-array glDrawArrays,
// both ending in glFinish, on one offscreen context (Mesa's software
// rasteriser).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/BenchGlContext.h"
#include "bench/support/BenchRatio.h"
#include "engine/render/gfx/OpenGL3DObject.h"
#include "engine/render/gfx/OpenGLRenderDevice.h"
#include "platform/agl/Agl.h"

namespace {

constexpr int kSize = 256;
constexpr int kQuads = 2000;
constexpr int kQuadSide = 8;
constexpr int kTextureSide = 64;

// The pixel projection, loaded only when the other one is active, as the
// OpenGL world switches it.
class PixelProjection : public CScreenProjection {
public:
  void SetOrthoProjection() override {
    if (!m_ortho) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, kSize, kSize, 0, 1, -1);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      m_ortho = true;
    }
  }
  int RestoreMatrices() override {
    m_ortho = false;
    return 0;
  }

private:
  bool m_ortho = false;
};

struct Context : orvbench::BenchGlContext {
  Context() : BenchGlContext("bench_glworld", kSize, kSize) {
    glViewport(0, 0, kSize, kSize);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    MakeTexture();
  }

  void MakeTexture() {
    std::vector<uint8_t> texels(kTextureSide * kTextureSide * 3);
    for (size_t i = 0; i < texels.size(); ++i) {
      texels[i] = static_cast<uint8_t>(i * 7);
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTextureSide, kTextureSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
  }

  GLuint texture = 0;
};

Context& Gl() {
  static Context context;
  return context;
}

// The corners of quad q as a triangle strip, with texture coordinates.
void QuadCorner(int q, int corner, float* x, float* y, float* u, float* v) {
  const int perRow = kSize / kQuadSide;
  const float left = static_cast<float>((q % perRow) * kQuadSide);
  const float top = static_cast<float>((q / perRow % perRow) * kQuadSide);
  *u = static_cast<float>(corner & 1);
  *v = static_cast<float>(corner >> 1);
  *x = left + *u * kQuadSide;
  *y = top + *v * kQuadSide;
}

void BM_RenderDeviceQuads(benchmark::State& state) {
  Gl();
  PixelProjection projection;
  COpenGLRenderDevice device(&projection);
  std::vector<std::unique_ptr<C3DObject>> quads;
  for (int q = 0; q < kQuads; ++q) {
    quads.emplace_back(device.Create3DObject(4));
    quads.back()->InitVertices(4);
    for (int c = 0; c < 4; ++c) {
      float x, y, u, v;
      QuadCorner(q, c, &x, &y, &u, &v);
      quads.back()->SetCoord(c, x, y, 0);
      quads.back()->SetUV(c, u, v);
    }
  }
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (auto& quad : quads) {
      quad->DrawPrimitive(5, 0, 4);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RenderDeviceQuads)->Unit(benchmark::kMicrosecond);

void BM_RawClientArrayQuads(benchmark::State& state) {
  Gl();
  PixelProjection projection;
  projection.SetOrthoProjection();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  std::vector<tRenderVertex> vertices(4 * kQuads);
  for (int q = 0; q < kQuads; ++q) {
    for (int c = 0; c < 4; ++c) {
      tRenderVertex& w = vertices[4 * q + c];
      QuadCorner(q, c, &w.x, &w.y, &w.u, &w.v);
      w.z = 0;
      ColourToBytes(0xFFFFFFFFu, w.colour);
    }
  }
  const GLsizei stride = sizeof(tRenderVertex);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int q = 0; q < kQuads; ++q) {
      const tRenderVertex* first = &vertices[4 * q];
      glVertexPointer(3, GL_FLOAT, stride, &first->x);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, first->colour);
      glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RawClientArrayQuads)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  // Mesa allocates and frees large blocks every frame. When the vertex
  // objects' many small blocks happen to leave those at the top of the heap,
  // the allocator gives the memory back to the system after every frame and
  // takes it again the next (brk and page faults, a third of the frame in
  // the profile), which measures heap layout rather than drawing. Both sides
  // run without that trimming.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return orvbench::RunWithRatios(argc, argv,
                                 {{"frame of 2000 textured screen quads", "BM_RenderDeviceQuads",
                                   "BM_RawClientArrayQuads", "raw client-array glDrawArrays"}});
}
