// The pixel fillers and the 11-bit samplers: the type-byte and blending rules
// of each filler as a table of cases, the samplers against a double-precision
// bilinear reference, the cell cache across two textures, the contour bands,
// and the longitude and colour helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/objects/raster/PixelFillers.h"
#include "engine/objects/raster/Samplers.h"

namespace {

constexpr uint16_t Texel(int r5, int g5, int b5, bool opaque) {
  return uint16_t((opaque ? 0x8000 : 0) | r5 << 10 | g5 << 5 | b5);
}

// A texture of one or more surfaces of 16-bit texels, laid out row by row.
class CFakeTexels : public ITexelSurfaces {
 public:
  CFakeTexels(int width, int height, int across = 1, int down = 1)
      : m_w(width), m_h(height), m_across(across), m_down(down),
        m_surfaces(size_t(across * down), std::vector<uint16_t>(size_t(width * height), 0)) {}
  int GetSurfacesX() const override { return m_across; }
  int GetSurfacesY() const override { return m_down; }
  void GetUV(int, int, double* u0, double* u1, double* v0, double* v1, double* w, double* h) const override {
    *u0 = *v0 = 0;
    *u1 = *v1 = 1;
    *w = m_w;
    *h = m_h;
  }
  int GetBuffer(unsigned char** pixels, unsigned long* pitch, int i) override {
    if (i < 0 || i >= m_across * m_down) return -1;
    ++locks;
    *pixels = reinterpret_cast<unsigned char*>(m_surfaces[size_t(i)].data());
    *pitch = static_cast<unsigned long>(m_w * 2);
    return 0;
  }
  int ReleaseBuffer(int) override {
    ++releases;
    return 0;
  }
  uint16_t& At(int surface, int x, int y) { return m_surfaces[size_t(surface)][size_t(y * m_w + x)]; }
  unsigned char* Bytes(int surface = 0) { return reinterpret_cast<unsigned char*>(m_surfaces[size_t(surface)].data()); }
  int locks = 0, releases = 0;

