// One frame of the terrain engine at 1024 x 768 (the camera moved, the scene
// rendered, glFinish; no swap) over a flat map and a globe whose blocks are
// all decoded, from a still camera and from a camera moving along a fixed
// path. The reference draws, in the same context, a plain textured grid with
// the frame's patches: the same number of patches, the same triangles per
// patch and as many 64 x 64 textures in the engine's terrain format (16-bit
// 5-6-5, which the rasteriser samples at half the bytes of 8-bit RGB), with
// the same calls
// per patch (one matrix load and multiply, a texture bind and
// glDrawElements, and a second bind and draw where the morphing device
// blends the parent's texture) and the engine's state: fog off, depth test
// on, and blending only with the morphing device (the plain device draws
// without it; a grid that blended always did a read and a blend per pixel
// more than the engine, which then beat it by a quarter to a half).
//
// The grid still does less for the rasteriser than the engine's frame:
// llvmpipe draws the same patches as tiles of an orthographic view a fifth
// to a quarter slower than in the engine's perspective view of the globe
// (the textures' content, the state, the vertex layout and counts do not
// matter; the layout does), so the engine beats it there. The second
// reference is therefore the frame's own draw calls: every glDrawElements of
// the engine's frame recorded once (its matrices, vertex and index arrays
// copied, texture and colour), then replayed with the same calls and state
// and no engine work around them. Its ratio is the engine's cost over the
// drawing it asks for.
//
// The benchmark table gives each measure's mean over its own run; the ratio
// lines come from paired rounds: each round draws the engine's frame and a
// reference's once, one right after the other, so that both meet the same
// load from the rest of the machine, and the median of the rounds' ratios is
// printed (bench/support/PairedRounds.h).
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/terrain/mesh/GlbBox.h"
#include "engine/render/terrain/globegl/GlbDeviceOpenGLMorph.h"
#include "engine/render/terrain/globe/GlbModelState.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/api/mpt/MPTEngineApi.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "tools/mpt/mptview/MptView.h"

namespace {

// One recorded draw of the engine's frame.
struct tDraw {
  float modelView[16], projection[16], colour[4];
  GLuint texture = 0;
  GLenum mode = GL_TRIANGLES;
  GLsizei stride = 0, uvOffset = 0;
  std::vector<unsigned char> vertices;  // interleaved, as the engine's devices lay them
  std::vector<unsigned short> indices;
};

// While set, the engine's glDrawElements calls are recorded here.
std::vector<tDraw>* g_recording = nullptr;
bool g_recordFailed = false;

void Record(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  void* v = nullptr;
  void* t = nullptr;
  GLint vStride = 0, tStride = 0, texture = 0;
  glGetPointerv(GL_VERTEX_ARRAY_POINTER, &v);
  glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &t);
  glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &vStride);
  glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &tStride);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  const auto* vb = static_cast<const unsigned char*>(v);
  const ptrdiff_t uv = static_cast<const unsigned char*>(t) - vb;
  // The engine's devices interleave position and texture coordinates.
  if (type != GL_UNSIGNED_SHORT || count <= 0 || !v || vStride != tStride || uv < 12 || uv + 8 > vStride) {
    g_recordFailed = true;
    return;
  }
  tDraw d;
  glGetFloatv(GL_MODELVIEW_MATRIX, d.modelView);
  glGetFloatv(GL_PROJECTION_MATRIX, d.projection);
  glGetFloatv(GL_CURRENT_COLOR, d.colour);
  d.texture = static_cast<GLuint>(texture);
  d.mode = mode;
  d.stride = vStride;
  d.uvOffset = static_cast<GLsizei>(uv);
  const auto* first = static_cast<const unsigned short*>(indices);
  d.indices.assign(first, first + count);
  const size_t last = *std::max_element(d.indices.begin(), d.indices.end());
  d.vertices.assign(vb, vb + last * size_t(vStride) + size_t(uv) + 8);
  g_recording->push_back(std::move(d));
}

}  // namespace

