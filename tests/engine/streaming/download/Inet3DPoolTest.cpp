/*
 * Runs a CInet3DPool against a fake network and follows queued items from the work queue, through
 * the download threads, to the done queue. A test sets up replies on the fake net, queues items,
 * calls ExecutePool to have threads running, and polls until a queue or the thread count reaches
 * the expected state. Replies that stall hold threads at a known point, so that stopping the pool
 * or withdrawing an object can be checked in mid-transfer. The sleep hook is replaced where a test
 * must count idle polls or line the threads up. Error reports go to a global list under its own
 * lock.
 */
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/download/Inet3DPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/streaming/urlcache/UrlCacheFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/fakenet/FakeNet.h"

namespace orvtest {
namespace {

// Guards g_errors: the reporter could be called on a download thread while the test's thread reads
// or clears the list.
std::mutex g_reportsLock;
std::vector<std::pair<int, std::string>> g_errors;

// The pool takes the reporter as a plain function pointer, which cannot carry the fixture along,
// so the reports land in a global.
void RecordError(int code, const char* text) {
  std::lock_guard<std::mutex> lock(g_reportsLock);
  g_errors.emplace_back(code, text);
}

std::atomic<int> g_idlePolls{0};
// Takes the place of the idle sleep. It ignores the requested time and waits 200 microseconds, so
// 50 polls of one thread take about 10 ms without spinning.
void CountingSleep(DWORD) {
  g_idlePolls.fetch_add(1);
  std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Makes a made-up loadable pointer from a number. It serves as an identity to compare, and nothing
// may follow it.
CLomixLoadable* Object(intptr_t n) { return reinterpret_cast<CLomixLoadable*>(n); }

class Inet3DPoolTest : public UrlCacheFixture {
 protected:
  // The net interface is set before the pool exists, so its threads find the fake net from the
  // start. The error list is global and outlives a test, so it is emptied here.
  void SetUp() override {
    UrlCacheFixture::SetUp();
    // Keeps the pause between idle polls short, so tests that wait for the threads to end do not
    // take long.
    UrlFileTimes().poolIdleWaitMs = 1;
    CHttpNetFile::SetNetInterface(&net_);
    {
      std::lock_guard<std::mutex> lock(g_reportsLock);
      g_errors.clear();
    }
    pool_ = std::make_unique<CInet3DPool>();
    pool_->SetErrorReporter(&RecordError);
  }

  // Held replies are let go first, so no thread is still stuck in one when the pool is destroyed.
  // The net interface is cleared after the pool has gone, because the pool's downloads go through
  // it.
  void TearDown() override {
    net_.Release();
    pool_.reset();
    CHttpNetFile::SetNetInterface(nullptr);
    UrlCacheFixture::TearDown();
  }

  // The item lives on the stack; the 1 makes the queue keep its own copy. This does not start a
  // thread, so a test whose threads have ended must call ExecutePool as well.
  void Work(const std::string& folder, const std::string& file, intptr_t object,
            int kind = OBJECT_LOADABLE) {
    CQueueItem item(folder.c_str(), file.c_str(), Object(object), kind);
    pool_->WorkQueue().Push_back(&item, 1);
  }

  // Empties the done queue and returns the file names in order. Popping with 0 hands over the item
  // itself, so it is deleted here; a null item marks the end.
  std::vector<std::string> DoneFiles() {
    std::vector<std::string> files;
    CQueueItem* item = nullptr;
    for (;;) {
      pool_->DoneQueue().Pop_front(&item, 0);
      if (!item) break;
      files.push_back(item->m_szFile);
      CQueue::DeleteItem(item);
    }
    return files;
  }

  // A set, because the threads send their requests in no fixed order.
  std::set<std::string> Fetched() {
    std::vector<std::string> r = net_.Requests();
    return std::set<std::string>(r.begin(), r.end());
  }

  // Declared before pool_, so that member destruction would also remove the pool before the net it
  // uses.
  FakeNet net_;
  std::unique_ptr<CInet3DPool> pool_;
};

// The work queue comes nearest first; four threads take the four nearest,
// the fifth waits for a free thread; all five reach the done queue.
TEST_F(Inet3DPoolTest, FiveItemsGoThroughFourThreadsNearestFirst) {
  for (int i = 0; i < 5; ++i) net_.Serve("http://h/dir/m" + std::to_string(i) + ".x", "model");
  // A busy net keeps each request waiting, so the four threads stay occupied and the fifth item
  // has to remain queued while the checks run.
  net_.SetBusy(true);
  for (int i = 0; i < 5; ++i) Work("http://h/dir", "m" + std::to_string(i) + ".x", i + 1);
  pool_->ExecutePool();

  // Once four requests are waiting in the net, the thread count, the fetched set and the one item
  // left over no longer change until Release.
  ASSERT_TRUE(net_.WaitForWaiting(4));
  EXPECT_EQ(pool_->RunningThreads(), 4);
  EXPECT_EQ(Fetched(), (std::set<std::string>{"http://h/dir/m0.x", "http://h/dir/m1.x",
                                              "http://h/dir/m2.x", "http://h/dir/m3.x"}));
  EXPECT_EQ(pool_->WorkQueue().GetSize(), 1);

  net_.Release();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 5; }));
  EXPECT_TRUE(pool_->WorkQueue().IsEmpty());
  std::vector<std::string> done = DoneFiles();
  // Compared as sets, since the order in which the threads finish is not fixed.
  EXPECT_EQ(std::set<std::string>(done.begin(), done.end()),
            (std::set<std::string>{"m0.x", "m1.x", "m2.x", "m3.x", "m4.x"}));
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(BVIsFileInCache(("http://h/dir/m" + std::to_string(i) + ".x").c_str()));
}

