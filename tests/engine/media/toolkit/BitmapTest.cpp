// Engine bitmaps on toolkit surfaces: sizes and pitches, pixels through
// upload and download in every depth, fills and block copies, all in the
// callers' colour convention (RGB(): red in the low byte; 24-bit pixels
// blue, green, red).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"

namespace {

// Checks that the two places a bitmap keeps its pixels, the m_data buffer and the surface, agree
// after a transfer. Most tests write m_data directly, push it with SysLomixBmpUpload, then either
// read the surface with SysLomixGetPixel or clear the buffer and pull it back with
// SysLomixBmpDownload. Fills and blits are judged by reading surface pixels. The surface has to be
// created before any of this, because pixels are addressed through m_data and m_pitch.
constexpr unsigned long kRed = 0x0000FF;  // RGB(255, 0, 0)
constexpr unsigned long kWhite = 0xFFFFFF;

class Bitmaps : public ToolkitFixture {};

// The same seed gives the same bytes on every run, so a failure can be repeated; the cast keeps
// the low 8 bits of each draw.
std::vector<unsigned char> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(n);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// A 5-pixel row takes 15 bytes at 24 bits and is padded to 16, 10 bytes at 16 bits become 12, and
// 5 become 8. The 12 bytes of four 24-bit pixels are already a multiple of four and stay.
TEST_F(Bitmaps, PitchIsTheRowRoundedToFourBytes) {
  const struct {
    int width, height, bpp, pitch;
  } rows[] = {{5, 3, 24, 16}, {5, 3, 16, 12}, {5, 3, 8, 8}, {4, 3, 24, 12}, {1, 1, 8, 4}};
  for (const auto& row : rows) {
    CLomixBitmap bitmap(row.width, row.height, row.bpp);
    ASSERT_EQ(bitmap.CreateSurface(), 1) << row.bpp;
    EXPECT_EQ(bitmap.m_pitch, row.pitch) << row.bpp;
    EXPECT_EQ(bitmap.m_dataSize, row.pitch * row.height) << row.bpp;
    EXPECT_NE(bitmap.m_data, nullptr);
  }
}

TEST_F(Bitmaps, UnsoundSizesMakeNoSurface) {
  const struct {
    // The last row needs 120000 x 20000 = 2,400,000,000 bytes, more than a signed 32-bit size can
    // hold; the others have a zero or negative side.
    int width, height, bpp;
  } rows[] = {{0, 5, 24}, {5, 0, 24}, {-3, 5, 24}, {5, -1, 16}, {40000, 20000, 24}};
  for (const auto& row : rows) {
    CLomixBitmap bitmap(row.width, row.height, row.bpp);
    EXPECT_EQ(SysCreateDIB(&bitmap), 0) << row.width << "x" << row.height;
    EXPECT_EQ(bitmap.m_data, nullptr);
  }
}

TEST_F(Bitmaps, SixteenBitWordsSurviveUploadAndDownload) {
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    // Widths are odd, from 1 to 79, so a row of 16-bit words always ends 2 bytes short of a
    // multiple of four and carries padding.
    const int width = 2 * static_cast<int>(random() % 40) + 1;
    CLomixBitmap bitmap(width, 9, 16);
    ASSERT_EQ(bitmap.CreateSurface(), 1);
    std::vector<uint16_t> words(static_cast<size_t>(width) * 9);
    for (uint16_t& w : words) w = static_cast<uint16_t>(random());
    // Rows are copied one at a time because words is packed while the bitmap's rows are m_pitch
    // bytes apart.
    for (int y = 0; y < 9; ++y) {
      std::memcpy(bitmap.m_data + y * bitmap.m_pitch, &words[static_cast<size_t>(y) * width],
                  2 * static_cast<size_t>(width));
    }
    SysLomixBmpUpload(&bitmap);
    // Clearing the buffer first proves that what is read afterwards came from the surface.
    std::memset(bitmap.m_data, 0, static_cast<size_t>(bitmap.m_dataSize));
    SysLomixBmpDownload(&bitmap);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < width; ++x) {
        uint16_t back;
        std::memcpy(&back, bitmap.m_data + y * bitmap.m_pitch + 2 * x, 2);
        // Only the low 15 bits, five for each colour, survive the surface; the top bit comes back
        // as 0, so 0xFFFF returns as 0x7FFF.
        ASSERT_EQ(back, words[static_cast<size_t>(y) * width + x] & 0x7FFF)
            << width << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(Bitmaps, TwentyFourBitPixelsRoundTripPackedAndPadded) {
  for (int width : {4, 5}) {  // pitch = 3 x width, and a padded pitch
    CLomixBitmap bitmap(width, 6, 24);
    ASSERT_EQ(bitmap.CreateSurface(), 1);
    const std::vector<unsigned char> bytes = RandomBytes(static_cast<size_t>(bitmap.m_dataSize), 3);
    std::memcpy(bitmap.m_data, bytes.data(), bytes.size());
    SysLomixBmpUpload(&bitmap);
    std::memset(bitmap.m_data, 0, bytes.size());
    SysLomixBmpDownload(&bitmap);
    for (int y = 0; y < 6; ++y) {
      // Only the 3 x width pixel bytes are compared. At width 5 the 16th byte of each row is
      // padding, which held a random value before the upload and need not return.
      EXPECT_EQ(std::memcmp(bitmap.m_data + y * bitmap.m_pitch, &bytes[y * bitmap.m_pitch],
                            3 * static_cast<size_t>(width)),
                0)
          << width << " row " << y;
    }
  }
}

// Transfers are sized from the buffer the surface was made with: a bitmap
// whose public depth, pitch, size or buffer changed after creation so that
// rows would run past that buffer (or are another buffer's) is refused, and
// neither the buffer nor the surface changes.
TEST_F(Bitmaps, TransfersRefuseFieldsChangedAfterCreation) {
  struct tChange {
    const char* name;
    // The lambdas capture nothing, so they convert to a plain function pointer; the foreign buffer
    // is therefore passed as an argument.
    void (*apply)(CLomixBitmap*, unsigned char* other);
  };
  // The 5 x 4 bitmap at 16 bits has a pitch of 12 and 48 bytes. Depth 24 would need 15 bytes a
  // row, the tripled pitch 144 bytes in all, nine pixels 18 bytes a row, and eight rows 96 bytes.
  const tChange changes[] = {
      {"depth 16 to 24", [](CLomixBitmap* b, unsigned char*) { b->m_bpp = 24; }},
      {"larger pitch", [](CLomixBitmap* b, unsigned char*) { b->m_pitch *= 3; }},
      {"wider", [](CLomixBitmap* b, unsigned char*) { b->m_width += 4; }},
      {"taller", [](CLomixBitmap* b, unsigned char*) { b->m_height += 4; }},
      {"another buffer", [](CLomixBitmap* b, unsigned char* other) { b->m_data = other; }},
  };
  for (const tChange& change : changes) {
    SCOPED_TRACE(change.name);
    CLomixBitmap bitmap(5, 4, 16);
    ASSERT_EQ(bitmap.CreateSurface(), 1);
    ASSERT_EQ(SysLomixFillRect(&bitmap, -1, -1, 7, 6, kRed), 1);
    // Far larger than the bitmap's 48 bytes, so a transfer wrongly accepted into it would show up
    // as changed 0xCD bytes.
    std::vector<unsigned char> other(4096, 0xCD);
    const struct {
      int bpp, pitch, width, height;
      unsigned char* data;
    } kept{bitmap.m_bpp, bitmap.m_pitch, bitmap.m_width, bitmap.m_height, bitmap.m_data};
    // The pattern differs from the red surface, so either transfer leaves a trace if accepted: the
    // download would overwrite 0xAB with red words, and the upload would replace the red that is
    // read at the end.
    std::memset(bitmap.m_data, 0xAB, static_cast<size_t>(bitmap.m_dataSize));
    change.apply(&bitmap, other.data());
    SysLomixBmpDownload(&bitmap);
    SysLomixBmpUpload(&bitmap);
    // The fields are restored before the checks, which read through m_data and the surface again.
    bitmap.m_bpp = kept.bpp;
    bitmap.m_pitch = kept.pitch;
    bitmap.m_width = kept.width;
    bitmap.m_height = kept.height;
    bitmap.m_data = kept.data;
    for (int i = 0; i < bitmap.m_dataSize; ++i) ASSERT_EQ(bitmap.m_data[i], 0xAB) << "byte " << i;
    for (unsigned char b : other) ASSERT_EQ(b, 0xCD);
    EXPECT_EQ(SysLomixGetPixel(&bitmap, 2, 2), kRed) << "the surface is kept";
  }
}

TEST_F(Bitmaps, TwentyFourBitPixelsAreBlueGreenRed) {
  CLomixBitmap bitmap(4, 1, 24);
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  // Four pixels fill 12 bytes exactly, so the row has no padding. The last one has blue 10, green
  // 20 and red 30, which gives 30 + (20 << 8) + (10 << 16) = 0x0A141E.
  const unsigned char pixels[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 10, 20, 30};
  std::memcpy(bitmap.m_data, pixels, sizeof pixels);
  SysLomixBmpUpload(&bitmap);
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 0, 0), kRed);
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 1, 0), 0x00FF00u);
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 2, 0), 0xFF0000u);  // blue
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 3, 0), 0x0A141Eu);  // RGB(30, 20, 10)
}

