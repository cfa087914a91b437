// The block cache manager on real databases from the builder: opening and the
// header queries, the renderer's GetBlock, links that say a block does not
// exist, read errors and their reset, a busy read thread, recycled slots,
// records that lie, the synchronous fetch and stopping a blocked thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/cachemanager/ThreadJoin.h"
#include "engine/streaming/engineiface/IDecodedBlockCache.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/ParamName.h"
#include "tests/support/TempDir.h"
#include "tools/mpt/mptbuild/GridLayout.h"
#include "wximpl/sync/Threads.h"

using streamtest::ReaderKnobs;

namespace {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streamtest::InstallTestReader();
    streamtest::ShortenTimings();
  }
  void TearDown() override {
    ReaderKnobs().gate = 0;
    manager.reset();
  }

  // A flat database of 1024 x 1024 pixels in 4 levels: the root holds data
  // in its top-left quarter; level 1 has one block, level 2 four, level 3
  // sixteen.
  void OpenFlat(int cacheSize = 40) {
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 1024, 1024, 4, &db, &error)) << error;
    Open(cacheSize);
  }
  // A globe database of a 2048 x 1024 world in 4 levels: the root's upper
  // half holds data; level 1 has two blocks.
  void OpenGlobe(int cacheSize = 40) {
    std::string error;
    ASSERT_TRUE(streamtest::BuildGlobeDb(dir.file("globe.mpt"), 2048, 1024, -180, -90, 180, 90, 4, &db, &error))
        << error;
    Open(cacheSize);
  }
  void Open(int cacheSize) {
    manager = std::make_unique<CBlockCacheManager>();
    ASSERT_EQ(manager->Open(db.path.c_str(), cacheSize), 0);
  }
  // Pixel of sub-block sub of block (bx, by) of internal level `level`,
  // and that level as the renderer counts it.
  static int Px(int bx, int sub) { return bx * 256 + (sub & 3) * 64; }
  static int Py(int by, int sub) { return by * 256 + (sub >> 2) * 64; }
  int RenderLevel(int level) { return manager->GetLevelCount() - 1 - level; }
  unsigned char* Get(int level, int bx, int by, int sub, int* len, int* slot) {
    return manager->GetBlock(Px(bx, sub), Py(by, sub), RenderLevel(level), 0, len, slot);
  }
  bool InPool(int level, int bx, int by, int sub) {
    return manager->GetPool()->GetBlockIndexBox(bx, by, level, sub, 0) >= 0;
  }
  // Runs scheduling steps at the camera (0, 0) until one finds nothing to do.
  void RunUpdates() {
    for (int i = 0; i < 1000 && manager->Update(0, 0, 0) != 0; ++i) {
    }
    ASSERT_TRUE(manager->WaitUntilReadsIdle(10000));
  }
  // Slots of the request list that hold a request.
  int RequestedSlots() {
    CRequestList& list = manager->GetRequestList();
    int n = 0;
    for (int i = 0; i < list.GetNumSlots(); ++i) {
      tRequestSlot slot;
      if (list.GetSlot(i, &slot) && slot.nFree == 0) ++n;
    }
    return n;
  }
  bool WasRead(int x, int y, int level) {
    std::lock_guard<std::mutex> lock(ReaderKnobs().lock);
    for (const auto& b : ReaderKnobs().blocks)
      if (b == std::make_tuple(x, y, level)) return true;
    return false;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  std::unique_ptr<CBlockCacheManager> manager;
};

