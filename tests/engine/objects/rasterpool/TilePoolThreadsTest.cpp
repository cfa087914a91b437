// The tile pool's update threads: requests, delayed requests, collecting,
// idle ending, releasing and re-opening a source.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/objects/rasterpool/TilePoolFixture.h"
#include "tests/support/Poll.h"

namespace {

using pooltest::PoolTest;
using pooltest::Tile;

// The tests read Add2Get's result by its code: -4 when a thread takes the request at once, -3 when
// no thread is free and it goes to the delayed ones, -2 when the same tile is already being
// fetched or is ready.
class PoolThreads : public PoolTest {};

TEST_F(PoolThreads, RequestedTilesEqualThePlugInsTiles) {
  CMyPlug* plug = Open("maps/a.tst", "testplug.so");
  const std::vector<Tile> tiles = {{0, 0, 0, 1}, {256, 0, 0, 1}, {512, 768, 1, 1}, {0, 256, 2, 1}, {768, 768, 0, 1}};
  for (const Tile& t : tiles) {
    const int r = pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug);
    // Five requests meet three threads, so how many start at once depends on how soon the first
    // ones finish; both codes are right here.
    EXPECT_TRUE(r == -4 || r == -3) << r;
  }
  std::vector<unsigned char> expected(testplug::TileBytes(3));
  for (const Tile& t : tiles) {
    ASSERT_TRUE(Fetch(t, plug)) << t.x << "," << t.y;
    testplug::FillTile(expected.data(), 3, t.x, t.y, t.level, "maps/a.tst");
    const tPlugs_Tile& tile = pool().GetTile(pool().GetIndex(t.Key()));
    EXPECT_EQ(std::memcmp(tile.pixels.data(), expected.data(), expected.size()), 0);
    EXPECT_EQ(tile.nExtra, t.level == 0 ? 1 : 0xF01);
  }
  // Wait for the threads first: a request in progress holds its own reference to the source, which
  // ClearDelayed does not give back.
  EXPECT_TRUE(orvtest::PollUntil([] { return pool().CheckReady() == 0; }));
  pool().ClearDelayed();  // requests still waiting among the delayed hold the source
  EXPECT_EQ(plug->GetRefCount(), 1);
}

TEST_F(PoolThreads, TheSameTileWhileItIsFetchedGivesMinusTwo) {
  CMyPlug* plug = Open("a.tst", "testplug.so");
  // The latch must be closed before the request. Otherwise the tile could be finished by the
  // second Add2Get, and its -2 would come from a ready tile instead of one in progress.
  Command(plug, testplug::kCloseLatch);
  const Tile t{256, 256, 0, 1};
  ASSERT_EQ(pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug), -4);
  ASSERT_TRUE(WaitingAtLatch(plug, 1));
  EXPECT_EQ(pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug), -2);
  // One fetch is held and the value is 3, so CheckReady cannot be read as the number of
  // outstanding requests; the tests rely only on it being 0 once the threads are done.
  EXPECT_EQ(pool().CheckReady(), 3);
  Command(plug, testplug::kOpenLatch);
  ASSERT_TRUE(Fetch(t, plug));
  EXPECT_EQ(pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug), -2);  // ready
}

TEST_F(PoolThreads, BusyThreadsDelayTwelveRequestsAndDropTheThirteenth) {
  CMyPlug* plug = Open("a.tst", "testplug.so");
  Command(plug, testplug::kCloseLatch);
  // Three held fetches occupy every thread, so each later request has to go to the delayed ones.
  for (int i = 0; i < 3; ++i) {
    const Tile t{i * 256, 0, 0, 1};
    ASSERT_EQ(pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug), -4);
  }
  ASSERT_TRUE(WaitingAtLatch(plug, 3));
  std::vector<Tile> delayed;
  for (int i = 0; i < 13; ++i) {
    delayed.push_back({i * 256, 512, 0, 1});
    const Tile& t = delayed.back();
    // The thirteenth request also gets -3 although it is dropped, so the code alone does not tell
    // a caller that its request was kept; AddDelayed shows it below.
    EXPECT_EQ(pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug), -3);
  }
  EXPECT_EQ(pool().Add2Get(delayed[0].Key(), 0, 512, 0, 1, plug), -3);  // kept once
  // AddDelayed gives 0 when no delayed request has this key.
  EXPECT_EQ(pool().AddDelayed(delayed[12].Key()), 0);                    // dropped
  EXPECT_EQ(pool().AddDelayed(delayed[3].Key()), -2);                    // kept, no free thread
  // The holder, three threads and the twelve delayed requests: a waiting
  // request keeps its source alive until it is served or cleared.
  EXPECT_EQ(plug->GetRefCount(), 16);

  Command(plug, testplug::kOpenLatch);
  ASSERT_TRUE(orvtest::PollUntil([] { return pool().CheckReady() == 0; }));
  // The requests are still waiting after the threads fell idle: they move to a thread only when
  // AddDelayed is called. A negated key finds the same request as the plain one, as the 0 on the
  // next call shows.
  EXPECT_EQ(pool().AddDelayed(-delayed[3].Key()), 4);
  EXPECT_EQ(pool().AddDelayed(delayed[3].Key()), 0);  // moved
  ASSERT_TRUE(Fetch(delayed[3], plug));
  EXPECT_EQ(pool().AddDelayed(delayed[0].Key()), 4);
  ASSERT_TRUE(Fetch(delayed[0], plug));
}

