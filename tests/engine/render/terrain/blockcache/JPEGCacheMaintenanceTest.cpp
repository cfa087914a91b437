// The decoded-block cache's frame by frame behaviour on a real database: the
// adaptive decode budget, growth and eviction with nMinLevel, the extra-data
// hooks and growing while the extra-data side holds record addresses.
#include <algorithm>
#include <map>
#include <vector>

#include "engine/render/terrain/blocks/BlocksTree.h"
#include "engine/render/terrain/blockcache/DecodedBlockWords.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"

namespace cachetest {
namespace {

// Pixel position of the k-th sub-block of level 0 of a 1024-pixel database.
int Px(int k) { return (k % 16) * 64; }
int Py(int k) { return (k / 16) * 64; }

class Maintenance : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    OpenFlat(1024, 4);
    LoadLevel(0);
  }
  // Decodes the colour of sub-blocks first .. first + count - 1 in this frame.
  void DecodeColour(int first, int count) {
    for (int k = first; k < first + count; ++k) ASSERT_GE(cache->GetBlockCore(Px(k), Py(k), 0, "C032", kModeModel), 0);
  }
};

// ---------------------------------------------------------------------------
// Budget

TEST_F(Maintenance, TheHeightBudgetAdaptsWithinItsBounds) {
  MakeCache(100, 0);
  // Decodes per frame: rising, then steady, then falling.
  const std::vector<int> decodes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 21, 21, 5, 5, 40};
  int last = CDecodedBlockWords::kBaseBudget, lastDone = 0, done = 0;
  int lowest = 1000, highest = 0;
  for (size_t f = 0; f < decodes.size(); ++f) {
    cache->Update();
    const int expected = done > lastDone ? std::clamp(int(0.8 * last), 5, 60) : std::clamp(int(1.1 * last), 6, 60);
    EXPECT_EQ(cache->GetHeightsLeft(), expected) << "frame " << f;
    EXPECT_EQ(cache->GetColoursLeft(), expected) << "frame " << f;
    lowest = std::min(lowest, expected);
    highest = std::max(highest, expected);
    last = expected;
    lastDone = done;
    done = decodes[f];
    // The force mode decodes whatever the budget says; each record is freed
    // again so the next frame decodes afresh.
    for (int k = 0; k < done; ++k) {
      const int i = cache->GetBlockCore(Px(k), Py(k), 0, "H016", kModeForce);
      ASSERT_GE(i, 0);
      cache->RemoveBlock(i);
    }
  }
  EXPECT_EQ(lowest, 5);
  EXPECT_EQ(highest, 60);
}

TEST_F(Maintenance, TheBudgetFreezesOnAnUnchangedViewpoint) {
  MakeCache(100, 0);
  cache->Update();  // 60
  for (int k = 0; k < 10; ++k) cache->RemoveBlock(cache->GetBlockCore(Px(k), Py(k), 0, "H016", kModeForce));
  cache->Update();  // more decoded than before: 48
  EXPECT_EQ(cache->GetHeightsLeft(), 48);
  cache->SetViewpointUnchanged(1);
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < 30; ++k) cache->RemoveBlock(cache->GetBlockCore(Px(k), Py(k), 0, "H016", kModeForce));
    cache->Update();
    EXPECT_EQ(cache->GetHeightsLeft(), CDecodedBlockWords::kBaseBudget);
  }
  cache->SetViewpointUnchanged(0);
  cache->Update();  // the adaptation goes on from 48; nothing was decoded since the last frame
  EXPECT_EQ(cache->GetHeightsLeft(), 52);
}

TEST_F(Maintenance, TheBudgetIs15000InModeRefreshAndAfterANewPosition) {
  MakeCache(100, 0);
  manager->SetCurrentMode(1);
  cache->Update();
  EXPECT_EQ(cache->GetHeightsLeft(), 15000);
  EXPECT_EQ(cache->GetColoursLeft(), 15000);
  manager->SetCurrentMode(0);
  cache->Update();
  EXPECT_EQ(cache->GetHeightsLeft(), 60);

  cache->Refresh(0);
  EXPECT_EQ(cache->GetHeightsLeft(), 15000);
  cache->Update();
  EXPECT_EQ(cache->GetHeightsLeft(), 15000);
  cache->Update();
  EXPECT_LE(cache->GetHeightsLeft(), 60);

  // What CMPTRender::SetNewPosition does, through the streaming's seam.
  ASSERT_EQ(GetDecodedBlockCache(), &DecodedBlockWords());
  GetDecodedBlockCache()->SetDecodeBudget(15000);
  EXPECT_EQ(cache->GetHeightsLeft(), 15000);
  EXPECT_EQ(cache->GetDecodeBudget(), 15000);
}

