// A dispatcher hands jobs to worker threads through per-worker auto-reset
// request and done events, the way the streaming engine feeds its read
// threads. Job data is plain memory handed over only through the events, so
// the thread sanitizer checks that the events order it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/wximpl/sync/SyncTestSupport.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"

using synctest::kNoHang;

namespace {

constexpr int kWorkers = 4;
constexpr int kJobs = 10000;

class Dispatch : public ::testing::Test {
 protected:
  struct Worker {
    Dispatch* owner = nullptr;
    HANDLE request = nullptr;
    HANDLE done = nullptr;
    HANDLE thread = nullptr;
    int job = -1;       // written by the dispatcher before request is set
    bool busy = false;  // written by the worker between request and done
    int handled = 0;
  };

  void SetUp() override {
    runs.assign(kJobs, 0);
    for (int i = 0; i < kWorkers; ++i) {
      Worker& w = workers[i];
      w.owner = this;
      w.request = CreateEvent(nullptr, FALSE, FALSE, nullptr);
      w.done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
      done[i] = w.done;
      w.thread = _beginthreadex(nullptr, 0, &WorkerMain, &w, 0, nullptr);
      ASSERT_NE(w.thread, nullptr);
    }
  }

  void TearDown() override {
    stop = true;  // read by the workers after their request event
    HANDLE threads[kWorkers];
    for (int i = 0; i < kWorkers; ++i) {
      SetEvent(workers[i].request);
      threads[i] = workers[i].thread;
    }
    EXPECT_EQ(WaitForMultipleObjects(kWorkers, threads, TRUE, kNoHang), WAIT_OBJECT_0);
    for (Worker& w : workers) {
      DWORD code = 0;
      EXPECT_EQ(GetExitCodeThread(w.thread, &code), 1);
      EXPECT_EQ(code, static_cast<DWORD>(w.handled));
      CloseHandle(w.thread);
      CloseHandle(w.request);
      CloseHandle(w.done);
    }
  }

  static unsigned WorkerMain(void* p) {
    Worker& w = *static_cast<Worker*>(p);
    SetEvent(w.done);  // free
    for (;;) {
      if (WaitForSingleObject(w.request, INFINITE) != WAIT_OBJECT_0) return 0xBAD;
      if (w.owner->stop) break;
      w.busy = true;
      ++w.owner->runs[w.job];
      ++w.handled;
      w.busy = false;
      SetEvent(w.done);
    }
    return static_cast<unsigned>(w.handled);
  }

  void Hand(Worker& w, int job) {
    ASSERT_FALSE(w.busy) << "a busy worker was given a new job";
    w.job = job;
    SetEvent(w.request);
  }

  void ExpectEveryJobRanOnce() {
    // All workers free again: every job has finished.
    ASSERT_EQ(WaitForMultipleObjects(kWorkers, done, TRUE, kNoHang), WAIT_OBJECT_0);
    int total = 0, wrong = 0;
    for (int r : runs) {
      total += r;
      wrong += r != 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(total, kJobs);
    for (HANDLE d : done) SetEvent(d);
  }

  Worker workers[kWorkers];
  HANDLE done[kWorkers] = {};
  std::vector<int> runs;
  bool stop = false;
};

TEST_F(Dispatch, WaitingForAnyDoneEventRunsEveryJobOnce) {
  for (int job = 0; job < kJobs; ++job) {
    const DWORD free = WaitForMultipleObjects(kWorkers, done, FALSE, kNoHang);
    ASSERT_LT(free, static_cast<DWORD>(kWorkers)) << "job " << job;
    Hand(workers[free], job);
  }
  ExpectEveryJobRanOnce();
  int spread = 0;
  for (const Worker& w : workers) spread += w.handled > 0;
  EXPECT_GE(spread, 1);
}

TEST_F(Dispatch, WaitingForAllDoneEventsRunsEveryJobOnce) {
  for (int job = 0; job < kJobs; job += kWorkers) {
    ASSERT_EQ(WaitForMultipleObjects(kWorkers, done, TRUE, kNoHang), WAIT_OBJECT_0) << "job " << job;
    for (int i = 0; i < kWorkers && job + i < kJobs; ++i) Hand(workers[i], job + i);
  }
  ExpectEveryJobRanOnce();
  for (const Worker& w : workers) EXPECT_EQ(w.handled, kJobs / kWorkers);
}

TEST_F(Dispatch, MixedWaitersOnTheSameDoneEventsLoseNoSignal) {
  // The dispatcher alternates between waiting for any and waiting for all:
  // a done event taken by a wait for any is never counted again by a wait
  // for all, and the other signals stay set.
  int job = 0;
  while (job < kJobs) {
    if ((job / kWorkers) % 2 == 0) {
      const DWORD free = WaitForMultipleObjects(kWorkers, done, FALSE, kNoHang);
      ASSERT_LT(free, static_cast<DWORD>(kWorkers));
      Hand(workers[free], job++);
    } else {
      ASSERT_EQ(WaitForMultipleObjects(kWorkers, done, TRUE, kNoHang), WAIT_OBJECT_0);
      for (int i = 0; i < kWorkers && job < kJobs; ++i) Hand(workers[i], job++);
    }
  }
  ExpectEveryJobRanOnce();
}

}  // namespace
