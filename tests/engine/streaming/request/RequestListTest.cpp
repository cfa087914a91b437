// The request list: slots, take-overs, the choice of the next request, the
// sub-block masks, fathers up the levels and the disk cache offered first;
// and the not-exist list.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "engine/streaming/manager/BlockManagerLink.h"
#include "engine/streaming/request/NotExistList.h"
#include "engine/streaming/request/RequestList.h"
#include "tests/engine/streaming/diskcache/DiskCacheFixture.h"

namespace {

class RequestListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_manager.levels = 10;
    m_list.Init(10, 16, &m_manager);
  }
  FakeBlockManager m_manager;
  CRequestList m_list;
};

TEST_F(RequestListTest, SlotsAreTheLowBitsAndTheLevel) {
  EXPECT_EQ(m_list.GetNumSlots(), 640);
  EXPECT_EQ(m_list.AddBox(5, 3, 2, 0, 4, 1), 5 + (3 << 3) + 2 * 64);
  EXPECT_EQ(m_list.AddBox(13, 11, 9, 0, 4, 1), 5 + (3 << 3) + 9 * 64);
  // No slot for levels outside the table, nor for a sub-block beyond 15:
  // nothing changes.
  EXPECT_EQ(m_list.AddBox(1, 1, 10, 0, 4, 1), -1);
  EXPECT_EQ(m_list.AddBox(1, 1, -1, 0, 4, 1), -1);
  EXPECT_EQ(m_list.AddMask(1, 1, 10, 0xFFFF, 4, 1), -1);
  EXPECT_EQ(m_list.AddBox(1, 1, 1, 16, 4, 1), -1);
  EXPECT_EQ(m_list.IsMaskInList(1, 1, 1, 0), -1);
  EXPECT_EQ(m_list.GetValue(), 16u);
}

TEST_F(RequestListTest, ALaterBlockTakesTheSlotOverKeepingTheLargerStamps) {
  const int slot = m_list.AddBox(2, 1, 4, 3, 10, 7);
  ASSERT_EQ(m_list.AddBox(10, 9, 4, 5, 8, 2), slot);  // same low bits
  tRequestSlot s;
  ASSERT_EQ(m_list.GetSlot(slot, &s), 1);
  EXPECT_EQ(s.nX, 10);
  EXPECT_EQ(s.nY, 9);
  EXPECT_EQ(s.nLevel, 4);
  EXPECT_EQ(s.nFree, 0);
  EXPECT_EQ(s.nFrame, 10);
  EXPECT_EQ(s.nImportance, 7);
  EXPECT_EQ(s.nStamps[3], 10);
  EXPECT_EQ(s.nStamps[5], 8);
  EXPECT_EQ(m_list.IsMaskInList(2, 1, 4, 0), -1);
  EXPECT_EQ(m_list.IsMaskInList(10, 9, 4, -1), slot);
  // A mask sets its sub-blocks' stamps outright; mask 0 touches none.
  m_list.AddMask(10, 9, 4, 0x0009, 9, 1);
  m_list.AddMask(10, 9, 4, 0, 12, 1);
  ASSERT_EQ(m_list.GetSlot(slot, &s), 1);
  EXPECT_EQ(s.nStamps[0], 9);
  EXPECT_EQ(s.nStamps[3], 9);
  EXPECT_EQ(s.nStamps[5], 8);
  EXPECT_EQ(s.nFrame, 12);
  // Several boxes at once only raise stamps, as one box does; an empty mask
  // asks for nothing.
  EXPECT_EQ(m_list.AddBoxes(10, 9, 4, 0x0021, 8, 1), slot);
  EXPECT_EQ(m_list.AddBoxes(10, 9, 4, 0, 20, 1), -1);
  ASSERT_EQ(m_list.GetSlot(slot, &s), 1);
  EXPECT_EQ(s.nStamps[0], 9);
  EXPECT_EQ(s.nStamps[5], 8);
  EXPECT_EQ(s.nFrame, 12);
  m_list.AddBoxes(10, 9, 4, 0x0021, 11, 1);
  ASSERT_EQ(m_list.GetSlot(slot, &s), 1);
  EXPECT_EQ(s.nStamps[0], 11);
  EXPECT_EQ(s.nStamps[5], 11);
  EXPECT_EQ(s.nStamps[3], 9);
}

