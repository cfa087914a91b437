// CBlocksTree: adding, setting and removing blocks, raising the root, freeing
// objects. Showing, hiding and the point search are in BlocksTreeShow.cpp.
#include "engine/render/terrain/blocks/BlocksTree.h"

#include <algorithm>
#include <climits>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3DTri.h"
#include "engine/render/terrain/blocks/BlockObjects.h"

CBlocksTree* CBlocksTree::m_Head = nullptr;
CEntityHash* CBlocksTree::m_HashLabels = nullptr;
int CBlocksTree::m_Removed = 0;

namespace {

// A joining node's record is never "used": it holds only its position.
constexpr int32_t kNeverUsed = INT32_MAX;
// Levels an int's shift can span: beyond it every column of an int is 0.
constexpr int kMaxSpan = 31;

tJPEGCacheBlock* PrivateRecord(int x, int y, int level) {
  return new tJPEGCacheBlock{x, y, level, 0, kNeverUsed, nullptr, -1, -1};
}

}  // namespace

CBlocksTree::CBlocksTree(tJPEGCacheBlock* block, unsigned char* colour, unsigned char* heights, int real,
                         CBlocksTree* father, int ownData, int realBelow, int borrowedBelow)
    : m_pBlock(block),
      m_pColour(colour),
      m_pHeights(heights),
      m_nReal(real),
      m_nOwnData(ownData),
      m_pChunks(nullptr),
      m_nRealBelow(realBelow),
      m_nBorrowedBelow(borrowedBelow),
      m_nDataLevel(-1),
      m_pSons{},
      m_pFather(father),
      m_nX(block->x),
      m_nY(block->y),
      m_nLevel(block->level) {
  m_nDataLevel = ownData ? m_nLevel : GetFromFather(0);
}

CBlocksTree::CBlocksTree(int quadrant, CBlocksTree* father)
    : m_pBlock(nullptr),
      m_pColour(nullptr),
      m_pHeights(nullptr),
      m_nReal(0),
      m_nOwnData(1),
      m_pChunks(nullptr),
      m_nRealBelow(0),
      m_nBorrowedBelow(0),
      m_nDataLevel(0),
      m_pSons{},
      m_pFather(father),
      m_nX(2 * father->m_nX + (quadrant & 1)),
      m_nY(2 * father->m_nY + (quadrant >> 1)),
      m_nLevel(father->m_nLevel - 1) {
  m_pBlock = PrivateRecord(m_nX, m_nY, m_nLevel);
  m_nDataLevel = m_nLevel;
}

CBlocksTree::~CBlocksTree() {
  if (!m_nReal) delete m_pBlock;
}

int CBlocksTree::SonOfBlock(const tJPEGCacheBlock* b) const {
  if (b->level > m_nLevel) return -1;
  if (b->level == m_nLevel) return b->x == m_nX && b->y == m_nY ? 0 : -1;
  if (b->x < 0 || b->y < 0) return -1;
  const int k = m_nLevel - b->level;
  // Shifting down rather than multiplying up. Columns and rows are
  // non-negative ints, so a shift by 31 or more leaves 0: the shift itself is
  // left out there (by 64 or more it would be undefined).
  const auto down = [](int64_t v, int by) -> int64_t { return by >= 31 ? 0 : v >> by; };
  const int64_t bx = b->x, by = b->y;
  if (down(bx, k) != m_nX || down(by, k) != m_nY) return -1;
  const int half = k - 1;
  return static_cast<int>((down(bx, half) & 1) + 2 * (down(by, half) & 1));
}

int CBlocksTree::GetFromFather(int) const { return m_pFather ? m_pFather->m_nDataLevel : -1; }

void CBlocksTree::AddToAncestors(int real, int borrowed) {
  for (CBlocksTree* a = m_pFather; a; a = a->m_pFather) {
    a->m_nRealBelow += real;
    a->m_nBorrowedBelow += borrowed;
  }
}

void CBlocksTree::PassDataLevelDown() {
  for (CBlocksTree* son : m_pSons) {
    if (!son || son->m_nOwnData) continue;
    son->m_nDataLevel = m_nDataLevel;
    son->PassDataLevelDown();
  }
}