TEST_F(PoolThreads, ADelayedRequestForALinkedKeyIsCleared) {
  CMyPlug* plug = Open("a.tst", "testplug.so");
  const Tile t{0, 0, 0, 1};
  // This fetch has to complete before the latch is closed, or it would wait there itself and the
  // key would never be linked.
  ASSERT_TRUE(Fetch(t, plug));
  Command(plug, testplug::kCloseLatch);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(pool().Add2Get(Tile{i * 256, 0, 0, 1}.Key(), i * 256, 0, 0, 1, plug), -4);
  ASSERT_TRUE(WaitingAtLatch(plug, 3));
  // Another tile under a key that is linked already.
  EXPECT_EQ(pool().Add2Get(t.Key(), 0, 256, 1, 1, plug), -3);
  Command(plug, testplug::kOpenLatch);
  ASSERT_TRUE(orvtest::PollUntil([] { return pool().CheckReady() == 0; }));
  // The first call finds the key linked, drops the delayed request and gives -1; the second finds
  // nothing left and gives 0.
  EXPECT_EQ(pool().AddDelayed(t.Key()), -1);
  EXPECT_EQ(pool().AddDelayed(t.Key()), 0);
}

TEST_F(PoolThreads, IdleThreadsEndAndTheNextRequestStartsThemAgain) {
  // With these values a thread ends after a few empty polls, which keeps the wait for
  // AllThreadsEnded short.
  GetRasterPoolTimings().pollMs = 1;
  GetRasterPoolTimings().idlePolls = 3;
  CMyPlug* plug = Open("a.tst", "testplug.so");
  ASSERT_TRUE(Fetch({0, 0, 0, 1}, plug));
  ASSERT_TRUE(AllThreadsEnded());
  for (int i = 0; i < CPool::kThreads; ++i) EXPECT_EQ(pool().GetRecord(i).nState, CPool::kClosed);
  EXPECT_EQ(pool().GetFreeThread(), -1);
  // Raised before the request, so that threads with nothing to do are still running when the loop
  // below looks at them.
  GetRasterPoolTimings().idlePolls = 10001;  // the new threads stay
  const Tile t{256, 0, 0, 1};
  EXPECT_EQ(pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug), -4);
  // A single request starts all the threads again, not only the one that serves it.
  for (int i = 0; i < CPool::kThreads; ++i) EXPECT_TRUE(pool().IsThreadRunning(i));
  ASSERT_TRUE(Fetch(t, plug));
  // The thread lets the source go just after it publishes the tile. A fetch
  // that asked again while no thread was free (on a slow machine) has also
  // left a delayed request, which holds its own reference until the caller
  // hands it over or clears it: cleared here, only a reference the threads
  // kept remains.
  pool().ClearDelayed(plug);
  EXPECT_TRUE(orvtest::PollUntil([plug] {
    pool().CheckReady();
    return plug->GetRefCount() == 1;
  })) << plug->GetRefCount();
}

TEST_F(PoolThreads, ReleasePlugWaitsForItsRequestsAndClearsItsDelayedOnes) {
  // The work option keeps each fetch going long enough for the requests to be still in progress
  // when ReleasePlug is called.
  CMyPlug* slow = Open("slow.tst", "testplug.so,work=30000");
  CMyPlug* other = Open("other.tst", "testplug.so,work=30000");
  ASSERT_EQ(pool().Add2Get(Tile{0, 0, 0, 1}.Key(), 0, 0, 0, 1, slow), -4);
  ASSERT_EQ(pool().Add2Get(Tile{256, 0, 0, 1}.Key(), 256, 0, 0, 1, slow), -4);
  // Same position and level as the first request but another plug id, which gives another key: the
  // result is -4, not -2.
  const Tile kept{0, 0, 0, 2};
  ASSERT_EQ(pool().Add2Get(kept.Key(), 0, 0, 0, 2, other), -4);
  const Tile delayed{512, 0, 0, 1};
  // Two requests for slow and one for other hold the three threads, so this one is delayed.
  ASSERT_EQ(pool().Add2Get(delayed.Key(), 512, 0, 0, 1, slow), -3);
  pool().ReleasePlug(slow);
  for (int i = 0; i < CPool::kThreads; ++i) {
    const tPlugs_Block& record = pool().GetRecord(i);
    // Both conditions are needed: a finished record may still name the source, and a requested one
    // may belong to the other source.
    EXPECT_FALSE(record.pPlug == slow && record.nState == CPool::kRequested) << i;
  }
  // Before the release slow had four references: the holder's, two from the threads and one from
  // the delayed request. Only the holder's is left.
  EXPECT_EQ(slow->GetRefCount(), 1);
  EXPECT_EQ(pool().AddDelayed(delayed.Key()), 0);
  ASSERT_TRUE(Fetch(kept, other));  // the other source's request went on
  EXPECT_EQ(other->GetRefCount(), 1);
}

