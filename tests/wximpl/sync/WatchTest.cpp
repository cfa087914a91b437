#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "wximpl/sync/Watch.h"

namespace {

using Clock = std::chrono::steady_clock;

// One watch of this thread that ends at once: whether it looked at all (how
// often done() was asked), done() answering `comes`.
int LooksOfOneWatch(bool comes) {
  int looks = 0;
  orvsync::WatchBriefly(
      [&] {
        ++looks;
        return comes;
      },
      Clock::now());
  return looks;
}

// Takes every watch slot there is; each one taken is Held().
std::vector<std::unique_ptr<orvsync::tWatchSlot>> TakeAllSlots() {
  std::vector<std::unique_ptr<orvsync::tWatchSlot>> slots;
  for (int i = 0; i < orvsync::WatchSlots(); ++i) {
    slots.push_back(std::make_unique<orvsync::tWatchSlot>());
    EXPECT_TRUE(slots.back()->Held()) << "slot " << i;
  }
  return slots;
}

TEST(WatchBriefly, AWaitBlocksAtOnceWhileEveryWatchSlotIsTaken) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  auto slots = TakeAllSlots();
  EXPECT_FALSE(orvsync::tWatchSlot().Held());
  EXPECT_EQ(LooksOfOneWatch(true), 0);
  slots.pop_back();
  EXPECT_GT(LooksOfOneWatch(true), 0);
}

TEST(WatchBriefly, WatchesGiveTheirSlotBackHowEverTheyEnd) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  for (int i = 0; i < 4 * orvsync::WatchSlots() + 4; ++i) {
    EXPECT_GT(LooksOfOneWatch(i % 2 == 0), 0) << "watch " << i;
  }
  auto slots = TakeAllSlots();
  EXPECT_FALSE(orvsync::tWatchSlot().Held());
}

TEST(WatchBriefly, AThreadWhoseWatchesKeepRunningOutStillWatches) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  // Stopping after misses made the waits of a streaming run slower, so
  // longer than a watch, so missed again: it stayed in the slow mode.
  for (int i = 0; i < 64; ++i) EXPECT_GT(LooksOfOneWatch(false), 0) << "watch " << i;
}

}  // namespace