void CBlocksTree::AttachChunk(CBlockChunk* chunk) {
  chunk->m_pNext = m_pChunks;
  m_pChunks = chunk;
}

void CBlocksTree::SetBlock(tJPEGCacheBlock* b, unsigned char* colour, unsigned char* heights, int ownData) {
  // Only a real node can already hold the block: a joining node's own
  // record always has its position, and keeping it would leave the block
  // (and its objects) out of the tree for good.
  if ((b->state & kBlockStateExtraPending) && m_nReal && b->x == m_nX && b->y == m_nY && b->level == m_nLevel)
    return;
  AddToAncestors(1 - m_nReal, (ownData == 0) - (m_nOwnData == 0));
  if (!m_nReal) delete m_pBlock;
  if (m_nOwnData == 0 || ownData) RemoveEntities();
  m_nOwnData = ownData;
  m_pBlock = b;
  m_pColour = colour;
  m_pHeights = heights;
  m_nReal = 1;
  m_nDataLevel = ownData ? m_nLevel : GetFromFather(0);
  PassDataLevelDown();
}

CBlocksTree* CBlocksTree::CreateFather() {
  tJPEGCacheBlock* record = PrivateRecord(m_nX / 2, m_nY / 2, m_nLevel + 1);
  auto* father = new CBlocksTree(record, nullptr, nullptr, 0, nullptr, 1, m_nRealBelow + m_nReal,
                                 m_nBorrowedBelow + (m_nOwnData == 0 ? 1 : 0));
  father->m_pSons[(m_nX & 1) + 2 * (m_nY & 1)] = this;
  m_pFather = father;
  if (!m_nOwnData) {
    m_nDataLevel = father->m_nDataLevel;
    PassDataLevelDown();
  }
  return father;
}

CBlocksTree* CBlocksTree::AddBlock(tJPEGCacheBlock* b, unsigned char* colour, unsigned char* heights, int ownData) {
  CBlocksTree* node = this;
  for (;;) {
    const int q = node->SonOfBlock(b);
    if (q < 0) return nullptr;
    if (node->m_nLevel == b->level) {
      node->SetBlock(b, colour, heights, ownData);
      return node;
    }
    CBlocksTree*& son = node->m_pSons[q];
    if (node->m_nLevel == b->level + 1) {
      if (son) {
        son->m_pFather = node;
        son->SetBlock(b, colour, heights, ownData);
        return son;
      }
      son = new CBlocksTree(b, colour, heights, 1, node, ownData, 0, 0);
      son->AddToAncestors(1, ownData == 0 ? 1 : 0);
      return son;
    }
    if (!son) son = new CBlocksTree(q, node);
    node = son;
  }
}

void CBlocksTree::UseOwnRecord() {
  m_pBlock = PrivateRecord(m_nX, m_nY, m_nLevel);
  m_pColour = nullptr;
  m_pHeights = nullptr;
  m_nReal = 0;
}

int CBlocksTree::RemoveBlock(tJPEGCacheBlock* b) {
  CBlocksTree* node = this;
  while (node->m_nLevel > b->level) {
    const int q = node->SonOfBlock(b);
    if (q < 0 || !node->m_pSons[q]) return 0;
    node = node->m_pSons[q];
  }
  if (node->m_nLevel != b->level || node->SonOfBlock(b) != 0) return 0;
  // The cache moved its records: the node takes the new one.
  if (node->m_nReal && b->state == kBlockStateMoved) {
    node->m_pBlock = b;
    return 0;
  }
  if (node->m_pBlock != b) return 0;
  node->AddToAncestors(-1, node->m_nOwnData == 0 ? -1 : 0);
  bool borrowed = false;
  for (CBlocksTree* son : node->m_pSons) borrowed |= son && son->m_nOwnData == 0;
  const bool remove = !(node->m_nOwnData && node->m_pChunks && borrowed);
  if (remove) {
    node->RemoveEntities();
    m_Removed = 1;
  }
  node->UseOwnRecord();
  node->m_nOwnData = 1;
  node->m_nDataLevel = node->m_nLevel;
  node->PassDataLevelDown();
  return remove ? 1 : 0;
}