TEST_F(Maintenance, TheWordsOutliveTheCache) {
  MakeCache(20, 0);
  IDecodedBlockCache* seen = GetDecodedBlockCache();
  ASSERT_NE(seen, nullptr);
  cache.reset();
  EXPECT_EQ(GetDecodedBlockCache(), nullptr);
  // An update thread that read the pointer before the cache went still
  // reads valid words.
  EXPECT_EQ(seen->GetResolutionPercent(), 100);
  EXPECT_EQ(seen->IsViewpointUnchanged(), 0);
}

// The percent says 100 only when no request of the frame was enlarged: a
// single coarse block among more than a hundred requests is not complete
// (the data-from-disk frame stops at 100 and draws what it has).
TEST_F(Maintenance, TheResolutionPercentCountsEnlargedRequests) {
  MakeCache(100, 0);
  manager->SetRenderDataFlag(1);
  struct tRow {
    int enlarged, requests, percent;
  };
  for (const tRow& row : {tRow{1, 4, 75}, tRow{4, 128, 97}, tRow{1, 128, 99}, tRow{1, 1000, 99}, tRow{0, 128, 100},
                          tRow{128, 128, 0}, tRow{0, 0, 100}}) {
    SCOPED_TRACE(::testing::Message() << row.enlarged << " of " << row.requests);
    nCountImagine = row.enlarged;
    nCountNotImagine = row.requests;
    cache->Update();
    EXPECT_EQ(cache->GetResolutionPercent(), row.percent);
    EXPECT_EQ(nCountImagine, 0);
    EXPECT_EQ(nCountNotImagine, 0);
  }
}

// A streamed view (the model's requests, no data-from-disk frame) is
// complete only once every block it asks for is here with its colour and
// nothing new arrived in the frame: the page takes 100 as the word that the
// view is whole.
TEST_F(Maintenance, AStreamedViewIsCompleteOnlyWithEveryBlockHere) {
  MakeCache(100, 0);
  manager->SetRenderDataFlag(1);
  // One frame of the model: the heights of the blocks (the model rebuilds
  // the mesh of a block decoded again and clears its stale mark), then the
  // colours, then the frame's maintenance.
  const auto frame = [&](const std::vector<int>& heights, const std::vector<int>& colours, int level) {
    for (int k : heights) {
      const int i = cache->GetHeightsBlock(Px(k) >> level, Py(k) >> level, level, 0, kModeModel);
      if (i >= 0) cache->Channel(i).heightFlags &= ~kChannelStale;
    }
    for (int k : colours) cache->GetTextureBlock(Px(k) >> level, Py(k) >> level, level, 0, kModeModel);
    cache->Update();
    return cache->GetResolutionPercent();
  };
  // Before the model asked for anything the view is not known.
  EXPECT_EQ(frame({}, {}, 0), 0);
  // Heights decoded this frame, colours not yet: blocks are still to come.
  EXPECT_LT(frame({0, 1, 2, 3}, {}, 0), 100);
  // Colours decoded: the model sees the blocks' textures only now.
  EXPECT_LT(frame({0, 1, 2, 3}, {0, 1, 2, 3}, 0), 100);
  // The same blocks again, nothing new: complete.
  EXPECT_EQ(frame({0, 1, 2, 3}, {0, 1, 2, 3}, 0), 100);
  // Blocks of a level not read yet (the database has them): not complete.
  EXPECT_LT(frame({0, 1, 2, 3}, {}, 1), 100);
}