// The bench's own glDrawElements, which the engine's code linked into it
// calls: recorded while a recording runs, then passed on to OpenGL.
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  using tDrawElements = void (*)(GLenum, GLsizei, GLenum, const void*);
  static const auto real = reinterpret_cast<tDrawElements>(dlsym(RTLD_NEXT, "glDrawElements"));
  if (g_recording) Record(mode, count, type, indices);
  real(mode, count, type, indices);
}

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPathPoints = 16;  // camera positions of the moving case, drawn in turn
constexpr int kTextureSide = 64;
constexpr float kParentVisible = 0.01f;  // below this the morphing device skips the parent's pass

// A database of the test terrain (0 to 3000 m).
struct tDatabase {
  const char* name;
  bool globe;
  int width, height, levels;
  double metres;                       // a flat map's side
  _MPTVIEWPOINT still;                 // the still camera
  _MPTVIEWPOINT from, to;              // the moving camera's path
};

// Flat: 8192 m square, (0, 0) top left; from 5000 m a view shows 5000 m
// across. Globe: the whole world; from 3000 km the view is all terrain.
const tDatabase kDatabases[] = {
    {"flat", false, 1024, 1024, 3, 8192, {4096, 5000, -4096, -90, 0, 0}, {2600, 5000, -4096, -90, 0, 0},
     {5600, 5000, -4096, -90, 0, 0}},
    {"globe", true, 2048, 1024, 4, 0, {10, 3e6, 40, -90, 0, 0}, {-20, 3e6, 30, -90, 0, 0}, {40, 3e6, 30, -90, 0, 0}},
};

std::string BuildDatabase(const std::string& folder, const tDatabase& d) {
  const std::string path = folder + "/" + d.name + ".mpt";
  const mpt::CRgbImage image = orvtest::MakeTestImage(d.width, d.height);
  const mpt::CHeightGrid heights = orvtest::MakeTestHeights(d.width, d.height);
  mpt::tBuildOptions options;
  options.placement.globe = d.globe;
  options.placement.levels = d.levels;
  if (!d.globe) options.placement.widthM = options.placement.heightM = d.metres;
  mpt::tBuildReport report;
  std::string error;
  if (mpt::BuildDatabase(image, &heights, options, path, &report, &error) != 0) {
    std::fprintf(stderr, "bench_terrainframe: %s\n", error.c_str());
    std::exit(1);
  }
  return path;
}

_MPTVIEWPOINT PathPoint(const tDatabase& d, int i) {
  const double t = static_cast<double>(i % kPathPoints) / (kPathPoints - 1);
  _MPTVIEWPOINT vp = d.from;
  vp.x = d.from.x + (d.to.x - d.from.x) * t;
  vp.y = d.from.y + (d.to.y - d.from.y) * t;
  return vp;
}

// One frame of the engine, as the benchmark times it.
void EngineFrame(CGraphicsManager* gm, CLomixObjectsManager* objects, const _MPTVIEWPOINT& camera) {
  _MPTVIEWPOINT vp = camera;
  gm->MoveInWorld(&vp, nullptr);
  objects->RenderScene(nullptr);
  glFinish();
}

// The draws of one engine frame from the camera; the bench stops when one
// cannot be recorded.
std::vector<tDraw> RecordFrame(CGraphicsManager* gm, CLomixObjectsManager* objects, const _MPTVIEWPOINT& camera) {
  std::vector<tDraw> draws;
  g_recording = &draws;
  EngineFrame(gm, objects, camera);
  g_recording = nullptr;
  if (g_recordFailed || draws.empty()) {
    std::fprintf(stderr, "bench_terrainframe: the engine's draws could not be recorded\n");
    std::exit(1);
  }
  return draws;
}

