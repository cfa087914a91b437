// The block codec: decodes one unit of 16 by 16 pixels of a terrain sub-block
// into its colour, heights and types.
//
// A unit is made of 8x8 pieces (see MMXJpeg), each led by its length byte:
//   luma Y0, Y1, Y2, Y3 of the quadrants top-left, bottom-left, top-right,
//   bottom-right (table 0); chroma Cb, Cr, one sample per 2x2 pixels (table 1);
//   reduced heights H0..H3 and types T0..T3 in the same quadrant order (table 0).
// Height word (32 bits, little-endian): bits 0-15 the unit's minimum height m,
// bits 16-30 the shift s (low 5 bits used), bit 31 (combined form only) set
// when all 256 types are equal.
// Coded forms:
//   combined: word, Y0..Y3, Cb, Cr, H0..H3, then one type byte (bit 31 set) or T0..T3;
//   colour:   Y0..Y3, Cb, Cr;
//   height:   word (bit 31 clear), H0..H3;
//   type:     T0..T3.
//
// Outputs are planes of a 64x64 sub-block; the caller passes the address of
// the unit's first pixel inside the plane:
//   colour          _tag_TRGB per pixel, rows of 64 pixels (16x16 written);
//   integer heights unsigned 16-bit per pixel, rows of 64 (16x16 written);
//   float heights   one float for every second pixel of every second row,
//                   rows of 32 floats (8x8 written);
//   types           one byte per pixel, rows of 64 (16x16 written).
//
// Every decoding call is bounded by the length it is given. A unit that does
// not fit in that length (a piece whose length byte runs past the data, a
// piece of length 0, a missing height word or type byte) is refused with
// kMissing before anything is written; the caller treats the channel as
// missing. A refused unit consumes nothing.
//
// The work area is per object, so two objects (each with its own quality
// cache) may decode at the same time; one object decodes one unit at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/streaming/codec/MMXJpeg.h"

// A decoded colour pixel in memory order blue, green, red, then the fourth
// byte (the type byte of the engine's pixels). The codec sets the fourth byte
// to 0.
struct _tag_TRGB {
  unsigned char b;
  unsigned char g;
  unsigned char r;
  unsigned char t;
};
typedef _tag_TRGB TRGB;
static_assert(sizeof(_tag_TRGB) == 4, "a colour pixel is 4 bytes");

class Block16 {
 public:
  static constexpr int kMissing = -1;  // the unit does not fit in the given length
  static constexpr int kQualityCount = 101;
  static constexpr int kPlaneStride = 64;       // pixels per row of colour, integer-height and type planes
  static constexpr int kFloatPlaneStride = 32;  // floats per row of the float-height plane
  static constexpr int kWorkSamples = 896;

  // qualityCache: 101 coder pointers (quality 0 to 100), owned by the caller,
  // filled here on demand; null makes the object keep a cache of its own.
  // Integer heights, scale 1.0, offset 0.0, quality 75.
  explicit Block16(MMXJpeg** qualityCache);
  ~Block16();
  Block16(const Block16&) = delete;
  Block16& operator=(const Block16&) = delete;

  // A quality outside 0..100 becomes 75. Creates the coder of that quality in
  // the cache when missing and uses it for all planes from now on.
  void SetJpegQuality(int quality);
  int GetJpegQuality() const { return m_quality; }

  // Height form: floatHeights 0 decodes integer heights; otherwise float
  // heights (m + (sample << s)) * scale + offset.
  void SetHeightForm(int floatHeights, float scale, float offset);
  int GetFloatHeights() const { return m_floatHeights; }

  // Each returns the bytes of the unit (consumed), or kMissing. With a null
  // output the unit is only walked.
  int DecompressColor(_tag_TRGB* out, const unsigned char* data, int length);
  // out: unsigned short* (integer form) or float* (float form).
  int DecompressHeight(void* out, const unsigned char* data, int length);
  // out: unsigned char*.
  int DecompressType(void* out, const unsigned char* data, int length);
  // Combined unit: colour when colour is given, heights (as DecompressHeight)
  // when heights is given. The type pieces are walked.
  // No types argument: type planes would feed only the colour's fourth byte, which is fixed at 0 (nothing reads it).
  int Decompress(_tag_TRGB* colour, void* heights, const unsigned char* data, int length);
  // Size of a combined unit without decoding, or kMissing.
  static int GetSize(const unsigned char* data, int length);

  // The conversions from the work area's planes. planes: Y0..Y3, Cb, Cr (64
  // samples each) for yuvt2trgb, H0..H3 for the height conversions.
  static void yuvt2trgb(_tag_TRGB* out, const short* planes);
  static void h8to16(unsigned short* out, const short* planes, uint32_t word);
  void h8toFloat(float* out, const short* planes, uint32_t word) const;

  // The chroma tables: entry v = (v - 128) * k * 128 truncated toward zero,
  // k = 0.34414 (UArray1), 1.772 (UArray2), 1.402 (VArray1), 0.71414 (VArray2).
  static const short* UArray1();
  static const short* UArray2();
  static const short* VArray1();
  static const short* VArray2();

 private:
  // Bytes of `count` pieces from data, or kMissing.
  static int WalkPieces(const unsigned char* data, int length, int count);
  void DecodeColour(const unsigned char* data);
  void ConvertHeights(void* out, uint32_t word) const;

  MMXJpeg* m_pLuma = nullptr;
  MMXJpeg* m_pCb = nullptr;
  MMXJpeg* m_pCr = nullptr;
  MMXJpeg* m_pHeight = nullptr;
  MMXJpeg* m_pType = nullptr;
  MMXJpeg** m_pQualityCache;
  std::unique_ptr<MMXJpeg*[]> m_ownCache;  // set when no cache was given
  int m_quality = 75;
  int m_floatHeights = 0;
  float m_heightScale = 1.0f;
  float m_heightOffset = 0.0f;
  // The work area of one unit: Y0..Y3, Cb, Cr, H0..H3, T0..T3, 64 samples each.
  alignas(16) short lBuf[kWorkSamples];
};
