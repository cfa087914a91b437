/*
 * Turns a generated database into a running cache that tests can question, and gives them
 * independent answers to compare with. The calls build on one another: OpenFlat or OpenGlobe
 * creates the manager, MakeCache needs that manager, and the load helpers fill its pool.
 * UnitDecode decodes pooled data without going through the cache, while LevelColour and
 * AroundSource read the cache's own records. The cache gets raw pointers to the manager and the
 * drawer, so teardown releases it before them.
 */
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"

#include <algorithm>

#include "engine/render/terrain/blockcache/DecodedBlockWords.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/IUnitData.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace cachetest {

int WrongInsideTheEdge(const uint16_t* texels, const std::vector<uint32_t>& colour) {
  int wrong = 0;
  // Rows and columns 1 to 62 are compared, 62 x 62 = 3844 texels, which is also the largest count
  // this can return.
  for (int y = 1; y < 63; ++y)
    for (int x = 1; x < 63; ++x)
      wrong += texels[y * 64 + x] != orvtest::CMemoryTextureManager::To565(colour[size_t(y * 64 + x)]);
  return wrong;
}

void CacheTest::SetUp() {
  streamtest::InstallTestReader();
  streamtest::ShortenTimings();
  ResetJPEGCacheGlobals();
  ResetEngineGlobals();
}

void CacheTest::TearDown() {
  cache.reset();
  drawer.reset();
  manager.reset();
  ResetJPEGCacheGlobals();
}

void CacheTest::OpenFlat(int size, int levels, bool noHeights) {
  std::string error;
  const std::string path = dir.file("flat.mpt");
  const auto make = [&](const std::string& folder, std::string* err) {
    const mpt::CRgbImage image = orvtest::MakeTestImage(size, size);
    const mpt::CHeightGrid heights = orvtest::MakeTestHeights(size, size);
    mpt::tBuildOptions options;
    options.placement.widthM = size;
    options.placement.heightM = size;
    options.placement.levels = levels;
    options.faults.noHeightChannel = noHeights;
    options.faults.skipLayoutCheck = noHeights;  // an empty channel breaks the increasing offsets
    mpt::tBuildReport report;
    return mpt::BuildDatabase(image, &heights, options, folder + "/flat.mpt", &report, err) == 0;
  };
  // The key must carry every argument that changes the built file, as in "cache-flat-1024-4";
  // otherwise a test would be given a database built for other arguments.
  const std::string key = "cache-flat-" + std::to_string(size) + "-" + std::to_string(levels) +
                          (noHeights ? "-noheights" : "");
  ASSERT_TRUE(orvtest::BuildOnce(key, {{"flat.mpt", path}}, make, &error)) << error;
  databasePath = path;
  manager = std::make_unique<CBlockCacheManager>();
  ASSERT_EQ(manager->Open(path.c_str(), 40), 0);
  manager->SetCurrentMode(0);
  m_nSize = size;
}

void CacheTest::OpenGlobe() {
  std::string error;
  const std::string path = dir.file("globe.mpt");
  const auto make = [](const std::string& folder, std::string* err) {
    const mpt::CRgbImage image = orvtest::MakeTestImage(2048, 1024);
    const mpt::CHeightGrid heights = orvtest::MakeTestHeights(2048, 1024);
    mpt::tBuildOptions options;
    options.placement.globe = true;
    options.placement.west = -180;
    options.placement.south = -90;
    options.placement.east = 180;
    options.placement.north = 90;
    options.placement.levels = 4;
    mpt::tBuildReport report;
    return mpt::BuildDatabase(image, &heights, options, folder + "/globe.mpt", &report, err) == 0;
  };
  ASSERT_TRUE(orvtest::BuildOnce("cache-globe-2048x1024-4", {{"globe.mpt", path}}, make, &error)) << error;
  databasePath = path;
  manager = std::make_unique<CBlockCacheManager>();
  ASSERT_EQ(manager->Open(path.c_str(), 40), 0);
  manager->SetCurrentMode(0);
  // This is the width; the world is half as high. LoadLevel walks a square of this side, so it
  // suits the flat databases, and globe tests load single sub-blocks.
  m_nSize = 2048;
}

