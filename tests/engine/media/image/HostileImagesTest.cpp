// Hostile picture files: each the smallest that showed a fault in a reader
// (a read past a truncated header, a write past the decoder's table, a
// decode of tens of thousands of scans, gigabytes asked for by a few bytes,
// an endless file). Each must be refused, or decoded, within the file and the
// caps, and a refusal for size names the file and its reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/image/AnimImage.h"
#include "engine/media/image/ImageLoader.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/ParamName.h"
#include "tests/support/image/PngImage.h"

namespace {

using imagetest::Append;
using imagetest::Bytes;
using imagetest::Loaded;

void Put(Bytes* b, size_t at, uint32_t v, int n, bool bigEndian) {
  for (int i = 0; i < n; ++i) (*b)[at + size_t(i)] = uint8_t(v >> (8 * (bigEndian ? n - 1 - i : i)));
}

// The checksum of a PNG chunk (type and data).
uint32_t Crc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

class HostileImages : public ::testing::Test {
 protected:
  void TearDown() override { CImageLoader::ResetDeviceColorMasks(); }
  Loaded Load(const std::string& name, const Bytes& bytes) { return imagetest::LoadFile(dir, name, bytes); }
  orvtest::TempDir dir;
};

// An opaque PNG's header cut anywhere inside its checksum, or just after it:
// the chunk walk that looks for transparency must not start past the end.
TEST_F(HostileImages, PngCutInsideTheHeaderChecksumIsRefused) {
  const Bytes png = orvtest::EncodeRgbaPng(1, 1, {10, 20, 30, 255});
  orvtest::PngSpec spec;
  spec.width = 3, spec.height = 2, spec.colourType = 2;
  spec.rows = Bytes(18, 7);
  const Bytes opaque = orvtest::EncodePng(spec);
  for (size_t size = 29; size <= 33; ++size) {
    SCOPED_TRACE(size);
    Bytes cut(opaque.begin(), opaque.begin() + long(size));
    EXPECT_FALSE(Load("cut.png", cut).opened);
  }
  EXPECT_TRUE(Load("whole.png", opaque).opened);
  EXPECT_TRUE(Load("alpha.png", png).opened);
}

// A minimum code size of 12 leaves no slot for the table's first new entry
// (the clear and end codes take 4096 and 4097): refused. 11 is the largest
// that leaves room, and its first entries decode.
TEST_F(HostileImages, GifMinimumCodeSizeLeavesRoomInTheTable) {
  for (int m : {11, 12, 13}) {
    SCOPED_TRACE(m);
    Bytes gif = imagetest::GifHeader(89, 2, 1, {0, 0, 0, 255, 255, 255});
    // Descriptor of a 2 x 1 frame, the minimum code size, then two codes 1
    // (m + 1 bits each) and the end of the data.
    Append(&gif, {',', 0, 0, 0, 0, 2, 0, 1, 0, 0, uint8_t(m)});
    const int bits = m + 1;
    const uint64_t codes = 1 | uint64_t(1) << bits | uint64_t((1 << m) + 1) << (2 * bits);
    const int bytes = (3 * bits + 7) / 8;
    gif.push_back(uint8_t(bytes));
    for (int i = 0; i < bytes; ++i) gif.push_back(uint8_t(codes >> (8 * i)));
    Append(&gif, {0, ';'});
    const Loaded l = Load("m.gif", gif);
    if (m < 12) {
      ASSERT_EQ(l.frames.size(), 1u);
      EXPECT_EQ(l.frames[0].Index(0, 0), 1);
      EXPECT_EQ(l.frames[0].Index(1, 0), 1);
    } else {
      EXPECT_TRUE(l.frames.empty());
    }
  }
}

// A progressive picture of more scans than the cap is refused (the file is
// sound: each coefficient alone, bit by bit), with the scans as the reason;
// one of fewer scans decodes as usual.
TEST_F(HostileImages, JpegOfTooManyScansIsRefusedWithItsReason) {
  const Bytes few = imagetest::EncodeProgressiveJpeg(16, 16, 90, 1);  // 64 scans
  Loaded l = Load("few.jpg", few);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_NEAR(l.frames[0].Index(5, 5), 90, 2);

  const Bytes many = imagetest::EncodeProgressiveJpeg(16, 16, 90, 2);  // 128 scans
  EXPECT_FALSE(Load("many.jpg", many).opened);
  const std::string error = GetLomixD3DError();
  EXPECT_NE(error.find("many.jpg"), std::string::npos) << error;
  EXPECT_NE(error.find("scans"), std::string::npos) << error;
}

// A few bytes that announce a picture past the cap: refused by every reader
// before the pixels are made, the reason naming the size.
struct tHuge {
  const char* name;
  const char* file;
  Bytes (*make)();
};

Bytes HugeBmp() {
  Bytes b(54, 0);
  b[0] = 'B', b[1] = 'M';
  Put(&b, 10, 54, 4, false);
  Put(&b, 14, 40, 4, false);
  Put(&b, 18, 20000, 4, false);
  Put(&b, 22, 20000, 4, false);
  Put(&b, 26, 1, 2, false);
  Put(&b, 28, 24, 2, false);
  return b;
}

// A small JPEG whose frame header is rewritten to 16384 x 16384.
Bytes HugeJpeg() {
  Bytes b = imagetest::EncodeJpeg(8, 8, 1, Bytes(64, 128), 90);
  for (size_t i = 0; i + 8 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      Put(&b, i + 5, 16384, 2, true);
      Put(&b, i + 7, 16384, 2, true);
      break;
    }
  }
  return b;
}