 private:
  int m_w, m_h, m_across, m_down;
  std::vector<std::vector<uint16_t>> m_surfaces;
};

// A texture record over a fake texture: one texel per finest pixel at level
// 0 (point sampling) unless the scale is given.
struct tTextured {
  tdTodaySetting setting;
  tTextureMapping mapping;
  tTextureDrawParam param;
  tTextured(ITexelSurfaces* texture, int w, int h, uint32_t colour, double scale = 1.0) {
    mapping.m_nWidth = w;
    mapping.m_nHeight = h;
    mapping.m_dScaleX = mapping.m_dScaleY = scale;
    param.setting = &setting;
    param.mapping = &mapping;
    param.texture = texture;
    param.colour = colour;
  }
};

struct tFillerCase {
  std::string name;
  std::function<uint32_t()> run;  // paints one pixel, returns it
  uint32_t expected;
};

std::string CaseName(const testing::TestParamInfo<tFillerCase>& info) { return info.param.name; }

uint32_t PaintColour(uint32_t pixel, uint32_t colour) {
  tColorDrawParam p;
  p.colour = colour;
  FillPixel_Color(&pixel, nullptr, 1, 0, 0, &p);
  return pixel;
}

uint32_t PaintPointTexel(uint32_t pixel, uint16_t texel, uint32_t colour) {
  CFakeTexels t(4, 4);
  t.At(0, 0, 0) = texel;
  tTextured r(&t, 4, 4, colour);
  FillPixel_Texture(&pixel, nullptr, 1, 0, 0, &r.param);
  return pixel;
}

// A 2 x 2 texture sampled bilinearly (a quarter texel per block pixel) at
// the centre of its four texels.
uint32_t PaintBilinear(uint32_t pixel, uint16_t texel, uint16_t other, uint32_t colour) {
  ResetSamplerCache();
  CFakeTexels t(2, 2);
  t.At(0, 0, 0) = texel;
  t.At(0, 1, 0) = other;
  t.At(0, 0, 1) = other;
  t.At(0, 1, 1) = other;
  tTextured r(&t, 2, 2, colour, 0.25);
  r.mapping.m_dOriginX = r.mapping.m_dOriginY = -4.0;  // texel position 1, 1: between all four centres
  FillPixel_Texture(&pixel, nullptr, 1, 0, 0, &r.param);
  return pixel;
}

uint32_t PaintHole(uint32_t pixel, uint32_t value) {
  tHoleDrawParam p;
  p.value = value;
  FillPixel_Alpha(&pixel, nullptr, 1, 0, 0, &p);
  return pixel;
}

class FillerCases : public testing::TestWithParam<tFillerCase> {};

TEST_P(FillerCases, PaintsThePixelAsItsRulesSay) { EXPECT_EQ(GetParam().run(), GetParam().expected) << std::hex; }

const uint32_t kGrey = 0xAA808080u;
const uint16_t kRedTexel = Texel(31, 0, 0, true);

INSTANTIATE_TEST_SUITE_P(
    TypeByteAndBlending, FillerCases,
    testing::Values(
        tFillerCase{"ColourAlpha0KeepsRgbClearsType", [] { return PaintColour(0xAA123456u, 0x00FFFFFFu); },
                    0x00123456u},
        tFillerCase{"ColourOpaqueWritesRgbClearsType", [] { return PaintColour(kGrey, 0xFF102030u); }, 0x00102030u},
        tFillerCase{"ColourHalfBlendsOver256", [] { return PaintColour(0x00000000u, 0x80FF0000u); }, 0x007F0000u},
        tFillerCase{"TextureOpaqueWritesTexelClearsType", [] { return PaintPointTexel(kGrey, kRedTexel, 0xFF000000u); },
                    0x00F80000u},
        tFillerCase{"TextureOpacity127MixesEvenly", [] { return PaintPointTexel(kGrey, kRedTexel, 0x7F000000u); },
                    0x00404040u + (31u << 18)},
        tFillerCase{"TextureOtherOpacityKeepsType", [] { return PaintPointTexel(kGrey, kRedTexel, 0x40000000u); },
                    0xAA000000u | ((0xF8u * 0x40 + 0x80u * (255 - 0x40)) >> 8) << 16 |
                        ((0x80u * (255 - 0x40)) >> 8) << 8 | ((0x80u * (255 - 0x40)) >> 8)},
        tFillerCase{"TransparentTexelLeavesPixel",
                    [] { return PaintPointTexel(kGrey, Texel(31, 31, 31, false), 0xFF000000u); }, kGrey},
        tFillerCase{"BilinearAlphaBelowHalfNotDrawn",
                    [] { return PaintBilinear(kGrey, kRedTexel, Texel(0, 0, 31, false), 0xFF000000u); }, kGrey},
        tFillerCase{"BilinearOpaqueTypeTakesInterpolatedAlpha",
                    [] { return PaintBilinear(kGrey, kRedTexel, Texel(31, 0, 0, true), 0xFF000000u); }, 0xFFF80000u},
        tFillerCase{"BilinearThreeQuartersOpaqueDrawsWithThatAlpha",
                    [] { return PaintBilinear(kGrey, Texel(0, 0, 0, false), kRedTexel, 0xFF000000u); },
                    (0xBFu << 24) | (0xBAu << 16)},
        tFillerCase{"HoleClearsType", [] { return PaintHole(0xFF336699u, 0); }, 0x00336699u},
        tFillerCase{"HoleAndsTypeWithItsValue", [] { return PaintHole(0xF0336699u, 0x3C); }, 0x30336699u}),
    CaseName);

// ---- Samplers ----
// The references interpolate in double precision with the samplers' 11-bit
// fractions; the samplers truncate, so they may lie up to one step below.

double Channel16(uint16_t t, int ch) {
  if (ch == 3) return (t & 0x8000) ? 255.0 : 0.0;
  return double(((t >> (5 * ch)) & 0x1F) * 8);
}

TEST(Samplers, SixteenBitBilinearIsWithinOneStepOfADoubleReference) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20; ++trial) {
    const int w = 1 + int(rng() % 17), h = 1 + int(rng() % 13);
    CFakeTexels t(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t.At(0, x, y) = uint16_t(rng());
    std::uniform_real_distribution<double> px(0, w), py(0, h);
    for (int s = 0; s < 200; ++s) {
      const double x = px(rng), y = py(rng);
      const uint32_t c = SAMPLER_16(t.Bytes(), x, y, w, h, unsigned(2 * w));
      const double X = x + w - 0.5, Y = y + h - 0.5;
      const int x0 = int(X), y0 = int(Y);
      // The fractions as the sampler takes them: 11 bits.
      const double fx = double(int(X * 2048) & 0x7FF) / 2048, fy = double(int(Y * 2048) & 0x7FF) / 2048;
      const uint16_t c00 = t.At(0, x0 % w, y0 % h), c10 = t.At(0, (x0 + 1) % w, y0 % h);
      const uint16_t c01 = t.At(0, x0 % w, (y0 + 1) % h), c11 = t.At(0, (x0 + 1) % w, (y0 + 1) % h);
      for (int ch = 0; ch < 4; ++ch) {
        const double top = Channel16(c00, ch) + (Channel16(c10, ch) - Channel16(c00, ch)) * fx;
        const double bottom = Channel16(c01, ch) + (Channel16(c11, ch) - Channel16(c01, ch)) * fx;
        const double want = top + (bottom - top) * fy;
        EXPECT_NEAR(double((c >> (8 * ch)) & 0xFF), want, 1.0) << "at " << x << ", " << y << " channel " << ch;
      }
    }
  }
}