TEST_F(Bitmaps, SixteenBitWordsHaveRedOnTop) {
  CLomixBitmap bitmap(3, 1, 16);
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  const uint16_t words[3] = {0x7C00, 0x03E0, 0x001F};  // red, green, blue
  std::memcpy(bitmap.m_data, words, sizeof words);
  SysLomixBmpUpload(&bitmap);
  // A full five-bit channel, 31, becomes 31 << 3 = 248; the low three bits stay 0 instead of being
  // stretched to 255.
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 0, 0), 0x0000F8u);  // RGB(248, 0, 0)
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 1, 0), 0x00F800u);
  EXPECT_EQ(SysLomixGetPixel(&bitmap, 2, 0), 0xF80000u);
}

TEST_F(Bitmaps, EightBitUploadShowsThePaletteColours) {
  CLomixBitmap bitmap(5, 2, 8);
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  // Colours are 0x00BBGGRR, so 0x102030 is stored in the palette as the bytes 0x10, 0x20, 0x30.
  // Entries start at index 10 so that a pixel's index never equals its column.
  const uint32_t colours[] = {0x000000, kRed, 0x00FF00, 0xFF0000, 0x102030};
  unsigned char palette[CLomixBitmap::kPaletteBytes] = {};
  for (int i = 0; i < 5; ++i) {  // entries are blue, green, red, unused
    palette[4 * (10 + i)] = static_cast<unsigned char>(colours[i] >> 16);
    palette[4 * (10 + i) + 1] = static_cast<unsigned char>(colours[i] >> 8);
    palette[4 * (10 + i) + 2] = static_cast<unsigned char>(colours[i]);
  }
  bitmap.SetPalette(palette, sizeof palette);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) bitmap.m_data[y * bitmap.m_pitch + x] = static_cast<unsigned char>(10 + x);
  }
  SysLomixBmpUpload(&bitmap);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(SysLomixGetPixel(&bitmap, x, y), colours[x]) << x;
  }
}