Bytes HugeGif() {
  Bytes gif = imagetest::GifHeader(89, 60000, 60000, {0, 0, 0, 255, 255, 255});
  Append(&gif, imagetest::GifImage(0, 0, 1, 1, {1}));
  gif.push_back(';');
  return gif;
}

// An opaque and a translucent PNG header of 9000 x 9000 (the two roads of the
// reader), and one just past the cap in one row.
Bytes HugePng(int colourType, uint32_t width, uint32_t height) {
  orvtest::PngSpec spec;
  spec.width = 1, spec.height = 1, spec.colourType = colourType;
  spec.rows = Bytes(colourType == 6 ? 4 : 3, 9);
  Bytes b = orvtest::EncodePng(spec);
  Put(&b, 16, width, 4, true);
  Put(&b, 20, height, 4, true);
  Put(&b, 29, Crc(&b[12], 17), 4, true);
  return b;
}

std::vector<tHuge> Huge() {
  return {{"Bmp", "huge.bmp", HugeBmp},
          {"Jpeg", "huge.jpg", HugeJpeg},
          {"Gif", "huge.gif", HugeGif},
          {"OpaquePng", "huge.png", [] { return HugePng(2, 9000, 9000); }},
          {"TranslucentPng", "huge.png", [] { return HugePng(6, 9000, 9000); }},
          {"OneLongRowPng", "huge.png", [] { return HugePng(2, uint32_t(kMaxImagePixels) + 1, 1); }}};
}

class HugeImages : public HostileImages, public ::testing::WithParamInterface<tHuge> {};

TEST_P(HugeImages, AreRefusedWithTheirSizeBeforeDecoding) {
  EXPECT_FALSE(Load(GetParam().file, GetParam().make()).opened);
  const std::string error = GetLomixD3DError();
  EXPECT_NE(error.find(GetParam().file), std::string::npos) << error;
  EXPECT_NE(error.find("pixels"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, HugeImages, ::testing::ValuesIn(Huge()),
                         [](const ::testing::TestParamInfo<tHuge>& info) { return std::string(info.param.name); });

// A picture name that leads to an endless file (a device): every reader
// that reads the whole file refuses it unread, as it refuses a pipe, which
// would wait for a writer.
TEST_F(HostileImages, EndlessFileIsReadOnlyToTheCap) {
  for (const char* name : {"zero.png", "zero.gif", "zero.rgb"}) {
    SCOPED_TRACE(name);
    const std::string link = dir.file(name);
    ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
    CImageLoader loader(1);
    EXPECT_NE(loader.Open(link.c_str()), 0);
    const std::string error = GetLomixD3DError();
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  const std::string pipe = dir.file("pipe.png");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  CImageLoader loader(1);
  EXPECT_NE(loader.Open(pipe.c_str()), 0);
  EXPECT_NE(GetLomixD3DError().find("not a regular file"), std::string::npos) << GetLomixD3DError();
}

}  // namespace
