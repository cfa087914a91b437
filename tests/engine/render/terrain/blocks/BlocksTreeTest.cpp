// The block tree's own cases, shared labels, bad blocks and records moved by a
// growing cache.
#include <functional>
#include <string>

#include "tests/engine/render/terrain/blocks/BlocksTreeFixture.h"

using namespace blockstest;

namespace {

struct Scenario {
  const char* name;
  std::function<void(BlocksTreeTest&)> run;
};

TEST_F(BlocksTreeTest, TheOwnEdgeCases) {
  const std::vector<Scenario> scenarios = {
      {"a block three levels finer than the root makes two joining nodes",
       [](BlocksTreeTest& t) {
         auto& c = t;
         ASSERT_NE(AddBlock(c.Record(1, 0, 5), nullptr, nullptr, 1), nullptr);
         CBlocksTree* fine = AddBlock(c.Record(13, 2, 2), nullptr, nullptr, 1);
         ASSERT_NE(fine, nullptr);
         const CBlocksTree* j4 = Find(3, 0, 4);
         const CBlocksTree* j3 = Find(6, 1, 3);
         ASSERT_TRUE(j4 && j3);
         EXPECT_FALSE(j4->m_nReal || j3->m_nReal);
         EXPECT_EQ(fine->m_pFather, j3);
         EXPECT_EQ(CBlocksTree::m_Head->m_nRealBelow, 1);
       }},
      {"a block with extra data pending fills the joining node at its place",
       [](BlocksTreeTest& t) {
         auto& c = t;
         ASSERT_NE(AddBlock(c.Record(1, 0, 5), nullptr, nullptr, 1), nullptr);
         ASSERT_NE(AddBlock(c.Record(13, 2, 2), nullptr, nullptr, 1), nullptr);
         const CBlocksTree* joining = Find(6, 1, 3);
         ASSERT_TRUE(joining && !joining->m_nReal);
         tJPEGCacheBlock* pending = c.Record(6, 1, 3);
         pending->state = kBlockStateExtraPending;
         EXPECT_EQ(AddBlock(pending, nullptr, nullptr, 1), joining);
         EXPECT_EQ(joining->m_nReal, 1);
         EXPECT_EQ(joining->m_pBlock, pending);
         EXPECT_EQ(CBlocksTree::m_Head->m_nRealBelow, 2);
         // Once real, the same block announced again changes nothing.
         EXPECT_EQ(AddBlock(pending, nullptr, nullptr, 0), joining);
         EXPECT_EQ(joining->m_nOwnData, 1);
       }},
      {"a block coarser than the root raises the root over the old one",
       [](BlocksTreeTest& t) {
         auto& c = t;
         CBlocksTree* old = AddBlock(c.Record(5, 6, 1), nullptr, nullptr, 1);
         CBlocksTree* coarse = AddBlock(c.Record(0, 0, 4), nullptr, nullptr, 1);
         ASSERT_TRUE(old && coarse);
         EXPECT_EQ(CBlocksTree::m_Head, coarse);
         EXPECT_EQ(Find(5, 6, 1), old);
         EXPECT_EQ(coarse->m_nRealBelow, 1);
       }},
      {"removing the only real block leaves a joining node that the next frame deletes",
       [](BlocksTreeTest& t) {
         auto& c = t;
         tJPEGCacheBlock* only = c.Record(2, 2, 3);
         CBlocksTree* node = AddBlock(only, nullptr, nullptr, 1);
         c.AttachPrimitive(node, Object(7));
         EXPECT_EQ(RemoveBlock(only), 1);
         EXPECT_EQ(CBlocksTree::m_Removed, 1);
         ASSERT_NE(CBlocksTree::m_Head, nullptr);
         EXPECT_EQ(CBlocksTree::m_Head->m_nReal, 0);
         EXPECT_EQ(c.objects.removedPrimitives, std::vector<void*>{Object(7)});
         ShowAndHideBlocks();
         EXPECT_EQ(CBlocksTree::m_Head, nullptr);
         EXPECT_EQ(CBlocksTree::m_Removed, 0);
       }},
      {"a block without own data takes the nearest own-data father's level, else -1",
       [](BlocksTreeTest& t) {
         auto& c = t;
         CBlocksTree* root = AddBlock(c.Record(0, 0, 3), nullptr, nullptr, 0);
         EXPECT_EQ(root->m_nDataLevel, -1);
         CBlocksTree* mid = AddBlock(c.Record(1, 1, 2), nullptr, nullptr, 1);
         CBlocksTree* son = AddBlock(c.Record(2, 3, 1), nullptr, nullptr, 0);
         // Under the joining node (2, 2, 1), whose own level is its data level.
         CBlocksTree* fine = AddBlock(c.Record(4, 5, 0), nullptr, nullptr, 0);
         EXPECT_EQ(mid->m_nDataLevel, 2);
         EXPECT_EQ(son->m_nDataLevel, 2);
         EXPECT_EQ(fine->m_nDataLevel, 1);
       }},
      {"a point outside every son gives the deepest node used in the last frame",
       [](BlocksTreeTest& t) {
         auto& c = t;
         AddBlock(c.Record(0, 0, 2, 5), nullptr, nullptr, 1);
         CBlocksTree* used = AddBlock(c.Record(1, 0, 1, 1), nullptr, nullptr, 1);
         AddBlock(c.Record(3, 0, 0, 7), nullptr, nullptr, 1);
         // Root extent (0, 0)-(4, 4): (3.5, 0.5) leads to (1, 0, 1), then to
         // (3, 0, 0) not used lately, then to a missing son.
         EXPECT_EQ(GetClosestBlockToPoint(0, 0, 4, 4, 3.5, 0.5), used);
         // A backwards extent swaps the halves: the same block from the mirrored point.
         EXPECT_EQ(GetClosestBlockToPoint(4, 0, 0, 4, 0.5, 0.5), used);
         // Lat-long: the point's y is negated first.
         g_bTerrainLatLong = 1;
         EXPECT_EQ(GetClosestBlockToPoint(0, 0, 4, -4, 3.5, 0.5), used);
       }},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    ClearBlocks();
    objects = RecordingObjects();
    s.run(*this);
    CheckTree();
  }
}

TEST_F(BlocksTreeTest, BadBlocksAndAnEmptyTreeGiveNull) {
  EXPECT_EQ(GetClosestBlockToPoint(0, 0, 1, 1, 0.5, 0.5), nullptr);
  EXPECT_EQ(AddBlock(Record(-1, 0, 0), nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(AddBlock(Record(0, -3, 2), nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(AddBlock(nullptr, nullptr, nullptr, 1), nullptr);
  ASSERT_NE(AddBlock(Record(0, 0, 0), nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(AddBlock(Record(-5, 1, 3), nullptr, nullptr, 1), nullptr);
  // The largest columns at level 0 are still reached: the root rises 31 levels.
  ASSERT_NE(AddBlock(Record(INT32_MAX, INT32_MAX, 0), nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(CBlocksTree::m_Head->Level(), 31);
  // Blocks more levels above the root than an int's shift spans are out of reach.
  EXPECT_EQ(AddBlock(Record(1, 0, 31 + 32), nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(AddBlock(Record(0, 0, INT32_MAX), nullptr, nullptr, 1), nullptr);
  ASSERT_NE(AddBlock(Record(1, 0, 40), nullptr, nullptr, 1), nullptr);
  EXPECT_EQ(RemoveBlock(Record(3, 3, 9)), 0);
  CheckTree();
}

// A root high above the tree's first block and beside a new one rises to a
// common ancestor, however many levels it stands above the block; a root far
// above a block leads to it through nodes that halve its column and row.
TEST_F(BlocksTreeTest, AHighRootRisesToBlocksBesideAndFarBelowIt) {
  const auto checkPath = [](const CBlocksTree* node, int x, int y, int level) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->X(), x);
    EXPECT_EQ(node->Y(), y);
    EXPECT_EQ(node->Level(), level);
    for (const CBlocksTree* n = node; n->m_pFather; n = n->m_pFather) {
      ASSERT_EQ(n->m_pFather->X(), n->X() / 2) << "at level " << n->Level();
      ASSERT_EQ(n->m_pFather->Y(), n->Y() / 2) << "at level " << n->Level();
    }
  };
  ASSERT_NE(AddBlock(Record(1, 0, 40), nullptr, nullptr, 1), nullptr);
  checkPath(AddBlock(Record(5, 5, 0), nullptr, nullptr, 1), 5, 5, 0);
  EXPECT_EQ(CBlocksTree::m_Head->Level(), 41);
  ASSERT_NE(AddBlock(Record(0, 0, 71), nullptr, nullptr, 1), nullptr);
  ASSERT_NE(AddBlock(Record(0, 0, 99), nullptr, nullptr, 1), nullptr);
  ASSERT_EQ(CBlocksTree::m_Head->Level(), 99);
  // 99 levels below the root: the quadrant bits past an int's width are 0.
  checkPath(AddBlock(Record(1 << 28, 3, 0), nullptr, nullptr, 1), 1 << 28, 3, 0);
  checkPath(AddBlock(Record(INT32_MAX, 1 << 30, 2), nullptr, nullptr, 1), INT32_MAX, 1 << 30, 2);
  CheckTree();
}

TEST_F(BlocksTreeTest, ASharedLabelGoesOnlyWithItsLastBlock) {
  tJPEGCacheBlock* a = Record(0, 0, 0);
  tJPEGCacheBlock* b = Record(1, 0, 0);
  CBlocksTree* nodes[2] = {AddBlock(a, nullptr, nullptr, 1), AddBlock(b, nullptr, nullptr, 1)};
  auto* pair = new tBlockLabelPair{Object(100), Object(101)};
  const uint32_t key = 0x12345;
  for (CBlocksTree* node : nodes) {
    auto* chunk = new CBlockChunk(kChunkLabels, 1);
    chunk->m_pObjects[0] = pair;
    chunk->m_pKeys[0] = key;
    node->AttachChunk(chunk);
    CBlocksTree::m_HashLabels->AddRef(key, pair);
  }
  EXPECT_EQ(RemoveBlock(a), 1);
  EXPECT_TRUE(objects.removedLabels.empty());
  EXPECT_EQ(RemoveBlock(b), 1);
  EXPECT_EQ(objects.removedLabels, std::vector<void*>{Object(100)});
  EXPECT_EQ(objects.removedPrimitives, std::vector<void*>{Object(101)});
  EXPECT_EQ(CBlocksTree::m_HashLabels->Find(key), -1);
}

TEST_F(BlocksTreeTest, RecordsMovedByAGrowingCacheAreRePointed) {
  const int n = 8;
  auto* old = new tJPEGCacheBlock[n];
  const int positions[n][3] = {{0, 0, 3}, {1, 1, 2}, {2, 3, 1}, {5, 6, 0}, {4, 4, 0}, {0, 1, 2}, {1, 2, 1}, {3, 3, 0}};
  for (int i = 0; i < n; ++i) {
    old[i] = {positions[i][0], positions[i][1], positions[i][2], 0, 0, nullptr, -1, -1};
    CBlocksTree* node = AddBlock(&old[i], nullptr, nullptr, i % 3 ? 1 : 0);
    ASSERT_NE(node, nullptr);
    if (i % 3) AttachPrimitive(node, Object(200 + i));
  }
  // The cache grows: records copied to a new array, each moved record
  // announced with the moved state, the old array freed, then a frame.
  auto* grown = new tJPEGCacheBlock[2 * n];
  for (int i = 0; i < n; ++i) {
    grown[i] = old[i];
    const int32_t state = grown[i].state;
    grown[i].state = kBlockStateMoved;
    EXPECT_EQ(RemoveBlock(&grown[i]), 0);
    grown[i].state = state;
  }
  delete[] old;
  ShowAndHideBlocks();
  EXPECT_NE(GetClosestBlockToPoint(0, 0, 8, 8, 5.5, 6.5), nullptr);
  for (int i = 0; i < n; ++i) {
    const CBlocksTree* node = Find(positions[i][0], positions[i][1], positions[i][2]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_pBlock, &grown[i]);
  }
  CheckTree();
  ClearBlocks();
  delete[] grown;
}

}  // namespace

namespace {

TEST(EntityHash, CollidingKeysStayFoundWhenOneIsReleased) {
  CEntityHash hash;
  const uint32_t home = 0xFFF;  // the run wraps round the end of the table
  const uint32_t keys[] = {home, home + 0x1000, home + 0x2000, 5};
  for (uint32_t k : keys) ASSERT_GE(hash.AddRef(k, nullptr), 0);
  EXPECT_EQ(hash.AddRef(keys[1], nullptr), hash.Find(keys[1]));  // a second holder
  EXPECT_EQ(hash.Release(keys[1]), 1);
  EXPECT_EQ(hash.Release(keys[0]), 0);
  EXPECT_EQ(hash.Find(keys[0]), -1);
  for (uint32_t k : {keys[1], keys[2], keys[3]}) EXPECT_GE(hash.Find(k), 0) << k;
  EXPECT_EQ(hash.Release(keys[1]), 0);
  EXPECT_GE(hash.Find(keys[2]), 0);
  EXPECT_EQ(hash.Release(0x777), 0);  // not held: nothing to keep it
  EXPECT_EQ(hash.Find(0x777), -1);
}

}  // namespace