// A batch leaves the list as its calls made one after the other do, take-
// overs and empty masks included.
TEST_F(RequestListTest, ABatchIsItsCallsInTurn) {
  const tBoxesRequest batch[] = {{2, 1, 4, 0x0003, 5, 2}, {10, 9, 4, 0x0100, 7, 1}, {3, 3, 2, 0, 9, 9},
                                 {2, 1, 4, 0x8000, 6, 3}, {0, 0, 0, 0xFFFF, 4, 0}, {1, 1, 12, 0x1, 4, 1}};
  CRequestList one;
  one.Init(10, 16, &m_manager);
  for (const tBoxesRequest& r : batch) one.AddBoxes(r.x, r.y, r.level, r.mask, r.frame, r.importance);
  m_list.AddBoxesList(batch, static_cast<int>(std::size(batch)));
  m_list.AddBoxesList(batch, 0);
  for (int i = 0; i < m_list.GetNumSlots(); ++i) {
    tRequestSlot a, b;
    one.GetSlot(i, &a);
    m_list.GetSlot(i, &b);
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "slot " << i;
  }
  EXPECT_EQ(m_list.GetMaxImportant(1), one.GetMaxImportant(1));
}

TEST_F(RequestListTest, TheChoiceFollowsTheScores) {
  // Scores: level 0 100,000; otherwise L + 5 x importance - 4 x level (L = 10).
  struct Row {
    int level, importance, score;
  };
  const Row rows[] = {{3, 3, 13}, {5, 5, 15}, {7, 4, 2}, {2, 0, 2}, {6, 2, -4}};
  int frame = 5;
  int best = -1;
  for (const Row& r : rows) {
    const int slot = m_list.AddBox(1, 1, r.level, 0, frame, r.importance);
    ASSERT_EQ(10 + 5 * r.importance - 4 * r.level, r.score);
    if (r.level == 5) best = slot;
  }
  EXPECT_EQ(m_list.GetMaxImportant(5), best);
  // With importance equal to the level, scores rise with the level.
  m_list.RemoveList();
  m_list.AddBox(0, 0, 3, 0, 5, 3);
  const int finer = m_list.AddBox(0, 0, 6, 0, 5, 6);
  EXPECT_EQ(m_list.GetMaxImportant(5), finer);
  // The root is served first, and older frames are not served at all.
  const int root = m_list.AddBox(0, 0, 0, 0, 5, 0);
  EXPECT_EQ(m_list.GetMaxImportant(5), root);
  EXPECT_EQ(m_list.GetMaxImportant(6), -1);
  // Equal scores: the lowest slot.
  m_list.RemoveList();
  const int low = m_list.AddBox(1, 0, 4, 0, 5, 4);
  m_list.AddBox(2, 0, 4, 0, 5, 4);
  EXPECT_EQ(m_list.GetMaxImportant(5), low);
}

// The list visits only the slots that hold requests; its answers must be
// those of a walk over every slot, through take-overs, removals, choices and
// a cleared list.
TEST_F(RequestListTest, ChoiceAndLookupMatchAWalkOverEverySlot) {
  auto walk = [&](int frameBound) {
    int best = -1;
    long long bestScore = 0;
    for (int i = 0; i < m_list.GetNumSlots(); ++i) {
      tRequestSlot s;
      m_list.GetSlot(i, &s);
      if (s.nFree != 0 || s.nFrame < frameBound) continue;
      const long long score = s.nLevel == 0 ? 100000 : 10 + 5LL * s.nImportance - 4LL * s.nLevel;
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    return best;
  };
  unsigned int seed = 12345;
  auto next = [&](unsigned int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % n);
  };
  for (int step = 0; step < 4000; ++step) {
    const int x = next(12), y = next(12), level = next(10), frame = 1 + next(8);
    switch (next(8)) {
      case 0:
        m_list.Remove(next(640));
        break;
      case 1:
        if (next(50) == 0) m_list.RemoveList();
        break;
      case 2: {
        const int slot = m_list.GetMaxImportant(frame);
        ASSERT_EQ(slot, walk(frame));
        if (slot >= 0) m_list.GetMaxPriorityBoxes(slot, frame);
        break;
      }
      default:
        m_list.AddBox(x, y, level, next(16), frame, next(12));
    }
    const int bound = next(9);
    ASSERT_EQ(m_list.GetMaxImportant(bound), walk(bound)) << "step " << step;
    int found = -1;
    for (int i = 0; i < m_list.GetNumSlots() && found < 0; ++i) {
      tRequestSlot s;
      m_list.GetSlot(i, &s);
      if (s.nFree == 0 && s.nX == x && s.nY == y && s.nLevel == level) found = i;
    }
    ASSERT_EQ(m_list.IsMaskInList(x, y, level, 0), found) << "step " << step;
  }
}