// A still view whose block is marked stale: the periodic re-check of a drawn
// block decodes it again and the view stays complete; a change over the
// block (a plain stale mark) is new to the view for the frame it is decoded
// in.
TEST_F(Maintenance, ARecheckedBlockLeavesTheViewComplete) {
  struct tRow {
    const char* what;
    int32_t mark;
    bool complete;
  };
  const tRow rows[] = {
      {"the periodic re-check", kChannelStale | kChannelRecheck, true},
      {"a change over the block", kChannelStale, false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    MakeCache(100, 0);
    manager->SetRenderDataFlag(1);
    const auto frame = [&] {
      for (int k = 0; k < 4; ++k) {
        const int i = cache->GetHeightsBlock(Px(k), Py(k), 0, 0, kModeModel);
        if (i >= 0) cache->Channel(i).heightFlags &= ~kChannelStale;
      }
      for (int k = 0; k < 4; ++k) cache->GetTextureBlock(Px(k), Py(k), 0, 0, kModeModel);
      cache->Update();
      return cache->GetResolutionPercent();
    };
    frame();
    frame();
    ASSERT_EQ(frame(), 100);
    const int i = cache->GetTextureBlock(Px(2), Py(2), 0, 0, kModeModel);
    ASSERT_GE(i, 0);
    cache->Channel(i).colourFlags |= row.mark;
    EXPECT_EQ(frame() == 100, row.complete);
    EXPECT_EQ(cache->Channel(i).colourFlags & (kChannelStale | kChannelRecheck), 0) << "decoded again";
    EXPECT_EQ(frame(), 100);
  }
}

// A cache made after another one (the next database opened in the same
// process) does not take the requests the old one counted in its last
// frame: its first figure says the view is not known yet, not complete.
TEST_F(Maintenance, ANewCacheStartsWithoutTheLastViewsRequests) {
  MakeCache(100, 0);
  manager->SetRenderDataFlag(1);
  // The old view's last frame: every block it asks for is here.
  DecodeColour(0, 4);
  for (int k : {0, 1, 2, 3}) ASSERT_GE(cache->GetHeightsBlock(Px(k), Py(k), 0, 0, kModeModel), 0);
  cache.reset();
  MakeCache(100, 0);
  cache->Update();
  EXPECT_EQ(cache->GetResolutionPercent(), 0);
}

// ---------------------------------------------------------------------------
// Growth and eviction

TEST_F(Maintenance, TheCacheGrowsWithThePressure) {
  struct tRow {
    int used, grownTo;
  };
  for (const tRow& row : {tRow{70, 100}, tRow{71, 127}, tRow{75, 137}, tRow{100, 200}}) {
    SCOPED_TRACE(row.used);
    cache.reset();
    MakeCache(100, 0);
    DecodeColour(0, row.used);
    cache->Update();
    EXPECT_EQ(cache->GetBlockCount(), row.grownTo);
    EXPECT_EQ(textures.Count(), row.grownTo + 1);
    EXPECT_TRUE(textures.IsLocked(row.grownTo));
    EXPECT_TRUE(cache->CheckLists());
  }
}

TEST_F(Maintenance, ARefusedGrowthKeepsTheSize) {
  MakeCache(40, 0);
  textures.budget = 41;
  DecodeColour(0, 40);
  cache->Update();
  EXPECT_EQ(cache->GetBlockCount(), 40);
  EXPECT_EQ(textures.Count(), 41);
  EXPECT_TRUE(textures.IsLocked(40));
  // The blocks are all still there.
  for (int k = 0; k < 40; ++k) EXPECT_GE(cache->GetBlockIndex(Px(k) >> 6, Py(k) >> 6, 0), 0);
}

TEST_F(Maintenance, LockedRecordsAreNeverEvicted) {
  MakeCache(10, 0);
  textures.budget = 11;
  DecodeColour(0, 10);
  const int locked = cache->GetBlockIndex(0, 0, 0);
  cache->Block(locked).state += kBlockStateLockStep;
  cache->Block(locked).idleFrames = 50;  // the oldest of all
  cache->Update();
  DecodeColour(10, 12);
  EXPECT_EQ(cache->GetBlockIndex(0, 0, 0), locked);
  EXPECT_TRUE(cache->CheckLists());
}

TEST_F(Maintenance, EvictingABlockOfThisFrameRaisesNMinLevel) {
  MakeCache(4, 0);
  textures.budget = 5;
  DecodeColour(0, 5);
  EXPECT_EQ(nMinLevel, 1);
  EXPECT_EQ(cache->GetBlockCount(), 4);
  // The pressure goes: the next frames ask for nothing.
  cache->Update();
  EXPECT_EQ(nMinLevel, 1);  // every record was asked for in the last frame
  cache->Update();
  EXPECT_EQ(nMinLevel, 0);
}

TEST_F(Maintenance, InDataFromDiskModeTheCacheDoublesInstead) {
  MakeCache(4, 0);
  cache->SetDataFromDisk(1);
  DecodeColour(0, 4);
  const int i = cache->GetBlockCore(Px(4), Py(4), 0, "C032", kModeModel);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(cache->GetBlockCount(), 8);
  EXPECT_EQ(textures.Count(), 9);
  EXPECT_EQ(nMinLevel, 0);
  for (int k = 0; k < 5; ++k) EXPECT_GE(cache->GetBlockIndex(Px(k) >> 6, Py(k) >> 6, 0), 0);
}

// ---------------------------------------------------------------------------
// Extra data

struct tSeen {
  std::vector<_ExtraDataCBStruct> calls;
  int marks = 0;         // state bits the drawing sets
  int pendingId = 0;     // left in the idle frames with bit 18
  int answer = 0;        // to a pending query
  bool draws = false;    // the drawing sets every height to drawnHeight
  float drawnHeight = 0;
  std::vector<int> removed;  // remove-block callback indexes
};
tSeen g_seen;

int RecordExtraData(_ExtraDataCBStruct* s) {
  g_seen.calls.push_back(*s);
  if (s->status == -1) {
    s->block->state |= g_seen.marks;
    if (g_seen.draws) std::fill(s->block->heights, s->block->heights + 1024, g_seen.drawnHeight);
    if (g_seen.marks & kBlockStateExtraPending) s->block->idleFrames = g_seen.pendingId;
  } else {
    s->max256 = g_seen.answer;
  }
  return 0;
}
void RecordRemoved(int, int, int, int index) { g_seen.removed.push_back(index); }

class ExtraData : public Maintenance {
 protected:
  void SetUp() override {
    Maintenance::SetUp();
    g_seen = tSeen();
    MakeCache(50, 0);
    cache->SetAddExtraDataCB(RecordExtraData);
    cache->SetRemoveBlockCallBack(RecordRemoved);
  }
};

TEST_F(ExtraData, TheCallbackGetsEveryField) {
  const int i = cache->GetBlockCore(128, 64, 0, "C032H016", kModeModel);
  ASSERT_GE(i, 0);
  ASSERT_EQ(g_seen.calls.size(), 1u);
  const _ExtraDataCBStruct& s = g_seen.calls[0];
  EXPECT_EQ(s.block, &cache->Block(i));
  EXPECT_NE(s.colour, nullptr);
  EXPECT_EQ(s.extraLength, 0);  // the builder writes no extra data after the channels
  EXPECT_EQ(s.extraLength, cache->ExtraInfo(i).length);
  EXPECT_NE(s.extraData, nullptr);
  EXPECT_EQ(s.hasData, 1);
  float min, max;
  cache->GetMinMax(i, &min, &max, nullptr, nullptr);
  EXPECT_EQ(s.min256, static_cast<int>(min * 256.0f));
  EXPECT_EQ(s.max256, static_cast<int>(max * 256.0f));
  EXPECT_LT(s.min256, s.max256);
  EXPECT_EQ(s.index, i);
  EXPECT_EQ(s.context, nullptr);
  EXPECT_EQ(s.status, -1);
  // A clean-mode decode runs no callback.
  cache->GetBlockCore(192, 64, 0, "C032", kModeClean);
  EXPECT_EQ(g_seen.calls.size(), 1u);
}

// The height statistics are those of the grid as the drawing left it (a
// modification, an elevation raster), not of the decoded one; a clean-mode
// copy keeps the undrawn grid's.
TEST_F(ExtraData, HeightStatisticsFollowTheDrawnGrid) {
  g_seen.draws = true;
  g_seen.drawnHeight = 5000;
  const int i = cache->GetBlockCore(128, 64, 0, "C032H016", kModeModel);
  ASSERT_GE(i, 0);
  ASSERT_EQ(g_seen.calls.size(), 1u);
  float min, max, largest, smallest;
  cache->GetMinMax(i, &min, &max, &largest, &smallest);
  EXPECT_EQ(min, 5000.0f);
  EXPECT_EQ(max, 5000.0f);
  EXPECT_EQ(largest, 0.0f);
  EXPECT_EQ(smallest, 0.0f);
  // The drawing was handed the decoded grid's extremes.
  EXPECT_LT(g_seen.calls[0].min256, g_seen.calls[0].max256);
  EXPECT_LT(g_seen.calls[0].max256, 5000 * 256);

  const int clean = cache->GetBlockCore(192, 64, 0, "H016", kModeClean);
  ASSERT_GE(clean, 0);
  cache->GetMinMax(clean, &min, &max, &largest, &smallest);
  EXPECT_LT(min, max);
  EXPECT_LT(max, 5000.0f);
}

// A channel text without a whole four-character name decodes nothing, marks
// no record and leaves the pool slot unlocked.
TEST_F(ExtraData, AShortChannelTextDecodesNothing) {
  for (const char* channels : {"C", "H01", "C03"}) {
    SCOPED_TRACE(channels);
    EXPECT_EQ(cache->GetBlockCore(128, 64, 0, channels, kModeModel), -1);
    EXPECT_EQ(cache->GetBlockIndex(2, 1, 0), -1);
  }
  EXPECT_TRUE(g_seen.calls.empty());
  EXPECT_GE(cache->GetBlockCore(128, 64, 0, "C032", kModeModel), 0) << "the slot was left locked";
  EXPECT_TRUE(cache->CheckLists());
}

TEST_F(ExtraData, StateMarksBecomeChannelFlags) {
  struct tRow {
    int stateBit, colourFlag, heightFlag;
  };
  const tRow rows[] = {
      {kBlockStatePrimitivesDrawn, kChannelPrimitives, kChannelPrimitives},
      {kBlockStateMark20, kChannelMark10, kChannelMark10},
      {kBlockStateMark21, kChannelMark20, kChannelMark20},
      {kBlockStateExtraComplete, kChannelExtraDone, kChannelExtraDone},
      {kBlockState32BitColour, kChannel32Bit, 0},
      {kBlockStateExtraPending, kChannelExtraPending, kChannelExtraPending},
  };
  int k = 0;
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.stateBit);
    g_seen.marks = row.stateBit;
    g_seen.pendingId = 77;
    const int i = cache->GetBlockCore(Px(k), Py(k), 0, "C032H016", kModeModel);
    ++k;
    ASSERT_GE(i, 0);
    const tJPEGChannelState& c = cache->Channel(i);
    const int known = kChannelPrimitives | kChannelMark10 | kChannelMark20 | kChannelExtraPending |
                      kChannelExtraDone | kChannel32Bit;
    EXPECT_EQ(c.colourFlags & known, row.colourFlag);
    EXPECT_EQ(c.heightFlags & known, row.heightFlag);
    if (row.stateBit == kBlockStateExtraPending) {
      EXPECT_EQ(c.ids[1], 77);
      EXPECT_EQ(c.ids[2], 77);
      EXPECT_FALSE(c.colourFlags & kChannelFinal);
    }
    EXPECT_EQ(cache->Block(i).state, 0);
  }
}

