// The raster fillers with the test plug-in: synchronous and asynchronous
// fills, the pool's replacement through the fill path, elevation with null
// values, failed reads, and a record released while its tile is read.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/terrain/blocks/CacheRecords.h"

#include "tests/engine/objects/geotexture/GeoTextureFixture.h"

namespace geotest {
namespace {

// The plug-in's colour at source pixel (x, y) of level, channel ch.
double Channel(int x, int y, int level, uint32_t hash, int ch) {
  return (testplug::PixelValue(0, 0, level, hash, x, y) >> (8 * ch)) & 0xFF;
}

// Bilinear reference in double precision between the texel at (x, y) and
// the next column and row of the same tile (the last column and row give the
// texel itself).
double Reference(double x, double y, int level, uint32_t hash, int ch) {
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  if ((cx & 0xFF) == 255 || (cy & 0xFF) == 255) return Channel(cx, cy, level, hash, ch);
  const double fx = x - cx, fy = y - cy;
  const double top = Channel(cx, cy, level, hash, ch) * (1 - fx) + Channel(cx + 1, cy, level, hash, ch) * fx;
  const double bottom =
      Channel(cx, cy + 1, level, hash, ch) * (1 - fx) + Channel(cx + 1, cy + 1, level, hash, ch) * fx;
  return top * (1 - fy) + bottom * fy;
}

struct BlockCase {
  const char* name;
  int level;
  double originX, originY;  // the block's corner in finest-level pixels
};

class SynchronousFill : public GeoTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(SynchronousFill, PaintsTheSourceAtTheMappedTexels) {
  const BlockCase& c = GetParam();
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/colour.tst", "w=1024;h=1024;levels=3"), 0);
  tdTodaySetting setting;
  setting.m_nLevel = c.level;
  setting.m_dBlockOriginX = c.originX, setting.m_dBlockOriginY = c.originY;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
  std::vector<uint16_t> heights(kBlockPixels, 0);
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  EXPECT_TRUE(setting.m_dwFlags & kSettingRasterFill);
  EXPECT_FALSE(setting.m_dwFlags & kSettingTilePending);
  const uint32_t hash = testplug::SourceHash(LastSource((*slot)->m_pPlug).c_str());
  const double u = std::ldexp(1.0, c.level);
  int worst = 0;
  for (int row = 0; row < kBlockSide; ++row)
    for (int col = 0; col < kBlockSide; ++col) {
      const double x = (col * u + c.originX) / u, y = (row * u + c.originY) / u;
      const uint32_t got = colours[static_cast<size_t>(kBlockSide * row + col)];
      EXPECT_EQ(got >> 24, 0u);
      for (int ch = 0; ch < 3; ++ch) {
        const double diff = std::fabs(((got >> (8 * ch)) & 0xFF) - Reference(x, y, c.level, hash, ch));
        worst = std::max(worst, static_cast<int>(std::ceil(diff - 1e-9)));
      }
    }
  EXPECT_LE(worst, 1) << "largest difference from the double-precision bilinear value";
}

const BlockCase kBlockCases[] = {
    {"Level0WithinOneTile", 0, 0.25, 0.5},
    {"Level0AcrossATileEdge", 0, 230.3, 10.75},
    {"Level1", 1, 130.5, 64.25},
};
INSTANTIATE_TEST_SUITE_P(Blocks, SynchronousFill, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeoTest, KeyColourLeavesThePixelsWhoseSampleMatchesIt) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/keyed.tst", "w=1024;h=1024;levels=1"), 0);
  const uint32_t hash = testplug::SourceHash(LastSource((*slot)->m_pPlug).c_str());
  auto texel = [&](int x, int y) { return testplug::PixelValue(0, 0, 0, hash, x, y) & 0xFFFFFFu; };
  const uint32_t key = texel(5, 5);
  // Given as 0xAABBGGRR.
  SetTextureImageKeyColor(*slot, 1, 0xFF000000u | (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF));
  tdTodaySetting setting;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
  std::vector<uint16_t> heights(kBlockPixels);
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  int kept = 0;
  for (int row = 0; row < kBlockSide; ++row)
    for (int col = 0; col < kBlockSide; ++col) {
      const uint32_t got = colours[static_cast<size_t>(kBlockSide * row + col)];
      const bool keyed = texel(col, row) == key;
      kept += keyed;
      EXPECT_EQ(got, keyed ? 0x12345678u : texel(col, row)) << col << "," << row;
    }
  EXPECT_GT(kept, 0);
}

// A level-0 block whose tile is missing while the level-1 tile holding it is
// cached: drawn from level 1 while the tile is requested, unless the level-1
// tile says it holds the finest data of that quadrant.
struct FallbackCase {
  const char* name;
  int tileFlags;  // of every tile the plug-in reads
  bool final;
};

class CoarserFallback : public GeoTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CoarserFallback, DrawsFromTheCachedCoarserTile) {
  const FallbackCase& c = GetParam();
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/levels.tst", "w=1024;h=1024;levels=3;tileflags=" + std::to_string(c.tileFlags)),
            0);
  const uint32_t hash = testplug::SourceHash(LastSource((*slot)->m_pPlug).c_str());
  std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
  std::vector<uint16_t> heights(kBlockPixels);
  tdTodaySetting setting;
  setting.m_nLevel = 1;
  setting.m_dBlockOriginX = setting.m_dBlockOriginY = 20;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  Paint(FillPixel_Texture2, &colours, &heights, &param);  // caches level 1's tile (0, 0)

  setting = tdTodaySetting{};
  setting.m_dBlockOriginX = 300.25, setting.m_dBlockOriginY = 300.5;  // level 1's quadrant 3
  std::fill(colours.begin(), colours.end(), 0x12345678u);
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  // A level-0 block is final by its level anyway; what the tile's flags
  // decide is whether the finer tile is still awaited.
  EXPECT_TRUE(setting.m_dwFlags & kSettingFinal);
  EXPECT_EQ((setting.m_dwFlags & kSettingTilePending) != 0, !c.final);
  EXPECT_TRUE(setting.m_dwFlags & kSettingCoarserLevel);
  EXPECT_EQ(setting.m_nTileLevel, 1);
  EXPECT_EQ(setting.m_nTileRequest != 0, !c.final);
  // The shared request ends at the level drawn from, its finest-data mark
  // taken by the fill.
  EXPECT_EQ(g_level, 1);
  EXPECT_EQ(g_data, &param);
  EXPECT_EQ(g_ScaleFlag, 1);
  EXPECT_EQ(g_bBlockFinal, 0);
  int worst = 0;
  for (int row = 0; row < kBlockSide; ++row)
    for (int col = 0; col < kBlockSide; ++col) {
      const uint32_t got = colours[static_cast<size_t>(kBlockSide * row + col)];
      for (int ch = 0; ch < 3; ++ch) {
        const double ref = Reference((col + 300.25) / 2, (row + 300.5) / 2, 1, hash, ch);
        worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(((got >> (8 * ch)) & 0xFF) - ref) - 1e-9)));
      }
    }
  EXPECT_LE(worst, 1);
}

