// A read thread copying blocks into the memory pool and on to the disk cache
// (holding the memory slot's lock, as it does after an append), the update
// thread copying blocks back from the cache, and the renderer reading the
// memory pool, all at once. The two copy directions take the two pools'
// locks in opposite orders unless they copy through a buffer: this must end,
// run clean under ThreadSanitizer, and every sub-block read must be whole.
#include <atomic>
#include <thread>

#include "tests/engine/streaming/diskcache/DiskCacheFixture.h"

using namespace dctest;

namespace {

TEST_F(DiskCacheTest, CopiesBothWaysTogetherNeverDeadlock) {
  const tInitPool p = pooltest::Params(32, 12, 4096);
  ASSERT_EQ(m_memory.Init(&p), 1);
  auto cache = Open(24);
  constexpr int kBlocks = 20;
  std::atomic<bool> done{false};
  std::atomic<long> bad{0};
  std::atomic<long> copied{0};

  auto blockOf = [](int b, int* x, int* y, int* level) {
    *x = b;
    *y = b % 3;
    *level = 3 + b % 4;
  };

  std::thread readThread([&] {
    const BIGBOX box = pooltest::Box(kSide);
    for (int round = 0; round < 30 || (copied.load() < 50 && round < 3000); ++round) {
      for (int b = 0; b < kBlocks; ++b) {
        int x, y, level;
        blockOf(b, &x, &y, &level);
        const int sub = (b + round) % 16;
        if (m_memory.GetBlockIndexBox(x, y, level, sub, 0) >= 0) continue;
        const int size = 50 + (x * 3 + sub) % 200;
        int slot = m_memory.GetBlockPlace(x, y, level, size, 0);
        if (slot < 0) {
          const auto side = pooltest::Pattern(x, y, level, 16, kSide);
          slot = m_memory.TakeSlotForBlock(x, y, level, POOL_STATE_BLOCK, box, 0, side.data(), kSide);
        }
        if (slot < 0) continue;
        m_memory.Attach(slot);
        m_memory.Lock(slot);
        if (pooltest::AddSub(m_memory, slot, x, y, level, sub, size)) cache->WriteToDiskCache(slot, sub, 0);
        m_memory.UnLock(slot);
      }
    }
    done = true;
  });

  std::thread updateThread([&] {
    unsigned n = 7;
    while (!done.load()) {
      n = n * 1664525u + 1013904223u;
      int x, y, level;
      blockOf(static_cast<int>((n >> 8) % kBlocks), &x, &y, &level);
      if (cache->ReadFromDiskCache(x, y, level, 0xFFFF, 0) != 0) ++copied;
      m_memory.Update(static_cast<int>(n % 1000) + 3);
    }
  });

  std::thread renderer([&] {
    std::vector<unsigned char> buf(4096);
    unsigned n = 3;
    while (!done.load()) {
      n = n * 1664525u + 1013904223u;
      int x, y, level;
      blockOf(static_cast<int>((n >> 8) % kBlocks), &x, &y, &level);
      const int sub = static_cast<int>((n >> 20) % 16);
      const int found = m_memory.GetBlockIndexBox(x, y, level, sub, 0);
      if (found < 0) continue;
      m_memory.Attach(found);
      int size = 0;
      if (!m_memory.CopySubBlock(found, x, y, level, sub, buf.data(), 4096, &size)) continue;
      buf.resize(static_cast<size_t>(size));
      if (buf != pooltest::Pattern(x, y, level, sub, 50 + (x * 3 + sub) % 200)) ++bad;
      buf.resize(4096);
    }
  });

  readThread.join();
  updateThread.join();
  renderer.join();
  EXPECT_EQ(bad.load(), 0);
  Close(cache);
}

}  // namespace