TEST_F(ExtraData, APendingBlockIsDecodedAgainOnlyWhenTheQuerySaysSo) {
  g_seen.marks = kBlockStateExtraPending;
  g_seen.pendingId = 31;
  const int i = cache->GetBlockCore(0, 0, 0, "C032", kModeModel);
  ASSERT_GE(i, 0);
  g_seen.marks = 0;
  for (const int answer : {0, 3, 5}) {
    SCOPED_TRACE(answer);
    g_seen.answer = answer;
    g_seen.calls.clear();
    const int uploads = textures.uploads;
    EXPECT_EQ(cache->GetBlockCore(0, 0, 0, "C032", kModeModel), i);
    ASSERT_GE(g_seen.calls.size(), 1u);
    EXPECT_EQ(g_seen.calls[0].status, 1);
    EXPECT_EQ(g_seen.calls[0].min256, 31);
    EXPECT_EQ(g_seen.calls[0].index, i);
    EXPECT_EQ(g_seen.calls[0].hasData, 0);
    EXPECT_EQ(textures.uploads, uploads + (answer == 5 ? 1 : 0));
  }
  EXPECT_FALSE(cache->Channel(i).colourFlags & kChannelExtraPending);
}

TEST_F(ExtraData, RemovingAMarkedBlockRemovesItsCleanCopy) {
  cache.reset();
  MakeCache(3, 0);
  textures.budget = 4;
  cache->SetAddExtraDataCB(RecordExtraData);
  cache->SetRemoveBlockCallBack(RecordRemoved);
  g_seen.marks = kBlockStatePrimitivesDrawn;
  const int marked = cache->GetBlockCore(0, 0, 0, "C032", kModeModel);
  g_seen.marks = 0;
  const int clean = cache->MPTGetBlockIndex(0, 0, 0, "C032", kModeInterface);
  ASSERT_GE(marked, 0);
  ASSERT_GE(clean, 0);
  ASSERT_NE(clean, marked);
  cache->Update();
  cache->GetBlockCore(64, 0, 0, "C032", kModeModel);
  cache->Block(clean).idleFrames = 0;  // the clean copy was asked for later
  cache->Update();
  // The next block takes the marked block's record, and the clean copy goes.
  EXPECT_EQ(cache->GetBlockCore(128, 0, 0, "C032", kModeModel), marked);
  EXPECT_EQ(cache->GetBlockIndexClean(0, 0, 0, kWantColour), -1);
  EXPECT_EQ(cache->GetBlockIndex(0, 0, 0), -1);
  EXPECT_NE(std::find(g_seen.removed.begin(), g_seen.removed.end(), clean), g_seen.removed.end());
  EXPECT_TRUE(cache->CheckLists());
}