TEST_F(ManagerTest, OpensAFileAndAnswersItsHeader) {
  OpenFlat(10);
  EXPECT_EQ(manager->GetLevelCount(), 4);
  EXPECT_EQ(manager->IsNetwork(), 0);
  EXPECT_EQ(manager->GetReadThreadNum(), 1);
  // A header without a large MaxBlockSize: cacheSize x L slots of 16,384 bytes.
  EXPECT_EQ(manager->GetPool()->GetNumSlots(), 40);
  EXPECT_EQ(manager->GetPool()->GetSlotSize(), 16384);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_NETWORK, 0), 0);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_USE_MASKS, 0), 1);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_OLD_FORMAT, 0), 0);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_THREAD_COUNT, 0), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(manager->GetICMParam(ICMPARAM_RENDER_CHANNELS, 0)), "C032H016");
  EXPECT_STREQ(reinterpret_cast<const char*>(manager->GetICMParam(ICMPARAM_CHANNELS, 0)), "C0H0T0E0");
  EXPECT_NE(manager->GetICMParam(ICMPARAM_HEADER, 0), 0);
  EXPECT_EQ(reinterpret_cast<CBlockPool*>(manager->GetICMParam(ICMPARAM_BLOCK_POOL, 0)), manager->GetPool());
  EXPECT_EQ(manager->GetICMParam(1005, 0), 0);
  EXPECT_EQ(manager->SetICMParam(1005, 0, nullptr), 0);
  EXPECT_EQ(manager->SetICMParam(ICMPARAM_OLD_HEADER_ALLOWED, 0, reinterpret_cast<void*>(1)), 1);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_OLD_HEADER_ALLOWED, 0), 1);
  // The old-format flag is the map data's: set, it is read back.
  EXPECT_EQ(manager->SetICMParam(ICMPARAM_OLD_FORMAT, 0, reinterpret_cast<void*>(1)), 1);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_OLD_FORMAT, 0), 1);
  EXPECT_EQ(manager->SetICMParam(ICMPARAM_OLD_FORMAT, 0, nullptr), 1);
  EXPECT_EQ(manager->GetICMParam(ICMPARAM_OLD_FORMAT, 0), 0);

  EXPECT_DOUBLE_EQ(manager->GetMeterPerPixel(), 1.0);
  EXPECT_DOUBLE_EQ(manager->GetMeterPerDegree(), 1.0);
  double bx = 9, by = 9, fx = 0, fy = 0, size = 0;
  ASSERT_EQ(manager->GetBaseAndFlip(&bx, &by, &fx, &fy, &size), 0);
  EXPECT_EQ(fx, 1.0);
  EXPECT_EQ(fy, -1.0);  // y runs north: the corners are (0, 0) and (1024, -1024)
  EXPECT_EQ(bx, 0.0);
  EXPECT_EQ(by, 0.0);
  EXPECT_EQ(size, 2048.0);  // the root block's width
  HDR_GEOCOORDSDATA geo;
  ASSERT_EQ(manager->GetGeoCoords(&geo), 0);
  EXPECT_STREQ(geo.szUnits, "Meters");
  char* text = nullptr;
  EXPECT_EQ(manager->GetUserTag(0, "NoSuchKey", &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(manager->IsMPTOptimizedInSize(), 0);
  char* mps = reinterpret_cast<char*>(1);
  int length = 7;
  EXPECT_EQ(manager->UseMPS(&mps, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(manager->DiskCacheOpen(dir.file("cache.dat").c_str(), 10 * 25600), 0);
  EXPECT_FALSE(manager->HasDiskCache()) << "a file source has no disk cache";

  // Nothing is read until the root is asked for.
  EXPECT_EQ(ReaderKnobs().reads.load(), 0);
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  EXPECT_EQ(ReaderKnobs().reads.load(), 1);
  EXPECT_TRUE(InPool(0, 0, 0, 0));
}

TEST_F(ManagerTest, AGlobeRootReadsWithItsEmptyHalfKnownMissing) {
  OpenGlobe();
  EXPECT_DOUBLE_EQ(manager->GetMeterPerDegree(), 131072.0);
  EXPECT_DOUBLE_EQ(manager->GetMeterPerDegreeCorrection(), 131072.0 / kMetresPerDegree);
  EXPECT_DOUBLE_EQ(manager->GetMeterPerPixel(), 360.0 / 2048 * 131072.0);
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  for (int s = 0; s < 8; ++s) EXPECT_TRUE(InPool(0, 0, 0, s)) << s;
  for (int s = 8; s < 16; ++s) {
    EXPECT_EQ(manager->IsNotExistBox(0, 0, 0, s), 1) << s;
    int len = -1, slot = -1;
    const int missing = manager->GetMissingCounter();
    EXPECT_EQ(Get(0, 0, 0, s, &len, &slot), nullptr);
    EXPECT_EQ(manager->GetMissingCounter(), missing + 1) << "an empty sub-block is counted missing";
  }
  EXPECT_EQ(RequestedSlots(), 0) << "and never requested";
}

TEST_F(ManagerTest, GetBlockAnswersFromThePoolOrRecordsARequest) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  CRequestList& requests = manager->GetRequestList();
  struct Case {
    const char* what;
    int level, bx, by, sub;
    int len;  // what the caller's len holds
    bool data, request, missing;
  };
  const Case cases[] = {
      {"present", 0, 0, 0, 0, -1, true, false, false},
      {"present, len 0", 0, 0, 0, 0, 0, false, false, false},
      {"absent", 1, 0, 0, 0, -1, false, true, false},
      {"absent, len 0", 2, 0, 0, 0, 0, false, false, true},
      {"known not to exist", 0, 0, 0, 15, -1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int missing = manager->GetMissingCounter();
    int len = c.len, slot = -1;
    unsigned char* data = Get(c.level, c.bx, c.by, c.sub, &len, &slot);
    EXPECT_EQ(data != nullptr, c.data);
    if (c.data) {
      EXPECT_GT(len, 0);
      EXPECT_EQ(slot, manager->GetPool()->GetBlockIndexBox(c.bx, c.by, c.level, c.sub, 0));
      EXPECT_EQ(data, manager->GetPool()->GetSlotData(slot) + manager->GetPool()->Cluster(slot).nOffset[c.sub]);
    }
    EXPECT_EQ(requests.IsMaskInList(c.bx, c.by, c.level, -1) >= 0, c.request);
    EXPECT_EQ(manager->GetMissingCounter(), missing + (c.missing ? 1 : 0));
  }
  // Levels outside the database and negative pixels ask for nothing.
  const int count = RequestedSlots();
  int len = -1, slot = -1;
  EXPECT_EQ(manager->GetBlock(0, 0, 4, 0, &len, &slot), nullptr);
  EXPECT_EQ(manager->GetBlock(0, 0, -1, 0, &len, &slot), nullptr);
  EXPECT_EQ(manager->GetBlock(-64, 0, 0, 0, &len, &slot), nullptr);
  EXPECT_EQ(RequestedSlots(), count);
  EXPECT_EQ(manager->GetBlockFinalInfo(0, 0, 0), 1);
  EXPECT_EQ(manager->ExistOnDisk(Px(0, 0), Py(0, 0), RenderLevel(1)), 1);
}

TEST_F(ManagerTest, ASonLinkOfAllOnesIsCountedMissingAndNeverRequested) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  // Level 1 block (1, 0) lies outside the data: the root's son link for it
  // is all ones.
  int len = -1, slot = -1;
  EXPECT_EQ(Get(1, 1, 0, 0, &len, &slot), nullptr);
  ASSERT_GE(manager->GetRequestList().IsMaskInList(1, 0, 1, -1), 0);
  RunUpdates();
  EXPECT_EQ(manager->IsNotExist(1, 0, 1), 1);
  EXPECT_FALSE(WasRead(1, 0, 1));
  EXPECT_EQ(manager->ExistOnDisk(Px(1, 0), Py(0, 0), RenderLevel(1)), 0);

  const int missing = manager->GetMissingCounter();
  EXPECT_EQ(Get(1, 1, 0, 5, &len, &slot), nullptr);
  EXPECT_EQ(manager->GetMissingCounter(), missing + 1);
  EXPECT_EQ(manager->GetRequestList().IsMaskInList(1, 0, 1, -1), -1);
  RunUpdates();  // the prefetch around the camera goes on, without it
  EXPECT_FALSE(WasRead(1, 0, 1));
  // Its sons are known missing too once asked for.
  EXPECT_EQ(manager->GetBlockIndexBoxMask(2, 0, 2, 0xFFFF, 2), 0u);
  EXPECT_EQ(manager->IsNotExist(2, 0, 2), 1);
}

// The renderer counts a view incomplete while a block it could not get is
// still on disk: a sub-block the read found empty must not count as one,
// or a view over the empty part of a partly filled block never completes.
TEST_F(ManagerTest, ExistOnDiskTellsWhetherASubBlockCanStillCome) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);  // the root only: data in its top-left quarter
  const struct {
    const char* what;
    int level, bx, by, sub;
    int exists;
  } rows[] = {
      {"a root sub-block in the pool", 0, 0, 0, 5, 1},
      {"a root sub-block read empty, beside the data", 0, 0, 0, 2, 0},
      {"a root sub-block read empty, below the data", 0, 0, 0, 8, 0},
      {"a root sub-block read empty, in the far corner", 0, 0, 0, 15, 0},
      {"a block not read yet under data", 1, 0, 0, 0, 1},
      {"a block whose son link says none", 1, 1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(manager->ExistOnDisk(Px(r.bx, r.sub), Py(r.by, r.sub), RenderLevel(r.level)), r.exists);
  }
}

TEST_F(ManagerTest, TheRequestMaskAsksForFathersFirstThenForQuarters) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);  // the root only: data in its top-left quarter
  struct Case {
    const char* what;
    int level, bx, by;
    unsigned int wanted, mask;
    unsigned int fatherStamps;  // sub-blocks of the father asked for (0: none)
  };
  const Case cases[] = {
      // Root sub-blocks are in the pool or known not to exist: nothing to read.
      {"complete root", 0, 0, 0, 0xFFFF, 0, 0},
      // The father's sub-block over the wanted one is in the pool: its whole
      // quarter is read.
      {"top-left sub-block", 1, 0, 0, 0x0001, 0x0033, 0},
      {"bottom-right sub-block", 1, 0, 0, 0x8000, 0xCC00, 0},
      // The father is not in the pool: the father's covering sub-blocks are
      // asked for instead, and nothing now.
      {"father missing", 2, 1, 0, 0x0001, 0, 1u << 2},
      {"father missing, two quarters", 2, 1, 0, 0x0081, 0, (1u << 2) | (1u << 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->GetRequestList().RemoveList();
    EXPECT_EQ(manager->GetBlockIndexBoxMask(c.bx, c.by, c.level, c.wanted, c.level), c.mask);
    const int slot = c.level > 0 ? manager->GetRequestList().IsMaskInList(c.bx >> 1, c.by >> 1, c.level - 1, -1) : -1;
    unsigned int stamps = 0;
    tRequestSlot s;
    if (slot >= 0 && manager->GetRequestList().GetSlot(slot, &s))
      for (int b = 0; b < 16; ++b) stamps |= s.nStamps[b] != 0 ? 1u << b : 0u;
    EXPECT_EQ(stamps, c.fatherStamps);
  }
}

// A background step whose prefetch has nothing to ask for still serves the
// renderer's requests: a block outside the prefetch's square arrives.
TEST_F(ManagerTest, ARequestBeyondThePrefetchIsServedWhenThePrefetchIsDone) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  // Everything the prefetch asks for around the camera at (0, 0).
  ASSERT_TRUE(streamtest::PollUntil(
      [&] {
        RunUpdates();
        return manager->IdleTimeBlocks(CBlockCacheManager::kModeStep) == 0;
      },
      20000))
      << "the prefetch is done";
  ASSERT_TRUE(InPool(2, 1, 1, 0)) << "the father";
  ASSERT_FALSE(InPool(3, 3, 3, 0)) << "beyond the prefetch's square";
  int len = -1, slot = -1;
  EXPECT_EQ(Get(3, 3, 3, 0, &len, &slot), nullptr);
  EXPECT_EQ(manager->Update(0, 0, CBlockCacheManager::kModeStep), 1);
  ASSERT_TRUE(manager->WaitUntilReadsIdle(10000));
  EXPECT_TRUE(InPool(3, 3, 3, 0));
}