// The recorded draws again, with the engine's calls for each (its matrices, a
// texture bind with the two wrap parameters, the colour where it changes,
// the arrays and glDrawElements), under the state the grid draws with.
void Replay(const std::vector<tDraw>& draws) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float *colour = nullptr, *projection = nullptr;
  for (const tDraw& d : draws) {
    if (!projection || std::memcmp(projection, d.projection, sizeof d.projection) != 0) {
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(projection = d.projection);
      glMatrixMode(GL_MODELVIEW);
    }
    glLoadMatrixf(d.modelView);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!colour || std::memcmp(colour, d.colour, sizeof d.colour) != 0) glColor4fv(colour = d.colour);
    glVertexPointer(3, GL_FLOAT, d.stride, d.vertices.data());
    glTexCoordPointer(2, GL_FLOAT, d.stride, d.vertices.data() + d.uvOffset);
    glDrawElements(d.mode, static_cast<GLsizei>(d.indices.size()), GL_UNSIGNED_SHORT, d.indices.data());
  }
  glFinish();
}

// What one patch of a frame drew: its triangles, its texture and, when the
// parent's texture was blended in a second pass, the parent's.
struct tPatch {
  int triangles = 0;
  int texture = -1;
  bool twoPasses = false;
  int parentTexture = -1;
};

// Whether the frame's vertex device is the morphing one, which draws with
// blending on; the plain device draws with blending off.
bool Morphing(CGraphicsManager* gm) { return dynamic_cast<GlbDevice_OpenGLMorph*>(gm->GetGlbVertexDevice()) != nullptr; }

std::vector<tPatch> Census(CGraphicsManager* gm) {
  const bool morph = Morphing(gm);
  std::vector<tPatch> patches;
  for (GlbBox* head : GlbModelState().renderList)
    for (GlbBox* b = head; b != nullptr; b = b->next) {
      tPatch p;
      p.triangles = b->mesh.DrawnTriangles();
      p.texture = b->blockIndex;
      const float f = std::min(b->mesh.m_Fade, 1.0f);
      p.twoPasses = morph && b->Level() != 0 && b->parent && 1 - f * b->mesh.m_Morph > kParentVisible;
      if (p.twoPasses) p.parentTexture = b->parent->blockIndex;
      patches.push_back(p);
    }
  return patches;
}