TEST_F(Inet3DPoolTest, ThreadsEndAfterFiftyIdlePollsAndStartAgainOnDemand) {
  UrlFileTimes().sleep = &CountingSleep;
  g_idlePolls = 0;
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->RunningThreads() == 0; }));
  // Four threads with 50 idle polls each make exactly 200 sleeps; a thread that gave up early or
  // late would change the sum.
  EXPECT_EQ(g_idlePolls.load(), 4 * 50);

  net_.Serve("http://h/d/late.x", "late");
  Work("http://h/d", "late.x", 1);
  // All threads have ended, so the queued item needs this call to get a thread again.
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  EXPECT_EQ(DoneFiles(), std::vector<std::string>{"late.x"});
  ASSERT_TRUE(PollUntil([&] { return pool_->RunningThreads() == 0; }));
}

// Work that arrives while every thread makes its last idle poll is not
// stranded: an ending thread sees it and takes its slot back.
std::mutex g_barrierLock;
std::condition_variable g_barrier;
int g_arrived = 0;
// Runs on the last thread to arrive, with g_barrierLock held, so it must not enter BarrierSleep
// itself.
std::function<void()> g_atLastArrival;

// An idle sleep used as a meeting point. Early threads wait until the last of kThreads arrives,
// adds the work and wakes them, so the work appears after all of them found the queue empty. Later
// calls see the count already reached and return at once. The ten-second limit turns a missing
// thread into a failed test instead of a hang.
void BarrierSleep(DWORD) {
  std::unique_lock<std::mutex> lock(g_barrierLock);
  if (++g_arrived == CInet3DPool::kThreads) {
    g_atLastArrival();
    g_barrier.notify_all();
    return;
  }
  g_barrier.wait_for(lock, std::chrono::seconds(10),
                     [] { return g_arrived >= CInet3DPool::kThreads; });
}