// A globe reads its root whole, even when only a sub-block of its empty lower
// half is wanted or its upper half is there already; and while the view
// stands still it reads its fine blocks (levels above 13) whole, even when
// every sub-block asked for is there already. Coarser blocks, or a moving
// view, still read only what is missing.
TEST_F(ManagerTest, AGlobeReadsItsRootAndItsFineBlocksWholeWhileTheViewStands) {
  CDecodedBlockCacheStandIn view;
  IDecodedBlockCache* const before = GetDecodedBlockCache();
  SetDecodedBlockCache(&view);
  struct Restore {
    IDecodedBlockCache* cache;
    ~Restore() { SetDecodedBlockCache(cache); }
  } restore{before};

  OpenGlobe();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);  // the root, its upper half with data
  EXPECT_EQ(manager->GetBlockIndexBoxMask(0, 0, 0, 0xFFFF, 0), 0xFFFFu) << "the upper half is there";
  EXPECT_EQ(manager->GetBlockIndexBoxMask(0, 0, 0, 0x0100, 0), 0xFFFFu) << "a sub-block of the lower half";

  // A small patch of a globe: as many levels as its resolution needs.
  manager.reset();
  std::string error;
  ASSERT_TRUE(streamtest::BuildGlobeDb(dir.file("patch.mpt"), 256, 256, 10.0, 10.0, 10.01, 10.01, 0, &db, &error))
      << error;
  Open(40);
  const int levels = manager->GetLevelCount();
  ASSERT_GT(levels, 15);
  const mpt::tGridLayout& layout = db.report.layout;
  for (const int level : {14, 13}) {
    SCOPED_TRACE(level);
    const int shift = levels - 1 - level;
    const int px = layout.x0 >> shift, py = layout.y0 >> shift;  // a pixel with data at the level
    const int bx = px >> 8, by = py >> 8;
    const int sub = ((px >> 6) & 3) + 4 * ((py >> 6) & 3);
    int len = -1, slot = -1;
    ASSERT_NE(manager->GetBlockForce(px, py, RenderLevel(level), 0, &len, &slot), nullptr);
    ASSERT_TRUE(InPool(level, bx, by, sub));
    view.SetViewpointUnchanged(0);
    EXPECT_EQ(manager->GetBlockIndexBoxMask(bx, by, level, 1u << sub, level), 0u) << "a moving view";
    view.SetViewpointUnchanged(1);
    EXPECT_EQ(manager->GetBlockIndexBoxMask(bx, by, level, 1u << sub, level), level > 13 ? 0xFFFFu : 0u)
        << "a view that stands still";
  }
}

