// The image loader: the reader chosen by the name's ending (in any case,
// never reading before a short name's start), the placeholder checkerboard,
// keep-frames replay without the file against decoding again, the error of
// a reader that cannot open its file, and the bitmap's palette and flip.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/image/ImageLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/image/PngImage.h"

namespace {

using imagetest::Bytes;

bool IsCheckerboard(const CLomixBitmap* b) {
  if (!b || b->m_width != 32 || b->m_height != 32 || b->m_bpp != 24 || b->m_pitch != 96) return false;
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) {
      const uint8_t want = (r / 4 + c / 4) % 2 ? 255 : 0;
      const uint8_t* p = b->m_data + r * 96 + 3 * c;
      if (p[0] != want || p[1] != want || p[2] != want) return false;
    }
  }
  return true;
}

// A 1 x 1 PNG of one opaque colour.
Bytes OnePixelPng() { return orvtest::EncodeRgbaPng(1, 1, {10, 200, 30, 255}); }

TEST(ImageLoader, ChoosesTheReaderByTheEnding) {
  orvtest::TempDir dir;
  const Bytes png = OnePixelPng();
  const struct {
    const char* name;
    bool written;     // the PNG is written under that name
    bool checkerboard;
  } cases[] = {
      {"Tree.PNG", true, false}, {"tree.png", true, false},  {"tree.jpeg", true, true},
      {"<b>inline</b>", false, true}, {"xx", false, true},  {"archive.tif", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.written) orvtest::WriteFile(dir.file(c.name), std::string(png.begin(), png.end()));
    // Short names and '<' names are opened as given: no file is read.
    const std::string name = c.written ? dir.file(c.name) : c.name;
    CImageLoader loader(0);
    ASSERT_EQ(loader.Open(name.c_str()), 0);
    const CLomixBitmap* frame = loader.NextImage();
    ASSERT_NE(frame, nullptr);
    if (c.checkerboard) {
      EXPECT_TRUE(IsCheckerboard(frame));
    } else {
      EXPECT_EQ(frame->m_width, 1);
      EXPECT_EQ(frame->m_data[0], 30);  // blue, green, red
      EXPECT_EQ(frame->m_data[2], 10);
    }
    EXPECT_EQ(loader.NextImage(), nullptr);
  }
}

TEST(ImageLoader, NamesShorterThanAnEndingAreNotReadBeforeTheirStart) {
  // Each name sits at the start of its own allocation, so a read before it
  // is a heap overflow under the address sanitizer.
  for (const char* text : {"w", "bw", "ng", "a"}) {
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> name(new char[n]);
    std::memcpy(name.get(), text, n);
    CImageLoader loader(0);
    ASSERT_EQ(loader.Open(name.get()), std::strcmp(text, "bw") == 0 ? LOMIX_ERR_LOAD_FAILED : 0) << text;
  }
}

TEST(ImageLoader, KeepFramesReplaysWithoutTheFileAndDiscardDecodesAgain) {
  orvtest::TempDir dir;
  std::vector<imagetest::GifFrame> frames;
  for (int i = 0; i < 5; ++i) {
    imagetest::GifFrame f;
    f.width = f.height = 2;
    f.indices.assign(4, uint8_t(i + 1));
    f.delay = 5;
    frames.push_back(f);
  }
  const Bytes gif = imagetest::EncodeGif(2, 2, {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0, 50, 0, 0}, frames, true);
  const std::string path = dir.file("anim.gif");
  orvtest::WriteFile(path, std::string(gif.begin(), gif.end()));

  CImageLoader keep(1);
  ASSERT_EQ(keep.Open(path.c_str()), 0);
  std::vector<const CLomixBitmap*> first;
  while (const CLomixBitmap* b = keep.NextImage()) first.push_back(b);
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[4]->m_data[0], 5);
  std::filesystem::remove(path);  // the replay must not need the file
  std::string upper = path;
  upper.replace(upper.size() - 8, 8, "ANIM.GIF");
  ASSERT_EQ(keep.Open(upper.c_str()), 0);
  for (const CLomixBitmap* b : first) EXPECT_EQ(keep.NextImage(), b);
  EXPECT_EQ(keep.NextImage(), nullptr);

  orvtest::WriteFile(path, std::string(gif.begin(), gif.end()));
  CImageLoader discard(0);
  ASSERT_EQ(discard.Open(path.c_str()), 0);
  int count = 0;
  while (discard.NextImage()) ++count;
  EXPECT_EQ(count, 5);
  std::filesystem::remove(path);
  EXPECT_EQ(discard.Open(path.c_str()), LOMIX_ERR_LOAD_FAILED);  // it reads the file again
}

