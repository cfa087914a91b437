/*
 * Converts the index's slot records between their in-memory form and fixed little-endian bytes,
 * and checks them on the way in. The record and box functions build on the 32- and 64-bit helpers,
 * so the stored layout depends on neither the host's byte order nor struct padding. Encoding
 * writes what it is given without checks; decoding validates and hands back a block only when each
 * test has passed. No state is kept between calls.
 */
#include "engine/streaming/diskcache/DiskCacheIndex.h"

#include <strings.h>

#include <cstring>

// The two arrays have no default initialisers in the struct, so without this loop they would hold
// indeterminate values; -1 marks a sub-block as absent.
tDiskIndexRecord::tDiskIndexRecord() {
  for (int s = 0; s < 16; ++s) {
    nOffset[s] = -1;
    nSize[s] = -1;
  }
}

int32_t GetLE32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int64_t GetLE64(const unsigned char* p) {
  // Both halves pass through uint32_t to prevent sign extension: a low word of 0x80000000 would
  // otherwise set all the upper 32 bits and destroy the high half.
  const uint64_t lo = static_cast<uint32_t>(GetLE32(p));
  const uint64_t hi = static_cast<uint32_t>(GetLE32(p + 4));
  return static_cast<int64_t>(lo | (hi << 32));
}

void PutLE32(unsigned char* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

void PutLE64(unsigned char* p, int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  PutLE32(p, static_cast<int32_t>(static_cast<uint32_t>(u)));
  PutLE32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}

void EncodeBigBox(const BIGBOX& box, unsigned char out[DISKCACHE_BIGBOX_SIZE]) {
  for (int k = 0; k < 4; ++k) {
    // A son takes 16 bytes (8 position, 4 size, 4 map id), so the four fill bytes 0 to 63 and the
    // side length follows at 64. DecodeBigBox must mirror any change here.
    unsigned char* son = out + 16 * k;
    PutLE64(son, box.Sons[k].nPos);
    PutLE32(son + 8, box.Sons[k].nSize);
    PutLE32(son + 12, box.Sons[k].nMapId);
  }
  PutLE32(out + 64, box.nSideLength);
  PutLE32(out + 68, box.nLength);
  PutLE32(out + 72, box.nValue);
  PutLE32(out + 76, box.nCount);
  std::memcpy(out + 80, box.Reserved, sizeof box.Reserved);
}

void DecodeBigBox(const unsigned char in[DISKCACHE_BIGBOX_SIZE], BIGBOX* box) {
  for (int k = 0; k < 4; ++k) {
    const unsigned char* son = in + 16 * k;
    box->Sons[k].nPos = GetLE64(son);
    box->Sons[k].nSize = GetLE32(son + 8);
    box->Sons[k].nMapId = GetLE32(son + 12);
  }
  box->nSideLength = GetLE32(in + 64);
  box->nLength = GetLE32(in + 68);
  box->nValue = GetLE32(in + 72);
  box->nCount = GetLE32(in + 76);
  std::memcpy(box->Reserved, in + 80, sizeof box->Reserved);
}

void EncodeIndexRecord(const tDiskIndexRecord& rec, unsigned char out[DISKCACHE_RECORD_SIZE]) {
  std::memset(out, 0, DISKCACHE_RECORD_SIZE);
  PutLE32(out + DCR_X, rec.nX);
  PutLE32(out + DCR_Y, rec.nY);
  PutLE32(out + DCR_LEVEL, rec.nLevel);
  PutLE32(out + DCR_STATE, rec.nState);
  PutLE32(out + DCR_LAST_USE, rec.nLastUse);
  // Both address fields are stored as 0, and DecodeIndexRecord does not read them.
  PutLE32(out + DCR_DATA_ADDRESS, 0);
  PutLE32(out + DCR_CHAIN_PREV, rec.nChainPrev);
  PutLE32(out + DCR_CHAIN_NEXT, rec.nChainNext);
  EncodeBigBox(rec.Box, out + DCR_BOX);
  PutLE32(out + DCR_USED, rec.nUsed);
  PutLE32(out + DCR_MAP_INDEX, rec.nMapIndex);
  PutLE32(out + DCR_USE_LINKS, rec.nUseNext);
  PutLE32(out + DCR_USE_LINKS + 4, rec.nUsePrev);
  PutLE32(out + DCR_ID_ADDRESS, 0);
  PutLE32(out + DCR_ZERO, 0);
  for (int s = 0; s < 16; ++s) {
    PutLE32(out + DCR_OFFSETS + 4 * s, rec.nOffset[s]);
    PutLE32(out + DCR_SIZES + 4 * s, rec.nSize[s]);
  }
  std::memcpy(out + DCR_ID, rec.Id, DISKCACHE_ID_SIZE);
}

DiskRecordKind DecodeIndexRecord(const unsigned char in[DISKCACHE_RECORD_SIZE], int slotSize, int levels,
                                 tDiskIndexRecord* out) {
  *out = tDiskIndexRecord();
  const int32_t state = GetLE32(in + DCR_STATE);
  if (state == -1) return DiskRecordKind::kEmpty;
  if (state != 0 && state != 130) return DiskRecordKind::kRejected;

  // Fields are gathered in a local and copied to out only at the end, so an empty or rejected
  // record leaves out at its defaults. Chain links, use links and map index are not taken from the
  // bytes and stay -1.
  tDiskIndexRecord r;
  r.nX = GetLE32(in + DCR_X);
  r.nY = GetLE32(in + DCR_Y);
  r.nLevel = GetLE32(in + DCR_LEVEL);
  r.nState = state;
  r.nLastUse = GetLE32(in + DCR_LAST_USE);
  DecodeBigBox(in + DCR_BOX, &r.Box);
  r.nUsed = GetLE32(in + DCR_USED);
  std::memcpy(r.Id, in + DCR_ID, DISKCACHE_ID_SIZE);

  if (r.nX < 0 || r.nY < 0 || r.nLevel < 0 || r.nLevel >= levels) return DiskRecordKind::kRejected;
  const int32_t side = r.Box.nSideLength;
  const int32_t count = r.Box.nCount;
  if (side < 0 || side > slotSize) return DiskRecordKind::kRejected;
  if (count < 0 || count > 16) return DiskRecordKind::kRejected;
  if (r.nUsed < side || r.nUsed > slotSize) return DiskRecordKind::kRejected;
  for (int s = 0; s < count; ++s) {
    const int32_t offset = GetLE32(in + DCR_OFFSETS + 4 * s);
    const int32_t size = GetLE32(in + DCR_SIZES + 4 * s);
    // The two negative markers are kept distinct, while the stored size is ignored and becomes -1.
    if (offset == -1 || offset == -2) {
      r.nOffset[s] = offset;
      r.nSize[s] = -1;
      continue;
    }
    // The sum is 64-bit because offset 2147483647 plus size 1 would overflow 32 bits. With side
    // 100 and used 1000, offset 900 with size 100 passes, but size 101 is rejected.
    if (offset < side || size < 0 ||
        static_cast<int64_t>(offset) + static_cast<int64_t>(size) > static_cast<int64_t>(r.nUsed))
      return DiskRecordKind::kRejected;
    r.nOffset[s] = offset;
    r.nSize[s] = size;
  }
  *out = r;
  return DiskRecordKind::kBlock;
}

bool IsDiskCacheSignature(const unsigned char head[4]) {
  // The extra terminator keeps strcasecmp inside the buffer when the fourth byte is not zero.
  char text[5];
  std::memcpy(text, head, 4);
  text[4] = '\0';
  return ::strcasecmp(text, DISKCACHE_SIGNATURE) == 0;
}