struct ReadErrorCase {
  const char* what;
  int code;              // what the reader returns
  int error;             // what the manager keeps
  bool reopenRecovers;   // the local source opens its file again by itself
};

class ReadErrorTest : public ManagerTest, public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrorTest, AFailingReaderStopsUpdateUntilTheErrorIsCleared) {
  const ReadErrorCase& c = GetParam();
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  ReaderKnobs().failAfter = 1;  // the root was read; the next read fails
  ReaderKnobs().failCode = c.code;
  ReaderKnobs().openFailsAfterFailure = c.reopenRecovers ? 0 : 1;
  int len = -1, slot = -1;
  Get(1, 0, 0, 0, &len, &slot);
  EXPECT_EQ(manager->Update(0, 0, 0), 1);
  ASSERT_TRUE(streamtest::PollUntil([&] { return manager->GetErrorCode() != 0; }, 5000));
  EXPECT_EQ(manager->GetErrorCode(), c.error);
  ASSERT_TRUE(manager->WaitUntilReadsIdle(5000));

  ReaderKnobs().failAfter = -1;  // the reader works again
  if (c.reopenRecovers) {
    // The next step opens the file again, which clears the error.
    manager->Update(0, 0, 0);
    EXPECT_EQ(manager->GetErrorCode(), 0);
  } else {
    const int reads = ReaderKnobs().reads.load();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(manager->Update(0, 0, 0), 0);
    EXPECT_EQ(ReaderKnobs().reads.load(), reads);
    EXPECT_EQ(manager->GetErrorCode(), c.error);
    ReaderKnobs().openFailsAfterFailure = 0;
    EXPECT_EQ(manager->ResetDiskError(), 0);
  }
  ASSERT_TRUE(streamtest::PollUntil(
      [&] {
        manager->Update(0, 0, 0);
        return InPool(1, 0, 0, 0);
      },
      10000));
  EXPECT_EQ(manager->GetErrorCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ReadErrorTest,
    ::testing::Values(ReadErrorCase{"unit read error", 42, 42, false},
                      ReadErrorCase{"any other failure", static_cast<int>(0x80000000u), 14, false},
                      ReadErrorCase{"a local source reopens its file", 42, 42, true}),
    orvtest::NameFromWhat());

TEST_F(ManagerTest, ABusyReadThreadIsNeverHandedASecondBlock) {
  OpenGlobe();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  GetStreamingTimings().freeThreadWaitSteps = 3;
  GetStreamingTimings().freeThreadWaitStepMs = 5;
  ReaderKnobs().gate = 1;
  int len = -1, slot = -1;
  Get(1, 0, 0, 0, &len, &slot);  // block A
  ASSERT_EQ(manager->Update(0, 0, 0), 1);
  ASSERT_TRUE(streamtest::PollUntil([&] { return ReaderKnobs().waiting.load() == 1; }, 5000));
  tReadThreadData* r = manager->GetReadThreadData(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::make_tuple(r->nX, r->nY, r->nLevel), std::make_tuple(0, 0, 1));

  Get(1, 1, 0, 0, &len, &slot);  // block B: no thread becomes free
  EXPECT_EQ(manager->Update(0, 0, 0), 0);
  EXPECT_EQ(manager->GetErrorCode(), BCM_ERR_READ);
  EXPECT_EQ(manager->GetThreadState(0), CBlockCacheManager::kThreadReading);
  EXPECT_EQ(std::make_tuple(r->nX, r->nY, r->nLevel), std::make_tuple(0, 0, 1))
      << "the busy thread's record was not written";

  ReaderKnobs().gate = 0;
  ASSERT_TRUE(streamtest::PollUntil([&] { return InPool(1, 0, 0, 0); }, 5000)) << "block A arrives";
  ASSERT_TRUE(manager->WaitUntilReadsIdle(5000));
  EXPECT_EQ(manager->GetThreadState(0), CBlockCacheManager::kThreadFree);
  manager->ResetDiskError();
  ASSERT_TRUE(streamtest::PollUntil(
      [&] {
        Get(1, 1, 0, 0, &len, &slot);
        manager->Update(0, 0, 0);
        return InPool(1, 1, 0, 0);
      },
      10000))
      << "block B follows";
}

// The update thread, having nothing to hand out while reads are under way,
// waits for a read to end: the end of one wakes it at once, with no read
// under way it does not wait, and the manager's stop ends the wait.
TEST_F(ManagerTest, TheWaitForAReadEndWakesAtTheEndOfOne) {
  using Clock = std::chrono::steady_clock;
  OpenGlobe();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  const uint64_t before = manager->ReadsEnded();
  auto start = Clock::now();
  EXPECT_EQ(manager->WaitForReadEnd(before, 60000), 0) << "no read is under way";
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));

  ReaderKnobs().gate = 1;
  int len = -1, slot = -1;
  Get(1, 0, 0, 0, &len, &slot);
  ASSERT_EQ(manager->Update(0, 0, 0), 1);
  ASSERT_TRUE(streamtest::PollUntil([&] { return ReaderKnobs().waiting.load() == 1; }, 5000));
  const uint64_t seen = manager->ReadsEnded();
  EXPECT_EQ(manager->WaitForReadEnd(seen, 20), 0) << "the read is held at the gate";

  std::atomic<int> woke{-1};
  std::thread waiter([&] { woke = manager->WaitForReadEnd(seen, 60000); });
  start = Clock::now();
  ReaderKnobs().gate = 0;
  waiter.join();
  EXPECT_EQ(woke.load(), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_GT(manager->ReadsEnded(), seen);
  EXPECT_TRUE(InPool(1, 0, 0, 0));

  ReaderKnobs().gate = 1;
  Get(1, 1, 0, 0, &len, &slot);
  ASSERT_EQ(manager->Update(0, 0, 0), 1);
  ASSERT_TRUE(streamtest::PollUntil([&] { return ReaderKnobs().waiting.load() == 1; }, 5000));
  const uint64_t held = manager->ReadsEnded();
  std::thread stopped([&] { woke = manager->WaitForReadEnd(held, 60000); });
  start = Clock::now();
  manager->CloseNetConnections();
  stopped.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "the stop ends the wait";
  ReaderKnobs().gate = 0;
}

