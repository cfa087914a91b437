// Block enlargement through OpenGL: the cache's terrain textures live in the
// OpenGL texture manager on an offscreen context, so an enlargement reads its
// source block back from OpenGL (GetBuffer) and uploads the made block there.
// The made block's texture, read back the same way, must match the reference
// enlargement of the source's own decode, texel for texel.
#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gfx/OpenGLTextureManager.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"
#include "tests/engine/render/terrain/blockcache/EnlargeReference.h"
#include "tests/support/gl/OffscreenContext.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace cachetest {
namespace {

using orvtest::CMemoryTextureManager;

constexpr int kBlocks = 100;

class EnlargeOpenGL : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    ASSERT_TRUE(gl.Ready()) << gl.Error();
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    cache.reset();
    glTextures.reset();
    CacheTest::TearDown();
  }

  // The cache of sub-level shift S over the open database, on OpenGL
  // terrain textures.
  void MakeOpenGLCache(int shift) {
    // The texture manager reads its pitch from the graphics manager's
    // terrain drawer, which the graphics manager owns.
    glTextures = std::make_unique<COpenGLTextureManager>(&graphics);
    graphics.m_pTerrainGM = new orvtest::CTestTerrainDrawer(glTextures.get());
    ASSERT_EQ(glTextures->TerrainDepth(), 16);
    ASSERT_EQ(glTextures->InitTerrainTextures(2, kBlocks + 1), 0);
    cache = std::make_unique<CJPEGCacheManager>(manager.get(), kBlocks, 1000, manager->GetLevelCount(), shift, 24576,
                                                0, graphics.m_pTerrainGM);
  }

  // The 64 x 64 texels of record i's texture, read back from OpenGL.
  std::vector<uint16_t> ReadBack(int i) {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_EQ(glTextures->GetBuffer(glTextures->GetTexSurface(i), &pixels, &pitch), 0);
    std::vector<uint16_t> out(4096);
    if (pixels == nullptr) return out;
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c) out[size_t(r * 64 + c)] = pixels[size_t(r) * size_t(pitch / 2) + size_t(c)];
    return out;
  }

  int Request(int bx, int by, int level) { return cache->GetBlockCore(bx << 6, by << 6, level, "C032", kModeModel); }

  OffscreenContext gl{64, 64};
  orvtest::CNullGraphicsManager graphics;  // destroyed before the context
  std::unique_ptr<COpenGLTextureManager> glTextures;
};

TEST_F(EnlargeOpenGL, TheMadeTextureMatchesTheReferenceOfTheSourcesDecode) {
  OpenFlat(1024, 4);
  MakeOpenGLCache(8);  // cache level 8 is the database's finest
  ASSERT_TRUE(Load(64, 128, 0));
  const int source = Request(1, 2, 8);
  ASSERT_GE(source, 0);
  // The source's texels: the unit's decode in 5-6-5, as OpenGL holds them.
  const tUnitDecode decode = UnitDecode(64, 128, 0);
  ASSERT_TRUE(decode.ok);
  std::vector<uint16_t> texels(4096);
  for (int k = 0; k < 4096; ++k) texels[size_t(k)] = CMemoryTextureManager::To565(decode.colour[size_t(k)]);
  ASSERT_EQ(ReadBack(source), texels);

  // Down the block path to level 1 (column 205, row 306 there): the start
  // in the source falls on whole texels and, seven levels down, between them.
  const int bx1 = (1 << 7) + 77, by1 = (2 << 7) + 50;
  for (int level = 7; level >= 1; --level) {
    const int i = 8 - level;
    SCOPED_TRACE("levels down: " + std::to_string(i));
    const int bx = bx1 >> (level - 1), by = by1 >> (level - 1);
    glTextures->LockBlock(kBlocks, 0);  // forgets the read-back kept from before
    const int readBacks = glTextures->ReadBackCount();
    const int made = Request(bx, by, level);
    ASSERT_GE(made, 0);
    EXPECT_GT(glTextures->ReadBackCount(), readBacks);  // the source came from OpenGL
    if (i != 1 && i != 6 && i != 7) continue;
    // The source and the neighbours its made block reaches into (decoded
    // for it where their data is pooled), as drawn now.
    const std::vector<uint16_t> around = AroundSource(source, 1, 2, 8, [&](int n) { return ReadBack(n); });
    const std::vector<uint32_t> colour = ReferenceColourCentred(
        [&](int r, int c) { return around[size_t((r + 1) * 66 + c + 1)]; }, i, bx - (1 << i), by - (2 << i));
    const std::vector<uint16_t> shown = ReadBack(made);
    int wrong = 0;
    for (int k = 0; k < 4096; ++k) wrong += shown[size_t(k)] != CMemoryTextureManager::To565(colour[size_t(k)]);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace cachetest
