// A read thread filling the pool while renderer threads look blocks up, lock
// them and check their bytes, and an update thread ages the pool. Run under
// ThreadSanitizer: lookups without a lock must not race with the fills, and a
// sub-block found under its slot's lock is always whole and the right one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/engine/streaming/pool/PoolTestUtil.h"

using namespace pooltest;

namespace {

int SizeOf(int x, int sub) { return 40 + (x * 5 + sub * 3) % 60; }

TEST(BlockPoolThreads, FillsLookupsAndAgingRunTogether) {
  CBlockPool pool;
  const tInitPool p = Params(4, 24, 1200);
  ASSERT_EQ(pool.Init(&p), 1);
  constexpr int kBlocks = 64;  // more blocks than slots: slots are recycled all the time
  constexpr int kRounds = 40;
  std::atomic<bool> done{false};
  std::atomic<long> checked{0};
  std::atomic<long> bad{0};

  std::thread writer([&] {
    // At least kRounds, and on until the readers have checked enough blocks
    // (bounded, in case they never get a turn).
    for (int round = 0; (round < kRounds || checked.load() < 2000) && round < 20 * kRounds; ++round) {
      for (int b = 0; b < kBlocks; ++b) {
        const int x = b;
        const int y = b % 5;
        const int level = 1 + b % 3;
        for (int sub = 0; sub < 16; ++sub) {
          if (pool.GetBlockIndexBox(x, y, level, sub, 0) >= 0) continue;
          const int size = SizeOf(x, sub);
          int slot = pool.GetBlockPlace(x, y, level, size, 0);
          if (slot < 0) slot = AddBlock(pool, x, y, level);
          if (slot < 0) continue;
          pool.Attach(slot);
          AddSub(pool, slot, x, y, level, sub, size);
        }
      }
    }
    done = true;
  });

  auto reader = [&](int seed) {
    std::vector<unsigned char> copy(2000);
    unsigned n = static_cast<unsigned>(seed);
    while (!done.load()) {
      n = n * 1664525u + 1013904223u;
      const int b = static_cast<int>((n >> 8) % kBlocks);
      const int sub = static_cast<int>((n >> 20) % 16);
      const int x = b, y = b % 5, level = 1 + b % 3;
      const int found = pool.GetBlockIndexBox(x, y, level, sub, 0);
      if (found < 0) continue;
      pool.Attach(found);
      int offset = 0;
      int size = 0;
      const int slot = pool.LockBox(x, y, level, sub, 0, &offset, &size);
      if (slot < 0) continue;
      std::memcpy(copy.data(), pool.GetSlotData(slot) + offset, static_cast<size_t>(size));
      pool.UnLock(slot);
      const auto want = Pattern(x, y, level, sub, SizeOf(x, sub));
      if (size != SizeOf(x, sub) || std::memcmp(copy.data(), want.data(), want.size()) != 0) ++bad;
      ++checked;
    }
  };

  std::thread aging([&] {
    int frame = 3;
    while (!done.load()) {
      pool.Update(frame++);
      std::this_thread::yield();
    }
  });
  std::thread r1(reader, 1), r2(reader, 2);
  writer.join();
  r1.join();
  r2.join();
  aging.join();
  EXPECT_GT(checked.load(), 0);
  EXPECT_EQ(bad.load(), 0);
  ExpectListsHold(pool);
  // Shortage may have lowered the level limit, never outside the pool's
  // levels; once no block is used any more, updates bring it back to the
  // full depth.
  EXPECT_GE(pool.GetLevelLimit(), 0);
  EXPECT_LE(pool.GetLevelLimit(), 3);
  for (int frame = 1000000; frame < 1000010; ++frame) pool.Update(frame);
  EXPECT_EQ(pool.GetLevelLimit(), 3);
}

}  // namespace