TEST_F(Inet3DPoolTest, WorkArrivingAtTheLastIdlePollIsStillDone) {
  // One idle wait is enough to end a thread, which makes the meeting in BarrierSleep the last poll
  // of each.
  UrlFileTimes().poolIdleWaitsToEnd = 1;
  UrlFileTimes().sleep = &BarrierSleep;
  net_.Serve("http://h/d/edge.x", "edge");
  g_arrived = 0;
  g_atLastArrival = [this] { Work("http://h/d", "edge.x", 1); };
  pool_->ExecutePool();
  // ExecutePool is not called again after the work arrives, so a thread that was about to end has
  // to pick it up.
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  EXPECT_EQ(DoneFiles(), std::vector<std::string>{"edge.x"});
}

TEST_F(Inet3DPoolTest, DestroyAbortsABlockedTransfer) {
  FakeReply stalled;
  stalled.body = std::string(100000, 's');
  // The reply gives 4096 of its 100000 bytes and then stalls, leaving the thread blocked in the
  // middle of a transfer.
  stalled.holdAfter = 4096;
  net_.SetReply("http://h/d/stuck.x", stalled);
  net_.SetReply("http://h/d/stuck2.x", stalled);
  Work("http://h/d", "stuck.x", 1);
  Work("http://h/d", "stuck2.x", 2);
  pool_->RequestQueue().Push_back(new CQueueItem("http://h/d", "r.x", Object(3), 3), 0);
  pool_->ExecutePool();
  // Destroy must meet both threads while they are blocked, not before they have connected.
  ASSERT_TRUE(net_.WaitForWaiting(2));

  pool_->Destroy();
  EXPECT_EQ(pool_->RunningThreads(), 0);
  EXPECT_GE(net_.Aborts(), 1);
  EXPECT_EQ(net_.OpenHandles(), 0);
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
  EXPECT_TRUE(pool_->WorkQueue().IsEmpty());
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  // The bytes received before the abort must not stay behind as a file in the cache.
  EXPECT_TRUE(Files().empty());

  // The pool works again after a stop.
  net_.Serve("http://h/d/after.x", "after");
  Work("http://h/d", "after.x", 4);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
}

// A download cut off part-way leaves nothing in the cache; the thread hands
// the failure, with its code and text, to the done queue and reports
// nothing itself (the report is the browser's thread's, at the hand-over);
// the next request fetches the file again.
TEST_F(Inet3DPoolTest, CutOffDownloadIsHandedOverAsAFailureAndFetchedAgain) {
  FakeReply cut;
  cut.body = std::string(30000, 'c');
  cut.failAfter = 12288;
  net_.SetReply("http://h/dir/a.x", cut);
  Work("http://h/dir", "a.x", 7);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  CQueueItem* failed = nullptr;
  pool_->DoneQueue().Pop_front(&failed, 0);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->m_pLoadable, Object(7));
  EXPECT_EQ(failed->m_nDownloadResult, LOMIX_ERR_LOAD_FAILED);
  // Matched to the letter, with the leading space and the spelling as they are; the URL appears
  // without its scheme.
  EXPECT_EQ(failed->m_DownloadError, " receiveing error():  Could not read file h/dir/a.x");
  CQueue::DeleteItem(failed);
  {
    std::lock_guard<std::mutex> lock(g_reportsLock);
    EXPECT_TRUE(g_errors.empty()) << "reported from the download thread";
  }
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Total(), 0);

  net_.Serve("http://h/dir/a.x", std::string(30000, 'c'));
  // Taken after the failed download, so a higher count later proves a new request and not a
  // leftover of the first.
  int before = net_.GetCount("http://h/dir/a.x");
  Work("http://h/dir", "a.x", 7);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  EXPECT_GT(net_.GetCount("http://h/dir/a.x"), before);
  EXPECT_TRUE(BVIsFileInCache("http://h/dir/a.x"));
  EXPECT_EQ(ReadFile(PathOf("http://h/dir/a.x")), std::string(30000, 'c'));
}