// The reference: the frames' patches as a textured grid over the view.
class CGrid {
 public:
  explicit CGrid(const std::vector<std::vector<tPatch>>& frames) : m_frames(frames) {
    std::map<int, int> textureOf;
    for (auto& frame : m_frames)
      for (tPatch& p : frame) {
        p.texture = TextureFor(&textureOf, p.texture);
        if (p.twoPasses) p.parentTexture = TextureFor(&textureOf, p.parentTexture);
        if (!m_meshes.count(p.triangles)) m_meshes[p.triangles] = MakeMesh(p.triangles);
      }
    MakeTextures(static_cast<int>(textureOf.size()));
  }
  ~CGrid() { glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data()); }
  int Textures() const { return static_cast<int>(m_textures.size()); }
  size_t Patches(int frame) const { return m_frames[frame % m_frames.size()].size(); }

  void Frame(int index) const {
    const std::vector<tPatch>& patches = m_frames[index % m_frames.size()];
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(patches.size()))));
    const int rows = std::max(1, static_cast<int>((patches.size() + cols - 1) / cols));
    float tile[16] = {1.0f / cols, 0, 0, 0, 0, 1.0f / rows, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < patches.size(); ++i) {
      const tPatch& p = patches[i];
      const tMesh& mesh = m_meshes.at(p.triangles);
      tile[12] = static_cast<float>(i % cols) / cols;
      tile[13] = static_cast<float>(i / cols) / rows;
      glLoadMatrixf(m_base);
      glMultMatrixf(tile);
      glColor4f(1, 1, 1, 1);
      glBindTexture(GL_TEXTURE_2D, m_textures[p.texture]);
      glVertexPointer(3, GL_FLOAT, sizeof(tVertex), &mesh.vertices[0].x);
      glTexCoordPointer(2, GL_FLOAT, sizeof(tVertex), &mesh.vertices[0].u);
      glDrawElements(GL_TRIANGLES, 3 * p.triangles, GL_UNSIGNED_SHORT, mesh.indices.data());
      if (!p.twoPasses) continue;
      glBindTexture(GL_TEXTURE_2D, m_textures[p.parentTexture]);
      glColor4f(1, 1, 1, 0.5f);
      glTexCoordPointer(2, GL_FLOAT, sizeof(tVertex), &mesh.vertices[0].pu);
      glDrawElements(GL_TRIANGLES, 3 * p.triangles, GL_UNSIGNED_SHORT, mesh.indices.data());
    }
    glFinish();
  }

  // The state the grid draws with (blending as the engine's vertex device
  // draws), and back to the engine's afterwards.
  static void Begin(bool blend) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    if (blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  static void End() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
  }

 private:
  // The engine's vertex layout: position, then own and parent texture coordinates.
  struct tVertex {
    float x, y, z, w, u, v, pu, pv;
  };
  static_assert(sizeof(tVertex) == GlbDevice_OpenGLMorph::kVertexSize, "the engine's vertex size");
  struct tMesh {
    std::vector<tVertex> vertices;
    std::vector<unsigned short> indices;
  };

  static int TextureFor(std::map<int, int>* of, int block) {
    auto it = of->find(block);
    if (it != of->end()) return it->second;
    const int index = static_cast<int>(of->size());
    (*of)[block] = index;
    return index;
  }

  // A square grid over the unit square with at least the triangles asked
  // for; the first ones are drawn.
  static tMesh MakeMesh(int triangles) {
    const int k = std::max(1, static_cast<int>(std::ceil(std::sqrt(triangles / 2.0))));
    tMesh m;
    for (int j = 0; j <= k; ++j)
      for (int i = 0; i <= k; ++i) {
        const float s = static_cast<float>(i) / k, t = static_cast<float>(j) / k;
        m.vertices.push_back({s, t, 0, 0, s, t, s / 2, t / 2});
      }
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        const unsigned short a = static_cast<unsigned short>(j * (k + 1) + i), b = a + 1,
                             c = static_cast<unsigned short>(a + k + 1), d = c + 1;
        m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
      }
    m.indices.resize(3 * static_cast<size_t>(triangles));
    return m;
  }

  void MakeTextures(int count) {
    m_textures.resize(count);
    glGenTextures(count, m_textures.data());
    std::vector<unsigned short> texels(kTextureSide * kTextureSide);
    for (int n = 0; n < count; ++n) {
      for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned short>(i * 2749 + n * 31);
      glBindTexture(GL_TEXTURE_2D, m_textures[n]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTextureSide, kTextureSide, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                   texels.data());
    }
  }

  std::vector<std::vector<tPatch>> m_frames;
  std::map<int, tMesh> m_meshes;
  std::vector<GLuint> m_textures;
  float m_base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

constexpr int kRounds = 101;

// Paired rounds (bench/support/PairedRounds.h) of the engine's frame i and
// the reference's frame i; the median of the rounds' ratios (the reference's
// time over the engine's: above 1, the engine is faster) and the median times.
void PrintPairedRatios(const std::string& what, const char* against, int rounds, bool blend,
                       const std::function<void(int)>& engine, const std::function<void(int)>& grid) {
  orvbench::PairedRounds paired;
  paired.Run(rounds, {[&](int r) { return orvbench::Seconds([&] { engine(r); }); },
                      [&](int r) {
                        CGrid::Begin(blend);
                        const double t = orvbench::Seconds([&] { grid(r); });
                        CGrid::End();
                        return t;
                      }});
  std::printf("median of %d paired rounds: %s: engine %.2f ms, %s %.2f ms\n", rounds, what.c_str(),
              paired.MedianSeconds(0) * 1e3, against, paired.MedianSeconds(1) * 1e3);
  orvbench::PrintRatio(what.c_str(), against, paired.MedianRatio(0, 1));
}

// Every frame the benchmarks draw, first in data-from-disk mode so its
// blocks are decoded, then once more as timed to count its patches.
std::vector<tPatch> Prepare(CGraphicsManager* gm, CLomixObjectsManager* objects, const _MPTVIEWPOINT& camera) {
  MPTTerrainEngine()->GetDataFromDisk(1);
  EngineFrame(gm, objects, camera);
  EngineFrame(gm, objects, camera);
  return Census(gm);
}

