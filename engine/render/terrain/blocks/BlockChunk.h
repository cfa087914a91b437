// CBlockChunk: a run of objects of one kind attached to a block of the block
// tree, in a singly linked list per block. The chunk owns its two arrays; the
// objects it points at are freed by the tree (RemoveEntities) as their kind
// says.
//
// Thread rules: render thread only.
#pragma once

#include <cstdint>

// Kinds of attached objects.
enum : uint16_t {
  kChunkPrimitives32 = 32,
  kChunkPrimitives64 = 64,
  kChunkPrimitives112 = 112,
  kChunkLabels = 48,          // each object a tBlockLabelPair, its key in the label hash
  kChunkPolylines241 = 241,   // PolyLine2D
  kChunkPolylines242 = 242,   // PolyLine2D
  kChunkTriangulated = 243,   // PolyLine3DTri
};

// A label attached to blocks, with the primitive that goes with it (or null).
struct tBlockLabelPair {
  void* label;
  void* primitive;
};

class CBlockChunk {
 public:
  // Room for count objects and keys, all null / 0.
  CBlockChunk(uint16_t kind, uint16_t count);
  ~CBlockChunk();
  CBlockChunk(const CBlockChunk&) = delete;
  CBlockChunk& operator=(const CBlockChunk&) = delete;

  bool IsPrimitives() const {
    return m_nKind == kChunkPrimitives32 || m_nKind == kChunkPrimitives64 || m_nKind == kChunkPrimitives112;
  }

  uint16_t m_nKind;
  uint16_t m_nCount;
  void** m_pObjects;
  uint32_t* m_pKeys;
  CBlockChunk* m_pNext;
};
