// Text drawn and measured on engine bitmaps: where it lands, its colours,
// the character count, Latin-1 texts, and font selection.
#include <gtest/gtest.h>
#include <wx/font.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "wximpl/gdi/FontCache.h"

namespace {

// Colour values hold red in the lowest byte, while the bitmap's pixels lie in memory as blue,
// green, red.
constexpr unsigned long kRed = 0x0000FF;  // RGB(255, 0, 0)
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr int kWidth = 240;
constexpr int kHeight = 80;

// The engine's text calls take fonts as unsigned long, so the pointer must fit in one. The tests
// cast it back to wxFont to read the attributes.
unsigned long Handle(HFONT font) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(font)); }

// A negative height is in pixels and becomes points at 96 dpi: -24 gives 24 * 72 / 96 = 18 points.
// A null face asks for the default one.
unsigned long Font(int height, const char* face) {
  return Handle(CreateFont(height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, face));
}

struct tPixel {
  int x, y;
  unsigned char blue, green, red;
};

// A white 24-bit label bitmap with red text.
class Text : public ToolkitFixture {
 protected:
  // The layer must be running before the surface is made, so the base set-up comes first. The
  // bitmap itself is constructed earlier, as a member.
  void SetUp() override {
    ToolkitFixture::SetUp();
    ASSERT_EQ(bitmap.CreateSurface(), 1);
    SysLomixFillRect(&bitmap, -1, -1, kWidth + 2, kHeight + 2, kWhite);
    SysLomixSetTextColor(&bitmap, kRed);
  }
  // The bitmap's drawing resources go while the toolkit is still up, hence before the base class
  // stops the layer.
  void TearDown() override {
    SysDeleteDIB(&bitmap);
    ToolkitFixture::TearDown();
  }

  // Draws and returns every pixel that is no longer white.
  std::vector<tPixel> Draw(int x, int y, const char* text, int n) {
    // The engine call takes a writable char pointer, so the literal is copied first.
    std::string copy(text);
    SysLomixTextOut(&bitmap, x, y, copy.data(), n);
    SysLomixBmpDownload(&bitmap);
    std::vector<tPixel> changed;
    for (int py = 0; py < kHeight; ++py) {
      const unsigned char* row = bitmap.m_data + py * bitmap.m_pitch;
      for (int px = 0; px < kWidth; ++px) {
        const unsigned char* p = row + 3 * px;
        // Pixels are collected row by row from the top, left to right, so two drawings of the same
        // text can be compared index by index.
        if (p[0] != 255 || p[1] != 255 || p[2] != 255) changed.push_back({px, py, p[0], p[1], p[2]});
      }
    }
    return changed;
  }

  // Passes 0 as the font, so the measurement uses the one selected into the bitmap.
  void Size(const char* text, int n, int* width, int* height) {
    std::string copy(text);
    SysLomixGetTextSize(&bitmap, copy.data(), n, 0, width, height);
  }

  CLomixBitmap bitmap{kWidth, kHeight, 24};
};

TEST_F(Text, DrawnPixelsLieInTheMeasuredBox) {
  const struct {
    int height;
    const char* face;
  } fonts[] = {{-24, "Sans"}, {-13, "Serif"}, {-32, "Mono"}, {-16, nullptr}, {-19, "DejaVu Sans"}};
  for (const auto& font : fonts) {
    // Draw reports whatever is not white, so the previous font's text has to be wiped or it would
    // be tested against this font's box.
    SysLomixFillRect(&bitmap, -1, -1, kWidth + 2, kHeight + 2, kWhite);
    SysLomixSelectFont(&bitmap, Font(font.height, font.face));
    int width = 0;
    int height = 0;
    Size("Hgjy Q", 6, &width, &height);
    const std::vector<tPixel> changed = Draw(10, 12, "Hgjy Q", 6);
    ASSERT_FALSE(changed.empty()) << font.height;
    for (const tPixel& p : changed) {
      // The box is half-open: with a width of 70, columns 10 to 79 are inside and 80 is not.
      ASSERT_TRUE(p.x >= 10 && p.x < 10 + width && p.y >= 12 && p.y < 12 + height)
          << font.height << " pixel " << p.x << "," << p.y << " box " << width << "x" << height;
    }
  }
}

TEST_F(Text, ChangedPixelsLieBetweenBackgroundAndTextColour) {
  SysLomixSelectFont(&bitmap, Font(-24, "Sans"));
  const std::vector<tPixel> changed = Draw(4, 4, "Label", 5);
  ASSERT_FALSE(changed.empty());
  for (const tPixel& p : changed) {
    // Red and white both have red at 255, so blending leaves it there while green and blue fall
    // together from 255 towards 0. Smoothing that treats the colour channels separately would
    // break the equality below.
    ASSERT_EQ(p.red, 255) << p.x << "," << p.y;
    ASSERT_EQ(p.green, p.blue) << p.x << "," << p.y;
  }
}