TEST_F(RequestListTest, AScoreOfZeroOrLessIsNeverChosen) {
  m_list.AddBox(1, 1, 5, 0, 5, 2);  // 10 + 10 - 20 = 0
  m_list.AddBox(2, 1, 6, 0, 5, 1);  // 10 + 5 - 24 < 0
  EXPECT_EQ(m_list.GetMaxImportant(5), -1);
  // A list without a manager of its own (the decoded-block cache's) takes L
  // from the open database's link too; with no database open L is 0.
  CRequestList lonely;
  lonely.Init(10, 10, nullptr);
  lonely.AddBox(1, 1, 2, 0, 5, 1);  // 10 + 5 - 8 = 7
  EXPECT_GE(lonely.GetMaxImportant(5), 0);
  SetBlockManagerLink(nullptr);
  EXPECT_EQ(lonely.GetMaxImportant(5), -1);  // 0 + 5 - 8 < 0
  lonely.RemoveList();
  lonely.AddBox(1, 1, 1, 0, 5, 1);  // 0 + 5 - 4 = 1
  EXPECT_GE(lonely.GetMaxImportant(5), 0);
  SetBlockManagerLink(&m_manager);
}

TEST_F(RequestListTest, PriorityBoxesAreTheRecentStampsAndAreTaken) {
  const int slot = m_list.AddBox(3, 3, 3, 1, 7, 3);
  m_list.AddBox(3, 3, 3, 2, 9, 3);
  m_list.AddBox(3, 3, 3, 4, 10, 3);
  // Stamps of at least bound - 1 = 9.
  EXPECT_EQ(m_list.GetMaxPriorityBoxes(slot, 10), (1u << 2) | (1u << 4));
  tRequestSlot s;
  m_list.GetSlot(slot, &s);
  EXPECT_EQ(s.nFrame, 1);
  EXPECT_EQ(s.nStamps[2], 0);
  EXPECT_EQ(s.nStamps[1], 7);
  EXPECT_EQ(m_list.GetMaxPriorityBoxes(slot, 10), 0u);
  EXPECT_EQ(m_list.GetMaxPriorityBoxes(-1, 10), 0u);
  EXPECT_EQ(m_list.GetMaxPriorityBoxes(640, 10), 0u);
  // A slot freed after it was chosen (another thread served it): nothing,
  // even for a bound that every stamp meets, and it stays a clean free slot.
  const int served = m_list.AddBox(5, 5, 3, 0, 4, 3);
  m_list.Remove(served);
  EXPECT_EQ(m_list.GetMaxPriorityBoxes(served, 0), 0u);
  m_list.GetSlot(served, &s);
  EXPECT_EQ(s.nFree, 1);
  EXPECT_EQ(s.nFrame, 0);
  // Taking a request gives the block and, when asked, takes its boxes the
  // same way; a slot without a request gives nothing and stays as it is.
  m_list.AddBox(3, 3, 3, 6, 12, 5);
  tTakenRequest taken;
  ASSERT_EQ(m_list.TakeRequest(slot, 12, false, &taken), 1);
  EXPECT_EQ(taken.x, 3);
  EXPECT_EQ(taken.level, 3);
  EXPECT_EQ(taken.importance, 5);
  EXPECT_EQ(taken.boxes, 0xFFFFFFFFu);
  ASSERT_EQ(m_list.TakeRequest(slot, 12, true, &taken), 1);
  EXPECT_EQ(taken.boxes, 1u << 6);
  m_list.GetSlot(slot, &s);
  EXPECT_EQ(s.nStamps[6], 0);
  EXPECT_EQ(s.nFrame, 1);
  m_list.Remove(slot);
  EXPECT_EQ(m_list.TakeRequest(slot, 12, true, &taken), 0);
  EXPECT_EQ(m_list.TakeRequest(640, 12, true, &taken), 0);
  m_list.GetSlot(slot, &s);
  EXPECT_EQ(s.nFrame, 0);
}

TEST_F(RequestListTest, RemoveFreesSlotsAndRemoveListAll) {
  const int a = m_list.AddBox(1, 1, 1, 0, 5, 1);
  const int b = m_list.AddBox(2, 1, 1, 0, 5, 1);
  m_list.Remove(a);
  m_list.Remove(-3);
  m_list.Remove(100000);
  tRequestSlot s;
  m_list.GetSlot(a, &s);
  EXPECT_EQ(s.nFree, 1);
  EXPECT_EQ(s.nX, -1);
  EXPECT_EQ(s.nImportance, -1);
  int x = 0, y = 0, level = 0, importance = 0;
  EXPECT_EQ(m_list.GetRequest(a, &x, &y, &level, &importance), 0);
  EXPECT_EQ(m_list.GetRequest(b, &x, &y, &level, &importance), 1);
  EXPECT_EQ(x, 2);
  m_list.RemoveList();
  EXPECT_EQ(m_list.GetMaxImportant(0), -1);
  EXPECT_EQ(m_list.GetRequestCount(), 0);
}

