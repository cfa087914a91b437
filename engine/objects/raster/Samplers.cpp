#include "engine/objects/raster/Samplers.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>

const int MaskOr[2] = {0, 255};
int hh_lx = -1, hh_ly = -1;

namespace {

// The generation of the sources: it moves on whenever a sampled texture is
// released, so that a buffer freed and another allocated at the same
// address never match the cell cached from the first.
uint64_t g_generation = 1;

// The last cell sampled (its corner in hh_lx, hh_ly): its source and the
// generation it was sampled in, kind of sampler and the four corners'
// channels (blue, green, red, alpha) scaled by 2048.
struct tCellCache {
  const unsigned char* source = nullptr;
  uint64_t generation = 0;
  int kind = -1;
  int c[4][4] = {};  // corner 00, 10, 01, 11; channel b, g, r, a
};
tCellCache g_cell;

inline int Wrap(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}

inline int Clamp(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

// One 16-bit texel's channels, 11-bit fixed point.
inline void Texel16(const unsigned char* pixels, unsigned long pitch, int x, int y, int* out) {
  const uint16_t t = reinterpret_cast<const uint16_t*>(pixels + size_t(y) * pitch)[x];
  out[0] = ((t & 0x1F) * 8) << 11;
  out[1] = (((t >> 5) & 0x1F) * 8) << 11;
  out[2] = (((t >> 10) & 0x1F) * 8) << 11;
  out[3] = MaskOr[t >> 15] << 11;
}

inline uint32_t Blend(const int (&corners)[4][4], int fx, int fy, int channels) {
  uint32_t out = 0;
  for (int ch = 0; ch < channels; ++ch) {
    const int* c = &corners[0][0];
    const int c00 = c[0 * 4 + ch], c10 = c[1 * 4 + ch], c01 = c[2 * 4 + ch], c11 = c[3 * 4 + ch];
    const int top = c00 + (((c10 - c00) * fx) >> 11);
    const int bottom = c01 + (((c11 - c01) * fx) >> 11);
    const int v = (top + (((bottom - top) * fy) >> 11)) >> 11;
    out |= uint32_t(v & 0xFF) << (8 * ch);
  }
  return out;
}

inline bool Cached(const unsigned char* source, int kind, int x, int y) {
  if (g_cell.source == source && g_cell.generation == g_generation && g_cell.kind == kind && hh_lx == x && hh_ly == y)
    return true;
  g_cell.source = source;
  g_cell.generation = g_generation;
  g_cell.kind = kind;
  hh_lx = x;
  hh_ly = y;
  return false;
}

// The kinds of cell in the cache.
enum { kCell16 = 0, kCell16Surface = 1, kCellTile = 2, kCell16Clamped = 3 };

// Corners (x0, y0) and the next column and row, wrapped round the texture or,
// for kCell16Clamped, held at its border; the fractions from X and Y.
uint32_t Sample16(const unsigned char* pixels, int kind, int x0, int y0, double X, double Y, int w, int h,
                  unsigned long pitch) {
  const int fx = static_cast<int>(X * 2048.0) & 0x7FF;
  const int fy = static_cast<int>(Y * 2048.0) & 0x7FF;
  const bool clamp = kind == kCell16Clamped;
  // A held cell is keyed by its unclamped corner: the cells either side of
  // the border hold different texels.
  const int ax = clamp ? Clamp(x0, w) : Wrap(x0, w), ay = clamp ? Clamp(y0, h) : Wrap(y0, h);
  if (!Cached(pixels, kind, clamp ? x0 : ax, clamp ? y0 : ay)) {
    const int bx = clamp ? Clamp(x0 + 1, w) : Wrap(x0 + 1, w), by = clamp ? Clamp(y0 + 1, h) : Wrap(y0 + 1, h);
    Texel16(pixels, pitch, ax, ay, g_cell.c[0]);
    Texel16(pixels, pitch, bx, ay, g_cell.c[1]);
    Texel16(pixels, pitch, ax, by, g_cell.c[2]);
    Texel16(pixels, pitch, bx, by, g_cell.c[3]);
  }
  return Blend(g_cell.c, fx, fy, 4);
}

}  // namespace

void ResetSamplerCache() {
  ++g_generation;
  g_cell = tCellCache{};
  hh_lx = hh_ly = -1;
}

void SamplerSourceReleased() { ResetSamplerCache(); }

uint32_t SAMPLER_16(const unsigned char* pixels, double x, double y, int width, int height, unsigned long pitch) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  const double X = x + width - 0.5, Y = y + height - 0.5;
  return Sample16(pixels, kCell16, static_cast<int>(X), static_cast<int>(Y), X, Y, width, height, pitch);
}

