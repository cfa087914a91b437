// The render thread writing requests while the update thread chooses, takes
// and removes them, and both using the not-exist list. Run under
// ThreadSanitizer. Every block written keeps a fixed relation between its
// coordinates, so a request or an entry put together from two different
// writes would show.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/streaming/request/NotExistList.h"
#include "engine/streaming/request/RequestList.h"
#include "tests/engine/streaming/diskcache/FakeBlockManager.h"

namespace {

// y and the importance follow from x and the level; x runs over 0..15 so
// that two blocks share every slot.
int YOf(int x) { return (x * 3 + 1) & 15; }
int ImportanceOf(int x, int level) { return level * 100 + x; }

TEST(RequestThreads, NoRequestIsEverTorn) {
  FakeBlockManager manager;
  manager.levels = 6;
  CRequestList list;
  list.Init(6, 16, &manager);
  std::atomic<bool> done{false};
  std::atomic<long> torn{0};
  std::atomic<long> taken{0};

  std::thread writer([&] {
    for (int frame = 3; frame < 400 || (taken.load() < 200 && frame < 40000); ++frame) {
      for (int x = 0; x < 16; ++x) {
        const int level = 1 + (x + frame) % 5;
        if (frame % 2)
          list.AddBox(x, YOf(x), level, (x + frame) & 15, frame, ImportanceOf(x, level));
        else
          list.AddMask(x, YOf(x), level, 0x0F0Fu << (frame & 3), frame, ImportanceOf(x, level));
      }
    }
    done = true;
  });

  auto check = [&](const tRequestSlot& s, int slot) {
    if (s.nFree) {
      if (s.nX != -1 || s.nImportance != -1 || s.nFrame != 0) ++torn;
      return;
    }
    // Coordinates belong to one block and to this slot; the importance is
    // the largest of the blocks that shared the slot, so at least this one's
    // level part.
    if (s.nY != YOf(s.nX) || list.SlotOf(s.nX, s.nY, s.nLevel) != slot || s.nImportance < s.nLevel * 100) ++torn;
  };

  auto reader = [&] {
    while (!done.load()) {
      const int slot = list.GetMaxImportant(3);
      if (slot < 0) continue;
      tRequestSlot s;
      if (list.GetSlot(slot, &s)) check(s, slot);
      list.GetMaxPriorityBoxes(slot, 3);
      int x, y, level, importance;
      if (list.GetRequest(slot, &x, &y, &level, &importance) && y != YOf(x)) ++torn;
      list.Remove(slot);
      ++taken;
      for (int i = 0; i < list.GetNumSlots(); i += 37) {
        if (list.GetSlot(i, &s)) check(s, i);
      }
    }
  };
  std::thread r1(reader), r2(reader);
  writer.join();
  r1.join();
  r2.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(taken.load(), 0);
}

TEST(NotExistThreads, AnEntryIsNeverHalfOfTwoBlocks) {
  NotExistList list;
  list.Init(3);
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0};
  std::atomic<long> seen{0};
  // Two blocks per key: (a, b) and (a + 32, b + 32). A reader asking for
  // (a + 32, b) would only find it in a torn entry.
  std::thread writer([&] {
    for (int round = 0; round < 3000 || (seen.load() < 100 && round < 300000); ++round) {
      for (int a = 0; a < 8; ++a) {
        const int shift = round & 1 ? 32 : 0;
        list.AddToList(a + shift, a + 1 + shift, 2);
      }
    }
    done = true;
  });
  auto reader = [&] {
    while (!done.load()) {
      for (int a = 0; a < 8; ++a) {
        if (list.IsInList(a + 32, a + 1, 2) || list.IsInList(a, a + 33, 2)) ++wrong;
        if (list.IsInList(a, a + 1, 2) || list.IsInList(a + 32, a + 33, 2)) ++seen;
      }
    }
  };
  std::thread r1(reader), r2(reader);
  writer.join();
  r1.join();
  r2.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(seen.load(), 0);
}

}  // namespace
