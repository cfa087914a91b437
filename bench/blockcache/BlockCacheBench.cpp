// The decoded-block cache: blocks per second decoded through GetBlockCore
// (budget lifted, every compressed block already in the pool) against the
// same work written by hand (GetBlockAndLockSlot, StreamToChannel of C032 and
// H016, UnLock and the 5-6-5 conversion), both uploading each block to an
// OpenGL texture on an offscreen context (the hand-written one with
// glTexImage2D), and both again into memory textures to show the decode
// alone; and scale_color of one block against a straightforward
// floating-point bilinear resample of the same texels.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchGlContext.h"
#include "bench/support/BenchRatio.h"
#include "engine/render/gfx/OpenGLTextureManager.h"
#include "engine/render/terrain/blockcache/BlockScale.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/IUnitData.h"
#include "platform/agl/Agl.h"
#include "tests/support/render/MemoryTextureManager.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/TestTerrainDrawer.h"

namespace {

// A 16 x 16 window of the finest level's sub-blocks, all in the pool.
constexpr int kSide = 16;
constexpr int kBlocks = 400;

// An offscreen OpenGL context, current on the benchmark's thread.
struct Context : orvbench::BenchGlContext {
  Context() : BenchGlContext("bench_blockcache", 64, 64) {
  }
};

Context& Gl() {
  static Context context;
  return context;
}

// The database with every block of the window in the pool, the unit, and
// the hand-written decode's buffers.
struct Pooled {
  Pooled() : db(orvbench::BuildBenchDatabase("blockcache")) {
    if (manager.Open(db.path.c_str(), 64) != 0) std::abort();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        int len = -1, slot = -1;
        if (manager.GetBlockForce(x * 64, y * 64, 0, 7, &len, &slot) == nullptr) std::abort();
      }
    manager.SetCurrentMode(0);
    unit = reinterpret_cast<IUnitData*>(manager.GetICMParam(ICMPARAM_DATA_UNIT, 0));
  }
  ~Pooled() { orvbench::RemoveBenchDatabase(db); }
  orvbench::BenchDatabase db;
  CBlockCacheManager manager;
  IUnitData* unit = nullptr;
  std::vector<uint32_t> colour = std::vector<uint32_t>(4096);
  std::vector<float> heights = std::vector<float>(2048);
  std::vector<uint16_t> texels = std::vector<uint16_t>(4096);
};

Pooled& Pool() {
  static Pooled p;
  return p;
}

// The cache over the pooled database with the budget lifted, on a texture
// manager.
std::unique_ptr<CJPEGCacheManager> MakeCache(CGraphicManager* drawer) {
  Pooled& p = Pool();
  auto cache = std::make_unique<CJPEGCacheManager>(&p.manager, kBlocks, 1000, p.manager.GetLevelCount(), 0, 24576, 0,
                                                   drawer);
  cache->SetDecodeBudget(1 << 30);
  return cache;
}

struct InMemory {
  InMemory() {
    textures.InitTerrainTextures(2, kBlocks + 1);
    cache = MakeCache(&drawer);
  }
  orvtest::CMemoryTextureManager textures;
  orvtest::CTestTerrainDrawer drawer{&textures};
  std::unique_ptr<CJPEGCacheManager> cache;
};

// The OpenGL texture manager as the engine sets it up: it reads its pitch
// from the graphics manager's terrain drawer, which the graphics manager owns.
struct OnOpenGL {
  OnOpenGL() {
    Gl();
    textures = std::make_unique<COpenGLTextureManager>(&graphics);
    graphics.m_pTerrainGM = new orvtest::CTestTerrainDrawer(textures.get());
    if (textures->TerrainDepth() != 16 || textures->InitTerrainTextures(2, kBlocks + 1) != 0) std::abort();
    cache = MakeCache(graphics.m_pTerrainGM);
    names.resize(kBlocks);
    glGenTextures(kBlocks, names.data());
  }
  orvtest::CNullGraphicsManager graphics;
  std::unique_ptr<COpenGLTextureManager> textures;
  std::unique_ptr<CJPEGCacheManager> cache;
  std::vector<GLuint> names;  // the hand-written decode's textures
};

InMemory& Memory() {
  static InMemory m;
  return m;
}

OnOpenGL& OpenGL() {
  static OnOpenGL g;
  return g;
}