TEST_F(ManagerTest, ARecycledSlotIsNotTrustedAfterLocking) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  int len = -1, slot = -1;
  ASSERT_NE(manager->GetBlockForce(Px(0, 0), Py(0, 0), RenderLevel(1), 0, &len, &slot), nullptr);
  len = -1;
  unsigned char* data = Get(1, 0, 0, 0, &len, &slot);
  ASSERT_NE(data, nullptr);
  manager->Lock(slot);
  EXPECT_EQ(manager->CheckLockedBlock(Px(0, 0), Py(0, 0), RenderLevel(1), slot, data, len), 1);
  manager->UnLock(slot);

  // A read thread takes the slot for another block before the renderer
  // locks it.
  CBlockPool* pool = manager->GetPool();
  BIGBOX box{};
  bool taken = false;
  for (int i = 0; i < 2 * pool->GetNumSlots() && !taken; ++i)
    taken = pool->TakeSlotForBlock(100 + i, 100, 3, POOL_STATE_BLOCK, box, 0, nullptr, 0) == slot;
  ASSERT_TRUE(taken);
  manager->Lock(slot);
  EXPECT_EQ(manager->CheckLockedBlock(Px(0, 0), Py(0, 0), RenderLevel(1), slot, data, len), 0);
  manager->UnLock(slot);
  len = -1;
  EXPECT_EQ(manager->GetBlockAndLockSlot(Px(0, 0), Py(0, 0), RenderLevel(1), &len, &slot), nullptr);
  EXPECT_GE(manager->GetRequestList().IsMaskInList(0, 0, 1, -1), 0) << "it is asked for again";
}

