#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/wximpl/sync/SyncTestSupport.h"
#include "wximpl/sync/Event.h"
#include "wximpl/sync/Events.h"

using synctest::kNoHang;
using synctest::PollUntil;
using synctest::SpinUntil;

namespace {

HANDLE AutoEvent(BOOL initial = FALSE) { return CreateEvent(nullptr, FALSE, initial, nullptr); }
HANDLE ManualEvent(BOOL initial = FALSE) { return CreateEvent(nullptr, TRUE, initial, nullptr); }

// Waits of other threads that are registered on an event hold a reference.
int32_t References(HANDLE h) { return static_cast<orvsync::Event*>(h)->m_refs.load(); }

// Every handle is an Event of its kind, whose operations answer through the
// base: the type code, Set and Reset, a try that consumes only an auto-reset
// signal, and a wait.
TEST(EventObjects, EachKindAnswersItsTypeAndItsOwnOperations) {
  struct Row {
    const char* what;
    BOOL manual;
    int type;
    int secondTry;  // a second __try_wait after one Set
  };
  const Row rows[] = {{"manual reset", TRUE, 0, 1}, {"auto reset", FALSE, 2, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HANDLE h = CreateEvent(nullptr, row.manual, FALSE, nullptr);
    orvsync::Event* e = orvsync::EventFromHandle(h);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->__get_type(), row.type);
    EXPECT_EQ(dynamic_cast<orvsync::EventManualReset*>(e) != nullptr, row.manual != 0);
    EXPECT_EQ(dynamic_cast<orvsync::EventAutoReset*>(e) != nullptr, row.manual == 0);
    EXPECT_EQ(e->__try_wait(), 0);
    EXPECT_EQ(e->Set(), 1);
    EXPECT_EQ(e->__try_wait(), 1);
    EXPECT_EQ(e->__try_wait(), row.secondTry);
    EXPECT_EQ(e->Set(), 1);
    EXPECT_EQ(e->Reset(), 1);
    EXPECT_EQ(e->Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(e->Set(), 1);
    EXPECT_EQ(e->Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(CloseHandle(h), 1);
  }
}

TEST(AutoResetEvent, OneSignalServesOneWait) {
  HANDLE created = AutoEvent(TRUE);
  EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(created, 20), WAIT_TIMEOUT);

  // Two sets with nobody waiting leave one signal.
  HANDLE e = AutoEvent();
  EXPECT_EQ(SetEvent(e), 1);
  EXPECT_EQ(SetEvent(e), 1);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);

  EXPECT_EQ(SetEvent(e), 1);
  EXPECT_EQ(ResetEvent(e), 1);
  EXPECT_EQ(TryWaitForSingleObject(e), 0);
  EXPECT_EQ(SetEvent(e), 1);
  EXPECT_EQ(TryWaitForSingleObject(e), 1);
  EXPECT_EQ(TryWaitForSingleObject(e), 0);  // consumed by the try
  EXPECT_EQ(CloseHandle(created), 1);
  EXPECT_EQ(CloseHandle(e), 1);
}

TEST(ManualResetEvent, ReleasesEveryWaiterAndStaysSignalledUntilReset) {
  HANDLE e = ManualEvent();
  constexpr int kWaiters = 6;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(e, kNoHang) == WAIT_OBJECT_0) ++released;
    });
  }
  ASSERT_TRUE(PollUntil([&] { return References(e) == 1 + kWaiters; }));  // all are waiting
  EXPECT_EQ(SetEvent(e), 1);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), kWaiters);
  EXPECT_EQ(TryWaitForSingleObject(e), 1);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(ResetEvent(e), 1);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(AutoResetEvent, EachSignalWakesExactlyOneOfSeveralWaiters) {
  HANDLE e = AutoEvent();
  constexpr int kWaiters = 4;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(e, kNoHang) == WAIT_OBJECT_0) ++released;
    });
  }
  ASSERT_TRUE(PollUntil([&] { return References(e) == 1 + kWaiters; }));
  for (int n = 1; n <= kWaiters; ++n) {
    SetEvent(e);
    ASSERT_TRUE(PollUntil([&] { return released.load() == n; }));
    EXPECT_EQ(TryWaitForSingleObject(e), 0);  // taken by the waiter, not left set
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), kWaiters);
  CloseHandle(e);
}

TEST(Handles, NullAndUnknownHandlesAreRefused) {
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 10), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), orvsync::kErrorInvalidHandle);
  EXPECT_EQ(TryWaitForSingleObject(nullptr), -1);
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
  int notAnEvent[16] = {};
  EXPECT_EQ(WaitForSingleObject(notAnEvent, 0), WAIT_FAILED);
  EXPECT_EQ(SetEvent(nullptr), 0);
  EXPECT_EQ(ResetEvent(nullptr), 0);
  EXPECT_EQ(CloseHandle(nullptr), 0);
  EXPECT_EQ(GetLastError(), orvsync::kErrorInvalidHandle);

  // A semaphore cannot be made; its null handle is invalid everywhere.
  HANDLE sem = CreateSemaphore(nullptr, 1, 1, nullptr);
  EXPECT_EQ(sem, nullptr);
  EXPECT_EQ(ReleaseSemaphore(sem, 1, nullptr), 0);

  HANDLE e = AutoEvent(TRUE);
  HANDLE withNull[2] = {e, nullptr};
  EXPECT_EQ(WaitForMultipleObjects(2, withNull, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, withNull, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(1, nullptr, FALSE, 0), WAIT_FAILED);
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, e);
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(TryWaitForSingleObject(e), 1);  // no refused call took the signal
  // A successful wait clears the last error.
  SetLastError(2);
  SetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(SetLastError(7), 7u);
  EXPECT_EQ(GetLastError(), 7u);
  CloseHandle(e);
}

