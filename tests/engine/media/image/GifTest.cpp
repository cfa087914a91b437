// The GIF reader: frames composited on the screen's canvas as 8-bit palette
// pictures, the GIF87a screen taken from the first image, transparency,
// disposal, the near-black lift of palette entries, interlacing and the
// LZW table's end; and the malformed files it must survive: a screen that
// changes at the first frame or grows later, a disposal rectangle past the
// bottom, unknown looping sub-blocks, short application blocks, codes past
// the frame's last row and frames without size.
#include <gtest/gtest.h>

#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/AnimGif.h"
#include "engine/media/image/ImageLoader.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/ParamName.h"

namespace {

using imagetest::Append;
using imagetest::Bytes;
using imagetest::GifControl;
using imagetest::GifFrame;
using imagetest::GifHeader;
using imagetest::GifImage;
using imagetest::Loaded;

const Bytes kFour = {200, 0, 0, 0, 200, 0, 0, 0, 200, 255, 255, 255};  // red, green, blue, white

GifFrame Solid(int x, int y, int w, int h, uint8_t index) {
  GifFrame f;
  f.x = x, f.y = y, f.width = w, f.height = h;
  f.indices.assign(size_t(w) * size_t(h), index);
  return f;
}

class Gif : public ::testing::Test {
 protected:
  void TearDown() override { CImageLoader::ResetDeviceColorMasks(); }
  Loaded Load(const Bytes& bytes) { return imagetest::LoadFile(dir, "t.gif", bytes); }
  orvtest::TempDir dir;
};

// A file of no bytes opens; it holds no frame.
TEST(GifFile, AnEmptyFileOpensAndGivesNoFrame) {
  orvtest::TempDir dir;
  const std::string path = dir.file("empty.gif");
  ASSERT_TRUE(orvtest::WriteFile(path, ""));
  CAnimGif gif;
  std::string name = path;
  EXPECT_EQ(gif.Open(name.data()), 1);
  CLomixBitmap* frame = nullptr;
  EXPECT_EQ(gif.NextImage(&frame), 0);
  EXPECT_EQ(frame, nullptr);
}

// A small screen whose frame is too large for any canvas (5000 x 5000
// pixels, past the reader's cap): the canvas cannot be made, which the
// reader reports as out of memory (-1) at every call, not as the end of the
// frames (0).
TEST(GifFile, AFrameTooLargeForACanvasIsOutOfMemory) {
  orvtest::TempDir dir;
  Bytes file = GifHeader(89, 2, 2, kFour);
  Append(&file, {',', 0, 0, 0, 0, 0x88, 0x13, 0x88, 0x13, 0, 2, 0, ';'});
  const std::string path = dir.file("wide.gif");
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(file.begin(), file.end())));
  CAnimGif gif;
  std::string name = path;
  ASSERT_EQ(gif.Open(name.data()), 1);
  CLomixBitmap bitmap;
  CLomixBitmap* frame = &bitmap;
  EXPECT_EQ(gif.NextImage(&frame), -1);
  EXPECT_EQ(gif.NextImage(&frame), -1) << "asked again, the reader answers the same";
  EXPECT_EQ(bitmap.m_data, nullptr) << "no surface was made";
}

TEST_F(Gif, SingleFrameWithoutControlHasTheScreenSizeAndTheLeastDelay) {
  Bytes file = GifHeader(89, 3, 2, kFour);
  Append(&file, GifImage(0, 0, 3, 2, {0, 1, 2, 3, 2, 1}));
  file.push_back(';');
  const Loaded l = Load(file);
  ASSERT_EQ(l.frames.size(), 1u);
  const auto& f = l.frames[0];
  EXPECT_EQ(f.bpp, 8);
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.pitch, 4);
  EXPECT_EQ(f.Rgb(0, 0), 0xC80000u);
  EXPECT_EQ(f.Rgb(2, 1), 0x00C800u);
  EXPECT_EQ(l.delay, 10);
}

TEST_F(Gif, Gif87ScreenTakesTheFirstImagesSizeAtTheOrigin) {
  Bytes file = GifHeader(87, 100, 100, kFour);
  Bytes indices(40 * 30, 1);
  indices[0] = 2;
  Append(&file, GifImage(10, 10, 40, 30, indices));
  file.push_back(';');
  const Loaded l = Load(file);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].width, 40);
  EXPECT_EQ(l.frames[0].height, 30);
  EXPECT_EQ(l.frames[0].Index(0, 0), 2);
}