// The fill of a new position, as the viewer runs it: scheduling steps in the
// fill's mode at the camera (finest-level pixels) until nothing is left.
// Returns the blocks read.
std::vector<std::tuple<int, int, int>> FillAt(CBlockCacheManager& m, unsigned int x, unsigned int y) {
  streamtest::ResetReaderKnobs();
  m.SetPosition(x, y);
  m.IncrementRequestFrame();
  m.SetMinimumFrame(m.GetRequestFrame());
  for (int i = 0; i < 1000 && (m.Update(x, y, CBlockCacheManager::kModeFill) != 0 || !m.ReadsIdle()); ++i)
    m.WaitUntilReadsIdle(10000);
  std::lock_guard<std::mutex> lock(ReaderKnobs().lock);
  return ReaderKnobs().blocks;
}

// Blocks every sub-block of which is in the pool or known not to exist.
std::set<std::tuple<int, int, int>> CompleteBlocks(CBlockPool& pool) {
  std::set<std::tuple<int, int, int>> blocks;
  for (int s = 0; s < pool.GetNumSlots(); ++s) {
    const tPoolItem& it = pool.Item(s);
    if (it.nLevel.load() < 0) continue;
    unsigned int present = 0, marked = 0;
    pool.GetBlockMasks(it.nX.load(), it.nY.load(), it.nLevel.load(), &present, &marked, 0);
    if ((present | marked) == 0xFFFFu) blocks.emplace(it.nX.load(), it.nY.load(), it.nLevel.load());
  }
  return blocks;
}