// ---------------------------------------------------------------------------
// Growing while the extra-data side holds record addresses

// Keeps each block's record address, as the block quadtree does, and
// re-points it when the cache moves the record (state 273), reading the old
// record while it does.
std::map<int, tJPEGCacheBlock*> g_held;
int g_repointed = 0;
int HoldRecord(_ExtraDataCBStruct* s) {
  if (s->status == -1) g_held[s->index] = s->block;
  return 0;
}
void RepointRecord(tJPEGCacheBlock* moved) {
  if (moved->state != kBlockStateMoved) return;
  for (auto& [index, held] : g_held) {
    if (held->x != moved->x || held->y != moved->y || held->level != moved->level) continue;
    held = moved;
    ++g_repointed;
  }
}

TEST_F(Maintenance, GrowingWhileTheExtraDataSideHoldsRecordAddresses) {
  g_held.clear();
  g_repointed = 0;
  MakeCache(20, 0);
  cache->SetAddExtraDataCB(HoldRecord);
  cache->SetRemoveExtraDataCB(RepointRecord);
  DecodeColour(0, 20);
  cache->Update();  // every block in use: the cache doubles
  ASSERT_EQ(cache->GetBlockCount(), 40);
  EXPECT_EQ(g_repointed, 20);
  for (const auto& [index, held] : g_held) {
    EXPECT_EQ(held, &cache->Block(index));
    EXPECT_EQ(held->state, 0);
  }
}