TEST(ImageLoader, AFailingReaderGivesTheOpenErrorNamingItsLine) {
  ResetLomixGlobals();
  orvtest::TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"missing.png", ""}, {"broken.gif", "GIF"}, {"icon.ico", "\0\0\1\0", }, {"bad.bmp", "XY123"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) orvtest::WriteFile(dir.file(c.name), c.bytes);
    CImageLoader loader(1);
    g_LomixD3DErrorCode = 0;
    // A GIF opens (it is decoded frame by frame) and then has no frame.
    const int result = loader.Open(dir.file(c.name).c_str());
    if (std::string(c.name) == "broken.gif") {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(loader.NextImage(), nullptr);
      continue;
    }
    EXPECT_EQ(result, LOMIX_ERR_LOAD_FAILED);
    EXPECT_EQ(g_LomixD3DErrorCode.load(), LOMIX_ERR_LOAD_FAILED);
    EXPECT_NE(GetLomixD3DError().find("Line: 214 ==> could not Open file."), std::string::npos) << GetLomixD3DError();
    EXPECT_EQ(loader.NextImage(), nullptr);
  }
  CImageLoader loader(0);
  EXPECT_EQ(loader.Open(nullptr), LOMIX_ERR_LOAD_FAILED);
}

TEST(LomixBitmap, SetPaletteCopiesAtMost1024BytesAndNullFreesIt) {
  CLomixBitmap bitmap;
  std::vector<unsigned char> source(2048);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7);
  bitmap.SetPalette(source.data(), 2048);
  ASSERT_NE(bitmap.m_palette, nullptr);
  EXPECT_EQ(std::memcmp(bitmap.m_palette, source.data(), 1024), 0);
  const unsigned char* kept = bitmap.m_palette;
  const unsigned char other[4] = {1, 2, 3, 4};
  bitmap.SetPalette(other, 0);  // 0 bytes: as it was
  EXPECT_EQ(bitmap.m_palette, kept);
  EXPECT_EQ(bitmap.m_palette[0], source[0]);
  bitmap.SetPalette(other, 4);
  EXPECT_EQ(bitmap.m_palette[3], 4);
  EXPECT_EQ(bitmap.m_palette[4], source[4]);
  bitmap.SetPalette(nullptr, 4);
  EXPECT_EQ(bitmap.m_palette, nullptr);
}

TEST(LomixBitmap, FlipExchangesOuterRowsAndNothingWithoutRows) {
  CLomixBitmap bitmap(1, 3, 8);
  ASSERT_EQ(bitmap.CreateSurface(), 1);
  for (int r = 0; r < 3; ++r) bitmap.m_data[r * bitmap.m_pitch] = static_cast<unsigned char>(r + 1);
  bitmap.FlipImage();
  EXPECT_EQ(bitmap.m_data[0], 3);
  EXPECT_EQ(bitmap.m_data[4], 2);
  EXPECT_EQ(bitmap.m_data[8], 1);
  CLomixBitmap empty;
  empty.m_height = 5;  // rows claimed, no pixels
  empty.FlipImage();
  EXPECT_EQ(empty.m_data, nullptr);
}

}  // namespace