TEST_F(Bitmaps, FillShowsTheColourInsideOnly) {
  CLomixBitmap bitmap(20, 16, 24);
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  // The first fill's outline (the context's own pen) falls outside the bitmap.
  EXPECT_EQ(SysLomixFillRect(&bitmap, -1, -1, 22, 18, kWhite), 1);
  // The far edges are exclusive: columns 4 to 11 and rows 5 to 10 turn red, including the pixels
  // on the border of the rectangle.
  EXPECT_EQ(SysLomixFillRect(&bitmap, 4, 5, 8, 6, kRed), 1);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 4 && x < 12 && y >= 5 && y < 11;
      ASSERT_EQ(SysLomixGetPixel(&bitmap, x, y), inside ? kRed : kWhite) << x << "," << y;
    }
  }
  SysLomixBmpDownload(&bitmap);
  // Pixel (6, 6), inside the red block: 6 rows of 60 bytes plus 18 bytes.
  const unsigned char* pixel = bitmap.m_data + 6 * bitmap.m_pitch + 3 * 6;
  EXPECT_EQ(pixel[0], 0);  // blue
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 255);  // red
}

TEST_F(Bitmaps, BitBltCopiesABlockEqual) {
  CLomixBitmap src(12, 10, 24);
  CLomixBitmap dst(12, 10, 24);
  ASSERT_EQ(src.CreateSurface(), 1);
  ASSERT_EQ(dst.CreateSurface(), 1);
  const std::vector<unsigned char> bytes = RandomBytes(static_cast<size_t>(src.m_dataSize), 5);
  std::memcpy(src.m_data, bytes.data(), bytes.size());
  SysLomixBmpUpload(&src);
  // The source and target corners differ, (3, 4) against (1, 2), so a mix-up of the two offsets
  // would be noticed in the random pixels.
  EXPECT_EQ(SysLomixBitBlt(&dst, 1, 2, 6, 5, &src, 3, 4, 0), 1);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      ASSERT_EQ(SysLomixGetPixel(&dst, 1 + x, 2 + y), SysLomixGetPixel(&src, 3 + x, 4 + y))
          << x << "," << y;
    }
  }
  EXPECT_EQ(SysLomixBitBlt(&dst, 0, 0, 2, 2, nullptr, 0, 0, 0), 0);
}