uint32_t SAMPLER_16_Clamped(const unsigned char* pixels, double x, double y, int width, int height,
                            unsigned long pitch) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  // NaN becomes 0 as well.
  x = x > 0 ? std::min(x, double(width)) : 0.0;
  y = y > 0 ? std::min(y, double(height)) : 0.0;
  // The same fractions as the repeating sampler; the corner is one texture
  // size back, -1 .. size - 1.
  const double X = x + width - 0.5, Y = y + height - 0.5;
  return Sample16(pixels, kCell16Clamped, static_cast<int>(X) - width, static_cast<int>(Y) - height, X, Y, width,
                  height, pitch);
}

uint32_t SAMPLER_16b(const unsigned char* pixels, int xs, int ys, double x, double y, int width, int height,
                     unsigned long pitch) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  return Sample16(pixels, kCell16Surface, xs, ys, x + width - 0.5, y + height - 0.5, width, height, pitch);
}

uint32_t BlendTexels16(const uint16_t corners[4], int fx, int fy) {
  int c[4][4];
  for (int k = 0; k < 4; ++k) Texel16(reinterpret_cast<const unsigned char*>(&corners[k]), 0, 0, 0, c[k]);
  return Blend(c, fx & 0x7FF, fy & 0x7FF, 4);
}

uint32_t SAMPLER(const unsigned char* tile, double x, double y) {
  if (tile == nullptr) return 0;
  const int cx = Wrap(static_cast<int>(x), 256), cy = Wrap(static_cast<int>(y), 256);
  const unsigned char* p = tile + 3 * (size_t(cy) * 256 + size_t(cx));
  if (cx == 255 || cy == 255) return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  if (!Cached(tile, kCellTile, cx, cy)) {
    const unsigned char* q[4] = {p, p + 3, p + 3 * 256, p + 3 * 257};
    for (int k = 0; k < 4; ++k) {
      for (int ch = 0; ch < 3; ++ch) g_cell.c[k][ch] = q[k][ch] << 11;
      g_cell.c[k][3] = 0;
    }
  }
  return Blend(g_cell.c, static_cast<int>(x * 2048.0) & 0x7FF, static_cast<int>(y * 2048.0) & 0x7FF, 3);
}

float NoNullValue() {
  const uint32_t bits = 0x7FC0DEADu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

float NullValue = NoNullValue();

float SAMPLER_H(const float* tile, double x, double y) {
  if (tile == nullptr) return NullValue;
  const int cx = Wrap(static_cast<int>(x), 256), cy = Wrap(static_cast<int>(y), 256);
  const float* p = tile + size_t(cy) * 256 + size_t(cx);
  if (cx == 255 || cy == 255) return *p;
  const float c00 = p[0], c10 = p[1], c01 = p[256], c11 = p[257];
  for (const float c : {c00, c10, c01, c11})
    if (std::memcmp(&c, &NullValue, sizeof c) == 0) return NullValue;
  const float fx = static_cast<float>(std::fmod(x, 1.0)), fy = static_cast<float>(std::fmod(y, 1.0));
  const float top = c00 + fx * (c10 - c00);
  const float bottom = c01 + fx * (c11 - c01);
  return top + fy * (bottom - top);
}
