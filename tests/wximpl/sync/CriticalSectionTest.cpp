/*
 * Checks the critical section calls and the interlocked counters, first on one thread and then
 * under contention from four. A section is a pointer-sized slot that has to be initialized before
 * it is entered and is null again after deletion. Ownership is tested through a probe thread, and
 * the contention tests compare a final count that a lost update would change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "wximpl/sync/CriticalSection.h"
#include "wximpl/sync/Interlocked.h"

namespace {

// Whether another thread could enter the section now.
bool FreeForOtherThreads(CRITICAL_SECTION* cs) {
  bool entered = false;
  // The lock is recursive, so try_lock on the calling thread would succeed even while that thread
  // holds it; only another thread can tell.
  std::thread probe([&] {
    std::recursive_mutex* lock = orvsync::CriticalSectionLock(cs);
    entered = lock->try_lock();
    // A recursive mutex must be released by the thread that took it, so this happens inside the
    // probe.
    if (entered) lock->unlock();
  });
  // The join also orders the write to entered before the read below.
  probe.join();
  return entered;
}

TEST(CriticalSection, ReentrantSectionIsFreeAfterAsManyLeavesAsEnters) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the owner enters again without blocking
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(FreeForOtherThreads(&cs));
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(FreeForOtherThreads(&cs));
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, ExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  int counter = 0;  // plain: only touched inside the section
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&cs);
        // The nested enter shows that the inner leave does not let another thread in early.
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4 * 20000);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, DeleteClearsTheSlot) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  ASSERT_NE(cs, nullptr);
  DeleteCriticalSection(&cs);
  EXPECT_EQ(cs, nullptr);
  DeleteCriticalSection(&cs);  // a second delete does nothing
  DeleteCriticalSection(nullptr);
  EXPECT_EQ(cs, nullptr);
}

TEST(CriticalSectionDeathTest, EnteringADeletedSectionStopsWithAClearMessage) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  DeleteCriticalSection(&cs);
  // The statement runs in a child process, so the abort does not end the test run.
  EXPECT_DEATH(EnterCriticalSection(&cs), "ASSERT ERROR on .*CriticalSection.h");
}

TEST(Interlocked, ReturnsTheNewValueAndWrapsAtTheLimits) {
  LONG v = 0;
  EXPECT_EQ(InterlockedIncrement(&v), 1);
  EXPECT_EQ(InterlockedIncrement(&v), 2);
  EXPECT_EQ(InterlockedDecrement(&v), 1);
  EXPECT_EQ(v, 1);
  v = INT_MAX;
  EXPECT_EQ(InterlockedIncrement(&v), INT_MIN);
  EXPECT_EQ(InterlockedDecrement(&v), INT_MAX);
  volatile LONG shared = 0;
  EXPECT_EQ(InterlockedDecrement(&shared), -1);
}

TEST(Interlocked, CountsExactlyUnderContention) {
  LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) {
        // Each round adds 1 - 1 + 1 = 1, so four threads with 50000 rounds must end at 200000.
        InterlockedIncrement(&counter);
        InterlockedDecrement(&counter);
        InterlockedIncrement(&counter);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4 * 50000);
}

}  // namespace
