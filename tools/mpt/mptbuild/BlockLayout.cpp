/*
 * Turns encoded channels into sub-block streams and sub-blocks into whole blocks, and checks
 * finished bytes against the layout rules. MakeChannelStream output goes into tBlockParts::sub,
 * and AssembleBlock computes the offsets and writes record, side data and sub-blocks.
 * CheckBlockLayout reads such a block back from its bytes alone and passes its non-empty
 * sub-blocks to CheckChannelStream. SideDataLength is shared by the size limit, the assembly and
 * the check, so a change to the side data has to go through it.
 */
#include "tools/mpt/mptbuild/BlockLayout.h"

#include <algorithm>

#include "engine/streaming/mpt/BlockAddData.h"

namespace mpt {

namespace {

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr char kChannelLetters[4] = {'C', 'H', 'T', 'E'};

}  // namespace

int SideDataLength(bool level0) { return (level0 ? SIDE_BLOCKS_RECORD : 0) + SUB_OFFSETS_RECORD; }

// With the default limits this gives 16384 - 208 - 1 = 16175 bytes at level 0 and 16384 - 72 - 1 =
// 16311 elsewhere.
int MaxSubBlockStream(const tBlockLimits& limits, bool level0) {
  // A slot holds the side data and then sub-blocks; a sub-block goes in only
  // when it is smaller than the room left.
  return std::min(limits.poolSlotSize, limits.diskSlotSize) - SideDataLength(level0) - 1;
}

std::vector<uint8_t> MakeChannelStream(const std::vector<uint8_t>& colour, const std::vector<uint8_t>& heights,
                                       const std::vector<uint8_t>& types, const tLayoutFaults& faults) {
  // Channels start after the 16-byte table. Colour of 1000 bytes, heights of 500 and types of 300
  // give H = 1016, T = 1516 and E = 1816, the stream's size. An empty channel would share its
  // offset with the next one, which CheckChannelStream refuses.
  const uint32_t c = 16;
  const uint32_t h = c + uint32_t(colour.size());
  const uint32_t t = h + uint32_t(heights.size());
  const uint32_t e = t + uint32_t(types.size());
  std::vector<uint8_t> out;
  out.reserve(e);
  // Swaps the two table entries alone; the offsets and the channel bytes stay as they are.
  if (faults.channelOrderHCTE) {
    PutLE32(out, uint32_t('H') << 24 | h);
    PutLE32(out, uint32_t('C') << 24 | c);
  } else {
    PutLE32(out, uint32_t('C') << 24 | c);
    PutLE32(out, uint32_t('H') << 24 | h);
  }
  PutLE32(out, uint32_t('T') << 24 | t);
  PutLE32(out, uint32_t('E') << 24 | e);
  out.insert(out.end(), colour.begin(), colour.end());
  out.insert(out.end(), heights.begin(), heights.end());
  out.insert(out.end(), types.begin(), types.end());
  return out;
}

// Must agree with the length of what AssembleBlock returns: the builder places level-0 blocks by
// this size before it assembles them.
int64_t BlockSize(const tBlockParts& parts) {
  int64_t n = BIGBOX_SIZE + SideDataLength(parts.level0);
  for (const auto& s : parts.sub) n += int64_t(s.size());
  return n;
}

std::vector<uint8_t> AssembleBlock(const tBlockParts& parts, const tLayoutFaults& faults) {
  const int side = SideDataLength(parts.level0);
  // Offsets from the start of the side data, in storage order.
  int32_t offsets[BLOCK_SUB_COUNT];
  int order[BLOCK_SUB_COUNT];
  for (int i = 0; i < BLOCK_SUB_COUNT; ++i) order[i] = faults.reverseSubBlocks ? BLOCK_SUB_COUNT - 1 - i : i;
  int32_t at = side;
  for (int k = 0; k < BLOCK_SUB_COUNT; ++k) {
    // Indexed by sub-block number, not by storage place. With 72 bytes of side data, sub-block 0
    // of 500 bytes and an empty sub-block 1, offsets 0 to 2 are 72, 572 and 572; the equal pair is
    // what gives sub-block 1 size 0.
    offsets[order[k]] = at;
    at += int32_t(parts.sub[order[k]].size());
  }

  BIGBOX box{};
  for (int k = 0; k < 4; ++k) box.Sons[k] = parts.sons[k];
  box.nSideLength = side;
  box.nLength = at;
  box.nValue = 0;
  box.nCount = BLOCK_SUB_COUNT;

  // Holds just the record and side data at first. The pointer p into it is done with before the
  // sub-blocks are appended, since growing the vector may move its bytes.
  std::vector<uint8_t> out(size_t(BIGBOX_SIZE + side));
  WriteBigBox(box, out.data());
  uint8_t* p = out.data() + BIGBOX_SIZE;
  if (parts.level0) {
    RecordPutI32(p, BLOCKADD_SIDE_BLOCKS);
    RecordPutI32(p + 4, SIDE_BLOCKS_PAYLOAD);
    for (int i = 0; i < BLOCK_SIDE_COUNT; ++i) WriteSon(parts.sides[i], p + SIDE_RECORD_HEADER + i * SON_RECORD_SIZE);
    p += SIDE_BLOCKS_RECORD;
  }
  RecordPutI32(p, BLOCKADD_SUB_OFFSETS);
  RecordPutI32(p + 4, SUB_OFFSETS_PAYLOAD);
  for (int i = 0; i < BLOCK_SUB_COUNT; ++i) RecordPutI32(p + SIDE_RECORD_HEADER + 4 * i, offsets[i]);
  for (int k = 0; k < BLOCK_SUB_COUNT; ++k) out.insert(out.end(), parts.sub[order[k]].begin(), parts.sub[order[k]].end());
  return out;
}

std::string CheckChannelStream(const uint8_t* stream, size_t size) {
  if (size < 16) return "the sub-block stream is shorter than its channel table";
  uint32_t previous = 0;
  for (int k = 0; k < 4; ++k) {
    // The letter is in the top 8 bits and the offset in the low 24.
    const uint32_t entry = GetLE32(stream + 4 * k);
    const char letter = static_cast<char>(entry >> 24);
    const uint32_t offset = entry & 0xFFFFFF;
    if (letter != kChannelLetters[k])
      return std::string("channel table entry ") + std::to_string(k) + " is '" + letter + "', not '" +
             kChannelLetters[k] + "' (the table must be C, H, T, E)";
    if (k == 0 && offset != 16) return "channel C does not start right after the table";
    if (k > 0 && offset <= previous) return "channel offsets do not increase";
    // E is left out because it marks the end and starts no channel.
    if (k < 3 && offset > 102400) return "a channel starts beyond 102,400 bytes";
    previous = offset;
  }
  // After the loop this is E's offset.
  if (previous != size) return "channel E does not mark the end of the stream";
  return std::string();
}

std::string CheckBlockLayout(const uint8_t* block, size_t size, const tBlockLimits& limits, int maxBlockSize) {
  if (size < size_t(BIGBOX_SIZE)) return "the block is shorter than its record";
  BIGBOX box;
  ReadBigBox(block, &box);
  const uint8_t* side = block + BIGBOX_SIZE;
  // The exact comparison also refuses bytes left over after the block: a length of 1000 needs 1096
  // bytes with the record.
  if (!CBlockAddData::CheckBlock(&box, int64_t(size) - BIGBOX_SIZE) || int64_t(box.nLength) + BIGBOX_SIZE != int64_t(size))
    return "the record's lengths do not match the block's bytes";
  if (box.nCount != BLOCK_SUB_COUNT) return "the block does not have 16 sub-blocks";
  // The kind of block is not passed in; the presence of tag 1 decides it, and the side data must
  // then have exactly that kind's length.
  const bool level0 = CBlockAddData::IsTagThere(BLOCKADD_SIDE_BLOCKS, side, box.nSideLength) >= 0;
  if (box.nSideLength != SideDataLength(level0)) return "the side data is not tag 1 (level 0) and tag 3";
  const int tag3 = CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, side, box.nSideLength);
  if (tag3 < 0) return "the side data has no sub-block offsets";
  int32_t expected = box.nSideLength;
  // The announced size can raise the limit but not lower it; 0 leaves the read buffer size.
  const int64_t limit = std::max<int64_t>(limits.readBufferSize, maxBlockSize);
  if (int64_t(size) > limit)
    return "the block of " + std::to_string(size) + " bytes exceeds the read buffer of " + std::to_string(limit) +
           " bytes (MaxBlockSize must announce it)";
  // expected carries the end of one sub-block to the start of the next, beginning at the side-data
  // length, so a gap, an overlap or a changed order shows up as a mismatch.
  for (int i = 0; i < BLOCK_SUB_COUNT; ++i) {
    const int32_t offset = RecordGetI32(side + tag3 + 4 * i);
    if (offset != expected)
      return "sub-block " + std::to_string(i) + " is not stored right after sub-block " + std::to_string(i - 1) +
             " (sub-blocks must follow the side data in order 0 to 15)";
    int s = 0, o = 0;
    if (!CBlockAddData::GetBlockBoxSize(i, &box, side, &s, &o)) return "sub-block " + std::to_string(i) + " has no size";
    if (s > 0) {
      // Equality is refused too: at level 0 a stream of 16175 bytes makes 16383 and passes, 16176
      // makes 16384 and fails. MaxSubBlockStream subtracts its 1 to match.
      if (box.nSideLength + s >= limits.poolSlotSize)
        return "sub-block " + std::to_string(i) + " of " + std::to_string(s) + " bytes does not fit a pool slot of " +
               std::to_string(limits.poolSlotSize) + " bytes after the side data";
      if (box.nSideLength + s >= limits.diskSlotSize)
        return "sub-block " + std::to_string(i) + " does not fit a disk-cache slot";
      const std::string channels = CheckChannelStream(side + o, size_t(s));
      if (!channels.empty()) return "sub-block " + std::to_string(i) + ": " + channels;
    }
    expected = offset + s;
  }
  if (expected != box.nLength) return "the sub-blocks do not end where the block ends";
  return std::string();
}

}  // namespace mpt