void CBlocksTree::RemoveEntities() {
  CBlockObjects* objects = GetBlockObjects();
  while (CBlockChunk* chunk = m_pChunks) {
    m_pChunks = chunk->m_pNext;
    for (int i = 0; i < chunk->m_nCount; ++i) {
      void* object = chunk->m_pObjects[i];
      if (!object) continue;
      if (chunk->IsPrimitives()) {
        objects->PrimitiveRemove(object);
      } else if (chunk->m_nKind == kChunkLabels) {
        const int left = m_HashLabels ? m_HashLabels->Release(chunk->m_pKeys[i]) : 0;
        if (left > 0) continue;
        auto* pair = static_cast<tBlockLabelPair*>(object);
        objects->LabelRemove(pair->label);
        if (pair->primitive) objects->PrimitiveRemove(pair->primitive);
        delete pair;
      } else if (chunk->m_nKind == kChunkPolylines241 || chunk->m_nKind == kChunkPolylines242) {
        delete static_cast<PolyLine2D*>(object);
      } else if (chunk->m_nKind == kChunkTriangulated) {
        delete static_cast<PolyLine3DTri*>(object);
      }
    }
    delete chunk;
  }
}

void CBlocksTree::DeleteBlocks() {
  for (CBlocksTree*& son : m_pSons) {
    if (son) son->DeleteBlocks();
    son = nullptr;
  }
  RemoveEntities();
  delete this;
}

void CBlocksTree::CleanUnvalidBlocks() {
  for (CBlocksTree*& son : m_pSons) {
    if (!son) continue;
    if (!son->m_nReal && son->m_nRealBelow == 0) {
      son->DeleteBlocks();
      son = nullptr;
    } else {
      son->CleanUnvalidBlocks();
    }
  }
}

void CBlocksTree::ClearBlocks() {
  RemoveEntities();
  for (CBlocksTree*& son : m_pSons) {
    if (son) son->ClearBlocks();
    son = nullptr;
  }
  delete this;
}

CBlocksTree* AddBlock(tJPEGCacheBlock* block, unsigned char* colour, unsigned char* heights, int ownData) {
  // A negative column, row or level is no block of the cache: refused, so
  // that no shift or halving below ever sees one.
  if (!block || block->x < 0 || block->y < 0 || block->level < 0) return nullptr;
  if (!CBlocksTree::m_Head) {
    if (!CBlocksTree::m_HashLabels) CBlocksTree::m_HashLabels = new CEntityHash();
    CBlocksTree::m_Head = new CBlocksTree(block, colour, heights, 1, nullptr, ownData, 0, 0);
    return CBlocksTree::m_Head;
  }
  // Raise the root until it leads to the block. A block more than kMaxSpan
  // levels above the root is out of the tree's reach (raising would not end
  // in time). Otherwise raising always ends: after kMaxSpan raises the root's
  // column and row are 0, and a root 0, 0 at least kMaxSpan levels above a
  // block leads to it. The bound is on the raises, not on the root's height
  // above the block: a high root beside the block still rises to a common
  // ancestor.
  const int above = block->level - CBlocksTree::m_Head->Level();
  if (above > kMaxSpan) return nullptr;
  const int most = std::max(above, 0) + 2 * kMaxSpan + 1;
  for (int raised = 0; CBlocksTree::m_Head->SonOfBlock(block) < 0; ++raised) {
    if (raised >= most || CBlocksTree::m_Head->Level() == INT_MAX) return nullptr;
    CBlocksTree::m_Head = CBlocksTree::m_Head->CreateFather();
  }
  return CBlocksTree::m_Head->AddBlock(block, colour, heights, ownData);
}

int RemoveBlock(tJPEGCacheBlock* block) {
  if (!block || !CBlocksTree::m_Head) return 0;
  return CBlocksTree::m_Head->RemoveBlock(block);
}

void ClearBlocks() {
  if (CBlocksTree::m_Head) CBlocksTree::m_Head->ClearBlocks();
  CBlocksTree::m_Head = nullptr;
  delete CBlocksTree::m_HashLabels;
  CBlocksTree::m_HashLabels = nullptr;
  CBlocksTree::m_Removed = 0;
}