void CacheDecode(benchmark::State& state, CJPEGCacheManager* cache) {
  int k = 0;
  for (auto _ : state) {
    const int i = cache->GetBlockCore((k % kSide) * 64, (k / kSide) * 64, 0, "C032H016", kModeModel);
    if (i < 0) state.SkipWithError("a block was not decoded");
    cache->RemoveBlock(i);  // decoded afresh at its next turn
    if (++k == kSide * kSide) k = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Block k decoded by hand into p's buffers: colour converted to 5-6-5.
void HandDecodeBlock(benchmark::State& state, Pooled& p, int k) {
  static const int colourCode = ChannelCode("C032"), heightCode = ChannelCode("H016");
  int len = -1, slot = -1;
  unsigned char* data = p.manager.GetBlockAndLockSlot((k % kSide) * 64, (k / kSide) * 64, 0, &len, &slot);
  if (data == nullptr) state.SkipWithError("a block left the pool");
  int used = 0;
  p.unit->StreamToChannel(colourCode, 0, len, data, reinterpret_cast<unsigned char*>(p.colour.data()), &used);
  p.unit->StreamToChannel(heightCode, 0, len, data, reinterpret_cast<unsigned char*>(p.heights.data()), &used);
  p.manager.UnLock(slot);
  for (int q = 0; q < 4096; ++q) p.texels[size_t(q)] = orvtest::CMemoryTextureManager::To565(p.colour[size_t(q)]);
}

void BM_CacheDecode(benchmark::State& state) { CacheDecode(state, Memory().cache.get()); }

void BM_HandDecode(benchmark::State& state) {
  Pooled& p = Pool();
  int k = 0;
  for (auto _ : state) {
    HandDecodeBlock(state, p, k);
    benchmark::DoNotOptimize(p.texels.data());
    benchmark::DoNotOptimize(p.heights.data());
    if (++k == kSide * kSide) k = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_CacheDecodeToOpenGL(benchmark::State& state) { CacheDecode(state, OpenGL().cache.get()); }

void BM_HandDecodeToOpenGL(benchmark::State& state) {
  Pooled& p = Pool();
  OnOpenGL& g = OpenGL();
  int k = 0;
  for (auto _ : state) {
    HandDecodeBlock(state, p, k);
    glBindTexture(GL_TEXTURE_2D, g.names[size_t(k % kBlocks)]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p.texels.data());
    benchmark::DoNotOptimize(p.heights.data());
    if (++k == kSide * kSide) k = 0;
  }
  glFinish();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_CacheDecode);
BENCHMARK(BM_HandDecode);
BENCHMARK(BM_CacheDecodeToOpenGL);
BENCHMARK(BM_HandDecodeToOpenGL);

// One block enlarged three levels (8 x 8 texels and their edge) from a work
// area of random texels.
struct Scaling {
  Scaling() {
    std::mt19937 random(5);
    for (uint32_t& p : src) p = random() & 0x00FFFFFF;
  }
  std::vector<uint32_t> src = std::vector<uint32_t>(65 * 65);
  std::vector<uint32_t> dst = std::vector<uint32_t>(4096);
};

Scaling& Scale() {
  static Scaling s;
  return s;
}

constexpr int kLevelsDown = 3;

void BM_ScaleColor(benchmark::State& state) {
  Scaling& s = Scale();
  for (auto _ : state) {
    scale_color(s.dst.data(), s.src.data(), kLevelsDown, 0, 0);
    benchmark::DoNotOptimize(s.dst.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The straightforward form: each output pixel's position in the source, its
// four neighbours blended in floating point per byte, rounded.
void BM_FloatBilinear(benchmark::State& state) {
  Scaling& s = Scale();
  const float step = 1.0f / float(1 << kLevelsDown);
  for (auto _ : state) {
    for (int row = 0; row < 64; ++row) {
      const float pv = float(row) * step;
      const int r = int(pv);
      const float v = pv - float(r);
      for (int col = 0; col < 64; ++col) {
        const float ph = float(col) * step;
        const int c = int(ph);
        const float h = ph - float(c);
        const uint32_t a = s.src[size_t(r * 64 + c)], b = s.src[size_t(r * 64 + c + 1)];
        const uint32_t a2 = s.src[size_t((r + 1) * 64 + c)], b2 = s.src[size_t((r + 1) * 64 + c + 1)];
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
          auto byte = [k](uint32_t p) { return float((p >> (8 * k)) & 0xFF); };
          const float top = byte(a) + (byte(b) - byte(a)) * h;
          const float bottom = byte(a2) + (byte(b2) - byte(a2)) * h;
          out |= uint32_t(std::lround(top + (bottom - top) * v)) << (8 * k);
        }
        s.dst[size_t(row * 64 + col)] = out;
      }
    }
    benchmark::DoNotOptimize(s.dst.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_ScaleColor);
BENCHMARK(BM_FloatBilinear);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(
      argc, argv,
      {
          {"decode to texture", "BM_CacheDecodeToOpenGL", "BM_HandDecodeToOpenGL",
           "GetBlockAndLockSlot + StreamToChannel + 565 + glTexImage2D"},
          {"decode to texture (memory textures, no OpenGL upload)", "BM_CacheDecode", "BM_HandDecode",
           "GetBlockAndLockSlot + StreamToChannel + 565"},
          {"scale_color of one block", "BM_ScaleColor", "BM_FloatBilinear", "float bilinear resample"},
      });
}