TEST_F(Inet3DPoolTest, CachedFileOfACheckingRequestNeedsNoTransfer) {
  net_.Serve("http://h/d/c.x", "cached");
  Work("http://h/d", "c.x", 1);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  // Called to empty the done queue. Otherwise the first item would satisfy the next poll before
  // the second request was handled.
  DoneFiles();
  int gets = net_.TotalGets();
  Work("http://h/d", "c.x", 2, OBJECT_CHECK_CACHE);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  EXPECT_EQ(net_.TotalGets(), gets);
}

// The upper-case HTTPS must still select the secure scheme, and the port 8080 must survive into
// the request.
TEST_F(Inet3DPoolTest, SchemeAndPortOfTheFolderUrlReachTheRequest) {
  net_.Serve("https://h/dir/a.x", "secure");
  net_.Serve("http://h:8080/dir/b.x", "port");
  Work("HTTPS://h/dir", "a.x", 1);
  Work("http://h:8080/dir", "b.x", 2);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 2; }));
  EXPECT_EQ(Fetched(), (std::set<std::string>{"https://h/dir/a.x", "http://h:8080/dir/b.x"}));
}

// Withdrawing an object aborts its download in progress and drops it without
// a report, and removes its requests from every queue; other objects go on.
TEST_F(Inet3DPoolTest, WithdrawnObjectLeavesEveryQueue) {
  FakeReply stalled;
  stalled.body = std::string(20000, 'w');
  stalled.holdAfter = 4096;
  net_.SetReply("http://h/d/gone.x", stalled);
  net_.Serve("http://h/d/other.x", "other");
  Work("http://h/d", "gone.x", 1);
  ASSERT_EQ(pool_->ExecutePool(), 0);
  ASSERT_TRUE(net_.WaitForWaiting(1));
  pool_->RequestQueue().Push_back(new CQueueItem("http://h/d", "r1.x", Object(1), 3), 0);
  pool_->RequestQueue().Push_back(new CQueueItem("http://h/d", "r2.x", Object(2), 3), 0);
  pool_->DoneQueue().Push_back(new CQueueItem("http://h/d", "d1.x", Object(1), 3), 0);

  // Object 1 now has a stalled download, a request and a finished item. Of the two requests just
  // object 2's may remain, hence the size of 1.
  pool_->DumpObject(Object(1));
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  // The net was not released, so the waiting count can fall to 0 here just by the transfer being
  // aborted.
  ASSERT_TRUE(PollUntil([&] { return net_.Waiting() == 0; }));

  Work("http://h/d", "other.x", 2);
  pool_->ExecutePool();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }));
  // Had the withdrawn download been handed over as a failure, gone.x would show up in this list.
  EXPECT_EQ(DoneFiles(), std::vector<std::string>{"other.x"});
  EXPECT_FALSE(BVIsFileInCache("http://h/d/gone.x"));
}

// Withdrawals racing the threads: whatever stage an item has reached, once
// DumpObject returns nothing of that object reaches the done queue or a report.
TEST_F(Inet3DPoolTest, WithdrawalRacingTheThreadsLeavesNoTrace) {
  net_.Serve("http://h/d/race.x", std::string(3000, 'r'));
  pool_->ExecutePool();
  // ExecutePool on every eighth object and a yield on every third vary the timing, so withdrawals
  // can meet items still queued, just taken or already downloading.
  for (intptr_t object = 1; object <= 400; ++object) {
    Work("http://h/d", "race.x", object);
    if (object % 8 == 0) pool_->ExecutePool();
    if (object % 3 == 0) std::this_thread::yield();
    pool_->DumpObject(Object(object));
    ASSERT_TRUE(pool_->DoneQueue().IsEmpty()) << object;
  }
  // With all threads ended, no late hand-over can follow the final checks.
  ASSERT_TRUE(PollUntil([&] { return pool_->RunningThreads() == 0; }));
  EXPECT_TRUE(pool_->DoneQueue().IsEmpty());
  EXPECT_TRUE(pool_->WorkQueue().IsEmpty());
}

}  // namespace
}  // namespace orvtest
