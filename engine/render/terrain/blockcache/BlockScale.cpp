/*
 * Locates a block inside a coarser one and enlarges the samples there by 2^i. Both enlargers blend
 * along two neighbouring source rows, then between them, stepping through the source by a fraction
 * per output. The work area must already hold one row and column past the covered part.
 */
#include "engine/render/terrain/blockcache/BlockScale.h"

#include <cmath>

void CalculateStart(int bx, int by, int log2Size, int i, int* sx, int* sy) {
  auto start = [&](int b) {
    const int r = i >= 31 ? b : (b & ((1 << i) - 1));
    // With log2Size 5, block 13 at i 2 has remainder 1 and starts at 8; block 100 at i 7 starts at
    // 100 / 4 = 25.
    const int s = log2Size >= i ? r << (log2Size - i) : static_cast<int>(r / std::ldexp(1.0, i - log2Size));
    return s < 0 ? 0 : s;
  };
  *sx = start(bx);
  *sy = start(by);
}

namespace {

constexpr int kOne = 2048;

int Byte(uint32_t p, int k) { return static_cast<int>((p >> (8 * k)) & 0xFF); }

}  // namespace

void scale_color(uint32_t* dst, const uint32_t* src, int i, float fx, float fy) {
  const int step = kOne >> i;
  int v = static_cast<int>(kOne * fy);
  int r = 0;
  for (int row = 0; row < 64; ++row) {
    int h = static_cast<int>(kOne * fx);
    int c = 0;
    const uint32_t* top = src + r * 64;
    const uint32_t* bottom = top + 64;
    for (int col = 0; col < 64; ++col) {
      uint32_t out = 0;
      for (int k = 0; k < 3; ++k) {
        const int a = Byte(top[c], k), b = Byte(top[c + 1], k);
        const int a2 = Byte(bottom[c], k), b2 = Byte(bottom[c + 1], k);
        const int t = a * kOne + (b - a) * h;
        const int u = a2 * kOne + (b2 - a2) * h;
        // Both t and u carry 11 fraction bits. The product stays within 255 * 2048 * 2048, which
        // fits 32 bits.
        const int value = (t + (((u - t) * v) >> 11)) >> 11;
        out |= uint32_t(value & 0xFF) << (8 * k);
      }
      dst[row * 64 + col] = out;
      h += step;
      if (h >= kOne) {
        ++c;
        h &= kOne - 1;
      }
    }
    v += step;
    if (v >= kOne) {
      ++r;
      v &= kOne - 1;
    }
  }
}

void scale_height(float* dst, const float* src, int i, float fx, float fy) {
  const float step = 1.0f / std::ldexp(1.0f, i);
  float v = fy;
  int r = 0;
  for (int row = 0; row < 32; ++row) {
    float h = fx;
    int c = 0;
    const float* s0 = src + r * 32;
    const float* s1 = s0 + 32;
    for (int col = 0; col < 32; ++col) {
      const float top = s0[c] + (s0[c + 1] - s0[c]) * h;
      const float bottom = s1[c] + (s1[c + 1] - s1[c]) * h;
      dst[row * 32 + col] = top + (bottom - top) * v;
      h += step;
      // The step is at most 1, so one move suffices. With i 2 and fx 0, c ends at 7 and reads
      // column 8.
      if (h >= 1.0f) {
        ++c;
        h -= 1.0f;
      }
    }
    v += step;
    if (v >= 1.0f) {
      ++r;
      v -= 1.0f;
    }
  }
}

uint32_t ExpandTexel(uint16_t t, bool is555) {
  // Each channel's level shifted up to the top of its byte: the texture
  // conversion, which cuts a channel to its top bits, gives the same texel
  // back, so an enlarged block keeps its parent's colours.
  const uint32_t blue = (t & 0x1Fu) << 3;
  // Six-bit green 63 becomes 252; five-bit green 31 becomes 248.
  const uint32_t green = is555 ? (t & 0x3E0u) >> 2 : (t & 0x7E0u) >> 3;
  const uint32_t red = is555 ? (t & 0x7C00u) >> 7 : ((t >> 11) & 0x1Fu) << 3;
  return blue | green << 8 | red << 16;
}
