// Reading a block's side data, and the conversions between the two block
// record formats (see BlockRecord.h for the records and the side data).
//
// In memory a block is its BIGBOX (kept apart) and one contiguous byte range:
// the side data, then the block data. For a block of 16 sub-blocks, sub-block
// i runs from tag-3 offset i to tag-3 offset i + 1, the last one to the
// BIGBOX length; the offsets count from the start of the side data.
//
// Nothing here trusts the lengths inside the bytes: every side record, side
// link and sub-block range is checked against the bytes it is read from (the
// side-data length, the box's length), and a record or range that does not
// fit is treated as absent, so a lying block reads as a missing block or
// sub-block and never makes a reader step outside its bytes. Callers check
// the BIGBOX against the bytes they actually hold with CheckBlock first.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/streaming/mpt/BlockRecord.h"
#include "engine/streaming/mpt/ReadThreadData.h"

// The stateless reader of side data. One instance, pBlockAddData, is used by
// the readers, the network client and the block cache.
class CBlockAddData {
 public:
  // The offset of the payload of the first record with this tag and a
  // non-zero payload length, walking the records from offset 0 while a whole
  // record header lies within length; -1 when there is none. A negative
  // payload length ends the walk; a matching record whose payload runs past
  // length is not there (-1).
  static int IsTagThere(tBlockAddData tag, const unsigned char* side, int length) {
    if (side == nullptr || length <= 0) return -1;
    int64_t at = 0;
    while (at >= 0 && at + SIDE_RECORD_HEADER <= length) {
      const int32_t t = RecordGetI32(side + at);
      const int32_t n = RecordGetI32(side + at + 4);
      if (n < 0) return -1;
      if (t == tag && n != 0) {
        if (at + SIDE_RECORD_HEADER + n > length) return -1;
        return static_cast<int>(at + SIDE_RECORD_HEADER);
      }
      at += SIDE_RECORD_HEADER + int64_t(n);
    }
    return -1;
  }

  // The payload length of the record whose payload starts at payload (as
  // returned by IsTagThere).
  static int PayloadLength(const unsigned char* side, int payload) {
    return RecordGetI32(side + payload - 4);
  }

  // The i-th 16-byte side link of the tag-1 payload (i from 0 to 7, the
  // neighbours (-1,-1), (0,-1), (1,-1), (-1,0), (1,0), (-1,1), (0,1), (1,1)),
  // searched within the box's side-data length; null when there is no tag 1,
  // its payload is shorter than eight links or i is out of range. Read the
  // link with ReadSon.
  static const unsigned char* GetSideBlock(int i, const BIGBOX* box, const unsigned char* side) {
    if (box == nullptr || i < 0 || i >= BLOCK_SIDE_COUNT) return nullptr;
    const int p = IsTagThere(BLOCKADD_SIDE_BLOCKS, side, box->nSideLength);
    if (p < 0 || PayloadLength(side, p) < SIDE_BLOCKS_PAYLOAD) return nullptr;
    return side + p + i * SON_RECORD_SIZE;
  }

  // The size and offset (from the start of the side data) of piece i of a
  // block; 1 when the piece is known, 0 when it is not (size 0):
  //  - i = 16 is the side data itself: its length, offset 0;
  //  - a block with sub-block count 0 is one piece: length - side-data
  //    length, offset 0;
  //  - otherwise (count 16) sub-block i from the tag-3 offsets. A range that
  //    does not lie within the block's data (before the end of the side data,
  //    backwards, or past the box's length) is not known.
  static int GetBlockBoxSize(int i, const BIGBOX* box, const unsigned char* side, int* size, int* offset) {
    int dummySize = 0, dummyOffset = 0;
    if (size == nullptr) size = &dummySize;
    if (offset == nullptr) offset = &dummyOffset;
    *size = 0;
    *offset = 0;
    if (box == nullptr || box->nSideLength < 0 || box->nLength < box->nSideLength) return 0;
    if (i == BLOCK_SUB_COUNT) {
      *size = box->nSideLength;
      return 1;
    }
    if (box->nCount == 0) {
      *size = box->nLength - box->nSideLength;
      return 1;
    }
    if (box->nCount != BLOCK_SUB_COUNT || i < 0 || i >= BLOCK_SUB_COUNT) return 0;
    const int p = IsTagThere(BLOCKADD_SUB_OFFSETS, side, box->nSideLength);
    if (p < 0 || PayloadLength(side, p) < SUB_OFFSETS_PAYLOAD) return 0;
    const int32_t start = RecordGetI32(side + p + 4 * i);
    int32_t end;
    if (i < BLOCK_SUB_COUNT - 1)
      end = RecordGetI32(side + p + 4 * (i + 1));
    else
      end = box->nLength != 0 ? box->nLength : start;
    if (start < box->nSideLength || end < start || end > box->nLength) return 0;
    *size = end - start;
    *offset = start;
    return 1;
  }