const FallbackCase kFallbackCases[] = {
    {"AllQuadrantsFinerKeepsTheRequest", 0xF01, false},
    {"QuadrantWithoutFinerDataIsFinal", 0x100, true},
};
INSTANTIATE_TEST_SUITE_P(Flags, CoarserFallback, ::testing::ValuesIn(kFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeoTest, AsynchronousFillReportsItsTileAndRepaintsAsTheSynchronousFill) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/colour.tst", "w=1024;h=1024;levels=1"), 0);
  std::vector<uint16_t> heights(kBlockPixels, 0);
  auto paint = [&](uint32_t flags, tdTodaySetting* setting) {
    *setting = tdTodaySetting{};
    setting->m_dBlockOriginX = 300.5, setting->m_dBlockOriginY = 20.25;
    setting->m_dwFlags = flags;
    tGeoTextureDrawParam param{setting, *slot, nullptr, 0xFF000000u};
    std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
    Paint(FillPixel_Texture2, &colours, &heights, &param);
    return colours;
  };
  tdTodaySetting setting;
  const std::vector<uint32_t> synchronous = paint(kSettingLoadNow, &setting);
  gPLUGS_pool.FreePerPlugID((*slot)->m_nPlugId);

  const std::vector<uint32_t> first = paint(0, &setting);
  EXPECT_TRUE(setting.m_dwFlags & kSettingTilePending);
  EXPECT_EQ(setting.m_nTileRequest, PlugTileKey((*slot)->m_nPlugId, 0, 256, 0));
  EXPECT_EQ(first[0], 0x12345678u);  // nothing painted until the tile arrives
  std::vector<uint32_t> again;
  ASSERT_TRUE(orvtest::PollUntil([&] {
    gPLUGS_pool.CheckReady();
    again = paint(0, &setting);
    return !(setting.m_dwFlags & kSettingTilePending);
  }));
  EXPECT_EQ(again, synchronous);
}

