// The terrain engine on the real parts, offscreen: a database opened by name
// through the engine's database functions, the engine from the installed
// factory, frames run by the objects manager with the terrain visual object.
// The databases are built once per build and shared (SetUpTestSuite).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/core/math/Constants.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/factory/GlbEngineTerrainModel.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/render/terrain/engine/MPTPolygonalEngine.h"
#include "engine/render/terrain/globegl/OpenGLGlobe.h"
#include "engine/render/terrain/factory/MptObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/IDecodedBlockCache.h"
#include "engine/streaming/enginestandin/MinimalMPTEngine.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/engine/render/terrain/engine/TerrainScene.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tools/mpt/cli/ImageIO.h"

namespace orvtest {
namespace terrain_engine_render_test {
namespace {

constexpr int kW = 320, kH = 240;

class TerrainEngineRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    flatPath = FlatCellDatabase();
    globePath = GlobeCellDatabase();
  }

  static std::string flatPath, globePath;
  TerrainScene scene{kW, kH};
};
std::string TerrainEngineRender::flatPath, TerrainEngineRender::globePath;

TEST_F(TerrainEngineRender, FlatOverheadShowsTheCells) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  scene.CompleteEveryFrame(1);
  const _MPTVIEWPOINT vp{256, 300, -256, -90, 0, 0};
  const SwappedFrame frame = scene.Settled(vp, 8);
  frame.SaveIfTestFailed();
  // The centre looks at the corner where cells (3, 3) to (4, 4) meet, which
  // shows their mean: the probe lies a few pixels inside cell (4, 4).
  const Rgba inside = frame.At(kW / 2 + 4, kH / 2 + 4);
  EXPECT_TRUE(frame.PixelNear(kW / 2 + 4, kH / 2 + 4, CellShown(4, 4), 2))
      << int(inside.r) << "," << int(inside.g) << "," << int(inside.b);
}

TEST_F(TerrainEngineRender, GlobeNadirShowsTheCell) {
  ASSERT_EQ(scene.Open(globePath), 0);
  scene.CompleteEveryFrame(1);
  const _MPTVIEWPOINT vp{10, 3e6, 20, -90, 0, 0};
  const SwappedFrame frame = scene.Settled(vp, 8);
  frame.SaveIfTestFailed();
  const int cx = int((10 + 180) / 360.0 * kGlobeW) / kCell, cy = int((90 - 20) / 180.0 * kGlobeH) / kCell;
  EXPECT_TRUE(frame.PixelNear(kW / 2, kH / 2, CellShown(cx, cy), 2));
}

CGlbEarthModel* ModelOf(CMPTPolygonalEngine* engine) {
  auto* adapter = dynamic_cast<CGlbEngineTerrainModel*>(engine->GetModel());
  return adapter != nullptr ? adapter->Model() : nullptr;
}

const _MPTVIEWPOINT kFlatOverhead{256, 300, -256, -90, 0, 0};

TEST_F(TerrainEngineRender, TheSecondFrameWithTheSameViewpointIsUnchanged) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  scene.Frame(kFlatOverhead);
  ASSERT_NE(GetDecodedBlockCache(), nullptr);
  EXPECT_EQ(GetDecodedBlockCache()->IsViewpointUnchanged(), 0);
  scene.Frame(kFlatOverhead);
  EXPECT_EQ(GetDecodedBlockCache()->IsViewpointUnchanged(), 1);
  _MPTVIEWPOINT moved = kFlatOverhead;
  moved.x += 1;
  scene.Frame(moved);
  EXPECT_EQ(GetDecodedBlockCache()->IsViewpointUnchanged(), 0);
}

TEST_F(TerrainEngineRender, AViewportChangeResizesTheModelWithTheAspect) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  CMPTPolygonalEngine* engine = scene.Engine();
  _MPTPARAMSTRUCT p;
  engine->GetParam(&p);
  p.param[kMptParamRefresh] = 0;
  p.param[kMptParamAspect] = 1.5;
  ASSERT_EQ(engine->SetParam(&p), 0);
  scene.Frame(kFlatOverhead);
  CGlbEarthModel* model = ModelOf(engine);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->ViewportWidth(), int(kW * 1.5));
  EXPECT_EQ(model->ViewportHeight(), kH);
  scene.gl.init.renderWidth = 200;
  scene.gl.init.renderHeight = 160;
  ASSERT_EQ(scene.World().SetViewPort(&scene.gl.init), 0);
  scene.Frame(kFlatOverhead);
  EXPECT_EQ(model->ViewportWidth(), 300);
  EXPECT_EQ(model->ViewportHeight(), 160);
}