TEST(WaitForAny, ReturnsLowestSignalledIndexAndConsumesOnlyThatSignal) {
  HANDLE a = AutoEvent(), b = AutoEvent(), m = ManualEvent();
  HANDLE handles[3] = {a, b, m};
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 30), WAIT_TIMEOUT);

  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), 1u);
  EXPECT_EQ(TryWaitForSingleObject(b), 0);

  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), 0u);
  EXPECT_EQ(TryWaitForSingleObject(b), 1);  // left set

  SetEvent(m);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), 2u);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), 2u);  // manual stays set

  // A handle listed twice reports its first index.
  HANDLE twice[3] = {b, a, b};
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, twice, FALSE, 0), 0u);
  for (HANDLE h : handles) CloseHandle(h);
}

TEST(WaitForAny, BlockedWaiterIsReleasedByTheEventSet) {
  HANDLE a = AutoEvent(), b = AutoEvent();
  HANDLE handles[2] = {a, b};
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForMultipleObjects(2, handles, FALSE, kNoHang); });
  ASSERT_TRUE(PollUntil([&] { return References(b) == 2; }));
  SetEvent(b);
  waiter.join();
  EXPECT_EQ(result.load(), 1u);
  EXPECT_EQ(TryWaitForSingleObject(a), 0);
  EXPECT_EQ(TryWaitForSingleObject(b), 0);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(WaitForAll, ReturnsOnlyWhenAllAreSignalledAndConsumesThemTogether) {
  HANDLE a = AutoEvent(), b = AutoEvent(), m = ManualEvent();
  HANDLE handles[3] = {a, b, m};
  SetEvent(a);
  SetEvent(m);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 30), WAIT_TIMEOUT);
  // Nothing was taken while not all were set.
  EXPECT_EQ(TryWaitForSingleObject(a), 1);
  SetEvent(a);

  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForMultipleObjects(3, handles, TRUE, kNoHang); });
  ASSERT_TRUE(PollUntil([&] { return References(b) == 2; }));
  EXPECT_EQ(result.load(), 0xDEADu);
  SetEvent(b);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
  EXPECT_EQ(TryWaitForSingleObject(a), 0);
  EXPECT_EQ(TryWaitForSingleObject(b), 0);
  EXPECT_EQ(TryWaitForSingleObject(m), 1);  // a manual-reset event stays set
  for (HANDLE h : handles) CloseHandle(h);
}