TEST_F(Gif, TransparencyDisposalAndInterlacingCompositeAsTheyShould) {
  // Frame 1 fills 4 x 4 with index 1; frame 2 (2 x 2 at 1,1) declares index
  // 3 transparent and holds 3 and 2.
  GifFrame second = Solid(1, 1, 2, 2, 3);
  second.indices[0] = 2;
  second.transparent = 3;
  const Loaded l = Load(imagetest::EncodeGif(4, 4, kFour, {Solid(0, 0, 4, 4, 1), second}, true));
  ASSERT_EQ(l.frames.size(), 2u);
  EXPECT_EQ(l.frames[1].Index(1, 1), 2);
  EXPECT_EQ(l.frames[1].Index(2, 2), 1);  // the first frame shows through
  EXPECT_EQ(l.frames[1].Rgb(0, 0), 0x00C800u);
  EXPECT_EQ(l.frames[1].palette[12], 0);  // entry 3 is the key
  EXPECT_EQ(l.frames[1].palette[14], 0);

  for (int disposal : {2, 3}) {
    SCOPED_TRACE(disposal);
    GifFrame first = Solid(0, 0, 4, 4, 1);
    first.disposal = disposal;
    const Loaded d = Load(imagetest::EncodeGif(4, 4, kFour, {first, Solid(0, 0, 1, 1, 2)}, false));
    ASSERT_EQ(d.frames.size(), 2u);
    // Method 2 fills the first frame's rectangle with the transparent index
    // in effect (0 here); method 3 restores nothing.
    EXPECT_EQ(d.frames[1].Index(3, 3), disposal == 2 ? 0 : 1);
    EXPECT_EQ(d.frames[1].Index(0, 0), 2);
  }

  GifFrame oneRow = Solid(0, 0, 3, 1, 2);
  oneRow.interlaced = true;
  const Loaded i = Load(imagetest::EncodeGif(3, 1, kFour, {oneRow}, false));
  ASSERT_EQ(i.frames.size(), 1u);
  EXPECT_EQ(i.frames[0].Index(2, 0), 2);

  GifFrame tall = Solid(0, 0, 2, 11, 0);
  for (int r = 0; r < 11; ++r) tall.indices[size_t(2 * r)] = uint8_t(r % 4);
  tall.interlaced = true;
  const Loaded t = Load(imagetest::EncodeGif(2, 11, kFour, {tall}, false));
  ASSERT_EQ(t.frames.size(), 1u);
  for (int r = 0; r < 11; ++r) EXPECT_EQ(t.frames[0].Index(0, r), r % 4) << r;
}

TEST_F(Gif, PaletteEntriesNearBlackAreLiftedForTheDevice) {
  const struct {
    unsigned long mask;
    uint8_t in, out;
  } cases[] = {{0x1F, 5, 12}, {0x1F, 12, 12}, {0xFF, 5, 5}, {0xFF, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.in));
    CImageLoader::SetDeviceColorMasks(c.mask, c.mask, c.mask);
    const Loaded l = Load(imagetest::EncodeGif(1, 1, {c.in, c.in, c.in, 9, 9, 9}, {Solid(0, 0, 1, 1, 0)}, false));
    ASSERT_EQ(l.frames.size(), 1u);
    EXPECT_EQ(l.frames[0].palette[0], c.out);
    EXPECT_EQ(l.frames[0].palette[2], c.out);
  }
}

TEST_F(Gif, AFullCodeTableFollowedByAnOrdinaryCodeEndsWithoutTheFrame) {
  // Minimum code size 8: clear, then 3839 codes of index 0 fill the table to
  // 4096 entries; one more ordinary code overflows it.
  for (bool overflow : {false, true}) {
    SCOPED_TRACE(overflow);
    Bytes codes;
    uint32_t acc = 0;
    int bits = 0, size = 9, nextFree = 258;
    auto put = [&](int code) {
      acc |= uint32_t(code) << bits;
      for (bits += size; bits >= 8; bits -= 8, acc >>= 8) codes.push_back(uint8_t(acc));
    };
    put(256);
    put(0);
    for (int i = 0; i < 3838; ++i) {
      put(0);
      if (++nextFree < 4096 && (nextFree & ((1 << size) - 1)) == 0) ++size;
    }
    if (overflow) put(0);
    put(257);
    if (bits) codes.push_back(uint8_t(acc));
    Bytes file = GifHeader(89, 64, 64, {1, 1, 1, 2, 2, 2});
    Append(&file, {',', 0, 0, 0, 0, 64, 0, 64, 0, 0, 8});
    for (size_t i = 0; i < codes.size(); i += 255) {
      const size_t n = std::min<size_t>(255, codes.size() - i);
      file.push_back(uint8_t(n));
      file.insert(file.end(), codes.begin() + long(i), codes.begin() + long(i + n));
    }
    Append(&file, {0, ';'});
    EXPECT_EQ(Load(file).frames.size(), overflow ? 0u : 1u);
  }
}