// The same with the block quadtree itself as the extra-data side.
int AddToTree(_ExtraDataCBStruct* s) {
  if (s->status == -1)
    AddBlock(s->block, reinterpret_cast<unsigned char*>(s->colour), reinterpret_cast<unsigned char*>(s->block->heights), 1);
  return 0;
}
void RemoveFromTree(tJPEGCacheBlock* b) { RemoveBlock(b); }

// The tree's node of a block, or null.
CBlocksTree* NodeOf(const tJPEGCacheBlock& b) {
  CBlocksTree* node = CBlocksTree::m_Head;
  while (node != nullptr && node->Level() > b.level) {
    const int q = node->SonOfBlock(&b);
    node = q < 0 ? nullptr : node->m_pSons[q];
  }
  return (node != nullptr && node->Level() == b.level && node->X() == b.x && node->Y() == b.y) ? node : nullptr;
}

TEST_F(Maintenance, GrowingRepointsTheBlockQuadtree) {
  ClearBlocks();
  MakeCache(20, 0);
  cache->SetAddExtraDataCB(AddToTree);
  cache->SetRemoveExtraDataCB(RemoveFromTree);
  DecodeColour(0, 20);
  for (int i = 0; i < 20; ++i) ASSERT_NE(NodeOf(cache->Block(i)), nullptr) << i;
  cache->Update();  // every block in use: the cache doubles
  ASSERT_EQ(cache->GetBlockCount(), 40);
  for (int i = 0; i < 20; ++i) {
    const CBlocksTree* node = NodeOf(cache->Block(i));
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->m_pBlock, &cache->Block(i));
  }
  // Evicting after the move removes the nodes through their new records.
  cache->Update();
  DecodeColour(20, 40);
  for (int k = 0; k < 20; ++k) {
    tJPEGCacheBlock old{Px(k) >> 6, Py(k) >> 6, 0, 0, 0, nullptr, -1, -1};
    const CBlocksTree* node = NodeOf(old);
    if (node != nullptr) {
      EXPECT_FALSE(node->m_nReal) << k;
    }
  }
  cache.reset();
  ClearBlocks();
}

}  // namespace
}  // namespace cachetest