TEST_F(GeoTest, SixtyFirstTileReplacesTheOldestAndStampsDropByAHundred) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/big.tst", "w=2048;h=2048;levels=1"), 0);
  *gPLUGS_pool.GetClock() = 150;
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  auto fillTile = [&](int t) {
    tdTodaySetting setting;
    setting.m_dBlockOriginX = (t % 8) * 256 + 10, setting.m_dBlockOriginY = (t / 8) * 256 + 10;
    setting.m_dwFlags = kSettingLoadNow;
    tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
    ++*gPLUGS_pool.GetClock();  // time passes between blocks
    Paint(FillPixel_Texture2, &colours, &heights, &param);
  };
  auto keyOf = [&](int t) { return PlugTileKey((*slot)->m_nPlugId, 0, (t % 8) * 256, (t / 8) * 256); };
  for (int t = 0; t < 60; ++t) fillTile(t);
  const int oldest = gPLUGS_pool.GetIndex(keyOf(0));
  ASSERT_GE(oldest, 0);
  std::vector<int> stamps;
  for (int s = 0; s < 60; ++s) stamps.push_back(gPLUGS_pool.GetTile(s).nStamp);
  ASSERT_GT(gPLUGS_pool.GetTile(oldest).nStamp, 100);
  fillTile(60);
  EXPECT_EQ(gPLUGS_pool.GetIndex(keyOf(0)), -1);
  EXPECT_EQ(gPLUGS_pool.GetIndex(keyOf(60)), oldest);
  for (int s = 0; s < 60; ++s) {
    if (s == oldest) continue;
    EXPECT_EQ(gPLUGS_pool.GetTile(s).nStamp, stamps[static_cast<size_t>(s)] - 100) << "slot " << s;
  }
  EXPECT_EQ(gPLUGS_pool.GetTile(oldest).nStamp, *gPLUGS_pool.GetClock());
}