// The fill's scan skips the blocks it found complete before. What it
// remembers must not outlive a slot that leaves the pool, nor a move of the
// camera: a second fill brings in what a fresh manager's fill at the same
// place brings.
TEST_F(ManagerTest, AFillAfterADropOrAMoveCompletesWhatAFreshFillCompletes) {
  struct Case {
    const char* what;
    unsigned int fromX, fromY, toX, toY;
    bool drop;  // a complete level-3 block leaves the pool between the fills
  };
  const Case cases[] = {
      {"same place, a block dropped", 100, 100, 100, 100, true},
      {"moved three blocks", 100, 100, 3 * 256 + 100, 3 * 256 + 100, false},
      {"moved one block", 100, 100, 256 + 100, 100, false},
  };
  OpenFlat(64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The units are the process's: one manager at a time.
    manager.reset();
    Open(64);
    FillAt(*manager, c.toX, c.toY);
    const auto fresh = CompleteBlocks(*manager->GetPool());
    manager.reset();
    // Level l (1 to 3) has 2^(l-1) blocks a side; the fill brings those
    // from two before to one after the camera's block at every level.
    for (int level = 1; level <= 3; ++level) {
      const int n = 1 << (level - 1), cx = int(c.toX >> (11 - level)), cy = int(c.toY >> (11 - level));
      for (int y = std::max(cy - 2, 0); y <= std::min(cy + 1, n - 1); ++y)
        for (int x = std::max(cx - 2, 0); x <= std::min(cx + 1, n - 1); ++x)
          EXPECT_TRUE(fresh.count({x, y, level})) << x << ", " << y << " at level " << level;
    }

    Open(64);
    FillAt(*manager, c.fromX, c.fromY);
    CBlockPool& pool = *manager->GetPool();
    ASSERT_TRUE(CompleteBlocks(pool).count({1, 1, 3})) << "the fill completes the camera's neighbourhood";
    if (c.drop) {
      for (int s = 0; s < pool.GetNumSlots(); ++s)
        if (pool.Item(s).nX.load() == 1 && pool.Item(s).nY.load() == 1 && pool.Item(s).nLevel.load() == 3)
          pool.ReturnFreeSlot(s);
      ASSERT_FALSE(CompleteBlocks(pool).count({1, 1, 3}));
    }
    const auto reads = FillAt(*manager, c.toX, c.toY);
    if (c.drop) {
      EXPECT_EQ(reads, (std::vector<std::tuple<int, int, int>>{{1, 1, 3}}));
    }
    const auto after = CompleteBlocks(pool);
    for (const auto& block : fresh)
      EXPECT_TRUE(after.count(block)) << std::get<0>(block) << ", " << std::get<1>(block) << " at level "
                                      << std::get<2>(block);
  }
}

class LyingRecordTest : public ManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(LyingRecordTest, ABlockWhoseRecordLiesIsMissingNeverOverread) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  ReaderKnobs().lie = GetParam();
  int len = -1, slot = -1;
  EXPECT_EQ(manager->GetBlockForce(Px(0, 0), Py(0, 0), RenderLevel(1), 0, &len, &slot), nullptr);
  for (int s = 0; s < 16; ++s) {
    EXPECT_FALSE(InPool(1, 0, 0, s)) << s;
    EXPECT_EQ(manager->IsNotExistBox(0, 0, 1, s), 1) << s;
  }
  const int missing = manager->GetMissingCounter();
  EXPECT_EQ(Get(1, 0, 0, 3, &len, &slot), nullptr);
  EXPECT_EQ(manager->GetMissingCounter(), missing + 1);
  EXPECT_EQ(manager->GetErrorCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lies, LyingRecordTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "HugeLength" : "SubBlocksOutsideTheBlock");
                         });

TEST_F(ManagerTest, GetBlockForceReadsTheFathersFirst) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  int len = -1, slot = -1;
  unsigned char* data = manager->GetBlockForce(700, 300, 0, 0, &len, &slot);
  ASSERT_NE(data, nullptr);
  EXPECT_GT(len, 0);
  const std::vector<std::tuple<int, int, int>> expected = {
      {0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 1, 3}};
  {
    std::lock_guard<std::mutex> lock(ReaderKnobs().lock);
    EXPECT_EQ(ReaderKnobs().blocks, expected);
  }
  bool heights = false;
  const int sub = ((700 >> 6) & 3) + 4 * ((300 >> 6) & 3);
  const double error = streamtest::SubBlockError(manager.get(), db.pyramid, 3, 2, 1, sub, &heights);
  EXPECT_GE(error, 0.0);
  EXPECT_LT(error, streamtest::kColourTolerance);
  EXPECT_TRUE(heights);
  EXPECT_EQ(manager->GetThreadState(0), CBlockCacheManager::kThreadFree);
}

// A database of one level whose top level is 8 x 8 or 10 x 10 blocks: the
// first jump to any block reads the way to it from (0, 0) along side links
// in one call, the far corner included. The blocks' pictures do not matter,
// so the databases are plain ones, which build quickly.
TEST_F(ManagerTest, TheFirstJumpOverAWideTopLevelReachesEveryBlock) {
  for (const int size : {2048, 2560}) {
    SCOPED_TRACE(size);
    const int blocks = size / 256;
    // One database of each size serves every position: a manager only reads it.
    std::string error;
    ASSERT_TRUE(streamtest::BuildPlainDb(dir.file("wide" + std::to_string(size) + ".mpt"), size, size, 1, &db, &error))
        << error;
    for (const int at : {blocks / 2, blocks - 1}) {
      Open(40);
      ASSERT_EQ(manager->GetLevelCount(), 1);
      EXPECT_EQ(manager->SetPosition(at * 256 + 10, at * 256 + 10), 1) << at;
      EXPECT_TRUE(InPool(0, at, at, 0)) << at;
      int len = -1, slot = -1;
      EXPECT_NE(manager->GetBlockForce(Px(blocks - 1, 0), Py(0, 0), RenderLevel(0), 0, &len, &slot), nullptr)
          << "the top right corner, from " << at;
      manager.reset();
    }
  }
}

