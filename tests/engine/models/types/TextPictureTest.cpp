// A label text through the real drawing path: red text drawn by the toolkit
// into a text bitmap, made into a texture and drawn as a screen quad 1:1 by
// the OpenGL world, reads back red where the toolkit drew full glyph pixels
// and the background colour wherever it drew none.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/LabelPixels.h"
#include "engine/models/types/TextType.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/texture/TextureDrawing.h"
#include "wximpl/gdi/FontCache.h"

namespace {

using orvtest::DrawTexture;
using orvtest::PublishedWorld;

constexpr Rgba kRed{255, 0, 0, 255};
// Both colours are exact in the 5-5-5 pixels of a 16-bit texture device.
constexpr Rgba kBackground{0, 255, 255, 255};

struct tPixel {
  int x, y;
};

bool Same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A bitmap pixel of 16 or 24 bits, 5-bit channels widened as OpenGL does.
Rgba PixelOf(const CLomixBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.m_data + y * bitmap.m_pitch + x * (bitmap.m_bpp / 8);
  if (bitmap.m_bpp == 24) return Rgba{p[2], p[1], p[0], 255};
  const int v = p[0] | p[1] << 8;
  auto widen = [](int c) { return uint8_t((c * 255 + 15) / 31); };
  return Rgba{widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31), 255};
}

class TextPicture : public ToolkitFixture {};

TEST_F(TextPicture, RedTextReadsBackRedOnItsGlyphsAndTheBackgroundElsewhere) {
  PublishedWorld gl(256, 64);
  ASSERT_EQ(gl.Publish(), 0);

  _LomixLabel label;
  label.text = const_cast<char*>("HIMEL Lit");
  label.textRed = 1;
  label.backRed = kBackground.r / 255.0, label.backGreen = kBackground.g / 255.0;
  label.backBlue = kBackground.b / 255.0, label.backOpacity = 1;
  label.font = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(find_or_create(20, 0, 0, 0, 2, 0, 0, nullptr)));
  CTextType text(&label, LabelBitmapDepth());
  ASSERT_EQ(text.CalcTextSize(), 0);
  text.SizeFor(nullptr);
  ASSERT_EQ(text.Create(nullptr), 1);
  std::unique_ptr<CLomixBitmap> bitmap(text.TakeBitmap());
  ASSERT_TRUE(bitmap && bitmap->m_data);
  ASSERT_EQ(bitmap->m_bpp, gl.world.m_TextureDepth == 16 ? 16 : 24);
  ASSERT_LE(bitmap->m_width, 256);
  ASSERT_LE(bitmap->m_height, 64);

  // The toolkit's own pixels: full glyph pixels in the text colour, the
  // untouched fill in the background's; the anti-aliased edges are neither.
  std::vector<tPixel> glyph, background;
  for (int y = 0; y < bitmap->m_height; ++y)
    for (int x = 0; x < bitmap->m_width; ++x) {
      const Rgba c = PixelOf(*bitmap, x, y);
      if (Same(c, kRed)) glyph.push_back({x, y});
      if (Same(c, kBackground)) background.push_back({x, y});
    }
  ASSERT_GE(glyph.size(), 50u) << "the toolkit drew the text";
  ASSERT_GE(background.size(), size_t(bitmap->m_width * bitmap->m_height / 3));

  CLomixTexture texture(bitmap.get());
  ASSERT_EQ(texture.GetSurfacesX() * texture.GetSurfacesY(), 1);
  ASSERT_NE(texture.Surface(0), 0u);
  gl.Begin();
  DrawTexture(gl.world, texture, 1.0);
  const SwappedFrame frame = gl.End();
  int wrong = 0;
  for (const tPixel& p : glyph) wrong += !frame.PixelNear(p.x, p.y, kRed, 2);
  EXPECT_EQ(wrong, 0) << "of " << glyph.size() << " glyph pixels";
  wrong = 0;
  for (const tPixel& p : background) wrong += !frame.PixelNear(p.x, p.y, kBackground, 2);
  EXPECT_EQ(wrong, 0) << "of " << background.size() << " background pixels";
  EXPECT_TRUE(frame.PixelNear(bitmap->m_width + 4, 4, Rgba{0, 0, 0, 255}, 2)) << "nothing right of the quad";
  frame.SaveIfTestFailed();
}

}  // namespace