TEST_F(TerrainEngineRender, ADiskErrorFailsOneFrameAndIsCleared) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  int rc = 1;
  scene.Frame(kFlatOverhead, &rc);
  EXPECT_EQ(rc, 0);
  // The update thread of a local source clears a read error itself by
  // opening the file again: it is held while the error is set.
  MPTPause(1);
  ASSERT_TRUE(PollUntil([] { return g_pMPTRender->GetUpdateState() == MPT_UPDATE_HELD; }));
  g_pMPTRender->GetManager()->SetErrorCode(-6);
  scene.Frame(kFlatOverhead, &rc);
  EXPECT_EQ(rc, -6);
  EXPECT_EQ(g_pMPTRender->GetManager()->GetErrorCode(), 0);
  scene.Frame(kFlatOverhead, &rc);
  EXPECT_EQ(rc, 0);
  MPTPause(0);
}

// Kind 0 reads only decoded blocks: nothing before the first frame; after
// it, the finest decoded level under the point, coarser ones away from the
// view, and never a decode.
TEST_F(TerrainEngineRender, HeightKindZeroClimbsWithoutDecoding) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  scene.CompleteEveryFrame(1);
  CMPTPolygonalEngine* engine = scene.Engine();
  const _MPTVIEWPOINT low{256, 60, -256, -90, 0, 0};
  _MPTVIEWPOINT at = low;
  double height = 123;
  int level = -1;
  EXPECT_EQ(engine->GetHeightWithDepth(&at, &height, 0, 0.0, &level, nullptr), 7);
  EXPECT_EQ(height, 123) << "left as it was";
  EXPECT_EQ(JPEGManager->GetHeightDecodesDone(), 0);

  for (int i = 0; i < 4; ++i) scene.Frame(low);
  const int decoded = JPEGManager->GetHeightDecodesDone();
  ASSERT_EQ(engine->GetHeightWithDepth(&at, &height, 0, 0.0, &level, nullptr), 0);
  const int under = level;
  _MPTVIEWPOINT east = at, west = at;
  east.x = 300;
  west.x = 200;
  double eastHeight = 0, westHeight = 0;
  ASSERT_EQ(engine->GetHeightWithDepth(&east, &eastHeight, 0, 0.0, nullptr, nullptr), 0);
  ASSERT_EQ(engine->GetHeightWithDepth(&west, &westHeight, 0, 0.0, nullptr, nullptr), 0);
  EXPECT_GT(eastHeight, westHeight) << "the ramp rises eastwards";
  // A far corner of the database lies outside the view: a coarser level.
  _MPTVIEWPOINT corner = at;
  corner.x = 8;
  corner.y = -504;
  ASSERT_EQ(engine->GetHeightWithDepth(&corner, &height, 0, 0.0, &level, nullptr), 0);
  EXPECT_GT(level, under);
  EXPECT_EQ(JPEGManager->GetHeightDecodesDone(), decoded) << "kind 0 never decodes";
}

TEST_F(TerrainEngineRender, GlobeHeightsWrapLongitudeAndColatitude) {
  ASSERT_EQ(scene.Open(globePath), 0);
  scene.CompleteEveryFrame(1);
  const _MPTVIEWPOINT vp{10, 3e6, 20, -90, 0, 0};
  for (int i = 0; i < 4; ++i) scene.Frame(vp);
  CMPTPolygonalEngine* engine = scene.Engine();
  struct {
    double lon, lat;
  } same[] = {{10, 20}, {370, 20}, {-350, 20}, {10, -160}, {370, 200}};
  int levels[5];
  for (int i = 0; i < 5; ++i) {
    _MPTVIEWPOINT at{same[i].lon, 0, same[i].lat, 0, 0, 0};
    double h = 0;
    ASSERT_EQ(engine->GetHeightWithDepth(&at, &h, 0, 0.0, &levels[i], nullptr), 0) << i;
    EXPECT_EQ(levels[i], levels[0]) << same[i].lon << "," << same[i].lat;
  }
}

