// The stored form of the block disk cache's index: a 4-byte signature ("015"
// and a zero byte), the slot count, then one 296-byte record per slot, all
// integers little-endian 32-bit (the son positions 64-bit). Records are
// encoded and decoded field by field; a decoded record is checked in full
// before the cache trusts it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/streaming/mpt/BlockRecord.h"

constexpr int DISKCACHE_SLOT_SIZE = 25600;
constexpr int DISKCACHE_LEVELS = 32;
constexpr int DISKCACHE_HEADER_SIZE = 8;
constexpr int DISKCACHE_RECORD_SIZE = 296;
constexpr int DISKCACHE_BIGBOX_SIZE = 96;
constexpr int DISKCACHE_ID_SIZE = 16;
constexpr char DISKCACHE_SIGNATURE[4] = {'0', '1', '5', '\0'};

// Offsets inside a record.
constexpr int DCR_X = 0;
constexpr int DCR_Y = 4;
constexpr int DCR_LEVEL = 8;
constexpr int DCR_STATE = 12;
constexpr int DCR_LAST_USE = 16;
constexpr int DCR_DATA_ADDRESS = 20;
constexpr int DCR_CHAIN_PREV = 24;
constexpr int DCR_CHAIN_NEXT = 28;
constexpr int DCR_BOX = 32;
constexpr int DCR_USED = 128;
constexpr int DCR_MAP_INDEX = 132;
constexpr int DCR_USE_LINKS = 136;
constexpr int DCR_ID_ADDRESS = 144;
constexpr int DCR_ZERO = 148;
constexpr int DCR_OFFSETS = 152;
constexpr int DCR_SIZES = 216;
constexpr int DCR_ID = 280;
static_assert(DCR_BOX + DISKCACHE_BIGBOX_SIZE == DCR_USED, "block record ends at the used length");
static_assert(DCR_ID + DISKCACHE_ID_SIZE == DISKCACHE_RECORD_SIZE, "a record is 296 bytes");

// One slot's record as the cache uses it.
struct tDiskIndexRecord {
  int32_t nX = -1;
  int32_t nY = -1;
  int32_t nLevel = -1;
  int32_t nState = -1;
  int32_t nLastUse = -1;
  int32_t nChainPrev = -1;  // written for the record's sake, ignored when read
  int32_t nChainNext = -1;
  BIGBOX Box{};
  int32_t nUsed = 0;
  int32_t nMapIndex = -1;
  int32_t nUseNext = -1;
  int32_t nUsePrev = -1;
  int32_t nOffset[16];
  int32_t nSize[16];
  unsigned char Id[DISKCACHE_ID_SIZE] = {};

  tDiskIndexRecord();
};

// What DecodeIndexRecord found.
enum class DiskRecordKind {
  kEmpty,     // state -1: an empty slot
  kBlock,     // a block whose every field is consistent
  kRejected,  // a damaged record: the cache is to be reset
};

// Little-endian helpers.
int32_t GetLE32(const unsigned char* p);
int64_t GetLE64(const unsigned char* p);
void PutLE32(unsigned char* p, int32_t v);
void PutLE64(unsigned char* p, int64_t v);
void EncodeBigBox(const BIGBOX& box, unsigned char out[DISKCACHE_BIGBOX_SIZE]);
void DecodeBigBox(const unsigned char in[DISKCACHE_BIGBOX_SIZE], BIGBOX* box);

// Writes the 296 bytes of a record.
void EncodeIndexRecord(const tDiskIndexRecord& rec, unsigned char out[DISKCACHE_RECORD_SIZE]);

// Reads a record and checks it against a slot of slotSize bytes and a pool
// of `levels` levels. A block record must have state 0 or 130, a level from
// 0 to levels - 1 and non-negative coordinates, a side-data length from 0 to
// slotSize, a sub-block count from 0 to 16, a used length from the side-data
// length to slotSize, and for each of its sub-blocks either offset -1 or -2
// or an offset and size lying inside the used part after the side data. Only
// the first count sub-blocks are taken; the others become absent.
DiskRecordKind DecodeIndexRecord(const unsigned char in[DISKCACHE_RECORD_SIZE], int slotSize, int levels,
                                 tDiskIndexRecord* out);

// True when the first four bytes of an index are the signature, compared as
// text without case.
bool IsDiskCacheSignature(const unsigned char head[4]);
