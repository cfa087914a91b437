// A disk cache in a temporary folder with a memory pool and a fake block
// manager, and blocks with recognisable bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/streaming/diskcache/CacheDisk.h"
#include "tests/engine/streaming/diskcache/FakeBlockManager.h"
#include "tests/engine/streaming/pool/PoolTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace dctest {

constexpr int kSide = 72;

inline int SubSize(int x, int sub) { return 100 + (x * 7 + sub * 13) % 900; }

inline long long FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Deletes a cache after checking its lists: every scenario's caches are
// checked when they go.
struct CheckedCacheDelete {
  void operator()(CacheDisk* cache) const {
    pooltest::ExpectListsHold(*cache);
    delete cache;
  }
};
using CachePtr = std::unique_ptr<CacheDisk, CheckedCacheDelete>;

class DiskCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { pooltest::ExpectListsHold(m_memory); }

  void SetUp() override {
    // Keep the product's folders inside the test's own folder.
    ::setenv("TMPDIR", m_dir.path().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", m_dir.path().c_str(), 1);
    m_path = m_dir.file("MPTDiskCache.dat");
    m_manager.SetIdentifier(0xA1);
    ResetMemory();
    m_manager.pool = &m_memory;
  }

  void ResetMemory(int slotSize = 16384) {
    const tInitPool p = pooltest::Params(32, 64, slotSize);
    ASSERT_EQ(m_memory.Init(&p), 1);
  }

  CachePtr Open(int slots, unsigned char idByte = 0xA1) {
    CachePtr cache(new CacheDisk());
    unsigned char id[16];
    std::memset(id, idByte, sizeof id);
    EXPECT_EQ(cache->Init(m_path.c_str(), slots, 32, id, &m_manager), 1);
    return cache;
  }

  void Close(CachePtr& cache) {
    EXPECT_EQ(cache->WritePoolToDisk(), 1);
    cache.reset();
  }

  // Puts a block with side data and the sub-blocks of mask into the memory pool.
  void FillMemory(int x, int y, int level, int mask = 0xFFFF, int sizeBoost = 0) {
    const auto side = pooltest::Pattern(x, y, level, 16, kSide);
    BIGBOX box = pooltest::Box(kSide);
    box.nValue = x * 1000 + y;
    box.Sons[2].nPos = 0x123456789LL + level;
    for (int s = 0; s < 16; ++s) {
      if (!(mask & (1 << s))) continue;
      const int size = SubSize(x, s) + sizeBoost;
      int slot = m_memory.GetBlockPlace(x, y, level, size, 0);
      if (slot < 0) slot = m_memory.TakeSlotForBlock(x, y, level, POOL_STATE_BLOCK, box, 0, side.data(), kSide);
      ASSERT_GE(slot, 0);
      m_memory.Attach(slot);
      ASSERT_TRUE(pooltest::AddSub(m_memory, slot, x, y, level, s, size));
    }
  }

  void WriteToCache(CacheDisk& cache, int x, int y, int level, int mask = 0xFFFF) {
    for (int s = 0; s < 16; ++s) {
      if (!(mask & (1 << s))) continue;
      const int slot = m_memory.GetBlockIndexBox(x, y, level, s, 0);
      ASSERT_GE(slot, 0);
      cache.WriteToDiskCache(slot, s, 0);
    }
  }

  // The sub-blocks of mask are in memory with their own bytes, side data and record.
  void ExpectInMemory(int x, int y, int level, int mask = 0xFFFF, int sizeBoost = 0) {
    for (int s = 0; s < 16; ++s) {
      if (!(mask & (1 << s))) continue;
      const int slot = m_memory.GetBlockIndexBox(x, y, level, s, 0);
      ASSERT_GE(slot, 0) << "sub-block " << s;
      std::vector<unsigned char> data(26000);
      int size = 0;
      ASSERT_EQ(m_memory.CopySubBlock(slot, x, y, level, s, data.data(), 26000, &size), 1);
      data.resize(static_cast<size_t>(size));
      EXPECT_EQ(data, pooltest::Pattern(x, y, level, s, SubSize(x, s) + sizeBoost)) << "sub-block " << s;
      BIGBOX box;
      std::vector<unsigned char> side(kSide);
      int sideLength = 0;
      ASSERT_EQ(m_memory.CopyBlockHead(slot, x, y, level, &box, side.data(), kSide, &sideLength), 1);
      EXPECT_EQ(side, pooltest::Pattern(x, y, level, 16, kSide));
      EXPECT_EQ(box.nValue, x * 1000 + y);
      EXPECT_EQ(box.Sons[2].nPos, 0x123456789LL + level);
      EXPECT_EQ(box.Sons[1].nMapId, -1);
    }
  }

  std::string IndexPath() const { return CacheDisk::IndexPathOf(m_path); }
  std::string OpenPath() const { return CacheDisk::OpenPathOf(m_path); }

  // Puts TMPDIR and XDG_CACHE_HOME back when the test ends: the next test of
  // the same process makes its folder where TMPDIR points, and this test's
  // folder is gone by then.
  orvtest::SavedEnvironment m_savedEnvironment;
  orvtest::TempDir m_dir;
  FakeBlockManager m_manager;
  CBlockPool m_memory;
  std::string m_path;
};

}  // namespace dctest
