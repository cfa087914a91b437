// The whole terrain road on real databases, offscreen: databases made by
// the builder (a flat map of four colour quadrants, a globe of one colour)
// are streamed into the block pool, decoded by the real decoded-block cache
// into the OpenGL texture manager's terrain textures, and drawn by the earth
// model (through the cache adapter) and the globe drawer on the OpenGL
// world. Each suite builds its database once.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/gfx/OpenGLTextureManager.h"
#include "engine/render/terrain/globegl/GlbDeviceOpenGLMorph.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/render/terrain/globecache/JPEGGlbBlockCache.h"
#include "engine/render/terrain/globegl/OpenGLGlobe.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/mapdata/HeaderInfo.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/engine/render/terrain/DiscRadii.h"
#include "tests/engine/render/terrain/GlobeFrame.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace orvtest {
namespace globe_real_cache_test {
namespace {

constexpr int kW = 320, kH = 240;
constexpr int kSize = 1024;  // pixels (1 m) on each side of the flat map
constexpr int kLevels = 3;
constexpr int kBlocks = 200;

// Colours of the quadrants (north-west, north-east, south-east, south-west)
// and of the globe, each channel in the middle of its 565 level, so that the
// codec's error of a unit or so keeps the level the channel's top bits give.
constexpr uint32_t kQuadrant[4] = {0xF40000, 0x00FA00, 0x0000F4, 0xF4FA00};
constexpr uint32_t kGlobeColour = 0xF4FAF4;

// The probes a quarter of the way in from each corner, in quadrant order.
constexpr int kProbes[4][2] = {{kW / 4, kH / 4}, {3 * kW / 4, kH / 4}, {3 * kW / 4, 3 * kH / 4}, {kW / 4, 3 * kH / 4}};

mpt::CRgbImage ImageOf(int width, int height, uint32_t (*colour)(int x, int y)) {
  mpt::CRgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      uint8_t* p = &image.rgb[3 * (size_t(y) * width + x)];
      p[0] = c >> 16;
      p[1] = (c >> 8) & 0xFF;
      p[2] = c & 0xFF;
    }
  return image;
}

uint32_t QuadrantAt(int x, int y) {
  const bool east = x >= kSize / 2, south = y >= kSize / 2;
  return kQuadrant[south ? (east ? 2 : 3) : (east ? 1 : 0)];
}

class CRealGlobe : public COpenGLGlobe {
 public:
  CRealGlobe(CGraphicsManager* gm, CTextureManager* textures) : COpenGLGlobe(gm, 32, 0), m_Textures(textures) {}
  CTextureManager* GetTextureManager() override { return m_Textures; }

 private:
  CTextureManager* m_Textures;
};

// A colour 0xRRGGBB as the 16-bit texel it becomes: each channel cut to its top bits.
uint16_t To565(uint32_t c) {
  return uint16_t(((c >> 16) & 0xFF) >> 3 << 11 | ((c >> 8) & 0xFF) >> 2 << 5 | (c & 0xFF) >> 3);
}

// The colour OpenGL shows for a 16-bit texel: each channel scaled to 255.
Rgba Shown565(uint32_t c) {
  const uint16_t p = To565(c);
  return Rgba{uint8_t((p >> 11) * 255 / 31), uint8_t(((p >> 5) & 0x3F) * 255 / 63), uint8_t((p & 0x1F) * 255 / 31), 255};
}

// The pixels of a frame, kept: a frame reads the port's last swap.
std::vector<Rgba> Pixels(const SwappedFrame& frame) {
  std::vector<Rgba> out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.push_back(frame.At(x, y));
  return out;
}

// A database opened by the block cache manager with every block fetched
// into the pool, its decoded-block cache feeding the OpenGL texture
// manager's terrain textures, and the earth model and the globe drawer on
// the OpenGL world. The world's handedness follows the opening's rule (the
// database's y runs up the map, y1 > y2), and the model is told it as the
// terrain engine tells it.
class RealDatabaseDraw : public ::testing::Test {
 protected:
  // The suite's copy of its database: its path, or the builder's error.
  struct tDatabase {
    std::unique_ptr<TempDir> dir;
    std::string path, error;
  };

  // Builds the database once per test run (key names what it depends on)
  // and copies it into the suite's folder.
  static void Build(tDatabase& db, const std::string& key, const std::function<mpt::CRgbImage()>& image,
                    const mpt::tBuildOptions& options) {
    db.dir = std::make_unique<TempDir>();
    db.path = db.dir->file("db.mpt");
    const auto make = [&](const std::string& folder, std::string* error) {
      mpt::tBuildReport report;
      return mpt::BuildDatabase(image(), nullptr, options, folder + "/db.mpt", &report, error) == 0;
    };
    if (!orvtest::BuildOnce(key, {{"db.mpt", db.path}}, make, &db.error)) db.path.clear();
  }

