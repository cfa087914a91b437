// How the builder lays out blocks and sub-block streams, and the rules that
// only follow from the readers, each checked here (CheckBlockLayout,
// CheckChannelStream) and proved by a test that breaks it:
//
// 1. A block is its 96-byte BIGBOX, its side data and its 16 sub-blocks, in
//    order 0 to 15, straight after the side data: tag-3 offset 0 is the
//    side-data length and each next offset is the previous one plus the
//    previous sub-block's size; the BIGBOX length is side data plus data.
//    The read threads copy sub-blocks one after the other from the read
//    position, advancing by each sub-block's size, and the sizes come from
//    consecutive offsets: a sub-block out of order is copied from the wrong
//    bytes, and one whose next offset is smaller reads as missing.
// 2. The side data is tag 1 (eight side links) for level-0 blocks, then
//    tag 3 (sixteen sub-block offsets from the start of the side data):
//    208 bytes at level 0, 72 bytes elsewhere.
// 3. Each sub-block stream, with the side data in front of it, is smaller
//    than a block-pool slot (16,384 bytes) and a disk-cache slot (25,600
//    bytes): a pool or cache slot starts with the block's side data, and a
//    sub-block only goes where the slot has more room than its size; one that
//    does not fit is dropped as not existing. An empty sub-block (size 0)
//    is read as not existing: that is how the builder marks sub-blocks
//    outside the data.
// 4. A whole block (BIGBOX, side data and data) fits the read buffer
//    (409,600 bytes), into which a read thread reads it in one piece, unless
//    the header's "MaxBlockSize" announces more (the reader then enlarges
//    its buffers): the builder writes the largest block size there.
// 5. The channel table of a sub-block stream has the four entries C, H, T
//    and E in that order, C at 16, each offset above the previous, E at the
//    end of the stream: the data unit takes a channel's size against the
//    text "C0H0T0E0" (the next entry must carry the next letter), so any
//    other order makes channels read as missing. Channel offsets stay within
//    102,400 bytes (24 bits in the table; larger offsets are not decoded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/streaming/mpt/BlockRecord.h"

namespace mpt {

// The reader sizes the builder keeps to.
struct tBlockLimits {
  int poolSlotSize = 16384;     // block-pool slot
  int diskSlotSize = 25600;     // disk-cache slot
  int readBufferSize = 409600;  // read buffer, unless MaxBlockSize says more
};

// Deliberate breaches of the rules, for the tests that show what the
// readers make of them.
struct tLayoutFaults {
  bool reverseSubBlocks = false;  // sub-blocks stored 15..0 (offsets still true)
  bool channelOrderHCTE = false;  // channel table H, C, T, E
};

// The side-data length of a block of that kind.
int SideDataLength(bool level0);
// The largest sub-block stream that rule 3 allows beside that side data.
int MaxSubBlockStream(const tBlockLimits& limits, bool level0);

// A sub-block stream from its three channels (each: quality word and 16
// units): the channel table C, H, T, E (rule 5), then the channels.
std::vector<uint8_t> MakeChannelStream(const std::vector<uint8_t>& colour, const std::vector<uint8_t>& heights,
                                       const std::vector<uint8_t>& types, const tLayoutFaults& faults = {});

// The parts of a block.
struct tBlockParts {
  tSon sons[4] = {NoSon(), NoSon(), NoSon(), NoSon()};  // son order: quarter (k & 1, k >> 1)
  bool level0 = false;
  tSon sides[8] = {NoSon(), NoSon(), NoSon(), NoSon(), NoSon(), NoSon(), NoSon(), NoSon()};
  std::vector<uint8_t> sub[16];  // empty: the sub-block does not exist
};

// The block's bytes: BIGBOX, side data, sub-blocks (rules 1 and 2).
std::vector<uint8_t> AssembleBlock(const tBlockParts& parts, const tLayoutFaults& faults = {});
// The block's total size without assembling it.
int64_t BlockSize(const tBlockParts& parts);

// Rules 1 to 5 on a whole block; maxBlockSize is the header's MaxBlockSize
// (0 when absent). Empty when the block keeps them, else what it breaks.
std::string CheckBlockLayout(const uint8_t* block, size_t size, const tBlockLimits& limits, int maxBlockSize);
// Rule 5 on one sub-block stream.
std::string CheckChannelStream(const uint8_t* stream, size_t size);

}  // namespace mpt
