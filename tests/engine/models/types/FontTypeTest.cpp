// The font type's atlas drawn with the toolkit: its side from the line
// height, the cells of the 224 characters at their measured sizes, the
// refusal of an atlas larger than the device allows and of cells that would
// pass the atlas's lower edge, and the comparison that shares fonts. Only the
// sizes the toolkit reports are relied on, so the checks hold for any font.
#include "engine/models/types/FontType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/TypeMakers.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/types/CopyingDevice.h"
#include "wximpl/gdi/FontCache.h"

namespace {

using orvtest::CCopyingGraphics;

constexpr uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;

TEST(FontAtlasSize, TheSideFollowsTheLineHeight) {
  const std::pair<int, int> cases[] = {{0, 256},   {14, 256},  {15, 512},   {20, 512},
                                       {21, 1024}, {72, 1024}, {73, 2048}, {200, 2048}};
  for (const auto& [height, side] : cases) EXPECT_EQ(FontAtlasSize(height), side) << height;
}

// A font type whose glyphs the test sizes, to lay out cells that a real
// font would not need.
class CSizedGlyphs : public CFontType {
 public:
  CSizedGlyphs(const _LomixLabel* label, int width, int height) : CFontType(label), m_w(width), m_h(height) {}

 protected:
  int MeasureGlyph(CLomixBitmap*, char, int* width, int* height) override {
    *width = m_w, *height = m_h;
    return 1;
  }

 private:
  int m_w, m_h;
};

class FontTypeTest : public ToolkitFixture {
 protected:
  FontTypeTest() {
    m_label.textRed = 1;
    m_label.backBlue = 1;
    m_label.backOpacity = 1;
  }
  // The size of the characters in the font as the atlas measures them.
  static std::pair<int, int> Measured(unsigned long font, const char* text, int n) {
    CLomixBitmap bitmap(8, 8, 24);
    EXPECT_EQ(bitmap.CreateSurface(), 1);
    SysLomixSelectFont(&bitmap, font);
    int w = 0, h = 0;
    SysLomixGetTextSize(&bitmap, const_cast<char*>(text), n, 0, &w, &h);
    return {w, h};
  }
  // A font of the point size from the toolkit's font cache.
  static unsigned long Font(int points) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(find_or_create(points, 0, 0, 0, 0, 0, 0, nullptr)));
  }
  // The first font whose 224 characters measure taller than the height.
  static unsigned long FontTallerThan(int height) {
    char all[CFontType::kGlyphs];
    for (int i = 0; i < CFontType::kGlyphs; ++i) all[i] = char(CFontType::kFirstChar + i);
    for (int points = 12; points <= 400; points += 8) {
      int w = 0, h = 0;
      SysLomixGetTextSize(nullptr, all, CFontType::kGlyphs, Font(points), &w, &h);
      if (h > height) return Font(points);
    }
    return 0;
  }

  CCopyingGraphics m_graphics;
  _LomixLabel m_label;
};