  void Open(const tDatabase& db, bool globe) {
    ASSERT_FALSE(db.path.empty()) << db.error;
    streamtest::InstallTestReader();
    streamtest::ShortenTimings();
    ResetJPEGCacheGlobals();
    ResetEngineGlobals();
    ResetGlbModelState();
    manager = std::make_unique<CBlockCacheManager>();
    ASSERT_EQ(manager->Open(db.path.c_str(), 40), 0);
    manager->SetCurrentMode(0);
    ASSERT_EQ(manager->GetGeoCoords(&geo), 0);
    // The finest level's pixels across the map (the whole root block), and
    // down it: a globe holds data in the upper half of its root block.
    const int levels = manager->GetLevelCount();
    const int across = globe ? 256 << (levels - 1) : kSize;
    const int down = globe ? across / 2 : kSize;
    for (int level = 0; level < levels; ++level)
      for (int y = 0; y < down >> level; y += 64)
        for (int x = 0; x < across >> level; x += 64) {
          int len = -1, slot = -1;
          ASSERT_NE(manager->GetBlockForce(x, y, level, 7, &len, &slot), nullptr) << x << "," << y << " @" << level;
        }

    ASSERT_EQ(gl.Start(), 0);
    gl.world.m_PolygonalEngine = 1;
    gl.world.m_LatLongEngine = globe ? 1 : 0;
    gl.world.m_LeftHanded = geo.y1 > geo.y2 ? 1 : 0;
    gl.world.m_FocalScaleX = kW;
    gl.world.m_FocalScaleY = 1 / gl.world.m_Field;
    gl.world.m_FogEndDistance = 1e9;
    gl.world.SetGlbVertexDevice(new GlbDevice_OpenGLMorph);
    // The texture manager takes its depth, pitch and texture count from the
    // world and its terrain drawer, the globe drawer.
    textures = std::make_unique<COpenGLTextureManager>(&gl.world);
    delete gl.world.m_pTerrainGM;
    drawer = new CRealGlobe(&gl.world, textures.get());
    gl.world.m_pTerrainGM = drawer;
    ASSERT_EQ(textures->InitTerrainTextures(2, kBlocks + 1), 0);
    cache = std::make_unique<CJPEGCacheManager>(manager.get(), kBlocks, 1000, levels, 0, 24576, 0, drawer);
    adapter = std::make_unique<CJPEGGlbBlockCache>(cache.get(), manager.get());
    model = std::make_unique<CGlbEarthModel>(adapter.get(), &gl.world, globe ? 1 : 0);
    model->SetViewport(kW, kH);
    model->SetZoom(static_cast<float>(1 / gl.world.m_Field));
    // Set-up took a flat map's handedness from the database by the same rule.
    if (!globe) {
      EXPECT_EQ(model->GetLeftHanded(), gl.world.m_LeftHanded);
    }
    model->SetLeftHanded(gl.world.m_LeftHanded);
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
    BuildGlobeModel(gl.world, *model, vp);
    drawer->CreateModel(model->GetCameraPositionMeter(), model->GetGlbInfo());
    drawer->DrawPrimitive();
    SwappedFrame frame = gl.End();
    cache->Update();
    return frame;
  }

  // The decode budget may spread the blocks over frames: a few frames are
  // drawn before the one returned.
  SwappedFrame Settled(const _MPTVIEWPOINT& vp) {
    for (int frame = 0; frame < 8; ++frame) Render(vp);
    return Render(vp);
  }

  HDR_GEOCOORDSDATA geo{};
  std::unique_ptr<CBlockCacheManager> manager;
  OpenGLWorldFixture gl{kW, kH};
  std::unique_ptr<COpenGLTextureManager> textures;
  CRealGlobe* drawer = nullptr;
  std::unique_ptr<CJPEGCacheManager> cache;
  std::unique_ptr<CJPEGGlbBlockCache> adapter;
  std::unique_ptr<CGlbEarthModel> model;
};

// The flat map: 1 m pixels, its top-left corner at map (0, 0) and y running
// north, so the bottom-right corner is at (1024, -1024).
class RealCacheDraw : public RealDatabaseDraw {
 protected:
  static void SetUpTestSuite() {
    mpt::tBuildOptions options;
    options.placement.widthM = kSize;
    options.placement.heightM = kSize;
    options.placement.levels = kLevels;
    Build(s_Map, "real-cache-quadrants-" + std::to_string(kSize) + "-" + std::to_string(kLevels),
          [] { return ImageOf(kSize, kSize, QuadrantAt); }, options);
  }
  static void TearDownTestSuite() { s_Map = tDatabase(); }
  void SetUp() override { Open(s_Map, false); }

