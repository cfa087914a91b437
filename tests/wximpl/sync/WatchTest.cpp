#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "wximpl/sync/Watch.h"

namespace {

using Clock = std::chrono::steady_clock;

// One watch of this thread that ends at once: whether it looked at all (how
// often done() was asked), done() answering `comes`.
int LooksOfOneWatch(bool comes, orvsync::eWatchRest rest = orvsync::eWatchRest::kMay) {
  int looks = 0;
  orvsync::WatchBriefly(
      [&] {
        ++looks;
        return comes;
      },
      Clock::now(), rest);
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

// A thread of its own starts with a fresh record.
template <class F>
void OnFreshThread(F f) {
  std::thread t(f);
  t.join();
}

TEST(WatchBriefly, AThreadWhoseWatchesKeepRunningOutRestsAndTriesAgainNowAndThen) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  OnFreshThread([] {
    for (int i = 0; i < orvsync::kWatchMisses; ++i) EXPECT_GT(LooksOfOneWatch(false), 0) << "miss " << i;
    // Resting: the waits block at once, but every kWatchRetry-th watches.
    for (unsigned i = 1; i < orvsync::kWatchRetry; ++i) EXPECT_EQ(LooksOfOneWatch(false), 0) << "rest " << i;
    EXPECT_GT(LooksOfOneWatch(false), 0) << "the retry";
    for (unsigned i = 1; i < orvsync::kWatchRetry; ++i) EXPECT_EQ(LooksOfOneWatch(false), 0) << "rest " << i;
    // A retry that sees its signal ends the rest.
    EXPECT_GT(LooksOfOneWatch(true), 0);
    for (int i = 0; i < orvsync::kWatchMisses; ++i) EXPECT_GT(LooksOfOneWatch(false), 0) << "miss " << i;
    EXPECT_EQ(LooksOfOneWatch(false), 0);
  });
}

TEST(WatchBriefly, AWatchThatSeesItsSignalKeepsTheThreadWatching) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  OnFreshThread([] {
    // Misses short of a rest, then a hit: the count of misses starts again.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i + 1 < orvsync::kWatchMisses; ++i) EXPECT_GT(LooksOfOneWatch(false), 0);
      EXPECT_GT(LooksOfOneWatch(true), 0);
    }
  });
}

TEST(WatchBriefly, OneThreadsRestLeavesOtherThreadsWatching) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  OnFreshThread([] {
    for (int i = 0; i < orvsync::kWatchMisses; ++i) LooksOfOneWatch(false);
    EXPECT_EQ(LooksOfOneWatch(false), 0);
    OnFreshThread([] { EXPECT_GT(LooksOfOneWatch(false), 0); });
    EXPECT_EQ(LooksOfOneWatch(false), 0);
  });
}

TEST(WatchBriefly, AWaitThatMustNotRestWatchesAfterAnyNumberOfMisses) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  OnFreshThread([] {
    for (int i = 0; i < orvsync::kWatchMisses; ++i) LooksOfOneWatch(false);
    EXPECT_EQ(LooksOfOneWatch(false), 0) << "the thread rests";
    for (unsigned i = 0; i < 2 * orvsync::kWatchRetry; ++i)
      EXPECT_GT(LooksOfOneWatch(false, orvsync::eWatchRest::kNever), 0) << "watch " << i;
  });
}

TEST(WatchBriefly, AWaitBlocksAtOnceWhileEveryWatchSlotIsTaken) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  auto slots = TakeAllSlots();
  EXPECT_FALSE(orvsync::tWatchSlot().Held());
  EXPECT_EQ(LooksOfOneWatch(true, orvsync::eWatchRest::kNever), 0);
  slots.pop_back();
  EXPECT_GT(LooksOfOneWatch(true, orvsync::eWatchRest::kNever), 0);
}

TEST(WatchBriefly, WatchesGiveTheirSlotBackHowEverTheyEnd) {
  if (!orvsync::WatchingPays()) GTEST_SKIP() << "one processor: waits never watch";
  for (int i = 0; i < 4 * orvsync::WatchSlots() + 4; ++i)
    EXPECT_GT(LooksOfOneWatch(i % 2 == 0, orvsync::eWatchRest::kNever), 0) << "watch " << i;
  auto slots = TakeAllSlots();
  EXPECT_FALSE(orvsync::tWatchSlot().Held());
}

}  // namespace