TEST_F(FontTypeTest, TheCellsHoldEachCharacterAtItsMeasuredSize) {
  CFontType font(&m_label);
  ASSERT_EQ(font.Init(), 0);
  const int side = font.AtlasWidth();
  EXPECT_EQ(side, FontAtlasSize(font.LineHeight()));
  EXPECT_EQ(font.AtlasHeight(), side);
  ASSERT_NE(font.Texture(), nullptr);
  ASSERT_EQ(m_graphics.textures.images.size(), 1u);
  EXPECT_EQ(m_graphics.textures.images[0].width, side);
  EXPECT_EQ(font.Texture()->Surface(0), m_graphics.textures.images[0].name);

  const float half = 0.5f / float(side);
  float rowRight = 0, rowUpper = -1, lowest = 0;
  for (int c = CFontType::kFirstChar; c < 256; ++c) {
    SCOPED_TRACE(c);
    const char ch = char(c);
    const auto [w, h] = Measured(0, &ch, 1);
    const tFontGlyph g = font.Glyph(static_cast<unsigned char>(c));
    // Each cell is the character plus a 2-pixel margin, widened by half a texel.
    EXPECT_NEAR((g.right - g.left) * float(side), float(w + 5), 1e-3);
    EXPECT_NEAR((g.lower - g.upper) * float(side), float(h + 5), 1e-3);
    EXPECT_GE(g.left, -half);
    EXPECT_GE(g.upper, -half);
    EXPECT_LE(g.right, 1 + half);
    EXPECT_LE(g.lower, 1 + half);
    if (g.upper != rowUpper) {
      EXPECT_GT(g.upper, rowUpper) << "rows go down";
      EXPECT_NEAR(g.left, -half, 1e-6) << "a row starts at the left";
      rowUpper = g.upper;
    } else {
      EXPECT_NEAR(g.left * float(side), rowRight * float(side) + 1 - 2 * half * float(side), 1e-3)
          << "cells follow each other 5 pixels apart";
    }
    rowRight = g.right;
    lowest = std::max(lowest, g.lower);
  }
  EXPECT_EQ(font.Glyph(31).right, 0.0f);

  // Glyphs drawn in the text colour inside the cells of 'M' and 'H', and
  // nothing at all below the last row of cells.
  const auto& atlas = m_graphics.textures.images[0];
  for (char c : {'M', 'H'}) {
    const tFontGlyph g = font.Glyph(static_cast<unsigned char>(c));
    int red = 0;
    for (int y = int(g.upper * side + 1); y < int(g.lower * side); ++y)
      for (int x = int(g.left * side + 1); x < int(g.right * side); ++x) red += atlas.Rgb(x, y) == 0xFF0000;
    EXPECT_GT(red, 0) << c;
  }
  int drawnBelow = 0;
  for (int y = int(lowest * side) + 1; y < side; ++y)
    for (int x = 0; x < side; ++x) drawnBelow += atlas.Rgb(x, y) != 0;
  EXPECT_EQ(drawnBelow, 0);
}

TEST_F(FontTypeTest, TheAtlasIsMadeInTheDevicesLabelDepth) {
  for (const auto& [depth, bytes] : {std::pair{16, 2}, {24, 3}, {32, 3}}) {
    SCOPED_TRACE(depth);
    m_graphics.m_TextureDepth = depth;
    m_graphics.textures.images.clear();
    CFontType font(&m_label);
    ASSERT_EQ(font.Init(), 0);
    ASSERT_EQ(m_graphics.textures.images.size(), 1u);
    EXPECT_EQ(m_graphics.textures.images[0].pixelBytes, bytes);
  }
}

// Red text outlined in blue over the black ground: every drawn pixel is a
// mix of the two colours at full strength (red + blue = full). A darker
// shade is an anti-aliased edge over black, which the texture would keep
// opaque as a dark fringe around the glyphs.
TEST_F(FontTypeTest, GlyphEdgesAreTheirColoursOrGroundNeverDarkShades) {
  for (const auto& [depth, full, slack] : {std::tuple{16, 248, 16}, {24, 255, 6}}) {
    SCOPED_TRACE(depth);
    m_graphics.m_TextureDepth = depth;
    m_graphics.textures.images.clear();
    CFontType font(&m_label);
    ASSERT_EQ(font.Init(), 0);
    ASSERT_EQ(m_graphics.textures.images.size(), 1u);
    const auto& atlas = m_graphics.textures.images[0];
    int drawn = 0, dark = 0, outline = 0;
    for (int y = 0; y < atlas.height; ++y)
      for (int x = 0; x < atlas.width; ++x) {
        const uint32_t rgb = atlas.Rgb(x, y);
        if (rgb == 0) continue;
        ++drawn;
        const int red = int(rgb >> 16 & 0xFF), green = int(rgb >> 8 & 0xFF), blue = int(rgb & 0xFF);
        outline += red == 0 && blue == full;
        if (green != 0 || red + blue < full - slack) {
          if (++dark <= 5) ADD_FAILURE() << "a dark shade " << std::hex << rgb << " at " << std::dec << x << ", " << y;
        }
      }
    EXPECT_GT(outline, 100) << "the outline is drawn";
    EXPECT_EQ(dark, 0) << "of " << drawn << " drawn pixels";
  }
}

