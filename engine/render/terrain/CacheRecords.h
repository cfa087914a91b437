// The decoded-block cache's record of one block, tJPEGCacheBlock. Block
// indexes are indexes into the cache's record array. The record lives in
// memory only; it holds a pointer and is never written out.
//
// Thread rules: the render thread owns the records.
#pragma once

#include <cstdint>

// Marks of the state word's upper half, set by the extra-data drawing.
enum : int32_t {
  kBlockStatePrimitivesDrawn = 0x10000,  // bit 16
  kBlockStateExtraPending = 0x40000,     // bit 18
  kBlockStateExtraComplete = 0x400000,   // bit 22
  kBlockState32BitColour = 0x1000000,    // bit 24
  // The state a moved record carries while the cache re-points its extra data
  // after growing (the record's other state is restored afterwards).
  kBlockStateMoved = 0x111,
};

struct tJPEGCacheBlock {
  int32_t x;           // column at its level, -1 when free
  int32_t y;           // row, -1 when free
  int32_t level;       // cache level, 0 the finest
  int32_t state;       // -1 free; else 128 x lock count in the low 16 bits, marks above
  int32_t idleFrames;  // frames since last asked for: 0 = this frame
  float* heights;      // the block's 32 x 32 height grid in a height chunk
  int32_t previous;    // hash-chain neighbours, -1 at the ends
  int32_t next;
};
