// The records of a terrain block: the link to a block's data (tSon), the
// 96-byte block record of current databases (BIGBOX) that precedes a block's
// side data, and the 180-byte record of old-format databases (DISKDATA).
//
// On disk and on the wire every record is little-endian and has the fixed
// size given below; the in-memory structs keep the same field order and size
// (the original was 32-bit), but records are always read and written field
// by field with ReadBigBox / WriteBigBox / ReadDiskData / WriteDiskData,
// never copied as structs.
//
// BIGBOX (96 bytes):
//   0   four son records of 16 bytes, in son order (son k covers the quarter
//       (k & 1, k >> 1)): 64-bit file position, 32-bit size (record, side data
//       and data together; -1 when not given), 32-bit map id of the unit file
//       that holds the son
//   64  side-data length
//   68  length: side data plus block data
//   72  a value carried from DISKDATA offset 12
//   76  sub-block count: 0 (one piece) or 16
//   80  16 zero bytes
// DISKDATA (180 bytes):
//   0   12 bytes not interpreted
//   12  32-bit value carried into BIGBOX offset 72
//   16  eight 64-bit positions of side blocks (level-0 blocks only)
//   80  four 64-bit positions of the sons, in son order
//   112 sixteen 32-bit sub-block offsets, from the first byte after the record
//   176 data length: bytes of block data that follow the record
//
// Side data (between the BIGBOX and the block data): records laid end to end,
// each a 32-bit tag, a 32-bit payload length n and n payload bytes; the tags
// are tBlockAddData. See BlockAddData.h for the reader.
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

// The block record of old-format databases (180 bytes). Packed to 4 so that
// the struct has the record's size; it is still read field by field.
#pragma pack(push, 4)
struct DISKDATA {
  uint8_t Unused[12];          // offset 0: not interpreted
  int32_t nValue;              // offset 12: carried into BIGBOX offset 72
  int64_t SidePos[8];          // offset 16: side-block positions (level 0)
  int64_t SonPos[4];           // offset 80: son positions
  int32_t SubOffset[16];       // offset 112: sub-block offsets in the data
  int32_t nDataLength;         // offset 176: bytes of data after the record
};
#pragma pack(pop)
static_assert(sizeof(DISKDATA) == 180, "DISKDATA is 180 bytes");
static_assert(offsetof(DISKDATA, SidePos) == 16 && offsetof(DISKDATA, SonPos) == 80 &&
                  offsetof(DISKDATA, SubOffset) == 112 && offsetof(DISKDATA, nDataLength) == 176,
              "DISKDATA field offsets");

constexpr int BIGBOX_SIZE = 96;
constexpr int DISKDATA_SIZE = 180;
constexpr int SON_RECORD_SIZE = 16;
constexpr int BLOCK_SUB_COUNT = 16;   // sub-blocks of a block with data
constexpr int BLOCK_SIDE_COUNT = 8;   // side links of a level-0 block

// Side-data tags.
enum tBlockAddData : int32_t {
  BLOCKADD_SIDE_BLOCKS = 1,  // 128 bytes: eight side links (position, -1, 0)
  BLOCKADD_SUB_OFFSETS = 3,  // 64 bytes: sixteen sub-block offsets from the start of the side data
};
constexpr int SIDE_RECORD_HEADER = 8;                             // tag and payload length
constexpr int SIDE_BLOCKS_PAYLOAD = BLOCK_SIDE_COUNT * SON_RECORD_SIZE;  // 128
constexpr int SUB_OFFSETS_PAYLOAD = BLOCK_SUB_COUNT * 4;                 // 64
constexpr int SIDE_BLOCKS_RECORD = SIDE_RECORD_HEADER + SIDE_BLOCKS_PAYLOAD;  // 136
constexpr int SUB_OFFSETS_RECORD = SIDE_RECORD_HEADER + SUB_OFFSETS_PAYLOAD;  // 72

// Little-endian fields.
inline uint32_t RecordGetU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t RecordGetI32(const unsigned char* p) { return static_cast<int32_t>(RecordGetU32(p)); }
inline int64_t RecordGetI64(const unsigned char* p) {
  return static_cast<int64_t>(uint64_t(RecordGetU32(p)) | uint64_t(RecordGetU32(p + 4)) << 32);
}
inline void RecordPutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void RecordPutI32(unsigned char* p, int32_t v) { RecordPutU32(p, static_cast<uint32_t>(v)); }
inline void RecordPutI64(unsigned char* p, int64_t v) {
  RecordPutU32(p, static_cast<uint32_t>(uint64_t(v)));
  RecordPutU32(p + 4, static_cast<uint32_t>(uint64_t(v) >> 32));
}

// A 16-byte son (or side) record.
inline void ReadSon(const unsigned char* p, tSon* son) {
  son->nPos = RecordGetI64(p);
  son->nSize = RecordGetI32(p + 8);
  son->nMapId = RecordGetI32(p + 12);
}
inline void WriteSon(const tSon& son, unsigned char* p) {
  RecordPutI64(p, son.nPos);
  RecordPutI32(p + 8, son.nSize);
  RecordPutI32(p + 12, son.nMapId);
}
// A link whose 16 bytes are all ones: no such block.
inline tSon NoSon() { return tSon{SON_POS_NONE, -1, -1}; }

// BIGBOX_SIZE bytes at p.
inline void ReadBigBox(const unsigned char* p, BIGBOX* box) {
  for (int k = 0; k < 4; ++k) ReadSon(p + k * SON_RECORD_SIZE, &box->Sons[k]);
  box->nSideLength = RecordGetI32(p + 64);
  box->nLength = RecordGetI32(p + 68);
  box->nValue = RecordGetI32(p + 72);
  box->nCount = RecordGetI32(p + 76);
  for (int i = 0; i < 16; ++i) box->Reserved[i] = p[80 + i];
}
inline void WriteBigBox(const BIGBOX& box, unsigned char* p) {
  for (int k = 0; k < 4; ++k) WriteSon(box.Sons[k], p + k * SON_RECORD_SIZE);
  RecordPutI32(p + 64, box.nSideLength);
  RecordPutI32(p + 68, box.nLength);
  RecordPutI32(p + 72, box.nValue);
  RecordPutI32(p + 76, box.nCount);
  for (int i = 0; i < 16; ++i) p[80 + i] = box.Reserved[i];
}

// DISKDATA_SIZE bytes at p.
inline void ReadDiskData(const unsigned char* p, DISKDATA* d) {
  for (int i = 0; i < 12; ++i) d->Unused[i] = p[i];
  d->nValue = RecordGetI32(p + 12);
  for (int i = 0; i < 8; ++i) d->SidePos[i] = RecordGetI64(p + 16 + 8 * i);
  for (int i = 0; i < 4; ++i) d->SonPos[i] = RecordGetI64(p + 80 + 8 * i);
  for (int i = 0; i < 16; ++i) d->SubOffset[i] = RecordGetI32(p + 112 + 4 * i);
  d->nDataLength = RecordGetI32(p + 176);
}
inline void WriteDiskData(const DISKDATA& d, unsigned char* p) {
  for (int i = 0; i < 12; ++i) p[i] = d.Unused[i];
  RecordPutI32(p + 12, d.nValue);
  for (int i = 0; i < 8; ++i) RecordPutI64(p + 16 + 8 * i, d.SidePos[i]);
  for (int i = 0; i < 4; ++i) RecordPutI64(p + 80 + 8 * i, d.SonPos[i]);
  for (int i = 0; i < 16; ++i) RecordPutI32(p + 112 + 4 * i, d.SubOffset[i]);
  RecordPutI32(p + 176, d.nDataLength);
}
