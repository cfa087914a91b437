// CBlocksTree: once a frame, which blocks' objects are shown; and the block
// under a ground point.
#include "engine/render/terrain/blocks/BlockObjects.h"
#include "engine/render/terrain/blocks/BlocksTree.h"
#include "engine/render/terrain/blocks/TerrainModes.h"

bool CBlocksTree::UsedWithin(int frames) const { return m_pBlock->idleFrames < frames && m_pBlock->idleFrames >= 0; }

int CBlocksTree::HasValidImaginarySons() const {
  for (const CBlocksTree* son : m_pSons)
    if (son && son->m_nOwnData == 0 && ((son->m_nReal && son->UsedWithin(1)) || son->HasValidImaginarySons()))
      return 1;
  return 0;
}

void CBlocksTree::ShowBlock(int show) {
  CBlockObjects* objects = GetBlockObjects();
  for (CBlockChunk* chunk = m_pChunks; chunk; chunk = chunk->m_pNext) {
    if (!chunk->IsPrimitives()) continue;
    for (int i = 0; i < chunk->m_nCount; ++i)
      if (chunk->m_pObjects[i]) objects->Show(chunk->m_pObjects[i], show);
  }
}

// A node with own data shows its objects when its block was used this frame
// (or, on a very large flat landscape, the frame before), or when a finer
// block that borrows its objects was; unless all four sons cover it with their
// own objects this frame.
void CBlocksTree::ShowAndHideBlocks() {
  if (m_nOwnData) {
    const bool used = m_nReal && (UsedWithin(1) || (!g_bTerrainLatLong && g_bTerrainVLLEngine && UsedWithin(2)));
    const bool visible = used || (m_nBorrowedBelow > 0 && HasValidImaginarySons());
    bool covered = true;
    for (const CBlocksTree* son : m_pSons)
      covered = covered && son && son->m_nReal && son->m_nOwnData && son->UsedWithin(1);
    ShowBlock(visible && !covered ? 1 : 0);
  }
  for (CBlocksTree* son : m_pSons)
    if (son) son->ShowAndHideBlocks();
}

void ShowAndHideBlocks() {
  CBlocksTree*& root = CBlocksTree::m_Head;
  if (root && !root->m_nReal && root->m_nRealBelow == 0) {
    root->DeleteBlocks();
    root = nullptr;
  }
  if (root) root->CleanUnvalidBlocks();
  CBlocksTree::m_Removed = 0;
  if (root) root->ShowAndHideBlocks();
}

namespace {

// Halves [lo, hi] towards p; true when the second half (towards hi) is taken.
// An extent that runs backwards (hi <= lo) swaps the halves.
bool Halve(double& lo, double& hi, double p) {
  const double middle = (lo + hi) / 2;
  const bool upper = hi > lo ? p >= middle : p < middle;
  (upper ? lo : hi) = middle;
  return upper;
}

}  // namespace

CBlocksTree* GetClosestBlockToPoint(double x1, double y1, double x2, double y2, double px, double py) {
  CBlocksTree* node = CBlocksTree::m_Head;
  if (!node) return nullptr;
  if (g_bTerrainLatLong) py = -py;
  CBlocksTree* remembered = nullptr;
  for (;;) {
    if (node->m_pBlock->idleFrames < 2 && node->m_pBlock->idleFrames >= 0) remembered = node;
    const int q = (Halve(x1, x2, px) ? 1 : 0) + (Halve(y1, y2, py) ? 2 : 0);
    CBlocksTree* son = node->m_pSons[q];
    if (!son) return remembered ? remembered : node;
    node = son;
  }
}