void CacheTest::MakeCache(int blocks, int shift, bool withDrawer) {
  textures.InitTerrainTextures(2, blocks + 1);
  // Assigning here destroys an earlier drawer, to which an earlier cache still points. A test that
  // makes a second cache therefore resets the first one beforehand.
  drawer = std::make_unique<orvtest::CTestTerrainDrawer>(&textures);
  cache = std::make_unique<CJPEGCacheManager>(manager.get(), blocks, 1000, manager->GetLevelCount(), shift, 24576,
                                              0, withDrawer ? drawer.get() : nullptr);
}

bool CacheTest::Load(int x, int y, int dbLevel) {
  int len = -1, slot = -1;
  return manager->GetBlockForce(x, y, dbLevel, 7, &len, &slot) != nullptr;
}

void CacheTest::LoadLevel(int dbLevel) {
  const int side = LevelSize(dbLevel);
  // Level 1 of a 1024-pixel database is 512 pixels wide, so 8 x 8 = 64 sub-blocks are loaded. The
  // first failure ends the walk.
  for (int y = 0; y < side; y += 64)
    for (int x = 0; x < side; x += 64) ASSERT_TRUE(Load(x, y, dbLevel)) << x << "," << y << " @" << dbLevel;
}

tUnitDecode CacheTest::UnitDecode(int x, int y, int dbLevel) {
  tUnitDecode out;
  auto* unit = reinterpret_cast<IUnitData*>(manager->GetICMParam(ICMPARAM_DATA_UNIT, 0));
  int len = -1, slot = -1;
  unsigned char* data = manager->GetBlockAndLockSlot(x, y, dbLevel, &len, &slot);
  if (unit == nullptr || data == nullptr) return out;
  out.colour.assign(4096, 0);
  // The decoder gets room for 2048 floats; the result is cut to the 32 x 32 = 1024 heights after
  // decoding.
  out.heights.assign(2048, 0.0f);
  int used = 0;
  const int rc = unit->StreamToChannel(ChannelCode("C032"), 0, len, data,
                                       reinterpret_cast<unsigned char*>(out.colour.data()), &used);
  // Kept apart from ok, so a sub-block with colour but no heights still counts as a good decode.
  out.hasHeights = unit->StreamToChannel(ChannelCode("H016"), 0, len, data,
                                         reinterpret_cast<unsigned char*>(out.heights.data()), &used) == 0;
  // Both decodes read straight from the pool slot, so the lock is held until the second one is
  // through.
  manager->UnLock(slot);
  out.heights.resize(1024);
  out.ok = rc == 0;
  return out;
}

int CacheTest::LevelColour(int bx, int by, int level) const {
  // The drawn record comes first. If primitives were drawn into it, its texels are no longer plain
  // data, and the clean copy is tried instead.
  for (const int n : {cache->GetBlockIndex(bx, by, level), cache->GetBlockIndexClean(bx, by, level, kWantColour)}) {
    if (n < 0) continue;
    const int f = cache->Channel(n).colourFlags;
    if ((f & kChannelDecoded) && !(f & (kChannelClear | kChannelPrimitives)) && ChannelDepth(f) == 0) return n;
  }
  return -1;
}

std::vector<uint16_t> CacheTest::AroundSource(int source, int sx, int sy, int level,
                                              const std::function<std::vector<uint16_t>(int)>& read) const {
  std::vector<uint16_t> around(66 * 66);
  const auto part = [](int k) { return k < 0 ? -1 : k > 63 ? 1 : 0; };
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      // A neighbour without usable colour gives -1, and the source's own texels are read in its
      // place.
      const int n = dx == 0 && dy == 0 ? source : LevelColour(sx + dx, sy + dy, level);
      const std::vector<uint16_t> texels = read(n >= 0 ? n : source);
      for (int r = -1; r <= 64; ++r)
        for (int c = -1; c <= 64; ++c) {
          // Each position belongs to one of the nine blocks, so it is written once: row -1 with
          // column 64 comes from the block above and to the right.
          if (part(r) != dy || part(c) != dx) continue;
          // In a neighbour the index wraps: row -1 reads its row 63 and row 64 its row 0. In the
          // source standing in for one, it clamps to 0 and 63.
          const int tr = n >= 0 ? (r + 64) % 64 : std::clamp(r, 0, 63);
          const int tc = n >= 0 ? (c + 64) % 64 : std::clamp(c, 0, 63);
          around[size_t((r + 1) * 66 + c + 1)] = texels[size_t(tr * 64 + tc)];
        }
    }
  return around;
}

}  // namespace cachetest
