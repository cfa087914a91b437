// The block pool's behaviour: hashing, the order in which slots are handed
// out and recycled, slot locks and the level limit. Every pool's lists are
// checked when its scenario ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/streaming/pool/PoolTestUtil.h"

using namespace pooltest;

namespace {

// The use list from the least to the most recently used slot.
std::vector<int> UseOrder(CBlockPool& pool) {
  std::vector<int> order;
  for (int s = pool.GetListHead(); s >= 0 && order.size() <= static_cast<size_t>(pool.GetNumSlots());
       s = pool.GetUseNext(s))
    order.push_back(s);
  return order;
}

TEST(BlockPool, HashIndexIsTheSpreadOfTheLowBits) {
  CheckedPool pool;
  const tInitPool p = Params(4, 8);
  ASSERT_EQ(pool.Init(&p), 1);
  EXPECT_EQ(pool.GetHashIndex(0, 0, 0), 0);
  EXPECT_EQ(pool.GetHashIndex(5, 3, 2), 5 + (3 << 3) + (2 << 6));
  EXPECT_EQ(pool.GetHashIndex(13, 11, 1), pool.GetHashIndex(5, 3, 1));  // high bits do not count
  EXPECT_EQ(pool.GetHashIndex(-1, -1, 3), 7 + (7 << 3) + (3 << 6));     // still inside the table
}

TEST(BlockPool, BlocksSharingAChainAreTellApart) {
  CheckedPool pool;
  const tInitPool p = Params(4, 8);
  ASSERT_EQ(pool.Init(&p), 1);
  const int a = AddBlock(pool, 5, 3, 2);
  const int b = AddBlock(pool, 13, 11, 2);  // same chain
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_TRUE(AddSub(pool, a, 5, 3, 2, 4, 100));
  EXPECT_EQ(pool.GetBlockIndex(5, 3, 2, 0), a);
  EXPECT_EQ(pool.GetBlockIndex(13, 11, 2, 0), b);
  EXPECT_EQ(pool.GetBlockIndex(21, 3, 2, 0), -1);
  EXPECT_EQ(pool.GetBlockIndexBox(5, 3, 2, 4, 0), a);
  EXPECT_EQ(pool.GetBlockIndexBox(13, 11, 2, 4, 0), -1);
  EXPECT_EQ(pool.GetBlockState(13, 11, 2, 0), POOL_STATE_BLOCK);
  EXPECT_EQ(pool.GetBlockState(21, 3, 2, 0), -1);
}

TEST(BlockPool, LevelsOutsideThePoolAreNeverFound) {
  CheckedPool pool;
  const tInitPool p = Params(3, 8);
  ASSERT_EQ(pool.Init(&p), 1);
  EXPECT_EQ(AddBlock(pool, 0, 0, 3), -1);
  EXPECT_EQ(AddBlock(pool, 0, 0, -1), -1);
  EXPECT_EQ(pool.GetBlockIndex(0, 0, 3, 0), -1);
  EXPECT_EQ(pool.GetBlockIndex(0, 0, -1, 0), -1);
  EXPECT_EQ(pool.GetBlockPlace(0, 0, 7, 10, 0), -1);
  EXPECT_EQ(pool.GetBlockState(0, 0, 99, 0), -1);
  EXPECT_EQ(pool.GetBlockIndexBox(0, 0, 0, 16, 0), -1);  // no sub-block 16 either
}

TEST(BlockPool, FreshPoolHandsOutSlotsInOrder) {
  CheckedPool pool;
  const tInitPool p = Params(4, 5);
  ASSERT_EQ(pool.Init(&p), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AddBlock(pool, i, 0, 2), i);
  // Each filled slot joined the recent end, so the oldest is slot 0 again.
  EXPECT_EQ(UseOrder(pool), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BlockPool, AttachMovesToTheRecentEndOnceAFrame) {
  CheckedPool pool;
  const tInitPool p = Params(4, 4);
  ASSERT_EQ(pool.Init(&p), 1);
  for (int i = 0; i < 4; ++i) AddBlock(pool, i, 0, 2);
  pool.Update(5);
  pool.Attach(1);
  EXPECT_EQ(UseOrder(pool), (std::vector<int>{0, 2, 3, 1}));
  pool.Attach(0);
  EXPECT_EQ(UseOrder(pool), (std::vector<int>{2, 3, 1, 0}));
  pool.Attach(1);  // used in this frame already: stays where it is
  EXPECT_EQ(UseOrder(pool), (std::vector<int>{2, 3, 1, 0}));
  EXPECT_EQ(pool.Item(1).nLastUse.load(), 5);
  pool.Attach(-1);  // outside the pool: nothing
  pool.Attach(4);
  EXPECT_EQ(UseOrder(pool), (std::vector<int>{2, 3, 1, 0}));
  // A slot taken with attach is used in this frame at the recent end, as
  // after Attach; without, it is not used yet.
  const auto side = Pattern(7, 7, 2, 16, 16);
  const int taken = pool.TakeSlotForBlock(7, 7, 2, POOL_STATE_BLOCK, Box(16), 0, side.data(), 16, nullptr, true);
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(UseOrder(pool), (std::vector<int>{3, 1, 0, 2}));
  EXPECT_TRUE(pool.UsedThisFrame(taken));
  EXPECT_EQ(AddBlock(pool, 8, 7, 2), 3);
  EXPECT_FALSE(pool.UsedThisFrame(3));
  EXPECT_EQ(pool.Item(3).nLastUse.load(), -1);
}

TEST(BlockPool, RecyclingTakesTheLeastRecentlyUsed) {
  CheckedPool pool;
  const tInitPool p = Params(4, 4);
  ASSERT_EQ(pool.Init(&p), 1);
  for (int i = 0; i < 4; ++i) AddBlock(pool, i, 0, 2);
  pool.Update(3);
  pool.Attach(0);
  pool.Attach(2);
  pool.Update(4);
  // Order now 1, 3, 0, 2: slot 1 goes first, and its block leaves the hash.
  const int s = AddBlock(pool, 9, 9, 2);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(pool.GetBlockIndex(1, 0, 2, 0), -1);
  EXPECT_EQ(pool.GetBlockIndex(9, 9, 2, 0), 1);
  EXPECT_EQ(AddBlock(pool, 10, 9, 2), 3);
}

TEST(BlockPool, BlocksWithSonsInThePoolAreSpared) {
  CheckedPool pool;
  const tInitPool p = Params(4, 4);
  ASSERT_EQ(pool.Init(&p), 1);
  const int father = AddBlock(pool, 1, 1, 1, /*linkSons=*/true);
  const int son = AddBlock(pool, 3, 2, 2);  // son 1 of (1, 1, 1)
  AddBlock(pool, 5, 5, 2);
  AddBlock(pool, 6, 5, 2);
  ASSERT_EQ(father, 0);
  ASSERT_EQ(son, 1);
  EXPECT_EQ(pool.IsThereSon(father), 1);
  EXPECT_EQ(pool.IsThereSon(son), 0);
  // The father is the oldest, but its son is in memory: the son goes first.
  EXPECT_EQ(AddBlock(pool, 7, 7, 2), son);
  EXPECT_EQ(pool.IsThereSon(father), 0);
}

TEST(BlockPool, TheRootIsNeverReusedInMemory) {
  CheckedPool pool;
  const tInitPool p = Params(4, 3);
  ASSERT_EQ(pool.Init(&p), 1);
  const int root = AddBlock(pool, 0, 0, 0);
  AddBlock(pool, 1, 1, 2);
  AddBlock(pool, 2, 1, 2);
  EXPECT_EQ(pool.IsThereSon(root), 1);  // the root counts as having sons
  for (int i = 0; i < 6; ++i) EXPECT_NE(AddBlock(pool, 10 + i, 3, 2), root);
  EXPECT_EQ(pool.GetBlockIndex(0, 0, 0, 0), root);
}

TEST(BlockPool, SlotsUsedInThisFrameStillComeBackAndLowerTheLimit) {
  CheckedPool pool;
  const tInitPool p = Params(6, 8);
  ASSERT_EQ(pool.Init(&p), 1);
  for (int i = 0; i < 8; ++i) AddBlock(pool, i, 2, 3);
  pool.Update(7);
  for (int i = 0; i < 8; ++i) pool.Attach(i);
  EXPECT_EQ(pool.GetLevelLimit(), 5);
  const int s = pool.GetPoolFreeIndex();
  EXPECT_EQ(s, 0);
  EXPECT_EQ(pool.GetLevelLimit(), 4);
  // Every slot was used in this frame: no older slot to start lowering the
  // stamps from, so every stamp stays.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(pool.Item(i).nLastUse.load(), 7) << i;
}

// The null records hold what an emptied entry holds.
TEST(BlockPool, NullRecordsAreEmptyEntries) {
  const tPoolItem& item = NullPoolItem;
  for (const auto* field : {&item.nX, &item.nY, &item.nLevel, &item.nNext, &item.nPrev, &item.nState, &item.nLastUse})
    EXPECT_EQ(field->load(), -1);
  EXPECT_EQ(item.nSubBlocks.load(), 0u);
  const tPoolClusterEx& ex = NullPoolItemEx;
  const unsigned char* box = reinterpret_cast<const unsigned char*>(&ex.Box);
  EXPECT_TRUE(std::all_of(box, box + sizeof ex.Box, [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(ex.nUsed.load(), 0);
  EXPECT_EQ(ex.nMapIndex.load(), -1);
  EXPECT_EQ(ex.nUseNext, -1);
  EXPECT_EQ(ex.nUsePrev, -1);
  EXPECT_EQ(ex.pIdentifier, nullptr);
  for (int s = 0; s < POOL_SUB_BLOCKS; ++s) {
    EXPECT_EQ(ex.nOffset[s].load(), -1);
    EXPECT_EQ(ex.nSize[s].load(), -1);
  }
}

TEST(BlockPool, OnlyMoreThanHalfUsedThisFrameLowersTheLimit) {
  // Stamps per slot (the use list is in slot order); the current frame is 8.
  struct Row {
    std::vector<int> stamps;
    int limitAfter;
  };
  const Row rows[] = {
      {{8, 8, 8, 5, 8, 8, 8, 8}, 5},  // four of eight at the recent end: not more than half
      {{8, 8, 5, 8, 8, 8, 8, 8}, 4},  // five: the limit drops
  };
  for (const Row& row : rows) {
    CheckedPool pool;
    const tInitPool p = Params(6, 8);
    ASSERT_EQ(pool.Init(&p), 1);
    for (int i = 0; i < 8; ++i) AddBlock(pool, i, 2, 3);
    pool.SetCurrentFrame(8);
    for (int i = 0; i < 8; ++i) pool.Item(i).nLastUse.store(row.stamps[static_cast<size_t>(i)]);
    EXPECT_EQ(pool.GetPoolFreeIndex(), 0);
    EXPECT_EQ(pool.GetLevelLimit(), row.limitAfter);
    if (row.limitAfter == 4) {
      // Two stamps lowered, starting at the first slot not used in this frame.
      EXPECT_EQ(pool.Item(2).nLastUse.load(), 4);
      EXPECT_EQ(pool.Item(3).nLastUse.load(), 7);
      EXPECT_EQ(pool.Item(4).nLastUse.load(), 8);
    }
  }
}

TEST(BlockPool, TheLevelLimitNeverDropsBelowTheRoot) {
  CheckedPool pool;
  const tInitPool p = Params(2, 4);
  ASSERT_EQ(pool.Init(&p), 1);
  for (int i = 0; i < 4; ++i) AddBlock(pool, i, 0, 1);
  for (int round = 0; round < 4; ++round) {
    pool.Update(10 + round);
    for (int i = 0; i < 4; ++i) pool.Attach(i);
    const int s = pool.GetPoolFreeIndex();
    ASSERT_GE(s, 0);
    pool.ReturnFreeSlot(s);
    AddBlock(pool, 20 + round, 0, 1);
  }
  EXPECT_EQ(pool.GetLevelLimit(), 0);
}

TEST(BlockPool, UpdateRaisesTheLimitOneStepACallWhenTheFrameUsedLittle) {
  CheckedPool pool;
  const tInitPool p = Params(5, 9);
  ASSERT_EQ(pool.Init(&p), 1);
  for (int i = 0; i < 9; ++i) AddBlock(pool, i, 0, 2);
  pool.Update(2);
  pool.SetLevelLimit(1);
  pool.Attach(8);  // one slot of nine used in frame 2
  pool.Update(3);  // eight not used: more than 2 x 9 / 3
  EXPECT_EQ(pool.GetLevelLimit(), 2);
  pool.Update(4);
  pool.Update(5);
  EXPECT_EQ(pool.GetLevelLimit(), 4);
  pool.Update(6);
  EXPECT_EQ(pool.GetLevelLimit(), 4);  // never beyond levels - 1
}

TEST(BlockPool, UpdateRaisesTheLimitOnlyWhenMoreThanTwoThirdsWentUnused) {
  // Nine slots: the limit rises only when more than 2 x 9 / 3 = 6 of the
  // oldest slots were not used in the frame that ends.
  struct Row {
    int unused;  // the oldest slots not attached in frame 2
    int limitAfter;
  };
  const Row rows[] = {{3, 1}, {6, 1}, {7, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unused);
    CheckedPool pool;
    const tInitPool p = Params(5, 9);
    ASSERT_EQ(pool.Init(&p), 1);
    for (int i = 0; i < 9; ++i) AddBlock(pool, i, 0, 2);
    pool.Update(2);
    pool.SetLevelLimit(1);
    for (int i = row.unused; i < 9; ++i) pool.Attach(i);
    pool.Update(3);
    EXPECT_EQ(pool.GetLevelLimit(), row.limitAfter);
  }
}

TEST(BlockPool, LockOutsideThePoolDoesNothing) {
  CheckedPool pool;
  const tInitPool p = Params(2, 2);
  ASSERT_EQ(pool.Init(&p), 1);
  pool.Lock(-1);
  pool.Lock(2);
  pool.UnLock(2);
  pool.UnLock(-5);
  pool.Lock(1);  // re-entrant
  pool.Lock(1);
  pool.UnLock(1);
  pool.UnLock(1);
  CBlockPool empty;
  empty.Lock(0);
  empty.Attach(0);
  EXPECT_EQ(empty.GetPoolFreeIndex(), -1);
}

TEST(BlockPool, ASlotLockKeepsOtherThreadsOut) {
  CheckedPool pool;
  const tInitPool p = Params(3, 4);
  ASSERT_EQ(pool.Init(&p), 1);
  const int s = AddBlock(pool, 1, 1, 1);
  ASSERT_TRUE(AddSub(pool, s, 1, 1, 1, 0, 50));
  std::atomic<bool> entered{false};
  pool.Lock(s);
  std::thread other([&] {
    int offset = 0;
    int size = 0;
    const int got = pool.LockBox(1, 1, 1, 0, 0, &offset, &size);
    entered = true;
    pool.UnLock(got);
  });
  // The other thread cannot have the slot while it is held here.
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(entered.load());
    std::this_thread::yield();
  }
  pool.UnLock(s);
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST(BlockPool, SubBlocksFillASlotAndNeverOverflowIt) {
  CheckedPool pool;
  const tInitPool p = Params(3, 4, 1000);
  ASSERT_EQ(pool.Init(&p), 1);
  const int s = AddBlock(pool, 2, 2, 1);  // 16 bytes of side data
  EXPECT_EQ(pool.GetBlockPlace(2, 2, 1, 983, 0), s);
  EXPECT_EQ(pool.GetBlockPlace(2, 2, 1, 984, 0), -1);  // room means strictly less than what is left
  ASSERT_TRUE(AddSub(pool, s, 2, 2, 1, 3, 900));
  EXPECT_FALSE(AddSub(pool, s, 2, 2, 1, 3, 10));   // held already
  EXPECT_FALSE(AddSub(pool, s, 2, 2, 1, 4, 85));   // 16 + 900 + 85 > 1000
  EXPECT_TRUE(AddSub(pool, s, 2, 2, 1, 4, 84));    // exactly full
  EXPECT_FALSE(AddSub(pool, s, 3, 2, 1, 5, 1));    // not this slot's block
  EXPECT_EQ(pool.Cluster(s).nUsed.load(), 1000);
  EXPECT_EQ(pool.Cluster(s).nOffset[3].load(), 16);
  EXPECT_EQ(pool.Cluster(s).nOffset[4].load(), 916);
  std::vector<unsigned char> out(1000);
  int size = 0;
  ASSERT_EQ(pool.CopySubBlock(s, 2, 2, 1, 4, out.data(), 1000, &size), 1);
  out.resize(static_cast<size_t>(size));
  EXPECT_EQ(out, Pattern(2, 2, 1, 4, 84));
  EXPECT_EQ(pool.TakeSlotForBlock(0, 0, 0, 0, Box(1001), 0, out.data(), 1001), -1);  // side data too long
}

TEST(BlockPool, ABlockOverTwoSlotsIsFoundBySubBlock) {
  CheckedPool pool;
  const tInitPool p = Params(3, 4, 200);
  ASSERT_EQ(pool.Init(&p), 1);
  const int a = AddBlock(pool, 1, 0, 2);
  ASSERT_TRUE(AddSub(pool, a, 1, 0, 2, 0, 150));
  EXPECT_EQ(pool.GetBlockPlace(1, 0, 2, 150, 0), -1);
  const int b = AddBlock(pool, 1, 0, 2);
  ASSERT_TRUE(AddSub(pool, b, 1, 0, 2, 1, 150));
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.GetBlockIndexBox(1, 0, 2, 0, 0), a);
  EXPECT_EQ(pool.GetBlockIndexBox(1, 0, 2, 1, 0), b);
  EXPECT_EQ(pool.GetBlockIndexBox(1, 0, 2, 2, 0), -1);
  // One walk answers for every slot of the block: what each holds, and what
  // any of them marks as not existing.
  pool.MarkSubBlockNotExist(b, 5);
  unsigned int present = 0, marked = 0;
  EXPECT_EQ(pool.GetBlockMasks(1, 0, 2, &present, &marked, 0), pool.GetBlockIndex(1, 0, 2, 0));
  EXPECT_EQ(present, 0x3u);
  EXPECT_EQ(marked, 0x20u);
  EXPECT_EQ(pool.GetBlockMasks(2, 0, 2, &present, &marked, 0), -1);
  EXPECT_EQ(present, 0u);
  EXPECT_EQ(marked, 0u);
  // The copy's one walk answers as the two look-ups do: the slot holding a
  // sub-block, else the first slot with room.
  const int c = AddBlock(pool, 1, 0, 2);  // newest: first in the chain
  for (const int size : {10, 150, 183, 184}) {
    for (int sub = 0; sub < 3; ++sub) {
      int place = 99;
      EXPECT_EQ(pool.FindSubBlockOrPlace(1, 0, 2, sub, size, &place, 0), pool.GetBlockIndexBox(1, 0, 2, sub, 0));
      if (pool.GetBlockIndexBox(1, 0, 2, sub, 0) < 0) {
        EXPECT_EQ(place, pool.GetBlockPlace(1, 0, 2, size, 0));
      }
    }
  }
  int place = 99;
  EXPECT_EQ(pool.FindSubBlockOrPlace(1, 0, 2, 2, 10, &place, 0), -1);
  EXPECT_EQ(place, c);
  EXPECT_EQ(pool.FindSubBlockOrPlace(5, 5, 2, 2, 10, &place, 0), -1);
  EXPECT_EQ(place, -1);
}

// A slot taken locked stays locked for the taker until it lets it go.
TEST(BlockPool, ASlotTakenLockedIsHeldUntilLetGo) {
  CheckedPool pool;
  const tInitPool p = Params(3, 2, 100);
  ASSERT_EQ(pool.Init(&p), 1);
  const auto side = Pattern(1, 1, 1, 16, 16);
  const int s = pool.TakeLockedSlotForBlock(1, 1, 1, POOL_STATE_BLOCK, Box(16), 0, side.data(), 16, false);
  ASSERT_GE(s, 0);
  EXPECT_EQ(pool.GetBlockIndex(1, 1, 1, 0), s);
  EXPECT_EQ(pool.AppendSubBlockLocked(s, 1, 1, 1, 2, side.data(), 8), 1);
  std::atomic<bool> copied{false};
  std::thread other([&] {
    int size = 0;
    std::vector<unsigned char> out(16);
    copied = pool.CopySubBlock(s, 1, 1, 1, 2, out.data(), 16, &size) == 1;
  });
  // The other thread cannot get past the slot's lock while it is held.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_FALSE(copied.load());
  pool.UnLock(s);
  other.join();
  EXPECT_TRUE(copied.load());
  // Side data longer than a slot: nothing taken.
  std::vector<unsigned char> big(101);
  EXPECT_EQ(pool.TakeLockedSlotForBlock(2, 1, 1, POOL_STATE_BLOCK, Box(101), 0, big.data(), 101, false), -1);
  EXPECT_EQ(pool.GetBlockIndex(2, 1, 1, 0), -1);
}

TEST(BlockPool, ARecycledSlotIsNotTrustedAfterALookup) {
  CheckedPool pool;
  const tInitPool p = Params(3, 1);
  ASSERT_EQ(pool.Init(&p), 1);
  const int s = AddBlock(pool, 1, 1, 1);
  ASSERT_TRUE(AddSub(pool, s, 1, 1, 1, 0, 10));
  ASSERT_EQ(AddBlock(pool, 2, 2, 1), s);  // the only slot goes to another block
  int offset = -7;
  EXPECT_EQ(pool.LockBox(1, 1, 1, 0, 0, &offset, nullptr), -1);
  EXPECT_EQ(offset, -7);
  std::vector<unsigned char> out(16);
  int size = 0;
  EXPECT_EQ(pool.CopySubBlock(s, 1, 1, 1, 0, out.data(), 16, &size), 0);
}

TEST(BlockPool, AConditionLimitsLookups) {
  CheckedPool pool;
  const tInitPool p = Params(3, 4);
  ASSERT_EQ(pool.Init(&p), 1);
  const int s = AddBlock(pool, 1, 1, 1);
  ASSERT_TRUE(AddSub(pool, s, 1, 1, 1, 0, 10));
  pool.SetCondition([](void*, int, int arg) { return arg == 7 ? 1 : 0; }, nullptr);
  EXPECT_EQ(pool.GetBlockIndex(1, 1, 1, 7), s);
  EXPECT_EQ(pool.GetBlockIndex(1, 1, 1, 3), -1);
  EXPECT_EQ(pool.GetBlockIndexBox(1, 1, 1, 0, 3), -1);
  unsigned int present = 0, marked = 0;
  EXPECT_EQ(pool.GetBlockMasks(1, 1, 1, &present, &marked, 3), -1);
  EXPECT_EQ(present, 0u);
  EXPECT_EQ(pool.GetBlockMasks(1, 1, 1, &present, &marked, 7), s);
  EXPECT_EQ(present, 0x1u);
  EXPECT_EQ(pool.IsExCondition(s, 3), 0);
  pool.SetCondition(nullptr, nullptr);
  EXPECT_EQ(pool.IsExCondition(s, 3), 1);
}

TEST(BlockPool, UnusableParametersGiveAnEmptyPool) {
  const tInitPool bad[] = {
      {0, 4, 100, 8, 3, 16},   // no levels
      {33, 4, 100, 8, 3, 16},  // too many levels
      {4, 0, 100, 8, 3, 16},   // no slots
      {4, 4, -1, 8, 3, 16},    // negative slot size
      {4, 4, 100, 6, 3, 16},   // width not 2^shift
      {4, 4, 100, 8, 3, 7},    // neither 0 nor 16 sub-blocks
  };
  for (const tInitPool& p : bad) {
    CheckedPool pool;
    EXPECT_EQ(pool.Init(&p), 0);
    EXPECT_EQ(pool.GetNumSlots(), 0);
    EXPECT_EQ(pool.GetLevelLimit(), 32);
    EXPECT_EQ(pool.GetBlockIndex(0, 0, 0, 0), -1);
  }
  CheckedPool pool;
  const tInitPool p = Params(4, 4, 64);
  ASSERT_EQ(pool.Init(&p), 1);
  EXPECT_EQ(pool.GetSlotData(1)[0], 0xAB);  // a new buffer is filled with 0xAB
  EXPECT_EQ(pool.GetListHead(), 0);
  EXPECT_EQ(pool.GetListTail(), 3);
  pool.Destroy();
  EXPECT_EQ(pool.GetLevelLimit(), 32);
  EXPECT_EQ(pool.GetListHead(), -1);
}

// The data buffer is filled from its end in steps: every byte is 0xAB,
// whatever the size against the step, and nothing around it is touched.
TEST(BlockPool, FillDataBufferFillsEveryByteAndNoMore) {
  constexpr long long kStep = 64 * 1024;
  for (const long long size : {0LL, 1LL, kStep - 1, kStep, kStep + 1, 3 * kStep + 5}) {
    std::vector<unsigned char> bytes(static_cast<size_t>(size) + 2, 0x11);
    CBlockPool::FillDataBuffer(bytes.data() + 1, size);
    EXPECT_EQ(bytes.front(), 0x11) << size;
    EXPECT_EQ(bytes.back(), 0x11) << size;
    EXPECT_EQ(std::count(bytes.begin() + 1, bytes.end() - 1, 0xAB), size) << size;
  }
}

// Each row breaks one link of a sound pool; the checker must name a fault.
TEST(BlockPool, CheckListsFindsEveryBrokenLink) {
  struct Row {
    const char* what;
    std::function<void(CBlockPool&)> breakIt;
  };
  const Row rows[] = {
      {"a use-list back link", [](CBlockPool& pool) { pool.Cluster(2).nUsePrev = 0; }},
      {"a use-list loop", [](CBlockPool& pool) { pool.Cluster(3).nUseNext = 1; }},
      {"a chain back link", [](CBlockPool& pool) { pool.Item(0).nPrev.store(3); }},
      {"a chain loop", [](CBlockPool& pool) { pool.Item(0).nNext.store(1); }},  // 1 heads the chain
      {"a block in the wrong chain", [](CBlockPool& pool) { pool.Item(2).nX.store(7); }},
      {"a sub-block word that the table does not back", [](CBlockPool& pool) { pool.Item(1).nSubBlocks.store(1); }},
  };
  for (const Row& row : rows) {
    CBlockPool pool;
    const tInitPool p = Params(4, 4);
    ASSERT_EQ(pool.Init(&p), 1);
    AddBlock(pool, 5, 3, 2);
    AddBlock(pool, 13, 11, 2);  // the same chain as (5, 3, 2), in front of it
    AddBlock(pool, 0, 0, 1);
    AddBlock(pool, 1, 0, 1);
    ASSERT_TRUE(pool.CheckLists()) << row.what;
    row.breakIt(pool);
    std::string fault;
    EXPECT_FALSE(pool.CheckLists(&fault)) << row.what;
    EXPECT_FALSE(fault.empty()) << row.what;
  }
}

}  // namespace