TEST(Samplers, TileBilinearIsWithinOneStepOfADoubleReference) {
  std::mt19937 rng(11);
  std::vector<unsigned char> tile(256 * 256 * 3);
  for (auto& b : tile) b = static_cast<unsigned char>(rng());
  std::uniform_real_distribution<double> pos(0, 256);
  for (int s = 0; s < 2000; ++s) {
    const double x = pos(rng), y = pos(rng);
    const int cx = int(x), cy = int(y);
    const uint32_t c = SAMPLER(tile.data(), x, y);
    auto at = [&](int u, int v, int ch) { return double(tile[size_t(3 * (v * 256 + u) + ch)]); };
    for (int ch = 0; ch < 3; ++ch) {
      double want = at(cx, cy, ch);
      if (cx < 255 && cy < 255) {
        const double fx = double(int(x * 2048) & 0x7FF) / 2048, fy = double(int(y * 2048) & 0x7FF) / 2048;
        const double top = at(cx, cy, ch) + (at(cx + 1, cy, ch) - at(cx, cy, ch)) * fx;
        const double bottom = at(cx, cy + 1, ch) + (at(cx + 1, cy + 1, ch) - at(cx, cy + 1, ch)) * fx;
        want = top + (bottom - top) * fy;
      }
      EXPECT_NEAR(double((c >> (8 * ch)) & 0xFF), want, 1.0) << "at " << x << ", " << y;
    }
    EXPECT_EQ(c >> 24, 0u);
  }
}

TEST(Samplers, TwoTexturesWithTheSameCellGiveTheirOwnColours) {
  ResetSamplerCache();
  CFakeTexels red(4, 4), blue(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      red.At(0, x, y) = Texel(31, 0, 0, true);
      blue.At(0, x, y) = Texel(0, 0, 31, true);
    }
  EXPECT_EQ(SAMPLER_16(red.Bytes(), 1.7, 1.2, 4, 4, 8), 0xFFF80000u);
  EXPECT_EQ(SAMPLER_16(blue.Bytes(), 1.7, 1.2, 4, 4, 8), 0xFF0000F8u);

  std::vector<unsigned char> a(256 * 256 * 3, 0x11), b(256 * 256 * 3, 0x77);
  EXPECT_EQ(SAMPLER(a.data(), 5.5, 9.5), 0x111111u);
  EXPECT_EQ(SAMPLER(b.data(), 5.5, 9.5), 0x777777u);

  // Through the filler: two spans over the same cells of two textures.
  uint32_t first = 0, second = 0;
  tTextured r1(&red, 4, 4, 0xFF000000u, 0.25), r2(&blue, 4, 4, 0xFF000000u, 0.25);
  FillPixel_Texture(&first, nullptr, 1, 5, 5, &r1.param);
  FillPixel_Texture(&second, nullptr, 1, 5, 5, &r2.param);
  EXPECT_EQ(first & 0xFFFFFF, 0xF80000u);
  EXPECT_EQ(second & 0xFFFFFF, 0x0000F8u);
}