TEST(WaitForAll, SignalTakenByAnotherWaiterIsNotCountedTwice) {
  // A waits for all of {a, b}; a single waiter on a takes a's signal first,
  // so the wait for all must keep waiting until a is set again.
  HANDLE a = AutoEvent(), b = AutoEvent();
  HANDLE handles[2] = {a, b};
  std::atomic<DWORD> all{0xDEAD};
  std::thread waitAll([&] { all = WaitForMultipleObjects(2, handles, TRUE, kNoHang); });
  ASSERT_TRUE(PollUntil([&] { return References(a) == 2; }));
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);  // a's signal is gone again
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(all.load(), 0xDEADu);
  SetEvent(a);
  SetEvent(b);
  waitAll.join();
  EXPECT_EQ(all.load(), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(WaitForAny, SignalOfSecondEventIsNeverLostToAnAlreadyReleasedWaiter) {
  // W waits for any of {a, b}; X waits for b alone. Each round, once both are
  // waiting, a and b are set back to back: W must get a and X must get b. A
  // signal handed to the already released W would leave X waiting for ever.
  HANDLE a = AutoEvent(), b = AutoEvent();
  HANDLE wGo = AutoEvent(), xGo = AutoEvent(), wDone = AutoEvent(), xDone = AutoEvent();
  HANDLE ab[2] = {a, b};
  constexpr int kRounds = 2000;
  constexpr DWORD kRoundLimit = 5000;
  std::atomic<int> wrongW{0}, wrongX{0};
  std::thread w([&] {
    for (int i = 0; i < kRounds && WaitForSingleObject(wGo, kRoundLimit) == WAIT_OBJECT_0; ++i) {
      if (WaitForMultipleObjects(2, ab, FALSE, kRoundLimit) != 0) ++wrongW;
      SetEvent(wDone);
    }
  });
  std::thread x([&] {
    for (int i = 0; i < kRounds && WaitForSingleObject(xGo, kRoundLimit) == WAIT_OBJECT_0; ++i) {
      if (WaitForSingleObject(b, kRoundLimit) != WAIT_OBJECT_0) ++wrongX;
      SetEvent(xDone);
    }
  });
  HANDLE done[2] = {wDone, xDone};
  int round = 0;
  for (; round < kRounds; ++round) {
    SetEvent(wGo);
    SetEvent(xGo);
    // Both threads are inside their waits on b (each holds a reference).
    if (!SpinUntil([&] { return References(b) >= 3; })) break;
    SetEvent(a);
    SetEvent(b);
    if (WaitForMultipleObjects(2, done, TRUE, kRoundLimit) != WAIT_OBJECT_0) break;
    if (wrongW.load() || wrongX.load()) break;
  }
  SetEvent(a);
  SetEvent(b);  // releases a thread still waiting after a failure
  w.join();
  x.join();
  EXPECT_EQ(round, kRounds);
  EXPECT_EQ(wrongW.load(), 0);
  EXPECT_EQ(wrongX.load(), 0);
  for (HANDLE h : {a, b, wGo, xGo, wDone, xDone}) CloseHandle(h);
}

TEST(WaitForAny, OverlappingSetsInOppositeOrderDoNotDeadlock) {
  HANDLE a = AutoEvent(), b = AutoEvent();
  HANDLE ab[2] = {a, b}, ba[2] = {b, a};
  constexpr int kRounds = 3000;
  std::atomic<int> taken{0};
  auto waiter = [&](HANDLE* handles) {
    while (taken.load() < kRounds) {
      if (WaitForMultipleObjects(2, handles, FALSE, 5) < 2) ++taken;
    }
  };
  std::thread t1(waiter, ab), t2(waiter, ba);
  for (int i = 0; i < kRounds && SpinUntil([&] { return taken.load() >= i; }); ++i) {
    SetEvent(i % 2 ? a : b);
  }
  ASSERT_TRUE(PollUntil([&] { return taken.load() >= kRounds; }));
  t1.join();
  t2.join();
  CloseHandle(a);
  CloseHandle(b);
}

TEST(NamedEvents, SameNameSharesOneCountedEvent) {
  const long base = orvsync::LiveHandles();
  HANDLE first = CreateEvent(nullptr, TRUE, FALSE, "orvtest-shared");
  HANDLE second = CreateEvent(nullptr, FALSE, TRUE, "orvtest-shared");  // type and state ignored
  HANDLE other = CreateEvent(nullptr, TRUE, FALSE, "orvtest-other");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  EXPECT_EQ(orvsync::LiveHandles(), base + 2);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);  // the first one's state
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);

  EXPECT_EQ(CloseHandle(first), 1);  // one reference remains
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  EXPECT_EQ(orvsync::LiveHandles(), base + 2);
  EXPECT_EQ(CloseHandle(second), 1);
  EXPECT_EQ(orvsync::LiveHandles(), base + 1);

  // The name is free again: a new, unsignalled event.
  HANDLE again = CreateEvent(nullptr, TRUE, FALSE, "orvtest-shared");
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
  CloseHandle(again);
  CloseHandle(other);
  EXPECT_EQ(orvsync::LiveHandles(), base);

  // An empty name makes unnamed events.
  HANDLE u1 = CreateEvent(nullptr, TRUE, FALSE, "");
  HANDLE u2 = CreateEvent(nullptr, TRUE, FALSE, "");
  EXPECT_NE(u1, u2);
  CloseHandle(u1);
  CloseHandle(u2);
}

TEST(NamedEvents, OpeningAndClosingOneNameFromManyThreadsNeverRevivesADyingEvent) {
  const long base = orvsync::LiveHandles();
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 3000; ++i) {
        HANDLE h = CreateEvent(nullptr, FALSE, FALSE, "orvtest-churn");
        if (!h) {
          ++bad;
          continue;
        }
        SetEvent(h);
        TryWaitForSingleObject(h);
        if (CloseHandle(h) != 1) ++bad;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(orvsync::LiveHandles(), base);
}

TEST(Handles, ClosingAnEventWhileAnotherThreadWaitsKeepsItAliveUntilTheWaitEnds) {
  const long base = orvsync::LiveHandles();
  HANDLE e = AutoEvent();
  // The wait ends only when the main thread sets release, after it has
  // closed e and counted the handles: the order holds on any machine.
  HANDLE release = AutoEvent();
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] {
    const HANDLE both[] = {e, release};
    result = WaitForMultipleObjects(2, both, FALSE, kNoHang);
  });
  ASSERT_TRUE(PollUntil([&] { return References(e) == 2; }));
  EXPECT_EQ(CloseHandle(e), 1);
  EXPECT_EQ(orvsync::LiveHandles(), base + 2) << "the closed event lives while the wait runs";
  EXPECT_EQ(result.load(), 0xDEADu) << "the wait still runs";
  EXPECT_EQ(SetEvent(release), 1);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(orvsync::LiveHandles(), base + 1) << "the closed event went with the wait";
  EXPECT_EQ(CloseHandle(release), 1);
  EXPECT_EQ(orvsync::LiveHandles(), base);
}

}  // namespace