// A light with three negative components is no light: a rebuilt cache does
// not apply it to the terrain drawer again, where a real light is. Each
// rebuild happens on a new drawer that holds a light of its own.
TEST_F(TerrainEngineRender, OnlyARealLightIsAppliedAgainAfterARebuild) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  CMPTPolygonalEngine* engine = scene.Engine();
  auto ramp = [&](double r, double g, double b) {
    COpenGLGlobe reference(&scene.World(), 32, 2);
    reference.SetLight(r, g, b, 0);
    return reference.RampAt(200);
  };
  auto rebuildOnNewDrawer = [&](int depth) {
    ASSERT_EQ(scene.World().CreateTerrainGM(2), 0);
    scene.World().m_pTerrainGM->SetLight(0.1, 0.1, 0.1, 0);
    _MPTPARAMSTRUCT p;
    engine->GetParam(&p);
    p.param[kMptParamRefresh] = 0;
    p.param[kMptParamImagineDepth] = depth;
    ASSERT_EQ(engine->SetParam(&p), 0);
  };
  engine->SetLight(0.5, 0.25, 1.0, 0);
  rebuildOnNewDrawer(1);
  EXPECT_EQ(scene.World().m_pTerrainGM->RampAt(200), ramp(0.5, 0.25, 1.0)) << "applied again";
  engine->SetLight(-1, -1, -1, 0);
  EXPECT_EQ(engine->IsLightSet(), 0);
  rebuildOnNewDrawer(0);
  EXPECT_EQ(scene.World().m_pTerrainGM->m_LightOn, 1) << "not switched off again";
  EXPECT_EQ(scene.World().m_pTerrainGM->RampAt(200), ramp(0.1, 0.1, 0.1)) << "the drawer keeps its own light";
  scene.Frame(kFlatOverhead);
}

TEST_F(TerrainEngineRender, ImagineDepthRebuildsTheRealCacheWithTheNewShift) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  scene.CompleteEveryFrame(1);
  CMPTPolygonalEngine* engine = scene.Engine();
  scene.Frame(kFlatOverhead);
  const int levels = JPEGManager->GetLevelCount();
  ASSERT_EQ(JPEGManager->GetShift(), 0);
  _MPTPARAMSTRUCT p;
  engine->GetParam(&p);
  p.param[kMptParamRefresh] = 0;
  p.param[kMptParamImagineDepth] = 2;
  ASSERT_EQ(engine->SetParam(&p), 0);
  // A new cache (it may take the old one's address): made with the new shift.
  ASSERT_NE(JPEGManager, nullptr);
  EXPECT_EQ(JPEGManager->GetShift(), 2);
  EXPECT_EQ(JPEGManager->GetLevelCount(), levels + 2);
  engine->GetParam(&p);
  EXPECT_EQ(p.param[kMptParamMaxDepth], levels + 2);
  EXPECT_EQ(JPEGManager->GetDataFromDisk(), 1) << "the new cache keeps the data-from-disk mode";
  const SwappedFrame after = scene.Settled(kFlatOverhead, 6);
  EXPECT_TRUE(after.PixelNear(kW / 2 + 4, kH / 2 + 4, CellShown(4, 4), 2)) << "drawn on the new cache";
  after.SaveIfTestFailed();
}