TEST_F(ManagerTest, SourcesThatCannotBeReadFailToOpen) {
  std::string error;
  ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("flat.mpt"), 512, 512, 2, &db, &error)) << error;
  const std::string bytes = orvtest::ReadFile(db.path);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("half.mpt"), bytes.substr(0, bytes.size() / 2)));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("text.mpt"), "this is not a terrain database\n"));
  ASSERT_TRUE(orvtest::WriteFile(dir.file("empty.mpt"), ""));
  for (const char* name : {"missing.mpt", "half.mpt", "text.mpt", "empty.mpt"}) {
    SCOPED_TRACE(name);
    CBlockCacheManager m;
    EXPECT_LT(m.Open(dir.file(name).c_str(), 10), 0);
  }
  CBlockCacheManager server;
  EXPECT_NE(server.Open("sample.mpt@127.0.0.1:1", 10), 0);
  EXPECT_EQ(server.IsNetwork(), 1) << "a name with an at sign is a server source";
}

TEST_F(ManagerTest, DestroyingTheManagerStopsAThreadBlockedInARead) {
  OpenFlat();
  ASSERT_EQ(manager->SetPosition(0, 0), 1);
  GetStreamingTimings().readThreadCloseWaitMs = 20;
  ReaderKnobs().gate = 1;
  int len = -1, slot = -1;
  Get(1, 0, 0, 0, &len, &slot);
  ASSERT_EQ(manager->Update(0, 0, 0), 1);
  ASSERT_TRUE(streamtest::PollUntil([&] { return ReaderKnobs().waiting.load() == 1; }, 5000));
  manager.reset();  // asks the thread to stop and joins it
  EXPECT_EQ(ReaderKnobs().stoppedAtGate.load(), 1);
  EXPECT_EQ(ReaderKnobs().waiting.load(), 0);
}

}  // namespace

namespace {

std::atomic<int> g_closeAborted{0};
std::atomic<int> g_closeEnded{0};

unsigned SlowDisconnect(void*) {
  // A server that never answers: the thread waits until it is asked to stop.
  while (ThreadSleep(1) != WAIT_FAILED) {
  }
  g_closeEnded = 1;
  return 0;
}

unsigned QuickDisconnect(void*) {
  g_closeEnded = 1;
  return 0;
}

TEST(CloseNetThread, ShutDownWaitsThenStopsAndJoinsIt) {
  // The thread that ends by itself gets a wait no loaded machine exceeds (it
  // returns as soon as the thread ends); the one that hangs gets a short one.
  struct Case {
    const char* what;
    unsigned (*thread)(void*);
    DWORD waitMs;
    int aborted;
  };
  const Case cases[] = {{"a disconnect that ends in time", &QuickDisconnect, 60000, 0},
                        {"a disconnect that hangs", &SlowDisconnect, 20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetStreamingTimings().closeNetThreadWaitMs = c.waitMs;
    g_closeAborted = 0;
    g_closeEnded = 0;
    unsigned id = 0;
    HANDLE h = _beginthreadex(nullptr, 0, c.thread, nullptr, 0, &id);
    ASSERT_NE(h, nullptr);
    SetCloseNetThread(h, [] { g_closeAborted = 1; });
    EXPECT_EQ(GetCloseNetThread(), h);
    EXPECT_EQ(WaitForCloseNetThread(), 0);
    EXPECT_EQ(g_closeEnded.load(), 1) << "joined: it no longer runs";
    EXPECT_EQ(g_closeAborted.load(), c.aborted);
    EXPECT_EQ(GetCloseNetThread(), nullptr);
  }
  EXPECT_EQ(WaitForCloseNetThread(), 0) << "nothing to wait for";
}

TEST(WaitForThread, JoinsAThreadThatEndsAndStopsOneThatHangs) {
  struct Case {
    const char* what;
    unsigned (*thread)(void*);
    int seconds;
    int stopped;
  };
  const Case cases[] = {{"a thread that ends in time", &QuickDisconnect, 60, 0},
                        {"a thread that hangs", &SlowDisconnect, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_closeEnded = 0;
    unsigned id = 0;
    HANDLE h = _beginthreadex(nullptr, 0, c.thread, nullptr, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForThread(h, c.seconds), c.stopped);
    EXPECT_EQ(g_closeEnded.load(), 1) << "it no longer runs";
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(CloseHandle(h), 1);
  }
  EXPECT_EQ(WaitForThread(nullptr, 1), 0) << "no thread";
}

}  // namespace