// A 24-bit bitmap whose pixel (x, y) is colour(x, y) (0x00BBGGRR), shown on its surface.
void Paint(CLomixBitmap& bitmap, unsigned long (*colour)(int, int)) {
  // A failed ASSERT returns from this helper only, which is why it must return void.
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  for (int y = 0; y < bitmap.m_height; ++y)
    for (int x = 0; x < bitmap.m_width; ++x) {
      unsigned char* p = bitmap.m_data + y * bitmap.m_pitch + 3 * x;
      const unsigned long c = colour(x, y);
      p[0] = static_cast<unsigned char>(c >> 16), p[1] = static_cast<unsigned char>(c >> 8);
      p[2] = static_cast<unsigned char>(c);
    }
  SysLomixBmpUpload(&bitmap);
}

TEST_F(Bitmaps, StretchBltRepeatsEachSourcePixelOverItsShare) {
  CLomixBitmap src(4, 3, 24);
  // The greys run from 0x101010 to 0xC0C0C0, all different and none black, so every source pixel
  // can be told from its neighbours and from untouched target pixels. Pixel (2, 1) is 7 x 0x101010
  // = 0x707070.
  Paint(src, [](int x, int y) { return static_cast<unsigned long>(0x101010 * (1 + x + 4 * y)); });
  CLomixBitmap dst(20, 20, 24);
  ASSERT_EQ(dst.CreateSurface(), 1);

  // One pixel of column 2 stretched to an 8-pixel run: eight equal pixels.
  EXPECT_EQ(SysLomixStretchBlt(&dst, 3, 1, 8, 1, &src, 2, 1, 1, 1, 0), 1);
  for (int x = 3; x < 11; ++x) EXPECT_EQ(SysLomixGetPixel(&dst, x, 1), SysLomixGetPixel(&src, 2, 1)) << x;
  EXPECT_EQ(SysLomixGetPixel(&dst, 2, 1), 0u);
  EXPECT_EQ(SysLomixGetPixel(&dst, 11, 1), 0u);

  // 2 x 2 pixels onto 6 x 4: each source pixel covers 3 x 2 target pixels.
  EXPECT_EQ(SysLomixStretchBlt(&dst, 10, 10, 6, 4, &src, 1, 0, 2, 2, 0), 1);
  // Integer division picks the source pixel: at x = 4, y = 3 it is column 1 + 4 / 3 = 2, row 3 / 2
  // = 1.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(SysLomixGetPixel(&dst, 10 + x, 10 + y), SysLomixGetPixel(&src, 1 + x / 3, y / 2)) << x << "," << y;

  // Past the target's edge only what lies on it is drawn.
  EXPECT_EQ(SysLomixStretchBlt(&dst, 18, 18, 8, 8, &src, 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(SysLomixGetPixel(&dst, 19, 19), SysLomixGetPixel(&src, 0, 0));
}

TEST_F(Bitmaps, StretchBltRefusesSourcesOutsideTheSource) {
  CLomixBitmap src(4, 3, 24);
  Paint(src, [](int, int) { return kWhite; });
  CLomixBitmap dst(8, 8, 24);
  ASSERT_EQ(dst.CreateSurface(), 1);
  struct Case {
    const char* what;
    // The values are unsigned, so in the last case 2 + ~0ul wraps to 1, which a plain check of
    // start plus width against the source's 4 columns would let through.
    unsigned long sx, sy, sw, sh;
  } cases[] = {
      {"wider than the source", 1, 0, 4, 1},
      {"below the source", 0, 3, 1, 1},
      {"empty", 0, 0, 0, 1},
      {"wrapping around", 2, 0, ~0ul, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SysLomixStretchBlt(&dst, 0, 0, 8, 8, &src, c.sx, c.sy, c.sw, c.sh, 0), 0) << c.what;
  EXPECT_EQ(SysLomixStretchBlt(&dst, 0, 0, 8, 8, nullptr, 0, 0, 1, 1, 0), 0);
  // Each call targets the whole bitmap from a white source, so anything drawn would have turned
  // this corner white.
  EXPECT_EQ(SysLomixGetPixel(&dst, 0, 0), 0u) << "nothing drawn";
}

}  // namespace