TEST_F(Text, CountLimitsTheCharactersDrawn) {
  SysLomixSelectFont(&bitmap, Font(-24, "Sans"));
  const std::vector<tPixel> three = Draw(4, 4, "ABCDEF", 3);
  SysLomixFillRect(&bitmap, -1, -1, kWidth + 2, kHeight + 2, kWhite);
  const std::vector<tPixel> abc = Draw(4, 4, "ABC", 3);
  ASSERT_EQ(three.size(), abc.size());
  for (size_t i = 0; i < abc.size(); ++i) {
    EXPECT_EQ(three[i].x, abc[i].x);
    EXPECT_EQ(three[i].y, abc[i].y);
    EXPECT_EQ(three[i].green, abc[i].green);
  }
  int a = 0, b = 0, h = 0;
  Size("ABCDEF", 3, &a, &h);
  Size("ABC", 99, &b, &h);  // a count beyond the end stops at the end
  EXPECT_EQ(a, b);
}

TEST_F(Text, NullBitmapMeasuresWithTheGivenFont) {
  for (int height : {-13, -24, -48}) {
    const unsigned long font = Font(height, "Sans");
    SysLomixSelectFont(&bitmap, font);
    int inBitmap[2] = {0, 0};
    // Starting at -1 makes a call that writes no size fail the comparison.
    int onScreen[2] = {-1, -1};
    char text[] = "Measured text";
    SysLomixGetTextSize(&bitmap, text, 13, 0, &inBitmap[0], &inBitmap[1]);
    SysLomixGetTextSize(nullptr, text, 13, font, &onScreen[0], &onScreen[1]);
    EXPECT_GT(inBitmap[0], 0);
    EXPECT_EQ(onScreen[0], inBitmap[0]) << height;
    EXPECT_EQ(onScreen[1], inBitmap[1]) << height;
  }
}

TEST_F(Text, LargerFontsAndLongerTextsMeasureWider) {
  int big = 0, small = 0, h = 0;
  char text[] = "Width";
  SysLomixGetTextSize(nullptr, text, 5, Font(-24, "Sans"), &big, &h);
  SysLomixGetTextSize(nullptr, text, 5, Font(-13, "Sans"), &small, &h);
  EXPECT_GT(big, small);
  SysLomixSelectFont(&bitmap, Font(-24, "Sans"));
  int cafe = 0, caf = 0;
  // The byte 0xE9 is e with an acute accent in Latin-1 and is no complete UTF-8 sequence. A
  // conversion that dropped it would measure the same as "caf".
  Size("caf\xe9", 4, &cafe, &h);
  Size("caf", 3, &caf, &h);
  EXPECT_GT(cafe, caf);
  const size_t drawnCaf = Draw(4, 4, "caf", 3).size();
  SysLomixFillRect(&bitmap, -1, -1, kWidth + 2, kHeight + 2, kWhite);
  EXPECT_GT(Draw(4, 4, "caf\xe9", 4).size(), drawnCaf);
}

TEST_F(Text, SelectFontReturnsThePreviousOne) {
  const unsigned long sans = Font(-24, "Sans");
  const unsigned long serif = Font(-24, "Serif");
  // Nothing was selected before, so the previous handle is 0.
  EXPECT_EQ(SysLomixSelectFont(&bitmap, sans), 0u);
  EXPECT_EQ(SysLomixSelectFont(&bitmap, serif), sans);
  EXPECT_EQ(SysLomixSelectFont(&bitmap, 0), serif);
  // 0 selected the default font, Sans 12 pt.
  const unsigned long defaultFont = SysLomixSelectFont(&bitmap, sans);
  // The cache gives equal requests the same handle, so asking for 16 pixels, 16 * 72 / 96 = 12
  // points, with no face must return the very font that 0 selected.
  EXPECT_EQ(defaultFont, Font(-16, nullptr));
  EXPECT_EQ(reinterpret_cast<wxFont*>(defaultFont)->GetPointSize(), 12);
}

TEST_F(Text, SetTextColorReturnsThePreviousColour) {
  EXPECT_EQ(SysLomixSetTextColor(&bitmap, 0x123456), kRed);
  EXPECT_EQ(SysLomixSetTextColor(&bitmap, kRed), 0x123456u);
}

TEST_F(Text, FontIdentityAndAttributesAreComparedApart) {
  const unsigned long sans = Font(-24, "Sans");
  // Has the attributes of the cached font, 18 points and the same face, but its own address. The
  // engine's comparison tells the two apart, while the toolkit's calls them equal.
  wxFont twin(18, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Sans");
  const unsigned long twinHandle = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&twin));
  EXPECT_EQ(SysLomixCompareFonts(sans, sans), 1);
  EXPECT_EQ(SysLomixCompareFonts(sans, twinHandle), 0);
  EXPECT_EQ(wxCompareFonts(reinterpret_cast<void*>(sans), &twin), 1);
  // Face names are matched without regard to case, so this request returns the cached handle and
  // the identity comparison holds.
  EXPECT_EQ(SysLomixCompareFonts(sans, Font(-24, "SANS")), 1);
}

}  // namespace
