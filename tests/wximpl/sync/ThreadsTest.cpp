/*
 * Runs threads through the handle layer and checks their exit codes, waits, handle lifetime,
 * priorities and stop requests. Most bodies block on an event or spin on a flag that the test
 * controls, so the test decides when a thread may end instead of relying on timing. The usual path
 * is to start the thread, release or stop it, wait on its handle and then read the exit code.
 * Several tests compare LiveHandles with its starting value, so handles must be closed and threads
 * ended before a test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "tests/wximpl/sync/SyncTestSupport.h"
#include "wximpl/sync/EventThread.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"

using synctest::kNoHang;
using synctest::PollUntil;

namespace {

// The smallest thread function: it ignores its argument and leaves a code that cannot be confused
// with the 0 reported for a running thread.
DWORD ReturnSeven(void*) { return 7; }

// Runs a std::function given as the argument (lets tests write lambdas).
DWORD RunFunction(void* f) { return (*static_cast<std::function<DWORD()>*>(f))(); }

// Only the pointer f is handed to the thread, so the caller must keep the function object, and
// whatever it captures by reference, alive until the body has returned.
HANDLE Start(std::function<DWORD()>* f, int priority = 50) {
  return CreateThread(nullptr, 0, &RunFunction, f, 0, nullptr, priority);
}

TEST(Threads, ExitCodeIsReportedAfterAnUnlimitedWait) {
  // Zero at first, so the check below shows that CreateThread stored an id.
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, &ReturnSeven, nullptr, 0, &id, 50);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_EQ(GetExitCodeThread(h, &code), 1);
  EXPECT_EQ(code, 7u);
  // The handle stays signalled.
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
  EXPECT_EQ(TryWaitForSingleObject(h), 1);
  EXPECT_EQ(CloseHandle(h), 1);
}

// The handle's own Wait joins an ended thread: its exit code becomes valid
// there, and not while the thread runs.
TEST(Threads, TheHandlesWaitJoinsTheThreadAndMakesItsExitCodeValid) {
  HANDLE release = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // 7 is returned only if the event was received; 99 would reveal a wait that timed out or failed.
  std::function<DWORD()> body = [&]() -> DWORD { return WaitForSingleObject(release, kNoHang) == WAIT_OBJECT_0 ? 7 : 99; };
  HANDLE h = Start(&body);
  ASSERT_NE(h, nullptr);
  auto* thread = dynamic_cast<orvsync::EventThread*>(orvsync::EventFromHandle(h));
  ASSERT_NE(thread, nullptr);
  // Thread handles have type code 1, between manual-reset events with 0 and auto-reset events with
  // 2.
  EXPECT_EQ(thread->__get_type(), 1);
  EXPECT_EQ(thread->Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(thread->__exit_code_is_valid(), 0) << "it runs";
  // Until the thread is joined the stored code reads 0, which is why validity has its own query.
  EXPECT_EQ(thread->__get_exit_code(), 0u);
  SetEvent(release);
  EXPECT_EQ(thread->Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(thread->__exit_code_is_valid(), 1);
  EXPECT_EQ(thread->__get_exit_code(), 7u);
  EXPECT_EQ(thread->Wait(0), WAIT_OBJECT_0) << "it stays signalled";
  CloseHandle(h);
  CloseHandle(release);
}

TEST(Threads, TimedWaitOnALongerThreadTimesOut) {
  HANDLE release = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::function<DWORD()> body = [&]() -> DWORD { return WaitForSingleObject(release, kNoHang) == WAIT_OBJECT_0 ? 3 : 99; };
  HANDLE h = Start(&body);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 1000), WAIT_TIMEOUT);
  // Preset to a value the thread never returns, to show that the call overwrites it. For a running
  // thread GetExitCodeThread succeeds and gives 0, so a caller cannot tell that case from a thread
  // that returned 0 without also waiting on the handle.
  DWORD code = 123;
  EXPECT_EQ(GetExitCodeThread(h, &code), 1);  // still running
  EXPECT_EQ(code, 0u);
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(GetExitCodeThread(h, &code), 1);
  EXPECT_EQ(code, 3u);
  CloseHandle(h);
  CloseHandle(release);
}

TEST(Threads, ClosingARunningThreadsHandleFreesItWhenTheThreadEnds) {
  const long base = orvsync::LiveHandles();
  HANDLE release = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> finished{false};
  std::function<DWORD()> body = [&]() -> DWORD {
    WaitForSingleObject(release, kNoHang);
    finished = true;
    return 0;
  };
  HANDLE h = Start(&body);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(CloseHandle(h), 1);
  // The two are release and the closed thread handle, which the running thread keeps alive.
  EXPECT_EQ(orvsync::LiveHandles(), base + 2);  // the thread still holds its handle
  SetEvent(release);
  // The thread drops its handle on its own time, so the count is polled. Reaching base + 1 also
  // means that body has returned, so finished must be set and the locals it captured are no longer
  // in use.
  EXPECT_TRUE(PollUntil([&] { return orvsync::LiveHandles() == base + 1; }));
  EXPECT_TRUE(finished.load());
  CloseHandle(release);
  EXPECT_EQ(orvsync::LiveHandles(), base);
}

TEST(Threads, BeginThreadVariantsRunTheirFunctions) {
  // The thread functions here are lambdas converted to plain function pointers, which cannot
  // capture; what they use must be static or come through the argument.
  static std::atomic<int> ran{0};
  static int five = 5;
  // The static keeps its value if the test is repeated in one process.
  ran = 0;
  HANDLE plain = _beginthread([](void* p) { ran += *static_cast<int*>(p); }, 0, &five);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(WaitForSingleObject(plain, kNoHang), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_EQ(GetExitCodeThread(plain, &code), 1);
  // A _beginthread function returns nothing, so its exit code is 0; code was preset to 1 to make
  // that visible.
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ran.load(), 5);
  CloseHandle(plain);

  std::set<unsigned> ids;
  static unsigned results[4] = {10, 11, 12, 13};
  for (unsigned& expected : results) {
    unsigned id = 0;
    // A small stack is raised to what the thread needs.
    HANDLE h = _beginthreadex(nullptr, 16 * 1024, [](void* p) -> unsigned { return *static_cast<unsigned*>(p); },
                              &expected, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, kNoHang), WAIT_OBJECT_0);
    EXPECT_EQ(GetExitCodeThread(h, &code), 1);
    EXPECT_EQ(code, expected);
    ids.insert(id);
    CloseHandle(h);
  }
  // Each thread has ended and its handle is closed before the next one starts, so four distinct
  // ids mean that an id is not reused straight away.
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids.count(0u), 0u);
}

TEST(Threads, PrioritiesOutsideTheScaleBecomeNormal) {
  // Pairs of given and used priority. The scale is 0 to 100 with both ends included: 100 stays
  // 100, while 101 and -3 become 50.
  const std::pair<int, int> cases[] = {{150, 50}, {-3, 50}, {101, 50}, {0, 0}, {100, 100}, {50, 50}, {20, 20}};
  for (auto [given, used] : cases) EXPECT_EQ(WxImpl2WxThreadPriority(given), used) << given;
  // A priority outside the scale must not make CreateThread fail.
  for (int priority : {150, -3, 10}) {
    HANDLE h = CreateThread(nullptr, 0, &ReturnSeven, nullptr, 0, nullptr, priority);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, kNoHang), WAIT_OBJECT_0);
    // The thread has ended, so the change is refused although the handle is still open.
    EXPECT_EQ(SetThreadPriority(h, 50), 0);
    CloseHandle(h);
  }
}

TEST(Threads, NullAndNonThreadHandlesAreRefused) {
  // 55 must survive to the end: a refused GetExitCodeThread leaves the caller's variable
  // untouched.
  DWORD code = 55;
  EXPECT_EQ(TerminateThread(nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), orvsync::kErrorInvalidHandle);
  EXPECT_EQ(GetExitCodeThread(nullptr, &code), 0);
  EXPECT_EQ(GetLastError(), orvsync::kErrorInvalidHandle);
  EXPECT_EQ(RequestThreadStop(nullptr), 0);
  // A valid handle of the wrong kind must be refused just as null is.
  HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(GetExitCodeThread(e, &code), 0);
  EXPECT_EQ(TerminateThread(e, 0), -1);
  EXPECT_EQ(code, 55u);
  CloseHandle(e);
  // A missing thread function is reported as a general failure, not as an invalid handle.
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), orvsync::kErrorFailed);
}

TEST(Threads, SetEventCannotSignalARunningThreadsHandle) {
  HANDLE release = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::function<DWORD()> body = [&]() -> DWORD { return WaitForSingleObject(release, kNoHang); };
  HANDLE h = Start(&body);
  // A thread's handle becomes signalled by the thread's end alone. If SetEvent worked on it,
  // waiters would be released while the thread still runs and has no exit code.
  EXPECT_EQ(SetEvent(h), 0);
  EXPECT_EQ(ResetEvent(h), 0);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(h, kNoHang), WAIT_OBJECT_0);
  CloseHandle(h);
  CloseHandle(release);
}

TEST(Threads, SeveralThreadsWaitingForOneThreadAreAllReleased) {
  HANDLE release = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::function<DWORD()> body = [&]() -> DWORD { return WaitForSingleObject(release, kNoHang) == WAIT_OBJECT_0 ? 11 : 0; };
  HANDLE h = Start(&body);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      DWORD code = 0;
      if (WaitForSingleObject(h, kNoHang) == WAIT_OBJECT_0 && GetExitCodeThread(h, &code) && code == 11) ++released;
    });
  }
  // Some waiters may not have reached their wait yet. They are released all the same, since the
  // handle of an ended thread stays signalled.
  SetEvent(release);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  CloseHandle(h);
  CloseHandle(release);
}

TEST(Threads, WaitForAllThreadHandles) {
  // Manual reset, because one SetEvent has to release all three threads; an auto-reset event would
  // let only one through.
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::function<DWORD()> body = [&]() -> DWORD { return WaitForSingleObject(release, kNoHang); };
  HANDLE threads[3];
  for (HANDLE& h : threads) h = Start(&body);
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(release);
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, kNoHang), WAIT_OBJECT_0);
  for (HANDLE h : threads) {
    DWORD code = 1;
    EXPECT_EQ(GetExitCodeThread(h, &code), 1);
    // Each body returns its own wait result, so this code shows that the thread was released by
    // the event and did not time out.
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(h);
  }
  CloseHandle(release);
}

// Each blocking call of the layer, made to block for ever; a stop request
// must end every one of them with WAIT_FAILED.
struct BlockingCall {
  const char* name;
  std::function<DWORD(HANDLE, HANDLE)> call;  // two never-signalled events
};

// The timed entry waits kNoHang * 10 = 200000 ms, ten times as long as the test waits for the
// thread, so its time-out cannot be mistaken for the effect of the stop request. The sleep entry
// needs neither event.
const BlockingCall kBlockingCalls[] = {
    {"WaitForSingleObject", [](HANDLE a, HANDLE) { return WaitForSingleObject(a, INFINITE); }},
    {"WaitForSingleObject with time-out", [](HANDLE a, HANDLE) { return WaitForSingleObject(a, kNoHang * 10); }},
    {"WaitForMultipleObjects any",
     [](HANDLE a, HANDLE b) {
       HANDLE h[2] = {a, b};
       return WaitForMultipleObjects(2, h, FALSE, INFINITE);
     }},
    {"WaitForMultipleObjects all",
     [](HANDLE a, HANDLE b) {
       HANDLE h[2] = {a, b};
       return WaitForMultipleObjects(2, h, TRUE, INFINITE);
     }},
    {"ThreadSleep", [](HANDLE, HANDLE) { return ThreadSleep(INFINITE); }},
};

TEST(ThreadStop, RequestInterruptsEveryBlockingWait) {
  for (const BlockingCall& blocking : kBlockingCalls) {
    SCOPED_TRACE(blocking.name);
    HANDLE a = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> entered{false};
    std::atomic<DWORD> result{0xDEAD}, again{0xDEAD};
    std::atomic<BOOL> sawStop{0};
    std::function<DWORD()> body = [&]() -> DWORD {
      entered = true;
      result = blocking.call(a, b);
      sawStop = IsThreadStopRequested();
      again = blocking.call(a, b);  // stays interrupted: returns at once
      return 9;
    };
    HANDLE h = Start(&body);
    // The flag is set just before the blocking call, so the request may arrive shortly before the
    // wait begins or during it. Both orders must end in WAIT_FAILED.
    ASSERT_TRUE(PollUntil([&] { return entered.load(); }));
    EXPECT_EQ(IsThreadStopRequested(), 0);  // not this thread
    EXPECT_EQ(RequestThreadStop(h), 1);
    EXPECT_EQ(WaitForSingleObject(h, kNoHang), WAIT_OBJECT_0);
    EXPECT_EQ(result.load(), WAIT_FAILED);
    EXPECT_EQ(again.load(), WAIT_FAILED);
    EXPECT_EQ(sawStop.load(), 1);
    DWORD code = 0;
    EXPECT_EQ(GetExitCodeThread(h, &code), 1);
    EXPECT_EQ(code, 9u);  // a cooperative stop keeps the thread's own result
    EXPECT_EQ(RequestThreadStop(h), 1);  // ended already: nothing to do
    CloseHandle(h);
    CloseHandle(a);
    CloseHandle(b);
  }
}

TEST(ThreadStop, StoppedThreadConsumesNoSignal) {
  // Both events start signalled, so the waits on them would succeed in a thread without a stop
  // request. Their failure shows that the request takes precedence over a signal that is ready.
  HANDLE autoSet = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  HANDLE manualSet = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  HANDLE go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<DWORD> single{0xDEAD}, any{0xDEAD}, all{0xDEAD};
  std::function<DWORD()> body = [&]() -> DWORD {
    // Nothing sets go, so only the stop request ends this wait, and the lines below run with the
    // request already pending. The test therefore need not wait for the thread to get here before
    // it makes the request.
    WaitForSingleObject(go, INFINITE);  // interrupted
    HANDLE both[2] = {autoSet, manualSet};
    single = WaitForSingleObject(autoSet, INFINITE);
    // Even a poll with time-out 0 fails here, instead of returning index 0.
    any = WaitForMultipleObjects(2, both, FALSE, 0);
    all = WaitForMultipleObjects(2, both, TRUE, INFINITE);
    return 0;
  };
  HANDLE h = Start(&body);
  RequestThreadStop(h);
  EXPECT_EQ(WaitForSingleObject(h, kNoHang), WAIT_OBJECT_0);
  EXPECT_EQ(single.load(), WAIT_FAILED);
  EXPECT_EQ(any.load(), WAIT_FAILED);
  EXPECT_EQ(all.load(), WAIT_FAILED);
  // A successful wait would have reset this event, so finding it still set shows that none of the
  // three calls consumed it.
  EXPECT_EQ(TryWaitForSingleObject(autoSet), 1);  // still set
  CloseHandle(h);
  for (HANDLE e : {autoSet, manualSet, go}) CloseHandle(e);
}

TEST(ThreadStop, TerminateStopsABlockedThreadAndReportsTheGivenCode) {
  const long base = orvsync::LiveHandles();
  HANDLE never = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> entered{false};
  std::function<DWORD()> body = [&]() -> DWORD {
    entered = true;
    // The loop ends only when the wait returns something other than a signal, which here is the
    // WAIT_FAILED caused by the termination.
    while (WaitForSingleObject(never, INFINITE) == WAIT_OBJECT_0) {
    }
    return 1;
  };
  HANDLE h = Start(&body);
  ASSERT_TRUE(PollUntil([&] { return entered.load(); }));
  EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
  EXPECT_EQ(TerminateThread(h, 5), 1);
  // A zero time-out is enough because TerminateThread returns success only after the thread has
  // ended.
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // ended and signalled
  DWORD code = 0;
  EXPECT_EQ(GetExitCodeThread(h, &code), 1);
  // The code given to TerminateThread replaces the 1 that the body returns, whereas
  // RequestThreadStop leaves the thread's own result in place.
  EXPECT_EQ(code, 5u);
  // Terminating an ended thread keeps its code.
  EXPECT_EQ(TerminateThread(h, 6), 1);
  EXPECT_EQ(GetExitCodeThread(h, &code), 1);
  EXPECT_EQ(code, 5u);
  CloseHandle(h);
  CloseHandle(never);
  EXPECT_EQ(orvsync::LiveHandles(), base);
}

TEST(ThreadStop, ThreadThatDoesNotStopInTimeIsReportedAndStillEndsLater) {
  const long base = orvsync::LiveHandles();
  // A short grace period lets TerminateThread give up on the spinning thread quickly.
  orvsync::GetThreadTimings().stopGraceMs = 20;
  std::atomic<bool> entered{false}, release{false};
  std::function<DWORD()> body = [&]() -> DWORD {
    entered = true;
    while (!release.load()) std::this_thread::yield();  // not a wait of this layer
    return 1;
  };
  HANDLE h = Start(&body);
  ASSERT_TRUE(PollUntil([&] { return entered.load(); }));
  // The thread makes no wait that a stop request could interrupt, so the call reports failure and
  // the thread runs on.
  EXPECT_EQ(TerminateThread(h, 4), 0);
  EXPECT_EQ(GetLastError(), orvsync::kErrorFailed);
  EXPECT_EQ(CloseHandle(h), 1);  // freed when the thread ends
  release = true;
  // The count returns to base only when the thread has let go of its handle, so this also keeps
  // entered and release alive for as long as the body uses them.
  EXPECT_TRUE(PollUntil([&] { return orvsync::LiveHandles() == base; }));
}

TEST(ThreadStop, ThreadMayTerminateItself) {
  // Static because the thread function is a lambda without captures.
  static HANDLE self = nullptr;
  static std::atomic<BOOL> terminated{0};
  static std::atomic<DWORD> afterwards{0};
  HANDLE start = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  static HANDLE s_start;
  s_start = start;
  self = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        // The new thread may run before CreateThread has returned and self is assigned. Waiting
        // for start, which is set after the assignment, ensures that self is valid in the next
        // line.
        WaitForSingleObject(s_start, INFINITE);
        terminated = TerminateThread(self, 8);
        // Terminating itself does not cut the thread off: the call returns and the body goes on.
        // The manual-reset event is still set, yet the wait fails because the stop is pending.
        afterwards = WaitForSingleObject(s_start, INFINITE);
        return 0;
      },
      nullptr, 0, nullptr);
  SetEvent(start);
  EXPECT_EQ(WaitForSingleObject(self, kNoHang), WAIT_OBJECT_0);
  EXPECT_EQ(terminated.load(), 1);
  EXPECT_EQ(afterwards.load(), WAIT_FAILED);
  DWORD code = 0;
  GetExitCodeThread(self, &code);
  // The 8 given to TerminateThread wins over the 0 that the body returns.
  EXPECT_EQ(code, 8u);
  CloseHandle(self);
  CloseHandle(start);
}

TEST(ThreadStop, OtherThreadsAreNeverStopped) {
  // Threads not started by this layer cannot be asked to stop.
  EXPECT_EQ(IsThreadStopRequested(), 0);
  // A sleep that runs its full time returns 0; an interrupted one returns WAIT_FAILED, as the
  // blocking-call test shows.
  EXPECT_EQ(ThreadSleep(1), 0u);
  EXPECT_EQ(ThreadSleep(0), 0u);
}

}  // namespace
