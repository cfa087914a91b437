/*
 * Cuts a unit of 16 by 16 pixels into 8x8 planes and hands each to one shared piece encoder, which
 * appends its piece to the output. Height and combined units begin with a word holding the minimum
 * and the shift, and the height samples are derived from that same word, so it has to be computed
 * first. A combined unit is the word, the colour pieces, the height pieces and then the types, in
 * that order. Encoding changes no member; only the output vector grows.
 */
#include "tools/mpt/codec/BlockEncoder.h"

#include <cstddef>

namespace mpt {
namespace {

// Quadrant q of a unit (0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right):
// its first pixel's column and row.
inline int QuadrantX(int q) { return (q >> 1) * 8; }
inline int QuadrantY(int q) { return (q & 1) * 8; }

// Lowest byte first: 0x00031234 goes out as 34 12 03 00.
void PutWord(uint32_t word, std::vector<uint8_t>& out) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

}  // namespace

CBlockEncoder::CBlockEncoder(int quality) : m_pieces(quality) {}

void CBlockEncoder::ColourPlanes(const uint8_t* rgb, int rgbStride, double planes[6][64]) {
  double cb[16][16];
  double cr[16][16];
  for (int y = 0; y < 16; ++y) {
    const uint8_t* row = rgb + y * rgbStride;
    for (int x = 0; x < 16; ++x) {
      double r = row[x * 3];
      double g = row[x * 3 + 1];
      double b = row[x * 3 + 2];
      double luma = 0.299 * r + 0.587 * g + 0.114 * b;
      // Quadrants are numbered column first: x = 9, y = 3 gives q = 2 (top-right), and the pixel
      // lands at index 3 * 8 + 1 = 25 of that plane.
      int q = (x >> 3) * 2 + (y >> 3);
      planes[q][(y & 7) * 8 + (x & 7)] = luma;
      // Nothing is rounded or clamped: pure blue gives a Cb of 255.5, which EncodePlane accepts
      // because it leaves targets from 254.5 up without a tight upper bound.
      cb[y][x] = 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b;
      cr[y][x] = 128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    }
  }
  for (int cy = 0; cy < 8; ++cy)
    for (int cx = 0; cx < 8; ++cx) {
      int y = cy * 2;
      int x = cx * 2;
      planes[4][cy * 8 + cx] = (cb[y][x] + cb[y][x + 1] + cb[y + 1][x] + cb[y + 1][x + 1]) / 4.0;
      planes[5][cy * 8 + cx] = (cr[y][x] + cr[y][x + 1] + cr[y + 1][x] + cr[y + 1][x + 1]) / 4.0;
    }
}

uint32_t CBlockEncoder::HeightWord(const uint16_t* heights, int stride) {
  unsigned lo = 0xFFFF;
  unsigned hi = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      unsigned h = heights[y * stride + x];
      if (h < lo) lo = h;
      if (h > hi) hi = h;
    }
  // The smallest shift that brings the largest offset into a byte: heights from 1000 to 2000
  // differ by 1000, 1000 >> 8 is 3, so s is 2 and the top sample is 250. A range below 256 gives s
  // = 0, and the full range of 65535 gives 8, the most possible.
  unsigned range = (hi - lo) >> 8;
  unsigned s = 0;
  while (range) {
    ++s;
    range >>= 1;
  }
  return lo | s << 16;
}

int CBlockEncoder::EncodeColorUnit(const uint8_t* rgb, int rgbStride, std::vector<uint8_t>& out) const {
  // The output may already hold earlier units, so the size is measured from here.
  std::size_t start = out.size();
  double planes[6][64];
  ColourPlanes(rgb, rgbStride, planes);
  for (int i = 0; i < 6; ++i) m_pieces.EncodePlane(planes[i], i < 4 ? 0 : 1, out);
  return static_cast<int>(out.size() - start);
}

void CBlockEncoder::PutHeights(const uint16_t* heights, int stride, uint32_t word, std::vector<uint8_t>& out) const {
  // The word must come from these same heights: the offset d below is unsigned, and a height under
  // m would wrap to a huge value.
  unsigned m = word & 0xFFFF;
  int s = static_cast<int>(word >> 16) & 31;
  for (int q = 0; q < 4; ++q) {
    // The decoder's m + (sample << s) is within 2^s of h for the sample
    // (h - m) >> s, the one above it (unless that passes 65535, where the
    // decoder's 16 bits wrap), and the one below when h - m is a multiple of 2^s.
    // A sample 0 that is exact has no neighbour below: its window is 0 alone
    // (the decoder holds what lies under 0 at 0), else the window's middle
    // would lift every unit's lowest height by a step.
    uint8_t lo[64];
    uint8_t hi[64];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        unsigned d = heights[(QuadrantY(q) + y) * stride + QuadrantX(q) + x] - m;
        unsigned sample = d >> s;
        bool multiple = (d & ((1u << s) - 1)) == 0;
        // With s = 2, an offset of 8 gives sample 2 and the window 1 to 3, while 9 gives 2 to 3,
        // since sample 1 would decode to 4, more than 2^s away.
        lo[y * 8 + x] = static_cast<uint8_t>(sample > 0 && multiple ? sample - 1 : sample);
        bool above = sample < 255 && m + ((sample + 1) << s) <= 0xFFFF;
        hi[y * 8 + x] = static_cast<uint8_t>(above && !(sample == 0 && multiple) ? sample + 1 : sample);
      }
    m_pieces.EncodeWindowPlane(lo, hi, 0, out);
  }
}

void CBlockEncoder::PutTypes(const uint8_t* types, int stride, std::vector<uint8_t>& out) const {
  for (int q = 0; q < 4; ++q) {
    uint8_t plane[64];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) plane[y * 8 + x] = types[(QuadrantY(q) + y) * stride + QuadrantX(q) + x];
    // Types get no tolerance, unlike heights, because a neighbouring value would be another class.
    m_pieces.EncodeExactPlane(plane, 0, out);
  }
}

int CBlockEncoder::EncodeHeightUnit(const uint16_t* heights, int stride, std::vector<uint8_t>& out) const {
  std::size_t start = out.size();
  uint32_t word = HeightWord(heights, stride);
  PutWord(word, out);
  PutHeights(heights, stride, word, out);
  return static_cast<int>(out.size() - start);
}

int CBlockEncoder::EncodeTypeUnit(const uint8_t* types, int stride, std::vector<uint8_t>& out) const {
  std::size_t start = out.size();
  PutTypes(types, stride, out);
  return static_cast<int>(out.size() - start);
}

int CBlockEncoder::EncodeCombinedUnit(const uint8_t* rgb, int rgbStride, const uint16_t* heights, int heightStride,
                                      const uint8_t* types, int typeStride, std::vector<uint8_t>& out) const {
  std::size_t start = out.size();
  bool oneType = true;
  for (int y = 0; y < 16 && oneType; ++y)
    for (int x = 0; x < 16; ++x)
      if (types[y * typeStride + x] != types[0]) {
        oneType = false;
        break;
      }
  uint32_t word = HeightWord(heights, heightStride);
  // Bit 31 marks the form with a single type byte. It is free because s is at most 8 and so ends
  // at bit 19.
  PutWord(oneType ? word | 0x80000000u : word, out);
  EncodeColorUnit(rgb, rgbStride, out);
  PutHeights(heights, heightStride, word, out);
  if (oneType)
    out.push_back(types[0]);
  else
    PutTypes(types, typeStride, out);
  return static_cast<int>(out.size() - start);
}

}  // namespace mpt
