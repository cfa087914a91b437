// The in-memory records of a terrain block: the link to a block's data
// (tSon) and the 96-byte block record (BIGBOX) that precedes a block's side
// data. On disk and on the wire both are little-endian; the fields are laid
// out so that the records have their stored sizes, and the readers convert
// them field by field.
#pragma once

#include <cstddef>
#include <cstdint>

// Where a block's data lies. A position with all bits set: the block does
// not exist; a position of 0: the position has not been filled in.
struct tSon {
  int64_t nPos;    // data position in the database (or unit) file
  int32_t nSize;   // bytes of the block's record, side data and data; -1 = not given
  int32_t nMapId;  // unit file holding the block; 0 = the father's map
};
static_assert(sizeof(tSon) == 16, "tSon is 16 bytes");

constexpr int64_t SON_POS_NONE = -1;  // both words all ones: no such block

// The block record (96 bytes).
struct BIGBOX {
  tSon Sons[4];             // offset 0: the four sons, in son order
  int32_t nSideLength;      // offset 64: side-data length
  int32_t nLength;          // offset 68: side data plus block data
  int32_t nValue;           // offset 72: value carried from the old record
  int32_t nCount;           // offset 76: sub-block count, 0 or 16
  uint8_t Reserved[16];     // offset 80: zero
};
static_assert(sizeof(BIGBOX) == 96, "BIGBOX is 96 bytes");
static_assert(offsetof(BIGBOX, nSideLength) == 64 && offsetof(BIGBOX, nCount) == 76,
              "BIGBOX field offsets");