TEST_F(GeoTest, ElevationFillSkipsCellsNextToTheNullValue) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/heights.tst", "w=512;h=512;levels=1", 4), 0);
  SetGeoTextureScaleAndOffset(*slot, 1, 0);
  const uint32_t hash = testplug::SourceHash(LastSource((*slot)->m_pPlug).c_str());
  auto height = [&](int x, int y) { return static_cast<float>(testplug::PixelValue(0, 0, 0, hash, x, y) % 100000u); };
  // Texel (20, 20) is the null value: cells whose corners touch it are skipped.
  SetTextureElevationNullValue(*slot, 1, height(20, 20));
  tdTodaySetting setting;
  setting.m_dHeightScale = 1;
  setting.m_dGeoScale = 1;  // the record's, as the painter copies it
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  float* cells = reinterpret_cast<float*>(heights.data());
  std::fill(cells, cells + kFloatBlockSide * kFloatBlockSide, -1.0f);
  Paint(FillPixel_Height2, &colours, &heights, &param);
  EXPECT_TRUE(setting.m_dwFlags & kSettingElevation);
  // Cell (cx, cy) samples texel (2 cx, 2 cy); it is skipped when any corner
  // of its sampling cell holds the null value (texel (20, 20) among others).
  const float null = height(20, 20);
  int skipped = 0;
  for (int cy = 0; cy < kFloatBlockSide; ++cy)
    for (int cx = 0; cx < kFloatBlockSide; ++cx) {
      const int x = 2 * cx, y = 2 * cy;
      const bool touchesNull = height(x, y) == null || height(x + 1, y) == null || height(x, y + 1) == null ||
                               height(x + 1, y + 1) == null;
      const float got = cells[kFloatBlockSide * cy + cx];
      skipped += touchesNull;
      EXPECT_EQ(got, touchesNull ? -1.0f : height(x, y)) << cx << "," << cy;
    }
  EXPECT_GT(skipped, 0);
  EXPECT_EQ(cells[kFloatBlockSide * 10 + 10], -1.0f);
  // A sample between texels with a null corner is skipped too.
  setting = tdTodaySetting{};
  setting.m_dHeightScale = 1;
  setting.m_dGeoScale = 1;
  setting.m_dBlockOriginX = 19.5, setting.m_dBlockOriginY = 19.5;
  setting.m_dwFlags = kSettingLoadNow;
  std::fill(cells, cells + kFloatBlockSide * kFloatBlockSide, -1.0f);
  Paint(FillPixel_Height2, &colours, &heights, &param);
  EXPECT_EQ(cells[0], -1.0f);
  EXPECT_NE(cells[1], -1.0f);
}

// The elevation fill scales the source's values with the scale and offset
// the painter copied into the drawing context, into the block's height units.
TEST_F(GeoTest, ElevationFillTakesTheSourcesScaleAndOffsetFromTheContext) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/scaled.tst", "w=512;h=512;levels=1", 4), 0);
  SetGeoTextureScaleAndOffset(*slot, 5, 100);  // the record's own: not read by the fill
  const uint32_t hash = testplug::SourceHash(LastSource((*slot)->m_pPlug).c_str());
  tdTodaySetting setting;
  setting.m_dHeightScale = 2, setting.m_dHeightOffset = 4;
  setting.m_dGeoScale = 3, setting.m_dGeoOffset = 10;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  const float* cells = reinterpret_cast<const float*>(heights.data());
  Paint(FillPixel_Height2, &colours, &heights, &param);
  for (const int c : {0, 7, 31}) {
    const double v = static_cast<float>(testplug::PixelValue(0, 0, 0, hash, 2 * c, 2 * c) % 100000u);
    EXPECT_FLOAT_EQ(cells[kFloatBlockSide * c + c], static_cast<float>(v * 3 / 2 + (10 - 4) / 2.0)) << c;
  }
}

TEST_F(GeoTest, FailedSynchronousReadFreesItsSlotAndLeavesTheIndex) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/broken.tst", "w=1024;h=1024;levels=1;rect=-7"), 0);
  tdTodaySetting setting;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
  std::vector<uint16_t> heights(kBlockPixels);
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  EXPECT_EQ(colours, std::vector<uint32_t>(kBlockPixels, 0x12345678u));
  EXPECT_EQ(gPLUGS_pool.GetIndex(PlugTileKey((*slot)->m_nPlugId, 0, 0, 0)), -1);
  for (int s = 0; s < gPLUGS_pool.GetSize(); ++s) EXPECT_EQ(gPLUGS_pool.GetTile(s).nState, CPool::kTileEmpty);
}

// Pixels beyond the source's right edge take the fill colour at half its
// alpha (none for black) and keep their type byte.
TEST_F(GeoTest, PixelsOutsideTheSourceAreTintedAtHalfTheColoursAlpha) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/narrow.tst", "w=300;h=300;levels=1"), 0);
  const struct {
    uint32_t colour, outside;
  } cases[] = {{0xFF0000FFu, 0x121A2BBAu}, {0x80FF0000u, 0x12664059u}, {0xFF000000u, 0x12345678u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    tdTodaySetting setting;
    setting.m_dBlockOriginX = 280;  // columns 21 and on lie beyond x = 300
    setting.m_dwFlags = kSettingLoadNow;
    tGeoTextureDrawParam param{&setting, *slot, nullptr, c.colour};
    std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
    std::vector<uint16_t> heights(kBlockPixels);
    Paint(FillPixel_Texture2, &colours, &heights, &param);
    for (int col = 21; col < kBlockSide; ++col) EXPECT_EQ(colours[size_t(5 * kBlockSide + col)], c.outside) << col;
    EXPECT_NE(colours[size_t(5 * kBlockSide + 20)], c.outside) << "x = 300 wraps into the source";
  }
}