struct tMalformed {
  const char* what;
  Bytes file;
  size_t frames;
  int width, height;
};

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) Append(&out, p);
  return out;
}

Bytes Truncated(Bytes bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<tMalformed> MalformedGifs() {
  const Bytes grey = {0, 0, 0, 90, 90, 90, 150, 150, 150, 250, 250, 250};
  return {
      {"a first frame larger than the screen remakes the canvas",
       Joined({GifHeader(89, 2, 2, grey), GifImage(0, 0, 9, 7, Bytes(63, 2)), {';'}}), 1, 9, 7},
      {"a later wider frame grows the canvas",
       Joined({GifHeader(89, 3, 3, grey), GifImage(0, 0, 3, 3, Bytes(9, 1)), GifImage(0, 1, 11, 2, Bytes(22, 2)), {';'}}),
       2, 11, 3},
      {"a disposal rectangle past the bottom is clipped",
       Joined({GifHeader(89, 4, 4, grey), GifImage(0, 0, 4, 4, Bytes(16, 1)), GifControl(2, -1, 0),
               GifImage(1, 2, 2, 30, Bytes(60, 2)), GifImage(0, 0, 1, 1, {3}), {';'}}),
       3, 4, 4},
      {"an unknown looping sub-block goes on to the next",
       Joined({GifHeader(89, 2, 1, grey), {'!', 0xFF, 11}, {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'},
               {3, 5, 0, 0, 0}, GifImage(0, 0, 2, 1, {1, 2}), {';'}}),
       1, 2, 1},
      {"a short application block is compared within itself",
       Joined({GifHeader(89, 2, 1, grey), {'!', 0xFF, 3, 'N', 'E', 'T', 0}, GifImage(0, 0, 2, 1, {1, 2}), {';'}}), 1, 2,
       1},
      {"codes after the last row are dropped",
       Joined({GifHeader(89, 4, 2, grey), GifImage(0, 0, 4, 2, Bytes(8, 1)), GifImage(1, 0, 2, 1, Bytes(40, 3)), {';'}}),
       2, 4, 2},
      {"a frame without size on a screen without size is refused",
       Joined({GifHeader(89, 0, 0, grey), GifImage(0, 0, 0, 0, {}), {';'}}), 0, 0, 0},
      {"a truncated frame is not delivered",
       Truncated(Joined({GifHeader(89, 4, 4, grey), GifImage(0, 0, 4, 4, Bytes(16, 1))}), 3), 0, 0, 0},
      {"a skip count past the end stops", Joined({GifHeader(89, 2, 1, grey), {'!', 0xFF, 11}, {'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'},
                                                  {5, 2, 0xFF, 0xFF, 0xFF, 0xFF}, GifImage(0, 0, 2, 1, {1, 2})}),
       0, 0, 0},
  };
}

class MalformedGif : public ::testing::TestWithParam<tMalformed> {};

TEST_P(MalformedGif, DecodesWithinItsCanvas) {
  orvtest::TempDir dir;
  const tMalformed& c = GetParam();
  const Loaded l = imagetest::LoadFile(dir, "m.gif", c.file);
  ASSERT_TRUE(l.opened);
  ASSERT_EQ(l.frames.size(), c.frames);
  if (c.frames == 0) return;
  const auto& last = l.frames.back();
  EXPECT_EQ(last.width, c.width);
  EXPECT_EQ(last.height, c.height);
  EXPECT_EQ(last.pitch, ((c.width - 1) | 3) + 1);
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedGif, ::testing::ValuesIn(MalformedGifs()),
                         [](const auto& info) { return orvtest::ParamName(info.param.what); });

TEST(MalformedGifPixels, CodesPastTheLastRowLeaveTheCanvasAlone) {
  orvtest::TempDir dir;
  const Loaded l = imagetest::LoadFile(dir, "m.gif", MalformedGifs()[5].file);
  ASSERT_EQ(l.frames.size(), 2u);
  EXPECT_EQ(l.frames[1].Index(1, 0), 3);
  EXPECT_EQ(l.frames[1].Index(1, 1), 1);  // the row below the 1-row frame
  EXPECT_EQ(l.frames[1].Index(3, 0), 1);
}

}  // namespace