// A texture released and another made at the same address (here the same
// buffer given new texels) never reuses the cached corners of the first.
TEST(Samplers, ATextureAtAReleasedOnesAddressGivesItsOwnColours) {
  ResetSamplerCache();
  CFakeTexels t(4, 4);
  std::vector<unsigned char> tile(256 * 256 * 3, 0x11);
  const auto paint = [&](bool red) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) t.At(0, x, y) = red ? Texel(31, 0, 0, true) : Texel(0, 0, 31, true);
  };
  paint(true);
  EXPECT_EQ(SAMPLER_16(t.Bytes(), 1.7, 1.2, 4, 4, 8), 0xFFF80000u);
  EXPECT_EQ(SAMPLER_16_Clamped(t.Bytes(), 1.7, 1.2, 4, 4, 8), 0xFFF80000u);
  EXPECT_EQ(SAMPLER(tile.data(), 5.5, 9.5), 0x111111u);
  SamplerSourceReleased();
  paint(false);
  std::fill(tile.begin(), tile.end(), 0x77);
  EXPECT_EQ(SAMPLER_16(t.Bytes(), 1.7, 1.2, 4, 4, 8), 0xFF0000F8u);
  SamplerSourceReleased();
  EXPECT_EQ(SAMPLER_16_Clamped(t.Bytes(), 1.7, 1.2, 4, 4, 8), 0xFF0000F8u);
  SamplerSourceReleased();
  EXPECT_EQ(SAMPLER(tile.data(), 5.5, 9.5), 0x777777u);
}

TEST(Samplers, SurfaceSamplerWrapsWithinItsSurface) {
  ResetSamplerCache();
  CFakeTexels t(2, 2);
  t.At(0, 0, 0) = Texel(31, 0, 0, true);
  t.At(0, 1, 0) = Texel(0, 31, 0, true);
  t.At(0, 0, 1) = Texel(0, 0, 31, true);
  t.At(0, 1, 1) = Texel(31, 31, 31, true);
  // Cell corner (1, 1) wraps to (0, 0) for its next column and row.
  const uint32_t c = SAMPLER_16b(t.Bytes(), 1, 1, 1.5, 1.5, 2, 2, 4);
  EXPECT_EQ(c, 0xFFF8F8F8u);
}

TEST(Fillers, BigTextureReadsEachTexelFromItsSurface) {
  // Two surfaces of 2 x 2 across: texture 4 x 2, one texel per pixel.
  CFakeTexels t(2, 2, 2, 1);
  t.At(0, 0, 0) = t.At(0, 1, 0) = Texel(31, 0, 0, true);
  t.At(1, 0, 0) = t.At(1, 1, 0) = Texel(0, 31, 0, true);
  tTextured r(&t, 4, 2, 0xFF000000u);
  uint32_t row[6] = {};
  FillPixel_TextureBig(row, nullptr, 6, 0, 0, &r.param);
  const uint32_t want[6] = {0xF80000, 0xF80000, 0x00F800, 0x00F800, 0xF80000, 0xF80000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row[i], want[i]) << i;
  EXPECT_EQ(t.locks, t.releases);
  EXPECT_EQ(t.locks, 2);  // each surface once for the span
}