// The whole globe marks every decoded record of the real cache stale; a
// small polygon only those under it.
TEST_F(TerrainEngineRender, RefreshPolyMarksTheRealCachesBlocks) {
  ASSERT_EQ(scene.Open(globePath), 0);
  scene.CompleteEveryFrame(1);
  CMPTPolygonalEngine* engine = scene.Engine();
  const _MPTVIEWPOINT vp{10, 3e6, 20, -90, 0, 0};
  for (int i = 0; i < 4; ++i) scene.Frame(vp);
  auto staleAndDecoded = [&](int* stale) {
    int decoded = 0;
    *stale = 0;
    for (int i = 0; i < JPEGManager->GetBlockCount(); ++i) {
      const int32_t f = JPEGManager->Channel(i).heightFlags;
      if (JPEGManager->Block(i).state == -1 || f == 0) continue;
      ++decoded;
      *stale += (f & kChannelStale) != 0;
    }
    return decoded;
  };
  // A square of 8 x 8 engine pixels at the camera's point.
  double px = 0, py = 0;
  engine->SetViewpointXZ(&vp, &px, &py);
  const double square[] = {px, py, px + 8, py, px + 8, py + 8, px, py + 8};
  ASSERT_EQ(engine->RefreshPoly(square, 4, 1, 0, 0.0), 0);
  int stale = 0;
  const int decoded = staleAndDecoded(&stale);
  EXPECT_GT(stale, 0);
  EXPECT_LT(stale, decoded);
  const double all[] = {0, 0, 2e9, 0, 2e9, 1e9, 0, 1e9};
  ASSERT_EQ(engine->RefreshPoly(all, 4, 1, 0, 0.0), 0);
  EXPECT_EQ(staleAndDecoded(&stale), decoded);
  EXPECT_EQ(stale, decoded);
}

// The heights of an area at 2 and 4 times the database's spacing come from
// the real cache's blocks of those coarser levels: each cell holds the height
// that mptcat, streaming the same database through the block cache manager
// without the engine's cache, reads at that level within a pixel of the cell
// (the cache keeps every second sample; mptcat rounds to the metre). A cell
// from the wrong level, a mirrored axis or a shifted area lands on heights
// hundreds of metres away.
TEST_F(TerrainEngineRender, HeightsMapAtCoarserLevelsReadsTheirBlocks) {
  const std::string relief = ReliefDatabase();
  ASSERT_EQ(scene.Open(relief), 0);
  scene.CompleteEveryFrame(1);
  CMPTPolygonalEngine* engine = scene.Engine();
  const double mpp = kReliefMetresPerPixel;
  const int levels = 3;  // 1024 pixels: blocks of 256, 512 and 1024 pixels
  TempDir dir;
  for (const int k : {1, 2}) {
    SCOPED_TRACE("level " + std::to_string(k) + " above the finest");
    // The reference: the level's heights in metres, a pixel a sample.
    const std::string png = dir.file("heights-" + std::to_string(k) + ".png");
    const tToolRun cat = RunTool(std::string(MPTCAT) + " " + relief + " --level " + std::to_string(levels - 1 - k) +
                                 " -o " + dir.file("colour.png") + " --heights " + png);
    ASSERT_EQ(cat.code, 0) << cat.err;
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    const size_t at = cat.out.find("pixels ");
    ASSERT_NE(at, std::string::npos) << cat.out;
    ASSERT_EQ(std::sscanf(cat.out.c_str() + at, "pixels %d %d to %d %d", &x0, &y0, &x1, &y1), 4) << cat.out;
    mpt::CHeightGrid reference;
    std::string error;
    ASSERT_TRUE(mpt::LoadHeightGrid(png, &reference, &error)) << error;
    const int side = kReliefSide >> k;
    ASSERT_EQ(x0, 0);
    ASSERT_EQ(y0, 0);
    ASSERT_EQ(x1, side) << "the whole level";
    ASSERT_EQ(y1, side);

    // An area of 900 m by 700 m centred at (1100, -900) m.
    _MPTHEIGHTMAP map{};
    map.centerX = 1100;
    map.centerY = -900;
    map.width = 900;
    map.depth = 700;
    map.spacing = mpp * ((1 << k) - 0.5);
    // The area's west and north edges in pixels of the level.
    _MPTVIEWPOINT corner{map.centerX - map.width / 2, 0, map.centerY + map.depth / 2, 0, 0, 0};
    double ex = 0, ey = 0;
    engine->SetViewpointXZ(&corner, &ex, &ey);
    const double perPixel = std::ldexp(1.0, -k - engine->GetSubLevelShift());
    const int left = int(ex * perPixel), top = int(ey * perPixel);
    auto reads = [&] {
      engine->ReleaseHeightsMap(&map);
      scene.Frame(_MPTVIEWPOINT{map.centerX, 2000, map.centerY, -90, 0, 0});
      if (engine->GetHeightsMap(&map) != 0 || map.samples == nullptr) return false;
      for (int i = 0; i < map.columns * map.rows; ++i)
        if (map.samples[i] <= 0) return false;  // a block not read yet
      return true;
    };
    ASSERT_TRUE(PollUntil(reads, std::chrono::seconds(30))) << "blocks of the area never came";
    EXPECT_EQ(map.actualSpacing, mpp * (1 << k));
    EXPECT_NEAR(map.columns, map.width / map.actualSpacing, 1.0);
    EXPECT_NEAR(map.rows, map.depth / map.actualSpacing, 1.0);
    for (int r = 0; r < map.rows; ++r)
      for (int c = 0; c < map.columns; ++c) {
        const int lx = left + c, ly = top + r;
        double lo = 1e9, hi = -1e9;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = std::clamp(lx + dx, 0, side - 1), y = std::clamp(ly + dy, 0, side - 1);
            const double h = reference.samples[size_t(y) * size_t(side) + size_t(x)];
            lo = std::min(lo, h);
            hi = std::max(hi, h);
          }
        const float got = map.samples[r * map.columns + c];
        ASSERT_GE(got, lo - 0.5) << "cell " << c << ", " << r << " at pixel " << lx << ", " << ly;
        ASSERT_LE(got, hi + 0.5) << "cell " << c << ", " << r << " at pixel " << lx << ", " << ly;
      }
    engine->ReleaseHeightsMap(&map);
  }
}

