// The decoded-block cache on real databases from the builder: a fixture that
// opens a database in a block cache manager, gives the cache an in-memory
// texture manager, loads sub-blocks into the pool, and decodes a sub-block
// through the data unit by hand for comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/MemoryTextureManager.h"
#include "tests/support/render/TestTerrainDrawer.h"

namespace cachetest {

// The data unit's own decode of one sub-block.
struct tUnitDecode {
  bool ok = false;
  std::vector<uint32_t> colour;  // 64 x 64 engine colour pixels
  std::vector<float> heights;    // 32 x 32 metres
  bool hasHeights = false;
};

// How many texels inside the edge of a 5-6-5 terrain texture differ from
// the 5-6-5 form of 64 x 64 engine colour pixels. The edge texels join the
// block's decoded neighbours (means with theirs), so they are left out.
int WrongInsideTheEdge(const uint16_t* texels, const std::vector<uint32_t>& colour);

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A flat database of size x size pixels (test image and heights). The
  // databases are built once per test binary and shared by its tests.
  void OpenFlat(int size, int levels, bool noHeights = false);
  // A globe database of a 2048 x 1024 world in 4 levels.
  void OpenGlobe();
  // The cache of N blocks and sub-level shift S over the open database,
  // with N + 1 terrain textures.
  void MakeCache(int blocks, int shift, bool withDrawer = true);

  // Loads the sub-block over pixel (x, y) of database level dbLevel (0 the
  // finest) into the pool; true when it is there.
  bool Load(int x, int y, int dbLevel);
  // Loads every sub-block of a database level.
  void LoadLevel(int dbLevel);
  // The unit's decode of the pooled sub-block, under its slot lock.
  tUnitDecode UnitDecode(int x, int y, int dbLevel);
  // Pixels on each side of database level dbLevel.
  int LevelSize(int dbLevel) const { return m_nSize >> dbLevel; }
  // The record holding block (bx, by)'s colour as data of its level (its
  // drawn record, else its clean copy), or -1.
  int LevelColour(int bx, int by, int level) const;
  // The level's 5-6-5 texels around source block (sx, sy), rows and
  // columns -1 to 64 (66 x 66): the source's, and its neighbours' next to
  // it where they have colour, else the source's edge repeated; read(n)
  // gives record n's 64 x 64 texels.
  std::vector<uint16_t> AroundSource(int source, int sx, int sy, int level,
                                     const std::function<std::vector<uint16_t>(int)>& read) const;

  orvtest::TempDir dir;
  std::string databasePath;  // the open database, this test's own copy
  std::unique_ptr<CBlockCacheManager> manager;
  orvtest::CMemoryTextureManager textures;
  std::unique_ptr<orvtest::CTestTerrainDrawer> drawer;
  std::unique_ptr<CJPEGCacheManager> cache;

 private:
  int m_nSize = 0;
};

}  // namespace cachetest