// A texture of four surfaces of 2 x 2, black but for the four texels around
// the point where the surfaces meet, sampled bilinearly right there: each
// corner comes from its own surface.
TEST(Fillers, BigTextureBlendsTheFourSurfacesMeetingAtACorner) {
  ResetSamplerCache();
  CFakeTexels t(2, 2, 2, 2);
  const uint16_t black = Texel(0, 0, 0, true);
  for (int s = 0; s < 4; ++s)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) t.At(s, x, y) = black;
  t.At(0, 1, 1) = Texel(31, 0, 0, true);
  t.At(1, 0, 1) = Texel(0, 31, 0, true);
  t.At(2, 1, 0) = Texel(0, 0, 31, true);
  t.At(3, 0, 0) = Texel(31, 31, 31, true);
  tTextured r(&t, 4, 4, 0xFF000000u, 0.25);
  r.mapping.m_dOriginX = r.mapping.m_dOriginY = -8.0;  // texel position 2, 2
  r.mapping.m_bClampEdges = true;
  uint32_t pixel = kGrey;
  FillPixel_TextureBig(&pixel, nullptr, 1, 0, 0, &r.param);
  EXPECT_EQ(pixel & 0xFFFFFFu, 0x7C7C7Cu) << std::hex << pixel;
  EXPECT_EQ(t.locks, 4);
  EXPECT_EQ(t.releases, 4);
}

// A texture one row of four texels (red, green, white, blue) walked from
// texel position x: the first pixel painted. A stretched image holds its
// border texels; a repeated one wraps round to the far side. Cut into two
// surfaces, the cell between texels 1 and 2 blends across the seam.
struct tEdgeCase {
  std::string name;
  bool big;      // through the filler of textures in several surfaces
  double scale;  // texels per block pixel: 1 point samples, 0.25 interpolates
  double x;
  bool clamp;
  uint32_t expected;
};

class ImageEdges : public testing::TestWithParam<tEdgeCase> {};

TEST_P(ImageEdges, FirstPixelHasTheExpectedColour) {
  const tEdgeCase& c = GetParam();
  ResetSamplerCache();
  CFakeTexels one(4, 1), two(2, 1, 2, 1);
  CFakeTexels& t = c.big ? two : one;
  const uint16_t texels[4] = {Texel(31, 0, 0, true), Texel(0, 31, 0, true), Texel(31, 31, 31, true),
                              Texel(0, 0, 31, true)};
  for (int x = 0; x < 4; ++x) (c.big ? t.At(x / 2, x % 2, 0) : t.At(0, x, 0)) = texels[x];
  tTextured r(&t, 4, 1, 0xFF000000u, c.scale);
  r.mapping.m_dOriginX = -c.x / c.scale;
  r.mapping.m_bClampEdges = c.clamp;
  uint32_t pixel = kGrey;
  (c.big ? FillPixel_TextureBig : FillPixel_Texture)(&pixel, nullptr, 1, 0, 0, &r.param);
  EXPECT_EQ(pixel & 0xFFFFFFu, c.expected) << std::hex << pixel;
}