// From 2e7 m the globe is a disc of the silhouette's radius in the clear
// colour; the fog of the scene parameters does not hide it.
TEST_F(TerrainEngineRender, TheGlobeFromAfarIsADiscOfTheSilhouettesRadius) {
  ASSERT_EQ(scene.Open(globePath), 0);
  scene.CompleteEveryFrame(1);
  const double h = 2e7, r = kEarthRadius;
  const _MPTVIEWPOINT vp{0, h, 0, -90, 0, 0};
  const SwappedFrame frame = scene.Settled(vp, 4);
  frame.SaveIfTestFailed();
  const double want = kW / scene.World().m_Field * std::tan(std::asin(r / (r + h)));
  const Rgba clear = frame.At(1, 1);
  for (int i = 0; i < 16; ++i) {
    const double a = 2 * kPi * i / 16;
    double d = 0;
    while (d < kW) {
      const Rgba p = frame.At(int(kW / 2 + (d + 0.5) * std::cos(a)), int(kH / 2 + (d + 0.5) * std::sin(a)));
      if (p.r == clear.r && p.g == clear.g && p.b == clear.b) break;
      d += 1;
    }
    EXPECT_NEAR(d, want, 4) << i;
  }
}

// Looking north at a slant over the flat map: terrain below the horizon,
// the clear colour above it.
TEST_F(TerrainEngineRender, AnObliqueViewHasTerrainBelowAndClearAbove) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  scene.CompleteEveryFrame(1);
  const _MPTVIEWPOINT vp{256, 40, -500, -10, 0, 0};
  const SwappedFrame frame = scene.Settled(vp, 4);
  frame.SaveIfTestFailed();
  const Rgba clear = frame.At(kW / 2, 2);
  const Rgba ground = frame.At(kW / 2, kH - 3);
  EXPECT_FALSE(ground.r == clear.r && ground.g == clear.g && ground.b == clear.b);
  const uint32_t sky = scene.World().m_SkyColor;
  int off = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba p = frame.At(x, y);
      off += std::abs(p.r - int((sky >> 16) & 0xFF)) > 1 || std::abs(p.g - int((sky >> 8) & 0xFF)) > 1 ||
             std::abs(p.b - int(sky & 0xFF)) > 1;
    }
  EXPECT_EQ(off, 0) << "the top rows are the clear colour";
}

int g_decompressed = 0;
void CountDecompressed(void*, int, int, int) { ++g_decompressed; }

