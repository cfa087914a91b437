// Encodes units of 16 by 16 pixels in the forms the block codec (Block16)
// decodes: colour, height, type and combined units.
//
// Colour: the forward JFIF conversion of each pixel to Y, Cb, Cr; luma in four
// 8x8 quadrants in the order top-left, bottom-left, top-right, bottom-right
// (table 0); Cb and Cr averaged over 2x2 pixels (table 1).
// Heights: the unit's minimum m, the shift s (the number of significant bits
// of ((largest - m) >> 8)) and samples (h - m) >> s. Each height plane is
// coded so that the decoder's m + (sample << s) lands within 2^s of the input
// (sample, sample + 1, or sample - 1 where h - m is a multiple of 2^s, never
// past 65535); smooth terrain always does, terrain with detail down to single
// pixels comes within a few steps.
// Types: one byte per pixel, coded to decode back exactly; classes constant
// over each 8x8 quadrant, 0/255 masks and edges along rows or columns always
// do, small classes across an oblique edge come within about 2.
// Quality 100 is the one to use for height and type channels.
// A combined unit whose 256 types are all equal carries one type byte.
//
// Every function appends the unit to `out` and returns the unit's size.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mpt/codec/PieceEncoder.h"

namespace mpt {

class CBlockEncoder {
 public:
  explicit CBlockEncoder(int quality = 75);

  // The quality of every piece (0..100; others become 75, as in the decoder).
  // The decoder must decode with the same quality: the channel's quality word,
  // or 75 for combined units.
  void SetQuality(int quality) { m_pieces.SetQuality(quality); }
  int GetQuality() const { return m_pieces.GetQuality(); }
  const CPieceEncoder& Pieces() const { return m_pieces; }

  // rgb: 16x16 pixels of three bytes (red, green, blue), rows rgbStride bytes apart.
  int EncodeColorUnit(const uint8_t* rgb, int rgbStride, std::vector<uint8_t>& out) const;
  // heights: 16x16 samples, rows `stride` samples apart.
  int EncodeHeightUnit(const uint16_t* heights, int stride, std::vector<uint8_t>& out) const;
  // types: 16x16 bytes, rows `stride` bytes apart.
  int EncodeTypeUnit(const uint8_t* types, int stride, std::vector<uint8_t>& out) const;
  int EncodeCombinedUnit(const uint8_t* rgb, int rgbStride, const uint16_t* heights, int heightStride,
                         const uint8_t* types, int typeStride, std::vector<uint8_t>& out) const;

  // The height word of a unit: m | s << 16 (bit 31 clear).
  static uint32_t HeightWord(const uint16_t* heights, int stride);
  // The six planes of a colour unit before coding: Y0..Y3 then Cb, Cr, each
  // 64 values in row-major order.
  static void ColourPlanes(const uint8_t* rgb, int rgbStride, double planes[6][64]);

 private:
  void PutHeights(const uint16_t* heights, int stride, uint32_t word, std::vector<uint8_t>& out) const;
  void PutTypes(const uint8_t* types, int stride, std::vector<uint8_t>& out) const;

  CPieceEncoder m_pieces;
};

}  // namespace mpt