  static tDatabase s_Map;
};
RealDatabaseDraw::tDatabase RealCacheDraw::s_Map;

// Overhead, the quadrants show at their corners through the decoded
// textures; a second render is identical; the yaw turns them; a camera over
// a quadrant's map position sees that quadrant.
TEST_F(RealCacheDraw, OverheadQuadrantsShowAtTheirCornersAndTurnWithTheYaw) {
  const double cx = (geo.x1 + geo.x2) / 2, cy = (geo.y1 + geo.y2) / 2;
  const _MPTVIEWPOINT vp{cx, 500, cy, -90, 0, 0};
  const SwappedFrame frame = Settled(vp);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(frame.PixelNear(kProbes[k][0], kProbes[k][1], Shown565(kQuadrant[k]), 2)) << k;
  frame.SaveIfTestFailed();
  // The decode road: every drawn texture, read back, holds the 565 form of
  // the quadrant colours only inside its edge texels (which hold the means
  // with the neighbours' where quadrants meet), and together they hold all four.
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
        for (int x = 1; x < 63; ++x) {
          if (y == 0 || y == 63) continue;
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

  const std::vector<Rgba> first = Pixels(frame);
  const std::vector<Rgba> again = Pixels(Render(vp));
  for (size_t i = 0; i < first.size(); ++i) {
    const Rgba a = first[i], b = again[i];
    ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << i % kW << "," << i / kW;
  }
  // A yaw of 90 degrees turns the view to the west: west is up and north
  // right, so each probe shows the quadrant before its own.
  const SwappedFrame turned = Settled(_MPTVIEWPOINT{cx, 500, cy, -90, 90, 0});
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(turned.PixelNear(kProbes[k][0], kProbes[k][1], Shown565(kQuadrant[(k + 3) % 4]), 2)) << k;
  turned.SaveIfTestFailed();
  // Over each quadrant's centre, at its map position, that quadrant.
  const double centres[4][2] = {{kSize / 4., -kSize / 4.}, {3 * kSize / 4., -kSize / 4.},
                                {3 * kSize / 4., -3 * kSize / 4.}, {kSize / 4., -3 * kSize / 4.}};
  for (int k = 0; k < 4; ++k) {
    const SwappedFrame over = Settled(_MPTVIEWPOINT{geo.x1 + centres[k][0], 200, geo.y1 + centres[k][1], -90, 0, 0});
    EXPECT_TRUE(over.PixelNear(kW / 2, kH / 2, Shown565(kQuadrant[k]), 2)) << k;
  }
}

// The globe: one colour over the whole world, y1 = 90 > y2 = -90.
class RealGlobeDraw : public RealDatabaseDraw {
 protected:
  static void SetUpTestSuite() {
    mpt::tBuildOptions options;
    options.placement.globe = true;
    Build(s_Globe, "real-cache-globe-1024x512",
          [] { return ImageOf(1024, 512, [](int, int) { return kGlobeColour; }); }, options);
  }
  static void TearDownTestSuite() { s_Globe = tDatabase(); }
  void SetUp() override { Open(s_Globe, true); }

  static tDatabase s_Globe;
};
RealDatabaseDraw::tDatabase RealGlobeDraw::s_Globe;

// From 2e7 m the globe is a disc whose radius is the silhouette's:
// W / field x tan(asin(R / (R + h))). Outside it is the clear colour.
TEST_F(RealGlobeDraw, TheDiscFromAfarHasTheRadiusOfTheSilhouette) {
  const double h = 2e7;
  const SwappedFrame frame = Settled(_MPTVIEWPOINT{12, h, 30, -90, 0, 0});
  frame.SaveIfTestFailed();
  EXPECT_TRUE(frame.PixelNear(kW / 2, kH / 2, Shown565(kGlobeColour), 2));
  const double want = kW / gl.world.m_Field * std::tan(std::asin(kEarthRadius / (kEarthRadius + h)));
  const Rgba clear = frame.At(1, 1);
  EXPECT_FALSE(clear.r == 0xF8 && clear.g == 0xFC);
  orvtest::ExpectDiscRadius(frame, kW, kH, clear, want);
  for (const int x : {0, kW - 21})
    for (const int y : {0, kH - 21}) EXPECT_TRUE(frame.RectNear(x, y, x + 20, y + 20, clear)) << x << "," << y;
}

}  // namespace
}  // namespace globe_real_cache_test
}  // namespace orvtest