// The after-decompress callback goes to the present cache and to every new
// one: decoded colour blocks reach it before and after a rebuild.
TEST_F(TerrainEngineRender, TheCachesCallbacksOutliveARebuild) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  CMPTPolygonalEngine* engine = scene.Engine();
  g_decompressed = 0;
  ASSERT_EQ(engine->SetStaticImageCB(&CountDecompressed), 0);
  for (int i = 0; i < 3; ++i) scene.Frame(kFlatOverhead);
  EXPECT_GT(g_decompressed, 0);
  _MPTPARAMSTRUCT p;
  engine->GetParam(&p);
  p.param[kMptParamRefresh] = 0;
  p.param[kMptParamImagineDepth] = 1;
  ASSERT_EQ(engine->SetParam(&p), 0);
  g_decompressed = 0;
  for (int i = 0; i < 3; ++i) scene.Frame(kFlatOverhead);
  EXPECT_GT(g_decompressed, 0);
  engine->SetStaticImageCB(nullptr);
  CMPTEngine::ResetEngineCallBacks();
}

int g_removed = 0;
void CountRemoved(int, int, int, int) { ++g_removed; }

// Each callback setter hands on only its own callback: the earth model's box
// removal stays registered, so a record handed to another block leaves no box
// pointing at it. A remove-block callback of the interface is called too.
TEST_F(TerrainEngineRender, EachCallbackSetterKeepsTheModelsBoxRemoval) {
  struct tSetter {
    const char* name;
    void (*set)(CMPTEngine*);
    int removedCalls;
  };
  const tSetter setters[] = {
      {"static image", [](CMPTEngine* e) { e->SetStaticImageCB(nullptr); }, 0},
      {"remove block", [](CMPTEngine* e) { e->SetRemoveBlockCB(&CountRemoved); }, 1},
      {"add extra data", [](CMPTEngine* e) { e->SetAddExtraDataCB(nullptr); }, 0},
      {"remove extra data", [](CMPTEngine* e) { e->SetRemoveExtraDataCB(nullptr); }, 0},
  };
  for (const tSetter& setter : setters) {
    SCOPED_TRACE(setter.name);
    ASSERT_EQ(scene.Open(flatPath), 0);
    scene.CompleteEveryFrame(1);
    for (int i = 0; i < 2; ++i) scene.Frame(kFlatOverhead);
    setter.set(scene.Engine());
    ASSERT_NE(JPEGManager, nullptr);
    int index = -1;
    for (int i = 0; i < JPEGManager->GetBlockCount() && index < 0; ++i) {
      const auto* box = static_cast<const GlbBox*>(JPEGManager->Channel(i).box);
      if (JPEGManager->Block(i).state != -1 && box != nullptr && box->blockIndex == i) index = i;
    }
    ASSERT_GE(index, 0) << "a record with its box";
    const auto* box = static_cast<const GlbBox*>(JPEGManager->Channel(index).box);
    g_removed = 0;
    JPEGManager->RemoveBlock(index);
    EXPECT_EQ(box->blockIndex, -1);
    EXPECT_EQ(g_removed, setter.removedCalls);
    CMPTEngine::ResetEngineCallBacks();
  }
}

// A cache that grows (here asked directly, as its own decoding does when it
// runs out of records) updates the engine's memory-cache parameter: GetParam
// reports the new count and a rebuild makes a cache of that size.
TEST_F(TerrainEngineRender, AGrownCacheUpdatesTheMemoryCacheParameter) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  CMPTPolygonalEngine* engine = scene.Engine();
  scene.Frame(kFlatOverhead);
  const int grown = JPEGManager->GetBlockCount() + 100;
  ASSERT_EQ(JPEGManager->Enlarge(grown), 1);
  _MPTPARAMSTRUCT p;
  engine->GetParam(&p);
  EXPECT_EQ(p.param[kMptParamMemoryCache], grown);
  p.param[kMptParamRefresh] = 0;
  p.param[kMptParamImagineDepth] = 1;
  ASSERT_EQ(engine->SetParam(&p), 0);
  EXPECT_EQ(JPEGManager->GetBlockCount(), grown) << "the rebuilt cache";
}

// The picture's size as the real cache gives it, each side from its own
// extent: the globe database is 1024 x 512 pixels at S = 0, the flat ones
// 512 x 512 and 640 x 384 (neither 2:1, so a height taken as half the width
// shows).
struct tPictureSize {
  const char* name;
  std::string (*database)();
  int width, height;
};
class PictureSize : public TerrainEngineRender, public ::testing::WithParamInterface<tPictureSize> {};

