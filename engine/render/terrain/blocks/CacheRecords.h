// The decoded-block cache's records: the record of one block
// (tJPEGCacheBlock), the state of its two channels (tJPEGChannelState), the
// place of its extra-data bytes (tJPEGExtraInfo) and the record handed to the
// add-extra-data callback (_ExtraDataCBStruct). Block indexes are indexes
// into the cache's record arrays. The records live in memory only; they hold
// pointers and are never written out.
//
// Thread rules: the render thread owns the records.
#pragma once

#include <cstdint>
#include <cstring>

// Marks of the state word's upper half, set by the extra-data drawing.
enum : int32_t {
  kBlockStatePrimitivesDrawn = 0x10000,  // bit 16
  kBlockStateExtraPending = 0x40000,     // bit 18
  kBlockStateMark20 = 0x100000,          // bit 20
  kBlockStateMark21 = 0x200000,          // bit 21
  kBlockStateExtraComplete = 0x400000,   // bit 22
  kBlockState32BitColour = 0x1000000,    // bit 24
  // The state a moved record carries while the cache re-points its extra data
  // after growing (the record's other state is restored afterwards).
  kBlockStateMoved = 0x111,
  // One lock of a record (the low 16 bits count locks in steps of 128).
  kBlockStateLockStep = 128,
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

// Bits of a channel's flags (colour and height alike).
enum : int32_t {
  kChannelDecoded = 0x1,
  kChannelPrimitives = 0x2,    // primitives were drawn into the block (state bit 16)
  kChannelClean = 0x4,         // decoded without the extra-data drawing
  kChannelStale = 0x8,         // decode again; heights: the mesh must be rebuilt
  kChannelMark10 = 0x10,       // state bit 20
  kChannelMark20 = 0x20,       // state bit 21
  kChannelExtraPending = 0x40,
  kChannelExtraDone = 0x80,
  kChannelFinal = 0x100,       // no better data will come for this content
  kChannelClear = 0x200,       // synthetic empty content
  kChannel32Bit = 0x400,       // colour kept as 32-bit texels (state bit 24)
  kChannelRecheck = 0x800,     // stale only for the periodic re-check of a drawn block
  kChannelDepthShift = 12,     // bits 12 and up: levels this content was enlarged over
};

inline int32_t ChannelDepth(int32_t flags) { return flags >> kChannelDepthShift; }

struct tJPEGChannelState {
  int32_t colourFlags;
  int32_t heightFlags;
  int32_t ids[5];     // extra-data ids, -1 when none: [1] pending colour, [2] pending height
  int32_t finalDetail;  // 0 when finer data exists below; else 1 + levels down to the deepest data
  float minHeight;
  float maxHeight;
  float largestDifference;
  float smallestDifference;
  void* box;  // the earth model's box for this block, kept by the model
};

// Where a block's extra-data bytes lie in its compressed data (after the
// channel stream).
struct tJPEGExtraInfo {
  int32_t start;
  int32_t length;
};

// The record handed to the add-extra-data callback.
struct _ExtraDataCBStruct {
  tJPEGCacheBlock* block;
  const unsigned char* extraData;  // the block's extra-data bytes
  uint32_t* colour;                // 64 x 64 colour pixels, or null
  int32_t extraLength;
  int32_t hasData;    // 1 with source data, 0 for a made block
  int32_t min256;     // minimum height x 256 (a query: the pending id)
  int32_t max256;     // maximum height x 256 (a query: the answer)
  int32_t index;      // the block index
  void* context;      // a drawing context (null)
  int32_t status;     // -1 for a normal call, 1 for a pending query
};

// Request mode words (the low byte is ignored).
enum : uint32_t {
  kModeModel = 0xCCBB0A00u,
  kModeModelDisk = 0xCCBBAA00u,
  kModeGlobeHeight = 0xFCFC0F00u,
  kModeForce = 0xFFFF0F00u,
  kModeForceAll = 0xFFFFFF00u,
  kModeInterface = 0xFFFF0B00u,
  kModeClean = 0xFCBF0B00u,
  kModeMissingChannel = 0xCEBBDA00u,
  kModeTryTexture = 0x01000000u,
};

// Channels asked for: colour and heights.
enum : int32_t {
  kWantColour = 0x1,
  kWantHeights = 0x8000,
};

// The channels a request's channel text asks for: 'C' colour, 'H' heights.
inline int ChannelsWanted(const char* channels) {
  int ch = 0;
  if (channels != nullptr && std::strchr(channels, 'C') != nullptr) ch |= kWantColour;
  if (channels != nullptr && std::strchr(channels, 'H') != nullptr) ch |= kWantHeights;
  return ch;
}

// A request in one of the two modes that ask for clean (undrawn) channels.
inline bool IsCleanMode(uint32_t m) { return m == kModeClean || m == kModeInterface; }