// Tile keys repeat every 16 tiles: a slot holding the level-1 tile (0, 0),
// marked as the finest data of its area, stands at the key of the level-1
// tile (4096, 0). A block wanting the latter still waits for it.
TEST_F(GeoTest, AnotherTileAtTheKeyDoesNotMakeTheBlockFinal) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/wide.tst", "w=16384;h=1024;levels=2;tileflags=1"), 0);
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  tdTodaySetting setting;
  setting.m_nLevel = 1;
  setting.m_dBlockOriginX = setting.m_dBlockOriginY = 20;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  const int key = PlugTileKey((*slot)->m_nPlugId, 1, 4096, 0);
  ASSERT_EQ(key, PlugTileKey((*slot)->m_nPlugId, 1, 0, 0));
  ASSERT_GE(gPLUGS_pool.GetIndex(key), 0);

  setting = tdTodaySetting{};
  setting.m_nLevel = 1;
  setting.m_dBlockOriginX = 8192 + 20, setting.m_dBlockOriginY = 20;
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  EXPECT_TRUE(setting.m_dwFlags & kSettingTilePending);
  EXPECT_FALSE(setting.m_dwFlags & kSettingFinal);
  EXPECT_EQ(std::abs(setting.m_nTileRequest), key);
  ASSERT_TRUE(orvtest::PollUntil([&] { return gPLUGS_pool.CheckReady() == 0; }));
}

// A reopened source keeps a top level one past its last level here (2048
// pixels: 3 against levels 0 to 2). The coarser walk stays within the
// source's levels, and the block asks for its own tile.
TEST_F(GeoTest, AReopenedSourceRequestsTheWantedTileNotALevelItLacks) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/reopened.tst", "w=2048;h=2048;levels=3"), 0);
  ASSERT_EQ(RefreshTexture2(slot), 0);
  ASSERT_EQ((*slot)->m_nTopLevel, 3);
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  tdTodaySetting setting;
  setting.m_dBlockOriginX = 300, setting.m_dBlockOriginY = 20;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  EXPECT_TRUE(setting.m_dwFlags & kSettingTilePending);
  EXPECT_EQ(std::abs(setting.m_nTileRequest), PlugTileKey((*slot)->m_nPlugId, 0, 256, 0));
  ASSERT_TRUE(orvtest::PollUntil([&] { return gPLUGS_pool.CheckReady() == 0; }));
}

TEST_F(GeoTest, PendingBlockIsPaintedAgainOnceItsTileHasArrived) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/query.tst", "w=1024;h=1024;levels=1"), 0);
  CMyPlug* plug = (*slot)->m_pPlug;
  auto command = [&](int what) {
    void* out = nullptr;
    plug->GetCopy(0)->InstanceCommand(what, nullptr, &out);
    return reinterpret_cast<intptr_t>(out);
  };
  command(testplug::kCloseLatch);
  tdTodaySetting setting;
  tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  Paint(FillPixel_Texture2, &colours, &heights, &param);
  ASSERT_GT(setting.m_nTileRequest, 0);
  _ExtraDataCBStruct query{};
  query.status = 1;
  query.min256 = setting.m_nTileRequest;
  EXPECT_EQ(CheckPlugPool(&query), 1);
  EXPECT_EQ(query.max256, 3);  // still being read
  command(testplug::kOpenLatch);
  ASSERT_TRUE(orvtest::PollUntil([&] {
    CheckPlugPool(&query);
    return query.max256 == 1;
  }));
  // A normal call and a query without a pending id pass.
  _ExtraDataCBStruct normal{};
  normal.status = -1;
  EXPECT_EQ(CheckPlugPool(&normal), 0);
  query.min256 = 0;
  EXPECT_EQ(CheckPlugPool(&query), 0);
}