TEST_F(RequestListTest, MissingFathersAreRequestedUpTheLevels) {
  CBlockPool pool;
  const tInitPool p = pooltest::Params(10, 16);
  ASSERT_EQ(pool.Init(&p), 1);
  m_manager.pool = &pool;
  m_manager.minimumFrame = 5;
  // Father (2, 1, 3) is in memory with only its sub-block 10; grandfather
  // (1, 0, 2) is in memory with everything.
  const int father = pooltest::AddBlock(pool, 2, 1, 3);
  ASSERT_TRUE(pooltest::AddSub(pool, father, 2, 1, 3, 10, 20));
  const int grand = pooltest::AddBlock(pool, 1, 0, 2);
  for (int s = 0; s < 16; ++s) ASSERT_TRUE(pooltest::AddSub(pool, grand, 1, 0, 2, s, 20));
  // Son (5, 3, 4) is son 3 of the father: its sub-blocks 0 and 15 lie under
  // the father's sub-blocks 10 and 15.
  m_list.AddBox(5, 3, 4, 0, 6, 4);
  m_list.AddBox(5, 3, 4, 15, 6, 4);
  m_list.AddBox(7, 7, 4, 0, 3, 4);  // an old request: ignored
  EXPECT_EQ(m_list.CheckRequestsForAllLevels(), 1);
  const int slot = m_list.IsMaskInList(2, 1, 3, 0);
  ASSERT_GE(slot, 0);
  tRequestSlot s;
  m_list.GetSlot(slot, &s);
  EXPECT_EQ(s.nStamps[15], 5);
  EXPECT_EQ(s.nStamps[10], 0);
  EXPECT_EQ(s.nImportance, 4);
  EXPECT_EQ(m_list.IsMaskInList(3, 3, 3, 0), -1);

  // Without sub-block masks any missing father sub-block asks for all 16.
  m_list.RemoveList();
  m_manager.useMasks = 0;
  m_list.AddBox(5, 3, 4, 0, 6, 4);
  m_list.CheckRequestsForAllLevels();
  const int all = m_list.IsMaskInList(2, 1, 3, 0);
  ASSERT_GE(all, 0);
  m_list.GetSlot(all, &s);
  for (int b = 0; b < 16; ++b) EXPECT_EQ(s.nStamps[b], 5) << b;
}

// --- The disk cache is offered the candidates first ------------------------------

class RequestListDiskTest : public dctest::DiskCacheTest {};

TEST_F(RequestListDiskTest, CandidatesComeFromTheDiskCacheBeforeAnyFetch) {
  FillMemory(3, 2, 4);
  auto cache = Open(8);
  WriteToCache(*cache, 3, 2, 4);
  ResetMemory();
  m_manager.levels = 8;
  CRequestList list;
  list.Init(8, 16, &m_manager);
  list.AddBox(3, 2, 4, 6, 5, 4);
  EXPECT_EQ(m_memory.GetBlockIndexBox(3, 2, 4, 6, 0), -1);
  EXPECT_GE(list.GetMaxImportant(5, cache.get()), 0);
  ExpectInMemory(3, 2, 4);
  // Without a cache handed in, none is asked (the decoded-block cache's own
  // list, or a manager with no disk cache open).
  ResetMemory();
  list.AddBox(3, 2, 4, 6, 5, 4);
  EXPECT_GE(list.GetMaxImportant(5), 0);
  EXPECT_EQ(m_memory.GetBlockIndexBox(3, 2, 4, 6, 0), -1);
}

// --- Not-exist list ---------------------------------------------------------------

TEST(NotExistList, AKeyHoldsOneBlock) {
  NotExistList list;
  list.Init(4);
  EXPECT_EQ(list.GetNumEntries(), 4096);
  EXPECT_EQ(list.IsInList(-1, -1, -1), 0);
  list.AddToList(3, 4, 2);
  EXPECT_EQ(list.IsInList(3, 4, 2), 1);
  EXPECT_EQ(list.IsInList(35, 4, 2), 0);  // same key, other block
  list.AddToList(35, 4, 2);
  EXPECT_EQ(list.IsInList(35, 4, 2), 1);
  EXPECT_EQ(list.IsInList(3, 4, 2), 0);  // forgotten
  EXPECT_EQ(list.KeyOf(3, 4, 2), 3 + (4 << 5) + (2 << 10));
  // Levels outside the table are neither stored nor found.
  list.AddToList(1, 1, 4);
  list.AddToList(1, 1, -1);
  EXPECT_EQ(list.IsInList(1, 1, 4), 0);
  EXPECT_EQ(list.IsInList(1, 1, -1), 0);
  EXPECT_EQ(list.KeyOf(1, 1, 4), -1);
  list.Destroy();
  EXPECT_EQ(list.IsInList(35, 4, 2), 0);
}

}  // namespace