int RunDatabase(int argc, char** argv, const std::string& folder, const tDatabase& d) {
  mptview::tOptions options;
  options.name = BuildDatabase(folder, d);
  options.width = kWidth;
  options.height = kHeight;
  options.hasCamera = true;
  options.camera = d.still;
  options.timeoutMs = 300000;
  int rc = 1;
  mptview::tView view;
  std::string error;
  const int drawn = mptview::DrawView(options, &view, &error, [&](CGraphicsManager* gm, CLomixObjectsManager* objects,
                                                                   const mptview::tView&) {
    std::vector<std::vector<tPatch>> path;
    for (int i = 0; i < kPathPoints; ++i) path.push_back(Prepare(gm, objects, PathPoint(d, i)));
    const std::vector<tPatch> still = Prepare(gm, objects, d.still);
    const bool blend = Morphing(gm);
    const CGrid stillGrid({still}), pathGrid(path);
    std::vector<std::vector<tDraw>> pathDraws;
    for (int i = 0; i < kPathPoints; ++i) pathDraws.push_back(RecordFrame(gm, objects, PathPoint(d, i)));
    const std::vector<tDraw> stillDraws = RecordFrame(gm, objects, d.still);
    std::printf("%s: still %zu patches, %d textures; moving %zu to %zu patches, %d textures; the %s device\n", d.name,
                still.size(), stillGrid.Textures(), path.front().size(), path.back().size(), pathGrid.Textures(),
                blend ? "morphing (blending)" : "plain (no blending)");
    const std::string base = std::string("frame/") + d.name;
    benchmark::RegisterBenchmark((base + "/still/engine").c_str(), [&](benchmark::State& s) {
      for (auto _ : s) EngineFrame(gm, objects, d.still);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/still/grid").c_str(), [&](benchmark::State& s) {
      CGrid::Begin(blend);
      for (auto _ : s) stillGrid.Frame(0);
      CGrid::End();
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/moving/engine").c_str(), [&](benchmark::State& s) {
      int i = 0;
      for (auto _ : s) EngineFrame(gm, objects, PathPoint(d, i++));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((base + "/moving/grid").c_str(), [&](benchmark::State& s) {
      CGrid::Begin(blend);
      int i = 0;
      for (auto _ : s) pathGrid.Frame(i++);
      CGrid::End();
    })->Unit(benchmark::kMillisecond);
    rc = orvbench::RunWithRatios(argc, argv, {});
    benchmark::ClearRegisteredBenchmarks();
    if (rc != 0) return;
    const std::string what = std::string("terrain frame 1024x768 ") + d.name;
    PrintPairedRatios(
        what + " still", "textured grid", kRounds, blend, [&](int) { EngineFrame(gm, objects, d.still); },
        [&](int) { stillGrid.Frame(0); });
    PrintPairedRatios(
        what + " moving", "textured grid", kRounds, blend, [&](int i) { EngineFrame(gm, objects, PathPoint(d, i)); },
        [&](int i) { pathGrid.Frame(i); });
    PrintPairedRatios(
        what + " still", "its own draws", kRounds, blend, [&](int) { EngineFrame(gm, objects, d.still); },
        [&](int) { Replay(stillDraws); });
    PrintPairedRatios(
        what + " moving", "its own draws", kRounds, blend,
        [&](int i) { EngineFrame(gm, objects, PathPoint(d, i)); },
        [&](int i) { Replay(pathDraws[size_t(i % kPathPoints)]); });
  });
  std::remove(options.name.c_str());
  if (drawn != 0) {
    std::fprintf(stderr, "bench_terrainframe: %s: %s\n", d.name, error.c_str());
    return 1;
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = "/tmp/orvbench-terrainframe-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return 1;
  int rc = 0;
  for (const tDatabase& d : kDatabases) rc |= RunDatabase(argc, argv, folder, d);
  rmdir(folder.c_str());
  return rc;
}