// The colours of the level-0 block with its corner at (x, y), read now.
std::vector<uint32_t> PaintNow(CMyDualTexture* record, double x, double y, uint32_t* flags = nullptr) {
  tdTodaySetting setting;
  setting.m_dBlockOriginX = x, setting.m_dBlockOriginY = y;
  setting.m_dwFlags = kSettingLoadNow;
  tGeoTextureDrawParam param{&setting, record, nullptr, 0xFF000000u};
  std::vector<uint32_t> colours(kBlockPixels, 0x12345678u);
  std::vector<uint16_t> heights(kBlockPixels);
  for (int row = 0; row < kBlockSide; ++row)
    FillPixel_Texture2(colours.data() + kBlockSide * row, heights.data() + kBlockSide * row, kBlockSide, 0, row,
                       &param);
  if (flags != nullptr) *flags = setting.m_dwFlags;
  return colours;
}

// Whether the block painted at (0, 0) shows the source of the hash there.
bool ShowsSource(const std::vector<uint32_t>& colours, uint32_t hash) {
  for (int ch = 0; ch < 3; ++ch)
    if (((colours[0] >> (8 * ch)) & 0xFF) != Channel(0, 0, 0, hash, ch)) return false;
  return true;
}

// A project close forgets the source names, so ids start again at 1: the
// next project's first source takes the old one's id, and must be served its
// own pixels, not the old source's tiles still in the pool.
TEST_F(GeoTest, ANewProjectsSourceIsNotServedTheOldSourcesTiles) {
  CMyDualTexture** a = NewSlot();
  ASSERT_EQ(OpenSource(a, "maps/first.tst", "w=1024;h=1024;levels=1"), 0);
  const uint32_t hashA = testplug::SourceHash(LastSource((*a)->m_pPlug).c_str());
  const int id = (*a)->m_nPlugId;
  ASSERT_TRUE(ShowsSource(PaintNow(*a, 0, 0), hashA));
  (*a)->Release();
  *a = nullptr;
  FreeSourceNames();  // what a project close does
  CMyDualTexture** b = NewSlot();
  ASSERT_EQ(OpenSource(b, "maps/second.tst", "w=1024;h=1024;levels=1"), 0);
  const uint32_t hashB = testplug::SourceHash(LastSource((*b)->m_pPlug).c_str());
  ASSERT_NE(hashA, hashB);
  EXPECT_EQ((*b)->m_nPlugId, id) << "the id is used again";
  const std::vector<uint32_t> colours = PaintNow(*b, 0, 0);
  EXPECT_TRUE(ShowsSource(colours, hashB)) << std::hex << colours[0];
  EXPECT_FALSE(ShowsSource(colours, hashA));
}

// Freeing the pool (the library may stay loaded across a shutdown and the
// next start) leaves no key leading to a freed tile, and the next raster
// source sizes the pool again.
TEST_F(GeoTest, AFreedPoolIsSizedAgainByTheNextSource) {
  CMyDualTexture** a = NewSlot();
  ASSERT_EQ(OpenSource(a, "maps/first.tst", "w=1024;h=1024;levels=1"), 0);
  PaintNow(*a, 0, 0);
  const int key = PlugTileKey((*a)->m_nPlugId, 0, 0, 0);
  ASSERT_GE(gPLUGS_pool.GetIndex(key), 0);
  (*a)->Release();
  *a = nullptr;
  ASSERT_EQ(GlobalPoolFree(), 1);
  EXPECT_EQ(gPLUGS_pool.GetSize(), 0);
  EXPECT_EQ(gPLUGS_pool.GetIndex(key), -1) << "the key led to a freed tile";
  CMyDualTexture** b = NewSlot();
  ASSERT_EQ(OpenSource(b, "maps/second.tst", "w=1024;h=1024;levels=1"), 0);
  const uint32_t hash = testplug::SourceHash(LastSource((*b)->m_pPlug).c_str());
  EXPECT_EQ(gPLUGS_pool.GetSize(), 60);
  uint32_t flags = 0;
  const std::vector<uint32_t> colours = PaintNow(*b, 0, 0, &flags);
  EXPECT_TRUE(flags & kSettingRasterFill);
  EXPECT_TRUE(ShowsSource(colours, hash)) << std::hex << colours[0];
}