INSTANTIATE_TEST_SUITE_P(
    StretchedHoldsRepeatedWraps, ImageEdges,
    testing::Values(
        tEdgeCase{"StretchedInterpolatedNearLeftEdgeIsTheEdgeTexel", false, 0.25, 0.1, true, 0xF80000u},
        tEdgeCase{"StretchedInterpolatedNearRightEdgeIsTheEdgeTexel", false, 0.25, 3.9, true, 0x0000F8u},
        tEdgeCase{"StretchedInterpolatedJustOutsideIsTheNearEdge", false, 0.25, -0.2, true, 0xF80000u},
        tEdgeCase{"StretchedInterpolatedInsideStillBlends", false, 0.25, 1.0, true, 0x7C7C00u},
        tEdgeCase{"RepeatedInterpolatedNearLeftEdgeBlendsWithTheRight", false, 0.25, 0.1, false, 0x940063u},
        tEdgeCase{"StretchedPointJustOutsideIsTheNearEdge", false, 1.0, -0.25, true, 0xF80000u},
        tEdgeCase{"RepeatedPointJustOutsideWrapsToTheFarSide", false, 1.0, -0.25, false, 0x0000F8u},
        tEdgeCase{"StretchedBigPointJustOutsideIsTheNearEdge", true, 1.0, -0.25, true, 0xF80000u},
        tEdgeCase{"StretchedBigPointAtTheFarEdgeIsTheFarTexel", true, 1.0, 4.0, true, 0x0000F8u},
        tEdgeCase{"RepeatedBigPointJustOutsideWrapsToTheFarSide", true, 1.0, -0.25, false, 0x0000F8u},
        tEdgeCase{"StretchedBigInterpolatedAcrossTheSeamBlendsBothSurfaces", true, 0.25, 2.0, true, 0x7CF87Cu},
        tEdgeCase{"RepeatedBigInterpolatedAcrossTheSeamBlendsBothSurfaces", true, 0.25, 2.0, false, 0x7CF87Cu},
        tEdgeCase{"StretchedBigInterpolatedNearLeftEdgeIsTheEdgeTexel", true, 0.25, 0.1, true, 0xF80000u},
        tEdgeCase{"StretchedBigInterpolatedNearRightEdgeIsTheEdgeTexel", true, 0.25, 3.9, true, 0x0000F8u},
        tEdgeCase{"StretchedBigInterpolatedJustOutsideIsTheNearEdge", true, 0.25, -0.2, true, 0xF80000u},
        tEdgeCase{"RepeatedBigInterpolatedNearLeftEdgeBlendsWithTheRight", true, 0.25, 0.1, false, 0x940063u}),
    [](const testing::TestParamInfo<tEdgeCase>& info) { return info.param.name; });

TEST(Fillers, TexturedFillersDrawNothingWithoutATexture) {
  tTextured r(nullptr, 4, 4, 0xFF000000u);
  uint32_t pixel = kGrey;
  FillPixel_Texture(&pixel, nullptr, 1, 0, 0, &r.param);
  FillPixel_TextureBig(&pixel, nullptr, 1, 0, 0, &r.param);
  EXPECT_EQ(pixel, kGrey);
}

// ---- Gradients ----

class CFixedTable : public IPseudoColourTable {
 public:
  CFixedTable() : m_colours(32768) {
    for (int i = 0; i < 32768; ++i) m_colours[size_t(i)] = uint32_t(i);
  }
  const uint32_t* GetPesaduData() override { return m_colours.data(); }

 private:
  std::vector<uint32_t> m_colours;
};

TEST(Fillers, GradientBandBoundaryBelongsToTheUpperBand) {
  // Interval 10 units, offset 0: bands change at every multiple of 10. A
  // pixel at height 9 next to 10 lies on a line; 10 next to 11 does not.
  std::vector<uint32_t> colours(kBlockPixels, 0);
  std::vector<uint16_t> heights(kBlockPixels, 0);
  for (int k = 0; k < kBlockSide; ++k)
    for (int c = 0; c < kBlockSide; ++c) heights[size_t(k * kBlockSide + c)] = uint16_t(c);  // rises to the right
  tGradDrawParam p;
  p.m_fInterval = 10;
  p.m_fOffset = 0;
  p.m_dwLineColor = 0xFF00FF00u;
  for (int k = 0; k < kBlockSide; ++k)
    FillPixel_Grad(colours.data() + k * kBlockSide, heights.data() + k * kBlockSide, kBlockSide, 0, k, &p);
  const int row = 10;
  for (int c = 0; c < kBlockSide - 1; ++c) {
    const bool line = (c + 1) % 10 == 0;  // its right neighbour starts the next band
    EXPECT_EQ(colours[size_t(row * kBlockSide + c)], line ? 0xFF00FF00u : 0u) << "column " << c;
  }
  // The last column extrapolates: 63 continues to 64, a new band.
  EXPECT_EQ(colours[size_t(row * kBlockSide + 63)], 0u);
}

