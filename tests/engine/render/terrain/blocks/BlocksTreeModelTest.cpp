// Random sequences of adding, removing and frames checked after every step
// against a plain model of the real blocks: the tree's real blocks, its
// counts and data levels, and which objects are shown or hidden.
#include <algorithm>
#include <functional>
#include <random>
#include <tuple>

#include "tests/engine/render/terrain/blocks/BlocksTreeFixture.h"

using namespace blockstest;

namespace {

struct Key {
  int x, y, level;
  bool operator<(const Key& o) const { return std::tie(level, x, y) < std::tie(o.level, o.x, o.y); }
};

struct ModelBlock {
  // Points into the fixture's records; the model does not own it.
  tJPEGCacheBlock* record;
  int ownData;
  std::vector<void*> objects;
};

class Model {
 public:
  std::map<Key, ModelBlock> blocks;

  const ModelBlock* At(int x, int y, int level) const {
    auto it = blocks.find({x, y, level});
    return it == blocks.end() ? nullptr : &it->second;
  }
  // Shifting by the level difference gives a block's ancestor: block 5, 2 of level 0 lies under
  // block 1, 0 of level 2. The block k itself is not counted.
  int BorrowedBelow(const Key& k) const {
    int n = 0;
    for (const auto& [key, b] : blocks)
      if (key.level < k.level && !b.ownData && (key.x >> (k.level - key.level)) == k.x &&
          (key.y >> (k.level - key.level)) == k.y)
        ++n;
    return n;
  }
  // Some son without own data used this frame, or with such a son itself.
  bool ValidImaginarySons(const Key& k) const {
    // The search goes down only through sons without own data; a son that is missing or has own
    // data ends that branch.
    if (k.level == 0) return false;
    for (int q = 0; q < 4; ++q) {
      const Key s{2 * k.x + (q & 1), 2 * k.y + (q >> 1), k.level - 1};
      const ModelBlock* b = At(s.x, s.y, s.level);
      if (b && !b->ownData && (b->record->idleFrames == 0 || ValidImaginarySons(s))) return true;
    }
    return false;
  }
  // One son that is missing, borrowing or idle is enough to leave the father uncovered.
  bool Covered(const Key& k) const {
    if (k.level == 0) return false;
    for (int q = 0; q < 4; ++q) {
      const ModelBlock* b = At(2 * k.x + (q & 1), 2 * k.y + (q >> 1), k.level - 1);
      if (!b || !b->ownData || b->record->idleFrames != 0) return false;
    }
    return true;
  }
  int Shown(const Key& k, const ModelBlock& b) const {
    const int idle = b.record->idleFrames;
    // A block idle for one frame stays visible only with the lat-long flag off and the VLL flag
    // on. A block idle for longer is still visible while a borrowing son is in use, and being
    // covered overrules all of these.
    const bool visible = idle == 0 || (!g_bTerrainLatLong && g_bTerrainVLLEngine && idle == 1) ||
                         (BorrowedBelow(k) > 0 && ValidImaginarySons(k));
    return visible && !Covered(k) ? 1 : 0;
  }
};

// Each real node must be in the model, and the equal totals then rule out a model block the tree
// lacks. The ASSERT leaves only the current call of the lambda, so the caller has to look for
// failures itself.
void CheckAgainstModel(const Model& model) {
  CheckTree();
  int real = 0;
  std::function<void(const CBlocksTree*)> walk = [&](const CBlocksTree* n) {
    if (!n) return;
    if (n->m_nReal) {
      ++real;
      const ModelBlock* b = model.At(n->X(), n->Y(), n->Level());
      ASSERT_NE(b, nullptr) << "a real node the model lacks";
      EXPECT_EQ(n->m_pBlock, b->record);
      EXPECT_EQ(n->m_nOwnData, b->ownData);
    }
    for (const CBlocksTree* s : n->m_pSons) walk(s);
  };
  walk(CBlocksTree::m_Head);
  EXPECT_EQ(real, static_cast<int>(model.blocks.size()));
}

TEST_F(BlocksTreeTest, RandomSequencesFollowAPlainModel) {
  std::mt19937 rng(31337);
  for (int run = 0; run < 20; ++run) {
    // The tree goes first, because its nodes point at the records.
    ClearBlocks();
    records.clear();
    Model model;
    // Keeps one record per position for the whole run, so a block added again after its removal
    // comes back with the same address and its old idleFrames.
    std::map<Key, tJPEGCacheBlock*> recordAt;
    uintptr_t nextObject = 1000;
    for (int step = 0; step < 300; ++step) {
      const int op = std::uniform_int_distribution<int>(0, 9)(rng);
      // Half of the steps add, two in ten remove and the rest run a frame; a removal drawn on an
      // empty model becomes a frame.
      if (op < 5) {
        const int level = std::uniform_int_distribution<int>(0, 4)(rng);
        // A small world, so that blocks often have all four sons; level 4's
        // two columns make the root rise above it.
        const int side = 1 << std::max(1, 3 - level);
        // The sides are 8, 4, 2, 2 and 2 for levels 0 to 4.
        const Key k{std::uniform_int_distribution<int>(0, side - 1)(rng),
                    std::uniform_int_distribution<int>(0, side - 1)(rng), level};
        tJPEGCacheBlock*& record = recordAt[k];
        if (!record) record = Record(k.x, k.y, k.level);
        const int ownData = std::uniform_int_distribution<int>(0, 2)(rng) ? 1 : 0;
        CBlocksTree* node = AddBlock(record, nullptr, nullptr, ownData);
        ASSERT_NE(node, nullptr);
        ModelBlock& b = model.blocks[k];
        b.record = record;
        b.ownData = ownData;
        b.objects.clear();  // setting a block with own data (or without before) removes its objects
        if (ownData && !node->m_pChunks) {
          void* object = Object(nextObject++);
          AttachPrimitive(node, object);
          b.objects.push_back(object);
        } else if (node->m_pChunks) {
          // Objects that survived the adding are read back from the node, so the model does not
          // predict their survival, only how they are shown.
          for (CBlockChunk* c = node->m_pChunks; c; c = c->m_pNext)
            for (int i = 0; i < c->m_nCount; ++i) b.objects.push_back(c->m_pObjects[i]);
        }
      } else if (op < 7 && !model.blocks.empty()) {
        auto it = model.blocks.begin();
        std::advance(it, std::uniform_int_distribution<int>(0, static_cast<int>(model.blocks.size()) - 1)(rng));
        // The tree lets go of the block before the erase, which invalidates the iterator.
        RemoveBlock(it->second.record);
        model.blocks.erase(it);
      } else {
        g_bTerrainLatLong = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
        g_bTerrainVLLEngine = std::uniform_int_distribution<int>(0, 1)(rng);
        // Mostly used this frame, so that sons often cover their father.
        for (auto& [k, b] : model.blocks)
          b.record->idleFrames = std::max(0, std::uniform_int_distribution<int>(-4, 3)(rng));
        objects.shown.clear();
        ShowAndHideBlocks();
        for (const auto& [k, b] : model.blocks) {
          for (void* o : b.objects) {
            auto shown = objects.shown.find(o);
            if (!b.ownData) {
              EXPECT_EQ(shown, objects.shown.end()) << "objects of a block without own data are left alone";
              continue;
            }
            // A hidden object needs an explicit call with 0; no call at all fails here.
            ASSERT_NE(shown, objects.shown.end());
            EXPECT_EQ(shown->second, model.Shown(k, b)) << "block " << k.x << ", " << k.y << ", " << k.level;
          }
        }
      }
      CheckAgainstModel(model);
      // Stops at the first bad step, since later steps would only repeat its mismatch.
      if (HasFatalFailure() || HasFailure()) return;
    }
  }
}

}  // namespace