// Three blocks' tiles are read (held at the latch) and a fourth request
// waits among the delayed ones; once the reads are done the record goes, or
// its source is opened again under its name. The waiting request goes with
// the source it names: it never reads through a source that is gone, nor
// keeps one (and its plug-in) alive.
TEST_F(GeoTest, ADelayedRequestGoesWithItsReleasedOrReplacedSource) {
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "source opened again" : "record released");
    CMyPlug* probe = new CMyPlug;  // keeps the library loaded and counts instances
    ASSERT_EQ(probe->Init("probe.tst", "testplug.so", 3, ORV_TEST_RASTERPLUG_DIR), 0);
    auto command = [&](int what) {
      void* out = nullptr;
      probe->GetCopy(0)->InstanceCommand(what, nullptr, &out);
      return reinterpret_cast<intptr_t>(out);
    };
    const intptr_t alone = command(testplug::kInstances);
    CMyDualTexture** slot = NewSlot();
    ASSERT_EQ(OpenSource(slot, "maps/held.tst", "w=1024;h=1024;levels=1"), 0);
    command(testplug::kCloseLatch);
    std::vector<uint32_t> colours(kBlockPixels);
    std::vector<uint16_t> heights(kBlockPixels);
    int requests[4] = {};
    for (int b = 0; b < 4; ++b) {
      tdTodaySetting setting;
      setting.m_dBlockOriginX = 256 * b, setting.m_dBlockOriginY = 0;
      tGeoTextureDrawParam param{&setting, *slot, nullptr, 0xFF000000u};
      Paint(FillPixel_Texture2, &colours, &heights, &param);
      ASSERT_TRUE(setting.m_dwFlags & kSettingTilePending) << b;
      requests[b] = setting.m_nTileRequest;
    }
    ASSERT_TRUE(orvtest::PollUntil([&] { return command(testplug::kWaiting) == 3; }));
    ASSERT_LT(requests[3], 0) << "the fourth request waits among the delayed ones";
    command(testplug::kOpenLatch);
    ASSERT_TRUE(orvtest::PollUntil([&] { return gPLUGS_pool.CheckReady() == 0; }));
    if (reopen) {
      ASSERT_EQ(OpenSource(slot, "maps/held.tst", "w=1024;h=1024;levels=1"), 0);
    } else {
      (*slot)->Release();
      *slot = nullptr;
    }
    // The delayed request waits for no read: it goes with its source, which
    // (released) is freed at once, and the terrain cache asking about the
    // fourth block is told to paint it again, which asks anew.
    EXPECT_EQ(gPLUGS_pool.AddDelayed(std::abs(requests[3])), 0) << "no such request";
    if (!reopen) {
      EXPECT_EQ(command(testplug::kInstances), alone) << "no waiting request holds the source";
    }
    _ExtraDataCBStruct query{};
    query.status = 1;
    query.min256 = requests[3];
    CheckPlugPool(&query);
    EXPECT_EQ(query.max256, 1);
    EXPECT_EQ(gPLUGS_pool.GetIndex(std::abs(requests[3])), -1);
    if (*slot) {
      (*slot)->Release();
      *slot = nullptr;
    }
    gPLUGS_pool.ResetForTests();
    gPLUGS_pool.SetSize(60);
    probe->Release();
  }
}

// A square primitive of the test's world that holds the record in *slot
// (the primitive takes the slot's reference).
std::unique_ptr<CPrimitive> Holder(CMyDualTexture** slot) {
  const double v[15] = {0, 0, 0, 64, 0, 0, 64, 0, 64, 0, 0, 64, 0, 0, 0};
  auto p = std::make_unique<CPrimitive>(5, v, 1);
  p->m_nFillMode = kFillSolid;
  p->m_pGeoTexture = *slot;
  *slot = nullptr;
  return p;
}