  // GetBlockBoxSize for sub-blocks 0 to 15 at once, walking the side data's
  // records once: size[i] and offset[i] as it gives them, and bit i of the
  // result set when it would return 1.
  static unsigned int GetSubBlockSizes(const BIGBOX* box, const unsigned char* side, int size[BLOCK_SUB_COUNT],
                                       int offset[BLOCK_SUB_COUNT]) {
    for (int i = 0; i < BLOCK_SUB_COUNT; ++i) size[i] = offset[i] = 0;
    if (box == nullptr || box->nSideLength < 0 || box->nLength < box->nSideLength) return 0;
    if (box->nCount == 0) {
      for (int i = 0; i < BLOCK_SUB_COUNT; ++i) size[i] = box->nLength - box->nSideLength;
      return 0xFFFFu;
    }
    if (box->nCount != BLOCK_SUB_COUNT) return 0;
    const int p = IsTagThere(BLOCKADD_SUB_OFFSETS, side, box->nSideLength);
    if (p < 0 || PayloadLength(side, p) < SUB_OFFSETS_PAYLOAD) return 0;
    unsigned int known = 0;
    int32_t start = RecordGetI32(side + p);
    for (int i = 0; i < BLOCK_SUB_COUNT; ++i) {
      const int32_t end = i < BLOCK_SUB_COUNT - 1 ? RecordGetI32(side + p + 4 * (i + 1))
                                                  : (box->nLength != 0 ? box->nLength : start);
      if (start >= box->nSideLength && end >= start && end <= box->nLength) {
        size[i] = end - start;
        offset[i] = start;
        known |= 1u << i;
      }
      start = end;
    }
    return known;
  }

  // Whether a block's record fits the bytes that came with it: a side-data
  // length from 0 to the length, a length within the bytes present after the
  // record, and a sub-block count of 0 or 16. A block that fails this is to be
  // treated as missing.
  static int CheckBlock(const BIGBOX* box, int64_t bytesPresent) {
    if (box == nullptr) return 0;
    if (box->nSideLength < 0 || box->nLength < box->nSideLength || box->nLength > bytesPresent) return 0;
    return (box->nCount == 0 || box->nCount == BLOCK_SUB_COUNT) ? 1 : 0;
  }
};

// The one instance.
inline CBlockAddData g_BlockAddData;
inline CBlockAddData* pBlockAddData = &g_BlockAddData;

// Clears d; copies the four son positions, the length (into the data length)
// and the carried value.
inline void Bigbox2Diskdata(const BIGBOX& box, DISKDATA& d) {
  std::memset(&d, 0, sizeof(d));
  for (int k = 0; k < 4; ++k) d.SonPos[k] = box.Sons[k].nPos;
  d.nDataLength = box.nLength;
  d.nValue = box.nValue;
}

// Clears box; every son takes its position, the given size and map id; the
// data length becomes the length, the carried value is kept, the sub-block
// count is 0.
inline void Diskdata2Bigbox(const DISKDATA& d, BIGBOX& box, int size, int mapId) {
  std::memset(&box, 0, sizeof(box));
  for (int k = 0; k < 4; ++k) box.Sons[k] = tSon{d.SonPos[k], size, mapId};
  box.nLength = d.nDataLength;
  box.nValue = d.nValue;
  box.nCount = 0;
}

// Where a fetched block's record starts in a read thread's buffer.
constexpr int CONVERT_READ_POSITION = 32;

// Converts the old-format block a read thread fetched: r->pData holds the
// DISKDATA at offset 32 and the block data right behind it, bytesPresent
// bytes from the buffer's start being valid. Builds r's BIGBOX (sons from the
// record with size -1 and r's map id, length and carried value) and the side
// data (tag 1 with the side positions for a level-0 block; tag 3 with the
// sub-block offsets moved to count from the start of the side data, and
// count 16, when there is data), and copies the side data so that it ends
// where the block data begins; the read position moves to its start.
// 0 on success. -1 when the record does not fit the bytes present (a data
// length that is negative or runs past them, a sub-block offset outside the
// data): the block is then to be treated as missing and r is unchanged.
inline int ConvertToBigBox(tReadThreadData* r, int64_t bytesPresent) {
  if (r == nullptr || r->pData == nullptr) return -1;
  const int64_t dataStart = CONVERT_READ_POSITION + DISKDATA_SIZE;
  if (bytesPresent < dataStart) return -1;
  DISKDATA d;
  ReadDiskData(r->pData + CONVERT_READ_POSITION, &d);
  if (d.nDataLength < 0 || dataStart + d.nDataLength > bytesPresent) return -1;
  if (d.nDataLength != 0)
    for (int i = 0; i < BLOCK_SUB_COUNT; ++i)
      if (d.SubOffset[i] < 0 || d.SubOffset[i] > d.nDataLength) return -1;

  unsigned char side[SIDE_BLOCKS_RECORD + SUB_OFFSETS_RECORD];
  int sideLength = 0;
  if (r->nLevel == 0) {
    RecordPutI32(side, BLOCKADD_SIDE_BLOCKS);
    RecordPutI32(side + 4, SIDE_BLOCKS_PAYLOAD);
    for (int i = 0; i < BLOCK_SIDE_COUNT; ++i)
      WriteSon(tSon{d.SidePos[i], -1, 0}, side + SIDE_RECORD_HEADER + i * SON_RECORD_SIZE);
    sideLength = SIDE_BLOCKS_RECORD;
  }
  const int tag3 = d.nDataLength != 0 ? SUB_OFFSETS_RECORD : 0;
  const int total = sideLength + tag3;
  if (tag3 != 0) {
    unsigned char* t = side + sideLength;
    RecordPutI32(t, BLOCKADD_SUB_OFFSETS);
    RecordPutI32(t + 4, SUB_OFFSETS_PAYLOAD);
    for (int i = 0; i < BLOCK_SUB_COUNT; ++i) RecordPutI32(t + SIDE_RECORD_HEADER + 4 * i, d.SubOffset[i] + total);
  }

  Diskdata2Bigbox(d, r->Box, -1, r->Son.nMapId);
  r->Box.nCount = tag3 != 0 ? BLOCK_SUB_COUNT : 0;
  r->Box.nSideLength = total;
  r->Box.nLength = d.nDataLength + total;
  r->nReadPos = static_cast<int>(dataStart) - total;
  std::memcpy(r->pData + r->nReadPos, side, size_t(total));
  return 0;
}
