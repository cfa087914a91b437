// The OpenGL texture manager: terrain blocks converted at every depth and
// drawn exact, growing the terrain set, textures from image rectangles at
// every source and texture depth, read-back as 16-bit pixels and its reuse,
// the texture count and budget, and 24-bit rows of any width.
#include "engine/render/gfx/OpenGLTextureManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/render/gfx/OpenGL3DObject.h"
#include "tests/engine/render/gfx/TextureFixture.h"

namespace texture_manager_test {
namespace {

using orvtest::TextureFixture;

constexpr int kSide = COpenGLTextureManager::kTerrainSide;

// A 64 x 64 block of engine colour pixels (blue, green, red, unused).
std::vector<uint8_t> Block(uint8_t blue, uint8_t green, uint8_t red) {
  std::vector<uint8_t> block(kSide * kSide * 4);
  for (size_t i = 0; i < block.size(); i += 4) {
    block[i] = blue, block[i + 1] = green, block[i + 2] = red, block[i + 3] = 0x99;
  }
  return block;
}

// An n-bit channel widened to 8 bits by repeating its top bits, as the
// rasteriser samples 565 textures.
int Widen(int value, int bits) {
  return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

::testing::AssertionResult RgbaNear(const uint8_t* got, const int want[4], int tolerance) {
  for (int c = 0; c < 4; ++c) {
    if (std::abs(got[c] - want[c]) > tolerance) {
      return ::testing::AssertionFailure() << "got (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2])
                                           << ", " << int(got[3]) << ") want (" << want[0] << ", " << want[1]
                                           << ", " << want[2] << ", " << want[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TerrainDepth, ComparesTheVersionAsAPair) {
  EXPECT_EQ(TerrainDepthForVersion("4.5 (Compatibility Profile) Mesa 22.3.6"), 16);
  EXPECT_EQ(TerrainDepthForVersion("1.2"), 16);
  EXPECT_EQ(TerrainDepthForVersion("2.0"), 16);
  EXPECT_EQ(TerrainDepthForVersion("1.1 Mesa"), 32);
  EXPECT_EQ(TerrainDepthForVersion("OpenGL ES"), 32);
  EXPECT_EQ(TerrainDepthForVersion(nullptr), 32);
}

class TerrainTextures : public TextureFixture {
 protected:
  void SetUp() override {
    TextureFixture::SetUp();
    ASSERT_EQ(m_textures->InitTerrainTextures(2, 4), 0);
  }
};

TEST_F(TerrainTextures, UpdateTextureStores565AndBothReadBacksAgree) {
  EXPECT_EQ(m_textures->TerrainDepth(), 16);  // Mesa reports a version above 1.2
  EXPECT_EQ(m_textures->IsTerrainTexturesEnabled(), 1);
  const auto block = Block(0x12, 0x34, 0x56);
  auto* stored = static_cast<uint16_t*>(m_textures->UpdateTexture(1, block.data(), 0, 0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored[0], 0x51a2);
  EXPECT_EQ(stored[kSide * kSide - 1], 0x51a2);

  uint16_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_EQ(m_textures->GetBuffer(m_textures->GetTexHandle(1), &pixels, &pitch), 0);
  EXPECT_EQ(pitch, kSide * 2);
  EXPECT_EQ(pixels[0], 0x51a2);
  EXPECT_EQ(pixels[kSide * kSide - 1], 0x51a2);

  std::vector<uint16_t> direct(kSide * kSide);
  glBindTexture(GL_TEXTURE_2D, m_textures->GetTexHandle(1));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, direct.data());
  EXPECT_EQ(direct[0], 0x51a2);
  EXPECT_EQ(direct[kSide * 33 + 17], 0x51a2);
}

TEST_F(TerrainTextures, NothingWithoutATerrainDrawer) {
  delete m_manager.m_pTerrainGM;
  m_manager.m_pTerrainGM = nullptr;
  const auto block = Block(1, 2, 3);
  EXPECT_EQ(m_textures->UpdateTexture(0, block.data(), 0, 0), nullptr);
}

TEST_F(TerrainTextures, ABlockOf565ExactColoursDrawsExact) {
  // Every pixel a different colour that 565 holds exactly.
  std::vector<uint8_t> block(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &block[size_t(y * kSide + x) * 4];
      p[2] = uint8_t(Widen(x / 2, 5));
      p[1] = uint8_t(Widen(y, 6));
      p[0] = uint8_t(Widen((x + y) % 32, 5));
    }
  }
  ASSERT_NE(m_textures->UpdateTexture(2, block.data(), 0, 0), nullptr);
  m_gl.Clear(Rgba{0, 0, 0, 255});
  std::unique_ptr<C3DObject> quad(m_manager.m_pRenderDevice->Create3DObject(4));
  quad->InitVertices(4);
  const float corners[4][4] = {{0, 0, 0, 0}, {kSide, 0, 1, 0}, {0, kSide, 0, 1}, {kSide, kSide, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    quad->SetCoord(i, corners[i][0], corners[i][1], 0);
    quad->SetUV(i, corners[i][2], corners[i][3]);
  }
  m_textures->BindTexture(0, 2);
  quad->DrawPrimitive(5, 0, 4);
  const SwappedFrame frame = SwapAndRead();
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const uint8_t* p = &block[size_t(y * kSide + x) * 4];
      ASSERT_TRUE(frame.PixelNear(x, y, Rgba{p[2], p[1], p[0], 255})) << x << ", " << y;
    }
  }
}

struct DepthCase {
  int depth;
  int want[4];       // the colour pixel (blue 0x12, green 0x34, red 0x56) read back
  int wantBlack[4];  // a pure black pixel read back
};

class ForcedDepth : public TerrainTextures, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ForcedDepth, ConvertsTheBlock) {
  const DepthCase& c = GetParam();
  m_textures->SetTerrainDepth(c.depth);
  auto block = Block(0x12, 0x34, 0x56);
  std::memset(&block[4 * 5], 0, 4);  // pixel 5 pure black
  ASSERT_NE(m_textures->UpdateTexture(3, block.data(), 0, 0), nullptr);
  const auto rgba = ReadRgba(m_textures->GetTexHandle(3));
  ASSERT_EQ(rgba.size(), size_t(kSide * kSide * 4));
  EXPECT_TRUE(RgbaNear(&rgba[0], c.want, 1));
  EXPECT_TRUE(RgbaNear(&rgba[4 * (kSide * kSide - 1)], c.want, 1));
  EXPECT_TRUE(RgbaNear(&rgba[4 * 5], c.wantBlack, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, ForcedDepth,
    ::testing::Values(DepthCase{15, {Widen(0x56 >> 3, 5), Widen(0x34 >> 3, 5), Widen(0x12 >> 3, 5), 255}, {0, 0, 0, 0}},
                      DepthCase{16, {Widen(0x56 >> 3, 5), Widen(0x34 >> 2, 6), Widen(0x12 >> 3, 5), 255}, {0, 0, 0, 255}},
                      DepthCase{24, {0x56, 0x34, 0x12, 255}, {0, 0, 0, 255}},
                      DepthCase{32, {0x56, 0x34, 0x12, 255}, {0, 0, 0, 255}}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return "Bits" + std::to_string(info.param.depth); });

// Every channel value 0 to 255, at 15 and 16 bits: each is cut to the top
// bits the texture holds and comes back as that level widened, so a texel
// read back with its levels shifted up (as block enlargement reads its
// source) converts to the same texel again.
TEST_F(TerrainTextures, SixteenBitChannelsKeepTheirTopBits) {
  std::vector<uint8_t> block(kSide * kSide * 4);
  for (int i = 0; i < kSide * kSide; ++i) {
    const int c = i % 256;
    block[size_t(i) * 4] = uint8_t(255 - c), block[size_t(i) * 4 + 1] = uint8_t(c), block[size_t(i) * 4 + 2] = uint8_t(c);
  }
  for (int depth : {15, 16}) {
    m_textures->SetTerrainDepth(depth);
    ASSERT_NE(m_textures->UpdateTexture(3, block.data(), 0, 0), nullptr);
    const auto rgba = ReadRgba(m_textures->GetTexHandle(3));
    ASSERT_EQ(rgba.size(), size_t(kSide * kSide * 4));
    const int bits[3] = {5, depth == 16 ? 6 : 5, 5};  // red, green, blue
    for (int channel = 0; channel < 3; ++channel) {
      for (int i = 0; i < 256; ++i) {
        const int want = block[size_t(i) * 4 + size_t(2 - channel)];  // blue, green, red bytes
        ASSERT_EQ(rgba[size_t(i) * 4 + size_t(channel)], Widen(want >> (8 - bits[channel]), bits[channel]))
            << depth << " bits, channel " << channel << ", value " << want;
      }
    }
  }
}

TEST_F(TerrainTextures, EnlargeKeepsMovesAndMakesNames) {
  TextureName before[4];
  for (int i = 0; i < 4; ++i) before[i] = m_textures->GetTexHandle(i);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(m_textures->Enlarge(3), 0);
  EXPECT_EQ(m_textures->Enlarge(4), 0);
  EXPECT_EQ(m_textures->TerrainCount(), 4);
  EXPECT_EQ(m_textures->GetTexHandle(3), before[3]);

  ASSERT_EQ(m_textures->Enlarge(6), 1);
  EXPECT_EQ(m_textures->TerrainCount(), 6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m_textures->GetTexHandle(i), before[i]);
  EXPECT_EQ(m_textures->GetTexHandle(5), before[3]);
  for (int i = 3; i < 5; ++i) {
    const TextureName made = m_textures->GetTexHandle(i);
    EXPECT_TRUE(glIsTexture(made));
    int width = 0, height = 0;
    TextureSize(made, &width, &height);
    EXPECT_EQ(width, kSide);
    EXPECT_EQ(height, kSide);
    for (TextureName old : before) EXPECT_NE(made, old);
  }
  EXPECT_NE(m_textures->GetTexHandle(3), m_textures->GetTexHandle(4));
  EXPECT_EQ(Count(), 6);
  EXPECT_EQ(m_textures->GetTexHandle(6), 0u);  // outside the set

  m_textures->FreeTerrainTextures();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(m_textures->IsTerrainTexturesEnabled(), 0);
}

TEST_F(TerrainTextures, InitialisingAgainFreesTheEarlierSet) {
  const TextureName first = m_textures->GetTexHandle(0);
  ASSERT_NE(m_textures->UpdateTexture(0, Block(1, 2, 3).data(), 0, 0), nullptr);
  ASSERT_EQ(m_textures->InitTerrainTextures(2, 7), 0);
  EXPECT_EQ(Count(), 7);
  EXPECT_EQ(m_textures->TerrainCount(), 7);
  EXPECT_NE(m_textures->GetTexHandle(6), 0u);
  bool reused = false;
  for (int i = 0; i < 7; ++i) reused = reused || m_textures->GetTexHandle(i) == first;
  EXPECT_TRUE(reused || !glIsTexture(first));
}

// --- Textures from images ---

struct ImageCase {
  const char* name;
  int depth;        // the graphics manager's texture colour depth
  int square;       // the square-textures flag
  int alpha;        // the alpha flag
  int pixelSize;    // source bytes per pixel
  int width, height;
  std::vector<uint8_t> row;  // source row y = 1 (row 0 is filler)
  int textureWidth, textureHeight;
  std::vector<std::vector<int>> want;  // red, green, blue, alpha of the first pixels
};

std::vector<uint8_t> Row1555(std::initializer_list<uint16_t> pixels) {
  std::vector<uint8_t> row;
  for (uint16_t v : pixels) row.insert(row.end(), {uint8_t(v), uint8_t(v >> 8)});
  return row;
}

std::vector<ImageCase> ImageCases() {
  std::vector<uint8_t> wide(100 * 4, 0);
  wide[0] = 10, wide[1] = 20, wide[2] = 30, wide[3] = 0;
  return {
      {"WideSquare", 32, 1, 0, 4, 100, 30, wide, 128, 128, {{10, 20, 30, 255}, {0, 0, 0, 0}}},
      {"WideNotSquare", 32, 0, 0, 4, 100, 30, wide, 128, 32, {{10, 20, 30, 255}, {0, 0, 0, 0}}},
      {"Bits16BlackIsTransparent", 16, 0, 0, 2, 4, 2, Row1555({0x0000, 0x8000, 0x7fff, 0x001f}), 4, 2,
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 255, 255}}},
      {"Bits16AlphaBitDecides", 16, 0, 1, 2, 4, 2, Row1555({0x0000, 0x8000, 0x7fff, 0xffff}), 4, 2,
       {{0, 0, 0, 0}, {0, 0, 0, 255}, {255, 255, 255, 0}, {255, 255, 255, 255}}},
      {"From1555BlackIsTransparent", 32, 0, 0, 2, 4, 2, Row1555({0x0000, 0x8000, 0x7fff, 0x7c00}), 4, 2,
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {248, 248, 248, 255}, {248, 0, 0, 255}}},
      {"From1555AlphaBitDecides", 32, 0, 1, 2, 4, 2, Row1555({0x0000, 0x8000, 0x7fff, 0xfc00}), 4, 2,
       {{0, 0, 0, 0}, {0, 0, 0, 255}, {248, 248, 248, 0}, {248, 0, 0, 255}}},
      {"From24BlueGreenRedBlackIsTransparent", 32, 0, 0, 3, 4, 2, {0, 0, 0, 30, 20, 10, 255, 0, 0, 1, 2, 3}, 4, 2,
       {{0, 0, 0, 0}, {10, 20, 30, 255}, {0, 0, 255, 255}, {3, 2, 1, 255}}},
      {"From24On16BitDepth", 16, 0, 0, 3, 4, 2, {0, 0, 0, 30, 20, 10, 255, 0, 0, 1, 2, 3}, 4, 2,
       {{0, 0, 0, 0}, {10, 20, 30, 255}, {0, 0, 255, 255}, {3, 2, 1, 255}}},
      {"From32ColourIsOpaque", 32, 1, 0, 4, 4, 2, {0, 0, 0, 0, 0, 0, 0, 77, 10, 20, 30, 0, 1, 2, 3, 128}, 4, 4,
       {{0, 0, 0, 0}, {0, 0, 0, 77}, {10, 20, 30, 255}, {1, 2, 3, 255}}},
  };
}

class TexturesFromImages : public TextureFixture, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(TexturesFromImages, SizeAndPixels) {
  const ImageCase& c = GetParam();
  m_manager.m_TextureDepth = c.depth;
  m_manager.m_SquareTextures = c.square;
  const int pitch = c.width * c.pixelSize;
  // Row 0 is filler that must not show; the rectangle starts at row 1, its
  // first row given by the case.
  std::vector<uint8_t> image(size_t(pitch) * size_t(c.height + 1), 0x5a);
  std::memcpy(&image[size_t(pitch)], c.row.data(), c.row.size());
  const TextureName name = m_textures->CreateTexture(c.width, c.height, image.data(), pitch, 0, 1, c.alpha);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  int width = 0, height = 0;
  TextureSize(name, &width, &height);
  EXPECT_EQ(width, c.textureWidth);
  EXPECT_EQ(height, c.textureHeight);
  // Repeating, linear both ways, without mipmaps.
  for (auto [parameter, want] : {std::pair{GL_TEXTURE_WRAP_S, GL_REPEAT}, {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                 {GL_TEXTURE_MIN_FILTER, GL_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR}}) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GLenum(parameter), &value);
    EXPECT_EQ(value, want) << "parameter " << std::hex << parameter;
  }
  const auto rgba = ReadRgba(name);
  for (size_t i = 0; i < c.want.size(); ++i) {
    EXPECT_TRUE(RgbaNear(&rgba[4 * i], c.want[i].data(), 0)) << "pixel " << i;
  }
  m_textures->ReleaseTexture(name);
  EXPECT_EQ(Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TexturesFromImages, ::testing::ValuesIn(ImageCases()),
                         [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

// The last column of a 1025-pixel-wide 24-bit image is 2 pixels of rows
// 3,076 bytes apart: its pixel size is given, not pitch / width, and its
// texture is as wide as the minimum the surface layouts divide by.
TEST_F(TextureFixture, ANarrowColumnOfAWideImageTakesThePixelSizeItIsGiven) {
  m_manager.m_SquareTextures = 0;
  constexpr int kWide = 1025, kPitch = 3076;
  std::vector<uint8_t> image(size_t(kPitch) * 2, 0);
  const uint8_t last[2][3] = {{40, 50, 60}, {70, 80, 90}};  // blue, green, red at x 1023 and 1024
  std::memcpy(&image[size_t(kPitch) + 1023 * 3], last, sizeof last);
  const TextureName name = m_textures->CreateTextureFromImage(kWide - 1023, 1, image.data(), kPitch, 3, 1023, 1, 0);
  ASSERT_NE(name, 0u);
  int width = 0, height = 0;
  TextureSize(name, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  const auto rgba = ReadRgba(name);
  const int want[3][4] = {{60, 50, 40, 255}, {90, 80, 70, 255}, {0, 0, 0, 0}};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(RgbaNear(&rgba[4 * size_t(i)], want[i], 0)) << "pixel " << i;
  m_textures->ReleaseTexture(name);
}

// A keyed 16-bit rectangle that fills its texture goes up from the image's
// own rows: the 16 x 16 rectangle at (2, 1) of an 18-pixel-wide image, its
// alpha bit deciding, nothing of the pixels left of it or the row above.
TEST_F(TextureFixture, AKeyed16BitRectangleIsTakenFromItsPlaceInTheImage) {
  m_manager.m_TextureDepth = 16;
  m_manager.m_SquareTextures = 0;
  constexpr int kSide = 16, kPitch = (kSide + 2) * 2;
  const uint16_t pattern[4] = {0x8000, 0xfc00, 0x7fff, 0x83e0};
  const int want[4][4] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 0}, {0, 255, 0, 255}};
  std::vector<uint8_t> image(size_t(kPitch) * (kSide + 1), 0x5a);
  for (int k = 0; k < kSide; ++k)
    for (int i = 0; i < kSide; ++i) {
      const uint16_t v = pattern[(i + k) % 4];
      std::memcpy(&image[size_t(k + 1) * kPitch + size_t(i + 2) * 2], &v, 2);
    }
  const TextureName name = m_textures->CreateTextureFromImage(kSide, kSide, image.data(), kPitch, 2, 2, 1, 1);
  ASSERT_NE(name, 0u);
  int width = 0, height = 0;
  TextureSize(name, &width, &height);
  ASSERT_EQ(width, kSide);
  ASSERT_EQ(height, kSide);
  const auto rgba = ReadRgba(name);
  int wrong = 0;
  for (int k = 0; k < kSide; ++k)
    for (int i = 0; i < kSide; ++i) wrong += !RgbaNear(&rgba[4 * size_t(k * kSide + i)], want[(i + k) % 4], 0);
  EXPECT_EQ(wrong, 0);
  m_textures->ReleaseTexture(name);
}

// A 24-bit rectangle at (2, 1) of an image with an odd pitch: every pixel
// keyed on its own (black transparent, a single set bit in any channel
// opaque), every texel right of and below the rectangle cleared, nothing of
// the pixels around it taken. The widths are not multiples of four; the
// large rectangle's texture goes up in more than one band of rows, its last
// rows of pixels and first cleared rows sharing a band.
struct Keyed24Case {
  const char* name;
  int width, height;
};

class Keyed24BitTextures : public TextureFixture, public ::testing::WithParamInterface<Keyed24Case> {};

TEST_P(Keyed24BitTextures, EveryPixelKeyedAndThePaddingCleared) {
  const Keyed24Case& c = GetParam();
  m_manager.m_SquareTextures = 0;
  const int left = 2, top = 1, pitch = (c.width + 5) * 3 + 1;
  std::vector<uint8_t> image(size_t(pitch) * size_t(top + c.height + 1), 0x5a);
  auto at = [&](int x, int y) { return &image[size_t(y) * size_t(pitch) + size_t(x) * 3]; };
  for (int k = 0; k < c.height; ++k)
    for (int i = 0; i < c.width; ++i) {
      const uint8_t bgr[3] = {uint8_t(10 + i * 31 + k), uint8_t(200 - i * 17), uint8_t(i * 40 + k * 5)};
      std::memcpy(at(left + i, top + k), bgr, 3);
    }
  // Black and single-bit pixels among the first four of a row and after them.
  const uint8_t specials[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int i = 0; i < 7; ++i) std::memcpy(at(left + i, top), specials[i], 3);
  std::memcpy(at(left + c.width - 1, top + c.height - 1), specials[0], 3);
  const TextureName name = m_textures->CreateTextureFromImage(c.width, c.height, image.data(), pitch, 3, left, top, 0);
  ASSERT_NE(name, 0u);
  int width = 0, height = 0;
  TextureSize(name, &width, &height);
  ASSERT_GT(width, c.width);
  ASSERT_GT(height, c.height);
  const auto rgba = ReadRgba(name);
  int wrong = 0, firstWrong = -1;
  for (int k = 0; k < height; ++k)
    for (int i = 0; i < width; ++i) {
      int want[4] = {0, 0, 0, 0};
      if (i < c.width && k < c.height) {
        const uint8_t* bgr = at(left + i, top + k);
        want[0] = bgr[2], want[1] = bgr[1], want[2] = bgr[0];
        want[3] = bgr[0] || bgr[1] || bgr[2] ? 255 : 0;
      }
      const int texel = k * width + i;
      if (!RgbaNear(&rgba[4 * size_t(texel)], want, 0) && wrong++ == 0) firstWrong = texel;
    }
  EXPECT_EQ(wrong, 0) << "first at texel " << firstWrong % width << ", " << firstWrong / width;
  m_textures->ReleaseTexture(name);
}

INSTANTIATE_TEST_SUITE_P(Cases, Keyed24BitTextures,
                         ::testing::Values(Keyed24Case{"SevenByThree", 7, 3}, Keyed24Case{"ManyBands", 301, 200}),
                         [](const ::testing::TestParamInfo<Keyed24Case>& info) { return info.param.name; });

// --- Read-back ---

TEST_F(TerrainTextures, GetBufferReadsATextureOnceUntilItIsLocked) {
  ASSERT_NE(m_textures->UpdateTexture(0, Block(0x12, 0x34, 0x56).data(), 0, 0), nullptr);
  const TextureName name = m_textures->GetTexHandle(0);
  uint16_t* pixels = nullptr;
  int pitch = 0;
  m_textures->GetBuffer(name, &pixels, &pitch);
  pixels[0] = 0x1234;  // drawn into the buffer
  m_textures->GetBuffer(name, &pixels, &pitch);
  EXPECT_EQ(m_textures->ReadBackCount(), 1);
  EXPECT_EQ(pixels[0], 0x1234);
  m_textures->LockBlock(0, 0);
  m_textures->GetBuffer(name, &pixels, &pitch);
  EXPECT_EQ(m_textures->ReadBackCount(), 2);
  EXPECT_EQ(pixels[0], 0x51a2);
}

TEST_F(TextureFixture, GetBufferGivesRgbaTexturesAs1555) {
  m_manager.m_TextureDepth = 16;
  m_manager.m_SquareTextures = 0;
  const auto row = Row1555({0x0000, 0x8000, 0x7fff, 0xffff});
  const TextureName name = m_textures->CreateTexture(4, 1, row.data(), 8, 0, 0, 1);
  uint16_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_EQ(m_textures->GetBuffer(name, &pixels, &pitch), 0);
  EXPECT_EQ(pitch, 8);
  EXPECT_EQ(pixels[0], 0x0000);
  EXPECT_EQ(pixels[1], 0x8000);
  EXPECT_EQ(pixels[2], 0x7fff);
  EXPECT_EQ(pixels[3], 0xffff);
}

TEST_F(TextureFixture, GetBufferAtThirtyTwoBitsPacksBytesInto565) {
  m_textures->SetTerrainDepth(32);
  std::vector<uint8_t> white(8 * 8 * 3, 255);
  const TextureName name = m_textures->CreateTexture(8, 8, white.data());
  uint16_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_EQ(m_textures->GetBuffer(name, &pixels, &pitch), 0);
  EXPECT_EQ(pitch, 16);
  EXPECT_EQ(pixels[0], 0xffff);
  EXPECT_EQ(pixels[63], 0xffff);
}

// --- Budget and counting ---

TEST_F(TextureFixture, CreateExternalTextureStopsAtTheBudget) {
  std::vector<uint8_t> picture(10 * 6 * 4, 200);
  int width = 0, height = 0;
  const TextureName first = m_textures->CreateExternalTexture(10, 6, picture.data(), 40, &width, &height);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(Count(), 1);
  m_manager.m_TextureBudget = 1;
  EXPECT_EQ(m_textures->CreateExternalTexture(10, 6, picture.data(), 40, &width, &height), 0u);
  EXPECT_EQ(Count(), 1);
  m_textures->ReleaseTexture(first);
  EXPECT_EQ(Count(), 0);
  EXPECT_NE(m_textures->CreateExternalTexture(10, 6, picture.data(), 40, &width, &height), 0u);
}

TEST_F(TextureFixture, TwentyFourBitRowsOfAnyWidthUploadExact) {
  // 3 x 33 = 99 bytes per row: not a multiple of 4. The context's unpack
  // alignment of 1 keeps the upload inside the caller's exact-size buffer.
  GLint unpack = 0, pack = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
  EXPECT_EQ(unpack, 1);
  EXPECT_EQ(pack, 1);
  constexpr int kW = 33, kH = 7;
  auto pixels = std::make_unique<uint8_t[]>(kW * kH * 3);
  for (int i = 0; i < kW * kH * 3; ++i) pixels[size_t(i)] = uint8_t(i * 37 + 11);
  const TextureName name = m_textures->CreateTexture(kW, kH, pixels.get());
  std::vector<uint8_t> back(kW * kH * 3);
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, std::vector<uint8_t>(pixels.get(), pixels.get() + kW * kH * 3));
}

// The slots the OpenGL manager does not support answer 0, make no texture
// and leave no OpenGL error.
TEST_F(TerrainTextures, UnsupportedSlotsAnswerZero) {
  CTextureManager& base = *m_textures;
  const int before = Count();
  int dummy = 0;
  EXPECT_EQ(base.CreateTexture(&dummy, &dummy, &dummy), 0u);
  const TextureName name = m_textures->GetTexHandle(0);
  EXPECT_EQ(base.GetRMTexture(name), 0);
  EXPECT_EQ(base.GetDC(name), 0);
  EXPECT_EQ(base.ReleaseDC(name), 0);
  EXPECT_EQ(base.FlipMemSurface(name), 0);
  EXPECT_EQ(Count(), before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace texture_manager_test
