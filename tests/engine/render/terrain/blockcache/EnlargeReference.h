// References for enlarged blocks, written from the resampling's definition
// rather than from the cache's code: each output sample is the bilinear blend
// of the source samples around its position (colour at texel centres,
// heights on the grid's samples, in floats).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace cachetest {

// The bytes blue, green, red of a 5-6-5 texel, each component in the top
// bits of its byte.
inline uint32_t Bytes565(uint16_t t) {
  const uint32_t r = (t >> 11) & 0x1F, g = (t >> 5) & 0x3F, b = t & 0x1F;
  return (b << 3) | (g << 2) << 8 | (r << 3) << 16;
}

// What an enlargement by 2^i of the area at (sx + fx, sy + fy) of a grid
// must give: each output sample is the bilinear blend at its position, the
// samples past the area repeating its last row and column unless the grid
// holds them. side: the grid's side (64 colour, 32 heights); out: side
// values per row.
template <class T, class Blend>
std::vector<T> Reference(int side, int i, int sx, int sy, float fx, float fy, const std::function<T(int, int)>& at,
                         Blend blend) {
  const int n = std::max(side >> i, 1);
  const int lastCol = sx + n < side ? n : n - 1, lastRow = sy + n < side ? n : n - 1;
  auto work = [&](int r, int c) { return at(sy + std::min(r, lastRow), sx + std::min(c, lastCol)); };
  std::vector<T> out(size_t(side) * side);
  const double step = std::ldexp(1.0, -i);
  for (int row = 0; row < side; ++row)
    for (int col = 0; col < side; ++col) {
      const double ph = fx + col * step, pv = fy + row * step;
      const int c = int(std::floor(ph)), r = int(std::floor(pv));
      out[size_t(row * side + col)] = blend(work(r, c), work(r, c + 1), work(r + 1, c), work(r + 1, c + 1),
                                            ph - c, pv - r);
    }
  return out;
}

// What an enlarged block's colour must be: the level's textures as drawn,
// texel centres at pixel centres, bilinear, from the source's texels into
// its neighbours'. texel(r, c) is the 5-6-5 texel at row r and column c of
// the source, each from -1 to 64 (-1 and 64: the neighbours' texels next to
// the source). Pixel k of a block i levels down, (ox, oy) blocks of its
// level from the source's first, has its centre at source texel
// (o 64 + k + 1/2) / 2^i - 1/2.
inline std::vector<uint32_t> ReferenceColourCentred(const std::function<uint16_t(int, int)>& texel, int i,
                                                    int64_t ox, int64_t oy) {
  auto place = [i](int64_t o, int k, int* first, float* weight) {
    const double p = std::clamp((double(o) * 64 + k + 0.5) * std::ldexp(1.0, -i) - 0.5, -1.0, 64.0);
    *first = std::min(int(std::floor(p)), 63);
    *weight = float(p - *first);
  };
  std::vector<uint32_t> out(4096);
  for (int row = 0; row < 64; ++row)
    for (int col = 0; col < 64; ++col) {
      int c = 0, r = 0;
      float h = 0, v = 0;
      place(ox, col, &c, &h);
      place(oy, row, &r, &v);
      uint32_t pixel = 0;
      for (int k = 0; k < 3; ++k) {
        auto at = [&](int rr, int cc) { return float((Bytes565(texel(rr, cc)) >> (8 * k)) & 0xFF); };
        const float top = at(r, c) + (at(r, c + 1) - at(r, c)) * h;
        const float bottom = at(r + 1, c) + (at(r + 1, c + 1) - at(r + 1, c)) * h;
        pixel |= uint32_t(int(top + (bottom - top) * v + 0.5f) & 0xFF) << (8 * k);
      }
      out[size_t(row * 64 + col)] = pixel;
    }
  return out;
}

// The same for a source without neighbours: its edge texels stand for
// theirs, as a texture is clamped at its edge.
inline std::vector<uint32_t> ReferenceColourCentred(const uint16_t* texels, int i, int64_t ox, int64_t oy) {
  return ReferenceColourCentred(
      [texels](int r, int c) { return texels[std::clamp(r, 0, 63) * 64 + std::clamp(c, 0, 63)]; }, i, ox, oy);
}

inline std::vector<float> ReferenceHeights(const std::function<float(int, int)>& at, int i, int sx, int sy, float fx,
                                    float fy) {
  return Reference<float>(32, i, sx, sy, fx, fy, at, [](float a, float b, float a2, float b2, double h, double v) {
    const float top = a + (b - a) * float(h), bottom = a2 + (b2 - a2) * float(h);
    return top + (bottom - top) * float(v);
  });
}

}  // namespace cachetest