TEST_F(FontTypeTest, AnAtlasLargerThanTheDeviceAllowsIsRefused) {
  m_label.font = FontTallerThan(72);
  ASSERT_NE(m_label.font, 0u) << "no font measures taller than 72 pixels";
  {
    CFontType font(&m_label);
    EXPECT_EQ(font.Init(), 1);
    EXPECT_EQ(FontAtlasSize(font.LineHeight()), 2048);
    EXPECT_EQ(font.Texture(), nullptr);
    EXPECT_EQ(font.AtlasWidth(), 0);
    EXPECT_TRUE(m_graphics.textures.images.empty());
  }
  CLomixTypesManager registry;
  LoadableMakers makers;
  makers.byLabel = &MakeFontType;
  registry.SetMakers(LOADABLE_FONT, makers);
  EXPECT_EQ(registry.CreateType(&m_label, LOADABLE_FONT, 0), nullptr);
  EXPECT_EQ(registry.DoesExist(&m_label, LOADABLE_FONT), nullptr);

  m_graphics.m_MaxTexWidth = m_graphics.m_MaxTexHeight = 2048;
  CLomixLoadable* font = registry.CreateType(&m_label, LOADABLE_FONT, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(static_cast<CFontType*>(font)->AtlasWidth(), 2048);
  EXPECT_EQ(registry.Release(font), 0);
}

// With glyphs 3 pixels wide each cell takes 8 pixels, so a row holds side / 8
// cells and the 224 cells need `rows` rows of height + 5 pixels: the tallest
// glyph that fits keeps the last row's margin inside the atlas, one pixel
// taller passes the edge and refuses the font instead of drawing below
// the bitmap; a glyph wider than the atlas is refused as well.
TEST_F(FontTypeTest, CellsThatWouldPassTheAtlasEdgeRefuseTheFont) {
  CFontType real(&m_label);
  ASSERT_EQ(real.Init(), 0);
  const int side = real.AtlasWidth();
  const int rows = (CFontType::kGlyphs + side / 8 - 1) / (side / 8);
  const int tallest = side / rows - 5;
  struct Case {
    int width, height, result;
  } cases[] = {{3, tallest, 0}, {3, tallest + 1, 1}, {side - 5, side / 8, 1}, {side - 4, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    m_graphics.textures.images.clear();
    CSizedGlyphs font(&m_label, c.width, c.height);
    EXPECT_EQ(font.Init(), c.result);
    EXPECT_EQ(font.Texture() != nullptr, c.result == 0);
    EXPECT_EQ(m_graphics.textures.images.size(), c.result == 0 ? 1u : 0u);
    if (c.result == 0) {
      const tFontGlyph last = font.Glyph(255);
      // The last row's lower margin ends on pixel rows * (height + 5) - 1.
      EXPECT_FLOAT_EQ(last.lower, float(rows * (tallest + 5) - 1) / float(side) + 0.5f / float(side));
    }
  }
}

TEST_F(FontTypeTest, FontsAreEqualByFontTextColourAndBackground) {
  CFontType font(&m_label);
  EXPECT_EQ(font.GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(font.TextColour(), kRed);
  EXPECT_EQ(font.BackColour(), kBlue);
  EXPECT_EQ(font.BackgroundArgb(), 0xFF0000FFu);
  EXPECT_EQ(font.Compare(&m_label), 1);
  EXPECT_EQ(font.Compare(nullptr), 0);
  struct Case {
    const char* what;
    void (*change)(_LomixLabel&);
    int equal;
  } cases[] = {
      {"the same colour bytes", [](_LomixLabel& l) { l.textRed = 1.001; }, 1},
      {"another text colour", [](_LomixLabel& l) { l.textGreen = 0.5; }, 0},
      {"another background", [](_LomixLabel& l) { l.backRed = 0.5; }, 0},
      {"another opacity", [](_LomixLabel& l) { l.backOpacity = 0.5; }, 0},
      {"another font", [](_LomixLabel& l) { l.font = Font(20); }, 0},
      {"the text's codes and sizes", [](_LomixLabel& l) { l.verticalCode = 2, l.fixedWidth = 30; }, 1},
  };
  for (const Case& c : cases) {
    _LomixLabel other = m_label;
    c.change(other);
    EXPECT_EQ(font.Compare(&other), c.equal) << c.what;
  }
  // The font keeps the opacity given: a black background stays opaque.
  _LomixLabel black = m_label;
  black.backBlue = 0;
  EXPECT_EQ(CFontType(&black).BackgroundArgb(), 0xFF000000u);
}

}  // namespace
