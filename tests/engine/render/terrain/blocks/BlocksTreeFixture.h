// The block tree's tests: a recording objects handler, record storage and the
// tree-wide checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "engine/render/terrain/blocks/BlockObjects.h"
#include "engine/render/terrain/blocks/BlocksTree.h"
#include "engine/render/terrain/blocks/TerrainModes.h"

namespace blockstest {

// The handler below only stores and compares these pointers, so any number can stand for an
// object; none may be dereferenced.
inline void* Object(uintptr_t id) { return reinterpret_cast<void*>(id); }

// Records every call the tree makes on objects.
class RecordingObjects : public CBlockObjects {
 public:
  // A later call for the same object overwrites the earlier one. A missing entry means no call was
  // made, which differs from a stored 0.
  void Show(void* primitive, int show) override { shown[primitive] = show; }
  void PrimitiveRemove(void* primitive) override { removedPrimitives.push_back(primitive); }
  void LabelRemove(void* label) override { removedLabels.push_back(label); }
  std::map<void*, int> shown;  // this frame's calls
  std::vector<void*> removedPrimitives;
  std::vector<void*> removedLabels;
};

class BlocksTreeTest : public ::testing::Test {
 public:
  void SetUp() override { SetBlockObjects(&objects); }
  // The tree is cleared while the handler is still installed and the records still exist, so calls
  // made by the clearing reach a live handler.
  void TearDown() override {
    ClearBlocks();
    SetBlockObjects(nullptr);
    ResetTerrainModes();
  }
  tJPEGCacheBlock* Record(int x, int y, int level, int idle = 0) {
    records.push_back({x, y, level, 0, idle, nullptr, -1, -1});
    return &records.back();
  }
  // Attaches one primitive chunk holding the object to the node.
  static void AttachPrimitive(CBlocksTree* node, void* object) {
    auto* chunk = new CBlockChunk(kChunkPrimitives32, 1);
    chunk->m_pObjects[0] = object;
    node->AttachChunk(chunk);
  }

  RecordingObjects objects;
  // A deque keeps its elements in place on push_back, so addresses handed out by Record stay valid
  // until the deque is cleared.
  std::deque<tJPEGCacheBlock> records;
};

// Recounts a subtree; fails the test where a stored count or data level is off.
inline void CheckCounts(const CBlocksTree* node, int* real, int* borrowed) {
  *real = *borrowed = 0;
  for (const CBlocksTree* son : node->m_pSons) {
    if (!son) continue;
    EXPECT_EQ(son->m_pFather, node);
    EXPECT_EQ(son->Level(), node->Level() - 1);
    // A son without own data takes its father's data level: under a level 3 node with own data,
    // borrowing nodes at levels 2 and 1 both carry 3.
    const int expectedLevel = son->m_nOwnData ? son->Level() : node->m_nDataLevel;
    EXPECT_EQ(son->m_nDataLevel, expectedLevel) << "at " << son->X() << ", " << son->Y() << ", " << son->Level();
    int r = 0, b = 0;
    CheckCounts(son, &r, &b);
    *real += r + son->m_nReal;
    *borrowed += b + (son->m_nReal && !son->m_nOwnData ? 1 : 0);
  }
  // Both counts leave out the node itself; its father adds it.
  EXPECT_EQ(node->m_nRealBelow, *real) << "at " << node->X() << ", " << node->Y() << ", " << node->Level();
  EXPECT_EQ(node->m_nBorrowedBelow, *borrowed) << "at " << node->X() << ", " << node->Y() << ", " << node->Level();
}

inline void CheckTree() {
  const CBlocksTree* root = CBlocksTree::m_Head;
  if (!root) return;
  EXPECT_EQ(root->m_pFather, nullptr);
  EXPECT_EQ(root->m_nDataLevel, root->m_nOwnData ? root->Level() : -1);
  int real, borrowed;
  CheckCounts(root, &real, &borrowed);
}

inline const CBlocksTree* Find(int x, int y, int level) {
  const CBlocksTree* node = CBlocksTree::m_Head;
  while (node && node->Level() > level) {
    // One bit of x and y picks the son at each step. From a root at level 4 to block 2, 1 of level
    // 2: k = 1 gives son 1, then k = 0 gives son 2.
    const int k = node->Level() - level - 1;
    node = node->m_pSons[((x >> k) & 1) + 2 * ((y >> k) & 1)];
  }
  // The walk ignores the bits above the root's level, so a position outside the root ends at a
  // wrong node, which the comparison of x and y rejects.
  return node && node->X() == x && node->Y() == y && node->Level() == level ? node : nullptr;
}

}  // namespace blockstest