TEST(Fillers, GradientTableByHeightAndOpacity) {
  CFixedTable table;
  std::vector<uint16_t> heights(kBlockPixels, 100);
  tGradDrawParam p;
  p.m_bContours = 0;
  p.m_pPesadu = &table;
  p.m_fIndexScale = 2;
  p.m_fIndexOffset = 5;
  uint32_t pixel = 0xFF000000u;
  FillPixel_Grad(&pixel, heights.data(), 1, 0, 0, &p);
  EXPECT_EQ(pixel, 205u);  // index 100 x 2 + 5, type byte 0
  p.m_nOpacity = 0;
  pixel = kGrey;
  FillPixel_Grad(&pixel, heights.data(), 1, 0, 0, &p);
  EXPECT_EQ(pixel, kGrey);
  heights[0] = 65535;  // far beyond the table: the last entry
  p.m_nOpacity = 255;
  FillPixel_Grad(&pixel, heights.data(), 1, 0, 0, &p);
  EXPECT_EQ(pixel, 32767u);
}

// Opacity 127 mixes table colour and pixel evenly and clears the type byte;
// any other opacity below 255 blends by it and keeps the type byte.
TEST(Fillers, GradientTableAtHalfOpacityMixesEvenly) {
  CFixedTable table;
  std::vector<uint16_t> heights(kBlockPixels, 100);
  tGradDrawParam p;
  p.m_bContours = 0;
  p.m_pPesadu = &table;
  p.m_fIndexScale = 2;
  p.m_fIndexOffset = 5;  // entry 205: blue 205, alpha 0
  const struct {
    int opacity;
    uint32_t expected;
  } cases[] = {{127, 0x001020E5u}, {128, 0xAB0F1FE5u}, {200, 0xAB060DD6u}};
  for (const auto& c : cases) {
    p.m_nOpacity = c.opacity;
    uint32_t pixel = 0xAB2040FFu;
    FillPixel_Grad(&pixel, heights.data(), 1, 0, 0, &p);
    EXPECT_EQ(pixel, c.expected) << std::hex << "opacity " << std::dec << c.opacity;
  }
}

TEST(Fillers, FloatGradientLinesAreTwoPixelsWide) {
  std::vector<float> cells(kFloatBlockSide * kFloatBlockSide);
  for (int y = 0; y < kFloatBlockSide; ++y)
    for (int x = 0; x < kFloatBlockSide; ++x) cells[size_t(y * kFloatBlockSide + x)] = float(x) + 0.5f;
  std::vector<uint32_t> colours(kBlockPixels, 0);
  auto* heights = reinterpret_cast<uint16_t*>(cells.data());
  tGradDrawParam p;
  p.m_fInterval = 4;
  p.m_dwLineColor = 0xFFFFFFFFu;
  const int row = 20;
  FillPixel_Grad_Float(colours.data() + row * kBlockSide, heights + row * kBlockSide, kBlockSide, 0, row, &p);
  for (int c = 0; c < kBlockSide; ++c) {
    const int cell = c / 2;
    const bool line = (cell + 1) % 4 == 0;  // the last cell extrapolates past 32
    EXPECT_EQ(colours[size_t(row * kBlockSide + c)], line ? 0xFFFFFFFFu : 0u) << "column " << c;
  }
}

// ---- Helpers ----

TEST(Helpers, CutLongitudeBringsIntoRange) {
  const double cases[][2] = {{0, 0}, {179, 179}, {181, -179}, {-181, 179}, {540, -180}, {-190, 170}, {360, 0},
                             {-720.5, -0.5}};
  for (const auto& c : cases) EXPECT_NEAR(CutLongitude(c[0]), c[1], 1e-9) << c[0];
}

TEST(Helpers, FixColorScalesAlphaByTheTerrainOpacity) {
  ResetTerrainOpacity();
  EXPECT_EQ(FixColor(0xFF123456u), 0x3FFFFFFFu);  // 255 x 64 >> 8
  g_nTerrainOpacity = 256;
  EXPECT_EQ(FixColor(0x80000000u), 0x80FFFFFFu);
  g_nTerrainOpacity = 1000;
  EXPECT_EQ(FixColor(0xFF000000u), 0xFFFFFFFFu);  // never above 255
  ResetTerrainOpacity();
  EXPECT_EQ(GetFirstBit(12345), 0);
}

}  // namespace
