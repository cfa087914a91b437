// LZRW3 packing: the public-domain Lempel-Ziv compressor of 31-Dec-1990, as
// published, behind the published "compress" entry point, and the framing
// that the database headers and stored files use around it.
//
// Stream: a 4-byte little-endian flag word, 0 = packed, 1 = the input bytes
// follow unchanged. Packed data is a sequence of groups: a 16-bit control
// word (low byte first, bit 0 = first item) and up to 16 items. A clear bit
// is a literal byte; a set bit is a 2-byte copy item: first byte = high 4
// bits of a 12-bit hash-table index and (length - 3), second byte = low 8
// bits of the index; lengths run from 3 to 18. Both sides keep the same
// 4,096-entry table of earlier positions, started on the text
// "123456789012345678" and updated as the published algorithm does.
//
// Framed block (LZRWCompress / LZRWDecompress): plain length (32-bit LE),
// stored length (32-bit LE; equal to the plain length when the bytes are
// stored unpacked), then the stream or the plain bytes.
#pragma once

#include <atomic>

#include "wximpl/base/Win32Types.h"

// The identity record of the published interface.
struct compress_identity {
  ULONG id;                 // algorithm id
  ULONG memory;             // work-area size in bytes
  const char* name;
  const char* version;
  const char* date;
  const char* copyright;
  const char* author;
  const char* affiliation;
  const char* vendor;
};

constexpr WORD COMPRESS_ACTION_IDENTITY = 0;
constexpr WORD COMPRESS_ACTION_COMPRESS = 1;
constexpr WORD COMPRESS_ACTION_DECOMPRESS = 2;

constexpr ULONG LZRW3_ID = 0x032DDEA8u;
// Work area: 4,096 table entries of 32 bits plus room to align them.
constexpr ULONG LZRW3_WORK_SIZE = 16400;
// Packing may write up to this many bytes past srcLength before it falls
// back to storing the input; the destination needs srcLength + this room.
constexpr ULONG LZRW3_PACK_MARGIN = 34;
// The stream's flag word.
constexpr ULONG LZRW3_FLAG_BYTES = 4;

// The published entry point.
//  action 0: *dstLength = the address of the identity record.
//  action 1: packs srcLength bytes of src into dst (room for
//            srcLength + LZRW3_PACK_MARGIN bytes); *dstLength = the stream's
//            length, never more than srcLength + 4.
//  action 2: unpacks the stream of srcLength bytes into dst. On entry
//            *dstLength is the room in dst; the unpacker never writes past
//            it. On success *dstLength = the plain length.
// work is a caller-owned area of LZRW3_WORK_SIZE bytes (any alignment) for
// actions 1 and 2. Returns 0 on success; -1 for an unknown action, missing
// arguments, or (action 2) a stream that is malformed, ends inside an item
// or would not fit the room given; then *dstLength is 0.
int compress_(WORD action, BYTE* work, const BYTE* src, ULONG srcLength, BYTE* dst,
              ULONG_PTR* dstLength);
// Action 2 of compress_, given up from another thread: once *stop is set
// (read every few hundred kilobytes of output) it answers -1 as for a
// malformed stream. A null stop never stops it.
int Lzrw3Unpack(BYTE* work, const BYTE* src, ULONG srcLength, BYTE* dst, ULONG_PTR* dstLength,
                const std::atomic<bool>* stop);

// Packs length bytes (length >= 1) into a new framed block (new[]; the
// caller frees it with delete[]) of length + 1,032 bytes allocated and sets
// *framedLength. Data that does not shrink to 90 % or less is stored plain.
// Null (and *framedLength 0) when length < 1.
unsigned char* LZRWCompress(const unsigned char* src, int length, int* framedLength);

// Unframes a block of framedLength bytes into a new buffer (new[]; freed by
// the caller with delete[]) and sets *plainLength. Null (and *plainLength 0)
// when the frame is shorter than its 8 bytes, its stored length passes the
// block's end, its plain length cannot come from its stored length, or the
// stream is malformed or does not give exactly the plain length.
unsigned char* LZRWDecompress(const unsigned char* framed, int framedLength, int* plainLength);
