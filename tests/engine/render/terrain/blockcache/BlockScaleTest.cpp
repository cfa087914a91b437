// The enlargement resamplers against references written from their
// definitions: CalculateStart over a table, and scale_color and scale_height
// one, six, seven and nine levels down, with and without sub-sample offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ios>
#include <random>
#include <vector>

#include "engine/render/terrain/blockcache/BlockScale.h"

namespace {

struct tStartRow {
  int bx, by, log2Size, i, sx, sy;
};

TEST(BlockScale, CalculateStartFollowsItsFormula) {
  const tStartRow rows[] = {
      {0, 0, 6, 1, 0, 0},     {1, 1, 6, 1, 32, 32},  {3, 2, 6, 2, 48, 32},   {5, 7, 5, 3, 20, 28},
      {63, 1, 6, 6, 63, 1},   {65, 2, 6, 7, 32, 1},  {127, 255, 6, 7, 63, 63}, {300, 9, 5, 8, 5, 1},
      {1023, 0, 5, 10, 31, 0}, {6, 6, 5, 0, 0, 0},
  };
  for (const tStartRow& r : rows) {
    // r = b mod 2^i; r << (log2Size - i), or r / 2^(i - log2Size) truncated.
    int sx = -1, sy = -1;
    CalculateStart(r.bx, r.by, r.log2Size, r.i, &sx, &sy);
    EXPECT_EQ(sx, r.sx) << r.bx << " " << r.i;
    EXPECT_EQ(sy, r.sy) << r.by << " " << r.i;
  }
}

// The output pixel (row, col) of a 2^i enlargement, computed directly from
// its position: source sample and fraction in 1/2048 steps.
uint32_t ReferenceColour(const std::vector<uint32_t>& src, int i, float fx, float fy, int row, int col) {
  const int step = 2048 >> i;
  const int ph = static_cast<int>(2048 * fx) + col * step, pv = static_cast<int>(2048 * fy) + row * step;
  const int c = ph / 2048, h = ph % 2048, r = pv / 2048, v = pv % 2048;
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    auto at = [&](int rr, int cc) { return static_cast<int>((src[size_t(rr * 64 + cc)] >> (8 * k)) & 0xFF); };
    const int top = at(r, c) * 2048 + (at(r, c + 1) - at(r, c)) * h;
    const int bottom = at(r + 1, c) * 2048 + (at(r + 1, c + 1) - at(r + 1, c)) * h;
    out |= uint32_t(((top + (((bottom - top) * v) >> 11)) >> 11) & 0xFF) << (8 * k);
  }
  return out;
}

struct tScaleRow {
  int i;
  float fx, fy;
};

TEST(BlockScale, ColourMatchesTheReferenceAndClearsTheTopByte) {
  std::mt19937 random(7);
  std::vector<uint32_t> src(65 * 65);
  for (uint32_t& p : src) p = random() | 0xFF000000u;  // a top byte the output must not keep
  const tScaleRow rows[] = {{1, 0, 0}, {6, 0, 0}, {7, 0.5f, 0}, {7, 0, 0.5f}, {9, 0.125f, 0.625f}, {9, 0.875f, 0.875f}};
  for (const tScaleRow& r : rows) {
    std::vector<uint32_t> dst(4096, 0xDEADBEEF);
    scale_color(dst.data(), src.data(), r.i, r.fx, r.fy);
    int wrong = 0;
    for (int row = 0; row < 64; ++row)
      for (int col = 0; col < 64; ++col) {
        const uint32_t got = dst[size_t(row * 64 + col)];
        if (got != ReferenceColour(src, r.i, r.fx, r.fy, row, col) || (got >> 24) != 0) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "i = " << r.i << " fx = " << r.fx << " fy = " << r.fy;
  }
}

TEST(BlockScale, HeightsMatchTheReference) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> metres(-100.0f, 3000.0f);
  std::vector<float> src(33 * 33);
  for (float& h : src) h = metres(random);
  const tScaleRow rows[] = {{1, 0, 0}, {5, 0, 0}, {6, 0.5f, 0.5f}, {7, 0.25f, 0.75f}, {9, 0.125f, 0}};
  for (const tScaleRow& r : rows) {
    std::vector<float> dst(1024);
    scale_height(dst.data(), src.data(), r.i, r.fx, r.fy);
    const float step = 1.0f / std::ldexp(1.0f, r.i);
    int wrong = 0;
    float v = r.fy;
    int sr = 0;
    for (int row = 0; row < 32; ++row) {
      float h = r.fx;
      int sc = 0;
      for (int col = 0; col < 32; ++col) {
        const float* s0 = &src[size_t(sr * 32 + sc)];
        const float top = s0[0] + (s0[1] - s0[0]) * h;
        const float bottom = s0[32] + (s0[33] - s0[32]) * h;
        if (dst[size_t(row * 32 + col)] != top + (bottom - top) * v) ++wrong;
        h += step;
        if (h >= 1.0f) h -= 1.0f, ++sc;
      }
      v += step;
      if (v >= 1.0f) v -= 1.0f, ++sr;
    }
    EXPECT_EQ(wrong, 0) << "i = " << r.i;
  }
}

TEST(BlockScale, TexelsExpandByTheirFormat) {
  // Each channel's level shifted to the top of its byte (0x..RRGGBB), so
  // cutting it to its top bits again gives the texel back.
  const struct {
    uint16_t texel;
    bool is555;
    uint32_t expanded;
  } cases[] = {
      {0xFFFF, false, 0x00F8FCF8u}, {0xF800, false, 0x00F80000u}, {0x07E0, false, 0x0000FC00u},
      {0x001F, false, 0x000000F8u}, {0x8410, false, 0x00808080u},  // the middle levels 16, 32, 16
      {0x0821, false, 0x00080408u},                                // the lowest level of each
      {0x7C00, true, 0x00F80000u},  {0x03E0, true, 0x0000F800u},  {0x001F, true, 0x000000F8u},
      {0x4210, true, 0x00808080u},  {0x8000, true, 0u},            // bit 15 is no colour
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandTexel(c.texel, c.is555), c.expanded) << std::hex << c.texel << (c.is555 ? " 5-5-5" : " 5-6-5");
  }
}

}  // namespace