TEST_F(PoolThreads, ReleasePlugsStopsEverything) {
  CMyPlug* plug = Open("a.tst", "testplug.so,work=20000");
  // Results are not checked here. With the work option three requests are expected to be in
  // progress and two delayed, so the release has to deal with both kinds.
  for (int i = 0; i < 5; ++i) pool().Add2Get(Tile{i * 256, 0, 0, 1}.Key(), i * 256, 0, 0, 1, plug);
  pool().ReleasePlugs();
  ASSERT_TRUE(AllThreadsEnded());
  EXPECT_EQ(plug->GetRefCount(), 1);
  EXPECT_EQ(pool().AddDelayed(Tile{3 * 256, 0, 0, 1}.Key()), 0);
  EXPECT_EQ(pool().CheckReady(), 0);
  // A new request starts the threads again.
  ASSERT_TRUE(Fetch({0, 512, 0, 1}, plug));
}

TEST_F(PoolThreads, MinusTenThousandEightMetTwiceReopensTheSourceOnce) {
  // The watcher keeps the library (and its counters) loaded across the re-open.
  CMyPlug* watcher = Open("w.tst", "testplug.so");
  CMyPlug* plug = Open("a.tst", "testplug.so,rect=-8");
  // Holding both requests at the latch lets them meet the failure together, which is the case
  // where a second re-open could slip in.
  Command(plug, testplug::kCloseLatch);
  ASSERT_EQ(pool().Add2Get(Tile{0, 0, 0, 1}.Key(), 0, 0, 0, 1, plug), -4);
  ASSERT_EQ(pool().Add2Get(Tile{256, 0, 0, 1}.Key(), 256, 0, 0, 1, plug), -4);
  ASSERT_TRUE(WaitingAtLatch(plug, 2));
  // Read while the latch is closed, so the count cannot yet include the re-open.
  const intptr_t loads = Command(plug, testplug::kLoads);
  const CPlugShell* before = plug->GetCopy(0);
  EXPECT_EQ(plug->GetRefCount(), 3);
  Command(plug, testplug::kOpenLatch);
  // The mark alone is not enough: it is also unset before any thread has met the failure.
  // CheckReady being 0 shows that both requests are over.
  ASSERT_TRUE(orvtest::PollUntil([&] { return pool().CheckReady() == 0 && !plug->IsMarkedForReopen(); }));
  EXPECT_TRUE(plug->IsOpened());
  EXPECT_NE(plug->GetCopy(0), before);
  EXPECT_EQ(Command(watcher, testplug::kLoads), loads + 1);
  EXPECT_EQ(plug->GetRefCount(), 2);  // the holder's own and the re-open's
  // Gives back the reference the re-open added and leaves the holder's own.
  plug->Release();
}

TEST_F(PoolThreads, GlobalPoolFreeStopsTheThreadsFreesTheCopiesAndUnloadsTheLibraries) {
  CMyPlug* plug = Open("a.tst", "testplug.so");
  ASSERT_TRUE(Fetch({0, 0, 0, 1}, plug));
  ASSERT_TRUE(Fetch({256, 0, 0, 1}, plug));
  const std::string library = std::string(pooltest::Folder()) + "testplug.so";
  EXPECT_EQ(GlobalPoolFree(), 1);
  for (int i = 0; i < CPool::kThreads; ++i) EXPECT_FALSE(pool().IsThreadRunning(i));
  for (int slot = 0; slot < CMyPlug::kSlots; ++slot) EXPECT_EQ(plug->GetCopy(slot), nullptr);
  EXPECT_FALSE(plug->IsOpened());
  EXPECT_EQ(pool().GetSize(), 0);
  // RTLD_NOLOAD never loads the library; it gives a handle only if the library is still in the
  // process, so null proves it was unloaded.
  void* still = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  // A handle obtained with RTLD_NOLOAD also counts as a reference to the library and has to be
  // closed.
  if (still) dlclose(still);
  EXPECT_EQ(GlobalPoolFree(), 0);
  EXPECT_EQ(GlobalPoolFreeCount(), 1);
}

TEST_F(PoolThreads, GetFreeBlockPassesOverSlotsThatThreadsHold) {
  // Four slots for three threads leave exactly one that no thread holds.
  pool().SetSize(4);
  CMyPlug* plug = Open("a.tst", "testplug.so");
  Command(plug, testplug::kCloseLatch);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(pool().Add2Get(Tile{i * 256, 0, 0, 1}.Key(), i * 256, 0, 0, 1, plug), -4);
  ASSERT_TRUE(WaitingAtLatch(plug, 3));
  int clock = 0;
  // The held fetches keep slots 0 to 2, so the search must end at slot 3, the last of the four.
  EXPECT_EQ(pool().GetFreeBlock(&clock), 3);
  // The threads are let out of the plug-in before the test ends, so that none is left waiting at
  // the latch.
  Command(plug, testplug::kOpenLatch);
  ASSERT_TRUE(orvtest::PollUntil([] { return pool().CheckReady() == 0; }));
}

}  // namespace