TEST_F(GeoTest, PrimitiveChoosesTheRasterFillerBySourceMode) {
  CMyDualTexture **colour = NewSlot(), **heights = NewSlot();
  ASSERT_EQ(OpenSource(colour, "maps/c.tst", "w=1024;h=1024"), 0);
  ASSERT_EQ(OpenSource(heights, "maps/h.tst", "w=1024;h=1024", 4), 0);
  CMyDualTexture* record = *colour;
  CMyDualTexture* heightRecord = *heights;
  auto a = Holder(colour);
  auto b = Holder(heights);
  EXPECT_EQ(a->GetDrawFunc(false), &FillPixel_Texture2);
  EXPECT_EQ(b->GetDrawFunc(false), &FillPixel_Height2);
  tdTodaySetting setting;
  auto* param = static_cast<tGeoTextureDrawParam*>(a->SetDrawParam(&setting, 0));
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->record, record);
  EXPECT_EQ(param->setting, &setting);
  EXPECT_EQ(param->colour, a->m_dwFillColor);

  // GetDrawParam hands out the same textured records, one of two by which,
  // so that two primitives' records are held at once; the setting is
  // stored by SetDrawParam only.
  b->m_dwFillColor = 0x80112233u;
  void* first = b->GetDrawParam(1);
  void* second = a->GetDrawParam(0);
  ASSERT_EQ(second, param);
  ASSERT_NE(first, second);
  EXPECT_EQ(param->setting, nullptr);
  ASSERT_EQ(b->SetDrawParam(&setting, 1), first);
  auto* held = static_cast<tGeoTextureDrawParam*>(first);
  EXPECT_EQ(held->record, heightRecord);
  EXPECT_EQ(held->setting, &setting);
  EXPECT_EQ(held->colour, 0x80112233u);
  EXPECT_EQ(param->record, record);  // the other record is kept
  EXPECT_EQ(param->setting, nullptr);
}

TEST_F(GeoTest, PrimitiveDestroyedWhileItsTileIsReadFreesItsSourceOnceAfterTheRead) {
  CMyDualTexture** slot = NewSlot();
  ASSERT_EQ(OpenSource(slot, "maps/pending.tst", "w=1024;h=1024;levels=1"), 0);
  CMyPlug* plug = (*slot)->m_pPlug;
  auto primitive = Holder(slot);
  CMyPlug* probe = new CMyPlug;  // keeps the library loaded and counts instances
  ASSERT_EQ(probe->Init("probe.tst", "testplug.so", 3, ORV_TEST_RASTERPLUG_DIR), 0);
  auto command = [&](int what) {
    void* out = nullptr;
    probe->GetCopy(0)->InstanceCommand(what, nullptr, &out);
    return reinterpret_cast<intptr_t>(out);
  };
  const intptr_t before = command(testplug::kInstances);
  command(testplug::kCloseLatch);
  tdTodaySetting setting;
  void* param = primitive->SetDrawParam(&setting, 0);
  std::vector<uint32_t> colours(kBlockPixels);
  std::vector<uint16_t> heights(kBlockPixels);
  for (int row = 0; row < kBlockSide; ++row)
    primitive->GetDrawFunc(false)(colours.data() + kBlockSide * row, heights.data() + kBlockSide * row, kBlockSide, 0,
                             row, param);
  ASSERT_TRUE(setting.m_dwFlags & kSettingTilePending);
  ASSERT_TRUE(orvtest::PollUntil([&] { return command(testplug::kWaiting) >= 1; }));
  EXPECT_EQ(plug->GetRefCount(), 2);  // the record and the update
  primitive.reset();
  EXPECT_EQ(plug->GetRefCount(), 1);  // the update keeps the source open
  command(testplug::kOpenLatch);
  ASSERT_TRUE(orvtest::PollUntil([&] { return gPLUGS_pool.CheckReady() == 0; }));
  EXPECT_LT(command(testplug::kInstances), before);  // the source's copies are gone
  probe->Release();
}

}  // namespace
}  // namespace geotest
