// The whole terrain road on a real database, offscreen: a flat database of
// four colour quadrants made by the builder is streamed into the block pool,
// decoded by the real decoded-block cache into the OpenGL texture manager's
// terrain textures, and drawn from overhead by the earth model (through the
// cache adapter) and the globe drawer on the OpenGL world.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "engine/render/gfx/OpenGLTextureManager.h"
#include "engine/render/terrain/GlbDeviceOpenGLMorph.h"
#include "engine/render/terrain/GlbEarthModel.h"
#include "engine/render/terrain/JPEGCacheManager.h"
#include "engine/render/terrain/JPEGGlbBlockCache.h"
#include "engine/render/terrain/OpenGLGlobe.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/mapdata/HeaderInfo.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace orvtest {
namespace {

constexpr int kW = 320, kH = 240;
constexpr int kSize = 1024;  // pixels (1 m) on each side
constexpr int kLevels = 3;
constexpr int kBlocks = 200;

// 565-exact colours of the quadrants: north-west, north-east, south-east,
// south-west.
constexpr uint32_t kQuadrant[4] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FC00};

mpt::CRgbImage QuadrantImage() {
  mpt::CRgbImage image;
  image.width = image.height = kSize;
  image.rgb.resize(size_t(kSize) * kSize * 3);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool east = x >= kSize / 2, south = y >= kSize / 2;
      const uint32_t c = kQuadrant[south ? (east ? 2 : 3) : (east ? 1 : 0)];
      uint8_t* p = &image.rgb[3 * (size_t(y) * kSize + x)];
      p[0] = c >> 16;
      p[1] = (c >> 8) & 0xFF;
      p[2] = c & 0xFF;
    }
  return image;
}

class CRealGlobe : public COpenGLGlobe {
 public:
  CRealGlobe(CGraphicsManager* gm, CTextureManager* textures) : COpenGLGlobe(gm, 32, 0), m_Textures(textures) {}
  CTextureManager* GetTextureManager() override { return m_Textures; }

 private:
  CTextureManager* m_Textures;
};

uint16_t To565(uint32_t c) { return uint16_t(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F)); }

// The colour OpenGL shows for a 16-bit texel: each channel scaled to 255.
Rgba Shown565(uint32_t c) {
  const uint16_t p = To565(c);
  return Rgba{uint8_t((p >> 11) * 255 / 31), uint8_t(((p >> 5) & 0x3F) * 255 / 63), uint8_t((p & 0x1F) * 255 / 31), 255};
}

class RealCacheDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    streamtest::InstallTestReader();
    streamtest::ShortenTimings();
    ResetJPEGCacheGlobals();
    ResetEngineGlobals();
    ResetGlbModelState();

    mpt::CHeightGrid flat;
    flat.width = flat.height = kSize;
    flat.samples.assign(size_t(kSize) * kSize, 0);
    mpt::tBuildOptions options;
    options.placement.widthM = kSize;
    options.placement.heightM = kSize;
    options.placement.levels = kLevels;
    mpt::tBuildReport report;
    std::string error;
    const std::string path = dir.file("quadrants.mpt");
    ASSERT_EQ(mpt::BuildDatabase(QuadrantImage(), &flat, options, path, &report, &error), 0) << error;
    manager = std::make_unique<CBlockCacheManager>();
    ASSERT_EQ(manager->Open(path.c_str(), 40), 0);
    manager->SetCurrentMode(0);
    for (int level = 0; level < manager->GetLevelCount(); ++level) {
      const int side = kSize >> level;
      for (int y = 0; y < side; y += 64)
        for (int x = 0; x < side; x += 64) {
          int len = -1, slot = -1;
          ASSERT_NE(manager->GetBlockForce(x, y, level, 7, &len, &slot), nullptr) << x << "," << y << " @" << level;
        }
    }

    ASSERT_EQ(gl.Start(), 0);
    gl.world.m_PolygonalEngine = 1;
    gl.world.m_LatLongEngine = 0;
    gl.world.m_LeftHanded = 1;
    gl.world.m_FocalScaleX = kW;
    gl.world.m_FocalScaleY = 1 / gl.world.m_Field;
    gl.world.m_FogEndDistance = 1e9;
    gl.world.SetGlbVertexDevice(new GlbDevice_OpenGLMorph);
    // The texture manager takes its depth, pitch and texture count from the
    // world and its terrain drawer, the globe drawer.
    textures = std::make_unique<COpenGLTextureManager>(&gl.world);
    delete gl.world.m_pTerrainGM;
    globe = new CRealGlobe(&gl.world, textures.get());
    gl.world.m_pTerrainGM = globe;
    ASSERT_EQ(textures->InitTerrainTextures(2, kBlocks + 1), 0);
    cache = std::make_unique<CJPEGCacheManager>(manager.get(), kBlocks, 1000, manager->GetLevelCount(), 0, 24576, 0,
                                                globe);
    adapter = std::make_unique<CJPEGGlbBlockCache>(cache.get(), manager.get());
    model = std::make_unique<CGlbEarthModel>(adapter.get(), &gl.world, 0);
    model->SetViewport(kW, kH);
    model->SetZoom(static_cast<float>(1 / gl.world.m_Field));
  }

  void TearDown() override {
    model.reset();
    CRectMesh::m_Device = nullptr;
    cache.reset();
    adapter.reset();
    ResetJPEGCacheGlobals();
  }

  SwappedFrame Render(const _MPTVIEWPOINT& vp) {
    gl.Begin();
    _MPTVIEWPOINT copy = vp;
    gl.world.MoveInWorld(&copy, nullptr);
    model->CreateModel(&copy);
    double nearD = 0, farD = 0;
    model->GetFrontBackClip(&nearD, &farD);
    gl.world.m_NearestDist = 2 * std::max(nearD, 1.0);
    gl.world.m_FarthestDist = farD;
    gl.world.SetFrontBackClip();
    globe->CreateModel(model->GetCameraPositionMeter(), model->GetGlbInfo());
    globe->DrawPrimitive();
    SwappedFrame frame = gl.End();
    cache->Update();
    return frame;
  }

  TempDir dir;
  std::unique_ptr<CBlockCacheManager> manager;
  OpenGLWorldFixture gl{kW, kH};
  std::unique_ptr<COpenGLTextureManager> textures;
  CRealGlobe* globe = nullptr;
  std::unique_ptr<CJPEGCacheManager> cache;
  std::unique_ptr<CJPEGGlbBlockCache> adapter;
  std::unique_ptr<CGlbEarthModel> model;
};

TEST_F(RealCacheDraw, OverheadQuadrantsShowAtTheirCorners) {
  HDR_GEOCOORDSDATA geo{};
  ASSERT_EQ(manager->GetGeoCoords(&geo), 0);
  const _MPTVIEWPOINT vp{(geo.x1 + geo.x2) / 2, 500, (geo.y1 + geo.y2) / 2, -90, 0, 0};
  const int probes[4][2] = {{kW / 4, kH / 4}, {3 * kW / 4, kH / 4}, {3 * kW / 4, 3 * kH / 4}, {kW / 4, 3 * kH / 4}};
  // The decode budget may spread the blocks over frames: draw a few first.
  for (int frame = 0; frame < 8; ++frame) Render(vp);
  const SwappedFrame frame = Render(vp);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(frame.PixelNear(probes[k][0], probes[k][1], Shown565(kQuadrant[k]), 2)) << k;
  frame.SaveIfTestFailed();

  // The decode road: every drawn texture, read back, holds the 565 form of
  // the quadrant colours only, and together they hold all four.
  std::set<uint16_t> seen;
  int drawn = 0;
  for (GlbBox* head : GlbModelState().renderList)
    for (GlbBox* b = head; b; b = b->next) {
      ASSERT_GE(b->blockIndex, 0);
      uint16_t* pixels = nullptr;
      int pitch = 0;
      ASSERT_EQ(textures->GetBuffer(textures->GetTexHandle(b->blockIndex), &pixels, &pitch), 0);
      ASSERT_NE(pixels, nullptr);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const uint16_t p = pixels[y * pitch / 2 + x];
          ASSERT_TRUE(p == To565(kQuadrant[0]) || p == To565(kQuadrant[1]) || p == To565(kQuadrant[2]) ||
                      p == To565(kQuadrant[3]))
              << std::hex << p;
          seen.insert(p);
        }
      ++drawn;
    }
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace orvtest
