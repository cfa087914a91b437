// CBlocksTree: a node of the quadtree of the decoded-block cache's blocks that
// carry extra data (objects drawn into the terrain), from the coarsest such
// block down to the finest. It answers at which level a block's objects were
// drawn (the node's data level), which block holds a ground point
// (GetClosestBlockToPoint), and, once a frame, which blocks' objects are shown
// (ShowAndHideBlocks).
//
// A node is real when its block is a cache record, or joining when it only
// links other nodes (it then owns a private record). Each node keeps its own
// column, row and level and never reads them through its record: the cache
// moves its records when it grows and re-points the tree one record at a time
// (RemoveBlock with the state kBlockStateMoved), so records not yet re-pointed
// are already freed.
//
// Invariants: a node's real-below count is the number of real nodes under it
// and its borrowed-below count those of them without own data; its data level
// is its own level when it has own data (joining nodes have), else its
// father's (-1 at the root).
//
// Building and maintenance are in BlocksTree.cpp; showing, hiding and the
// point search in BlocksTreeShow.cpp.
//
// Thread rules: render thread only (the cache's callbacks run there too).
#pragma once

#include <cstdint>

#include "engine/render/terrain/blocks/BlockChunk.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/render/terrain/blocks/EntityHash.h"

class CBlocksTree {
 public:
  CBlocksTree(tJPEGCacheBlock* block, unsigned char* colour, unsigned char* heights, int real, CBlocksTree* father,
              int ownData, int realBelow, int borrowedBelow);
  // A joining node for the father's quadrant, one level finer.
  CBlocksTree(int quadrant, CBlocksTree* father);
  virtual ~CBlocksTree();
  CBlocksTree(const CBlocksTree&) = delete;
  CBlocksTree& operator=(const CBlocksTree&) = delete;

  // Which quadrant of this node leads to block b (0 when b is this node's own
  // position), or -1 when b is coarser or lies outside.
  int SonOfBlock(const tJPEGCacheBlock* b) const;
  CBlocksTree* AddBlock(tJPEGCacheBlock* b, unsigned char* colour, unsigned char* heights, int ownData);
  void SetBlock(tJPEGCacheBlock* b, unsigned char* colour, unsigned char* heights, int ownData);
  // A father one level coarser with this node in its quadrant; becomes the root.
  CBlocksTree* CreateFather();
  // The father's data level (-1 without a father).
  int GetFromFather(int unused) const;
  int RemoveBlock(tJPEGCacheBlock* b);
  // Frees the node's objects and chunks.
  void RemoveEntities();
  // The sons first, then the node's objects and the node.
  void DeleteBlocks();
  // Deletes every son subtree without a real node, clearing its link.
  void CleanUnvalidBlocks();
  // The node's objects, then its sons, then the node.
  void ClearBlocks();
  void ShowAndHideBlocks();
  void ShowBlock(int show);
  int HasValidImaginarySons() const;

  // Attaches a chunk in front of the node's list (the engine objects' way in).
  void AttachChunk(CBlockChunk* chunk);

  int X() const { return m_nX; }
  int Y() const { return m_nY; }
  int Level() const { return m_nLevel; }

  tJPEGCacheBlock* m_pBlock;
  unsigned char* m_pColour;
  unsigned char* m_pHeights;
  int32_t m_nReal;
  int32_t m_nOwnData;
  CBlockChunk* m_pChunks;
  int32_t m_nRealBelow;
  int32_t m_nBorrowedBelow;
  int32_t m_nDataLevel;
  CBlocksTree* m_pSons[4];
  CBlocksTree* m_pFather;

  static CBlocksTree* m_Head;
  static CEntityHash* m_HashLabels;
  static int m_Removed;

 private:
  void UseOwnRecord();
  void AddToAncestors(int real, int borrowed);
  // Data levels of the nodes below that take theirs from their fathers.
  void PassDataLevelDown();
  bool UsedWithin(int frames) const;
  int32_t m_nX;
  int32_t m_nY;
  int32_t m_nLevel;
};

// The extra-data manager's and objects manager's entry points.
CBlocksTree* AddBlock(tJPEGCacheBlock* block, unsigned char* colour, unsigned char* heights, int ownData);
int RemoveBlock(tJPEGCacheBlock* block);
void ClearBlocks();
void ShowAndHideBlocks();
CBlocksTree* GetClosestBlockToPoint(double x1, double y1, double x2, double y2, double px, double py);