TEST_P(PictureSize, TheCacheGivesThePicturesSize) {
  const tPictureSize& c = GetParam();
  ASSERT_EQ(scene.Open(c.database()), 0);
  _MPTPARAMSTRUCT p;
  scene.Engine()->GetParam(&p);
  ASSERT_NE(JPEGManager, nullptr);
  EXPECT_EQ(JPEGManager->GetPictureWidth(), uint32_t(c.width));
  EXPECT_EQ(JPEGManager->GetPictureHeight(), uint32_t(c.height));
  EXPECT_NEAR(JPEGManager->GetPicWidthInMeters(), c.width * p.param[kMptParamMetersPerPixel], 1e-6 * c.width);
}

INSTANTIATE_TEST_SUITE_P(Databases, PictureSize,
                         ::testing::Values(tPictureSize{"Globe", GlobeCellDatabase, kGlobeW, kGlobeH},
                                           tPictureSize{"FlatSquare", FlatCellDatabase, kFlatSide, kFlatSide},
                                           tPictureSize{"FlatOblong", OblongCellDatabase, kOblongW, kOblongH}),
                         [](const auto& info) { return std::string(info.param.name); });

// Engine type 1 asks the objects manager for the first-object manager;
// the polygonal engine's type 2 does not.
TEST_F(TerrainEngineRender, EngineTypeOneMakesTheFirstObjectManager) {
  ASSERT_EQ(scene.Open(flatPath), 0);
  EXPECT_EQ(scene.objects->GetObject(kVisualFirst, 0), nullptr);
  scene.terrain->SetEngineType(2);
  EXPECT_EQ(scene.objects->GetObject(kVisualFirst, 0), nullptr);
  scene.terrain->SetEngineType(1);
  EXPECT_EQ(scene.terrain->GetEngineType(), 1);
  EXPECT_NE(scene.objects->GetObject(kVisualFirst, 0), nullptr);
  scene.terrain->SetEngineType(2);
}

// The stand-in engine's viewpoints, run on the real engine: both give the
// same pixels, and on the globe the picture's own grid (1024 pixels around).
struct tViewCase {
  const char* name;
  bool globe;
  _MPTVIEWPOINT at;
};
void PrintTo(const tViewCase& c, std::ostream* os) { *os << c.name; }

class RealEngineViewpoint : public TerrainEngineRender, public ::testing::WithParamInterface<tViewCase> {};

TEST_P(RealEngineViewpoint, SameAsTheStandIn) {
  const tViewCase& c = GetParam();
  ASSERT_EQ(scene.Open(c.globe ? globePath : flatPath), 0);
  CMPTPolygonalEngine* real = scene.Engine();
  double rx = 0, ry = 0, sx = 0, sy = 0;
  real->SetViewpointXZ(&c.at, &rx, &ry);
  {
    CMinimalMPTEngine standIn;
    ASSERT_EQ(standIn.Init(100), 0);
    standIn.SetViewpointXZ(&c.at, &sx, &sy);
    EXPECT_EQ(real->GetSubLevelShift(), standIn.GetSubLevelShift());
  }
  EXPECT_DOUBLE_EQ(rx, sx);
  EXPECT_DOUBLE_EQ(ry, sy);
  if (c.globe) {
    EXPECT_NEAR(rx, (180 + c.at.x) * kGlobeW / 360.0, 1e-6);
    EXPECT_NEAR(ry, (90 - c.at.y) * kGlobeW / 360.0, 1e-6);
  }
}

const tViewCase kViewCases[] = {
    {"globe_centre", true, {0, 1000, 0, -90, 0, 0}},
    {"globe_north_west", true, {-120.5, 1000, 45.25, -90, 0, 0}},
    {"globe_south_east", true, {179.9, 0, -89.9, 10, 20, 30}},
    {"flat_origin", false, {0, 10, 0, -90, 0, 0}},
    {"flat_inside", false, {300.5, 10, -200.25, -45, 0, 5}},
    {"flat_outside", false, {-50, 10, 2000, 0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Databases, RealEngineViewpoint, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace terrain_engine_render_test
}  // namespace orvtest
