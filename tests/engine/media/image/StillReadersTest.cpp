// The readers of still pictures: BMP, SGI, PNG and JPEG edge cases as
// tables, the malformed files each must survive, one picture written by
// independent writers (netpbm, libpng, libjpeg) decoding to the same blue,
// green, red rows, and real pictures nobody here made against an
// independent decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/AnimBmp.h"
#include "engine/media/image/AnimJPG.h"
#include "engine/media/image/AnimPNG.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/media/image/ReadPng.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/ParamName.h"
#include "tests/support/image/JpegImage.h"
#include "tests/support/image/PngImage.h"

namespace {

using imagetest::Append;
using imagetest::Bytes;
using imagetest::Loaded;

void Le(Bytes* b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// A Windows BMP: 40-byte header, the palette (4 bytes per entry), the rows
// as given (bottom first).
Bytes Bmp(int width, int height, int bits, const Bytes& palette, const Bytes& rows, uint32_t compression = 0,
          int gap = -1) {
  Bytes b = {'B', 'M'};
  const uint32_t offset = uint32_t(14 + 40 + (gap >= 0 ? gap : int(palette.size())));
  Le(&b, uint32_t(offset + rows.size()), 4);
  Le(&b, 0, 4);
  Le(&b, offset, 4);
  Le(&b, 40, 4);
  Le(&b, uint32_t(width), 4);
  Le(&b, uint32_t(height), 4);
  Le(&b, 1, 2);
  Le(&b, uint32_t(bits), 2);
  Le(&b, compression, 4);
  for (int i = 0; i < 5; ++i) Le(&b, 0, 4);
  Append(&b, palette);
  Append(&b, rows);
  return b;
}

void Be(Bytes* b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b->push_back(uint8_t(v >> (8 * i)));
}

// An SGI header; the rest of the file follows.
Bytes SgiHeader(bool rle, int bpc, int width, int height, int channels) {
  Bytes b;
  Be(&b, 474, 2);
  b.push_back(rle ? 1 : 0);
  b.push_back(uint8_t(bpc));
  Be(&b, 3, 2);
  Be(&b, uint32_t(width), 2);
  Be(&b, uint32_t(height), 2);
  Be(&b, uint32_t(channels), 2);
  b.resize(512, 0);
  return b;
}

class StillReaders : public ::testing::Test {
 protected:
  void TearDown() override { CImageLoader::ResetDeviceColorMasks(); }
  Loaded Load(const std::string& name, const Bytes& bytes) { return imagetest::LoadFile(dir, name, bytes); }
  orvtest::TempDir dir;
};

TEST_F(StillReaders, BmpEdgeCases) {
  // 3 x 2, 24 bits: the first delivered row is the file's second.
  const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  Loaded l = Load("a.bmp", Bmp(3, 2, 24, {}, rows));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].pitch, 12);
  EXPECT_EQ(l.frames[0].pixels[0], 11);
  EXPECT_EQ(l.frames[0].pixels[12], 1);
  // The same rows top-down (negative height) stay as they are.
  l = Load("a.bmp", Bmp(3, -2, 24, {}, rows));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].height, 2);
  EXPECT_EQ(l.frames[0].pixels[0], 1);

  // 16 palette entries.
  Bytes palette(64, 0);
  for (int i = 0; i < 16; ++i) palette[size_t(4 * i)] = uint8_t(i * 10), palette[size_t(4 * i + 2)] = uint8_t(i);
  l = Load("p.bmp", Bmp(2, 1, 8, palette, {15, 3, 0, 0}));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].bpp, 8);
  EXPECT_EQ(std::memcmp(l.frames[0].palette.data(), palette.data(), 64), 0);
  EXPECT_EQ(l.frames[0].Rgb(0, 0), 0x0F0096u);

  // 32 bits with colour masks (compression code 3): the rows are not
  // compressed and are delivered as stored; the masks after the header are
  // read as palette entries.
  const Bytes masks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  l = Load("m.bmp", Bmp(1, 1, 32, masks, {1, 2, 3, 4}, 3));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].bpp, 32);
  EXPECT_EQ(Bytes(l.frames[0].pixels.begin(), l.frames[0].pixels.begin() + 4), Bytes({1, 2, 3, 4}));

  // OS/2: a 12-byte header and 3-byte entries.
  Bytes os2 = {'B', 'M'};
  Le(&os2, 0, 4);
  Le(&os2, 0, 4);
  Le(&os2, 26 + 6, 4);
  Le(&os2, 12, 4);
  for (uint32_t v : {1u, 1u, 1u, 8u}) Le(&os2, v, 2);
  Append(&os2, {200, 150, 100, 1, 2, 3, 1, 0, 0, 0});
  l = Load("o.bmp", os2);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(Bytes(l.frames[0].palette.begin(), l.frames[0].palette.begin() + 8), Bytes({200, 150, 100, 0, 1, 2, 3, 0}));
  EXPECT_EQ(l.frames[0].Index(0, 0), 1);
}

// The headers as read, the resolution in both units, the header and
// palette views, and the byte exchange of the colours.
TEST_F(StillReaders, BmpKeepsItsHeadersAndConvertsItsColours) {
  Bytes palette(16, 0);
  for (int i = 0; i < 4; ++i) palette[size_t(4 * i)] = uint8_t(10 + i), palette[size_t(4 * i + 2)] = uint8_t(20 + i);
  Bytes file = Bmp(2, 1, 8, palette, {3, 1, 0, 0});
  for (int i = 0; i < 4; ++i) file[size_t(38 + i)] = uint8_t(3937 >> (8 * i)), file[size_t(42 + i)] = uint8_t(7874 >> (8 * i));
  const std::string path = dir.file("h.bmp");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  CAnimBmp bmp;
  std::string name = path;
  ASSERT_EQ(bmp.Open(name.data()), 1);
  EXPECT_EQ(bmp.xres(), 3937);
  EXPECT_EQ(bmp.ydpi(), 200);
  EXPECT_EQ(bmp.xdpi(), 100);
  EXPECT_EQ(bmp.filehdr(0)->magic, 19778u);
  EXPECT_EQ(bmp.filehdr(0)->offset, 14u + 40u + 16u);
  EXPECT_EQ(bmp.filehdr(0)->headerSize, 40u);
  const auto* info = static_cast<const tBmpInfoHeader*>(bmp.bmaphdr(3));
  EXPECT_EQ(info->width, 2);
  EXPECT_EQ(info->bits, 8);
  EXPECT_EQ(info->imageSize, 4u);  // 0 in the file: row size x height
  const auto* core = static_cast<const uint8_t*>(bmp.bmaphdr(1));
  EXPECT_EQ(Bytes(core, core + 12), Bytes({12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 8, 0}));
  const auto* windows = static_cast<const uint8_t*>(bmp.bmaphdr(2));
  Bytes expected(file.begin() + 14, file.begin() + 34);
  Append(&expected, {4, 0, 0, 0});
  expected.insert(expected.end(), file.begin() + 38, file.begin() + 54);
  EXPECT_EQ(Bytes(windows, windows + 40), expected);
  const uint8_t* three = bmp.palhdr(1);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(Bytes(three, three + 6), Bytes({10, 0, 20, 11, 0, 21}));
  EXPECT_EQ(bmp.palhdr(2)[4], 11);
  EXPECT_EQ(bmp.bitmap(0)[0], 3);
  bmp.ConvertColors();
  EXPECT_EQ(Bytes(bmp.palhdr(3), bmp.palhdr(3) + 4), Bytes({20, 0, 10, 0}));

  // 24 bits: blue and red exchanged in every pixel; no palette.
  name = dir.file("c.bmp");
  const Bytes rgb = Bmp(1, 1, 24, {}, {1, 2, 3, 0});
  std::FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(rgb.data(), 1, rgb.size(), f);
  std::fclose(f);
  ASSERT_EQ(bmp.Open(name.data()), 1);
  EXPECT_EQ(bmp.palhdr(2), nullptr);
  bmp.ConvertColors();
  EXPECT_EQ(Bytes(bmp.bitmap(0), bmp.bitmap(0) + 3), Bytes({3, 2, 1}));

  // The in-memory image: 5-5-5 words and unpadded 24-bit rows.
  BmpImage image;
  ASSERT_EQ(image.Read(path.c_str()), 1);
  EXPECT_EQ(image.width(), 2);
  EXPECT_EQ(image.xdpi(), 100);
  const uint16_t p3 = uint16_t((23 >> 3) << 10 | (13 >> 3)), p1 = uint16_t((21 >> 3) << 10 | (11 >> 3));
  EXPECT_EQ(image.To555(), (std::vector<uint16_t>{p3, p1}));
  EXPECT_EQ(image.To24(), Bytes({13, 0, 23, 11, 0, 21}));
  EXPECT_TRUE(image.IsTextureSize(2));
  EXPECT_FALSE(image.IsTextureSize(1));
  ASSERT_EQ(image.Read(dir.file("missing.bmp").c_str()), 0);
  EXPECT_TRUE(image.To24().empty());
}

TEST_F(StillReaders, BmpRefusalsNameTheirReason) {
  Bytes v4 = Bmp(1, 1, 24, {}, {1, 2, 3, 0});
  v4[14] = 108;
  Bytes ba = Bmp(1, 1, 24, {}, {1, 2, 3, 0});
  ba[1] = 'A';
  Bytes other = ba;
  other[0] = 'Z';
  const struct {
    const char* what;
    Bytes file;
    char digit;
  } cases[] = {{"BA", ba, '2'},
               {"unknown magic", other, '3'},
               {"header 108", v4, '4'},
               {"run-length compressed", Bmp(2, 1, 8, Bytes(8, 0), {0, 0, 0, 0}, 1), '5'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("r.bmp");
    orvtest::WriteFile(path, std::string(c.file.begin(), c.file.end()));
    CAnimBmp reader;
    std::string name = path;
    EXPECT_EQ(reader.Open(name.data()), 0);
    const std::string text = GetLomixD3DError();
    EXPECT_EQ(text[0], c.digit) << text;
    EXPECT_NE(text.find("==>  Could not load BMP texture file"), std::string::npos);
  }
  CAnimBmp reader;
  std::string path = dir.file("r.bmp");
  orvtest::WriteFile(path, std::string(ba.begin(), ba.end()));
  reader.Open(path.data());
  EXPECT_EQ(reader.status(), CAnimBmp::kRefusedType);
  orvtest::WriteFile(path, std::string(other.begin(), other.end()));
  reader.Open(path.data());
  EXPECT_EQ(reader.status(), CAnimBmp::kWrongMagic);
}

struct tMalformedBmp {
  const char* what;
  Bytes file;
  int width, height, bpp;
  Bytes firstRow;  // the delivered first row's leading bytes
};

std::vector<tMalformedBmp> MalformedBmps() {
  Bytes huge(1024 + 8, 0);
  huge[4 * 3 + 1] = 77;  // entry 3's green
  Bytes gapTwo = Bmp(1, 1, 24, {}, {9, 9, 1, 2, 3, 0}, 0, 2);
  return {
      {"pixel data shorter than the rows", Bmp(2, 2, 24, {}, {1, 2, 3}), 2, 2, 24, {0, 0, 0}},
      {"a file ending inside its header", Bytes({'B', 'M', 1, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40}), 0, 0, 0, {}},
      {"a palette gap above 1024 bytes keeps 256 entries", Bmp(1, 1, 8, huge, {3, 0, 0, 0}), 1, 1, 8, {3}},
      {"a gap of 2 bytes reads no entry and the pixels 2 bytes early", gapTwo, 1, 1, 24, {9, 9, 1}},
      {"a 1-bit picture is expanded to indices", Bmp(10, 1, 1, Bytes(8, 0), {0xA5, 0xC0, 0, 0}), 10, 1, 8,
       {1, 0, 1, 0, 0, 1, 0, 1, 1, 1}},
      {"a 4-bit picture is expanded to indices", Bmp(3, 1, 4, Bytes(64, 0), {0x1F, 0x70, 0, 0}), 3, 1, 8, {1, 15, 7}},
      {"a negative height far below is refused", Bmp(1, int(0x80000000u), 24, {}, {1, 2, 3, 0}), 0, 0, 0, {}},
  };
}

class MalformedBmp : public ::testing::TestWithParam<tMalformedBmp> {};

TEST_P(MalformedBmp, ReadsWithinTheFile) {
  orvtest::TempDir dir;
  const tMalformedBmp& c = GetParam();
  const Loaded l = imagetest::LoadFile(dir, "m.bmp", c.file);
  if (c.width == 0) {
    EXPECT_FALSE(l.opened);
    return;
  }
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].width, c.width);
  EXPECT_EQ(l.frames[0].bpp, c.bpp);
  EXPECT_EQ(Bytes(l.frames[0].pixels.begin(), l.frames[0].pixels.begin() + long(c.firstRow.size())), c.firstRow);
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedBmp, ::testing::ValuesIn(MalformedBmps()),
                         [](const auto& info) { return orvtest::ParamName(info.param.what); });

TEST_F(StillReaders, SgiEdgeCases) {
  // Grey 5 x 2, verbatim: stride 16, the file's first row is the last.
  Bytes grey = SgiHeader(false, 1, 5, 2, 1);
  Append(&grey, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  Loaded l = Load("g.bw", grey);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].bpp, 24);
  EXPECT_EQ(l.frames[0].pitch, 16);
  EXPECT_EQ(l.frames[0].Rgb(0, 0), 0x3C3C3Cu);
  EXPECT_EQ(l.frames[0].Rgb(4, 1), 0x323232u);
  // Alpha 127 is transparent, 128 keeps the colour.
  Bytes rgba = SgiHeader(false, 1, 2, 1, 4);
  Append(&rgba, {200, 200, 50, 50, 100, 100, 127, 128});
  l = Load("a.rgba", rgba);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].Rgb(0, 0), 0u);
  EXPECT_EQ(l.frames[0].Rgb(1, 0), 0xC83264u);
  // Two bytes per channel read as their high byte, run-length encoded.
  Bytes wide = SgiHeader(true, 2, 2, 1, 1);
  Be(&wide, 520, 4);
  Be(&wide, 8, 4);
  Append(&wide, {0, 0x82, 0x12, 0x34, 0x56, 0x78, 0, 0});
  l = Load("w.sgi", wide);
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].Rgb(0, 0), 0x121212u);
  EXPECT_EQ(l.frames[0].Rgb(1, 0), 0x565656u);
}

struct tMalformedSgi {
  const char* what;
  Bytes file;
};

std::vector<tMalformedSgi> MalformedSgis() {
  auto rle = [](Bytes runs, uint32_t start) {
    Bytes b = SgiHeader(true, 1, 4, 1, 1);
    Be(&b, start, 4);
    Be(&b, 0, 4);
    Append(&b, runs);
    return b;
  };
  Bytes shortVerbatim = SgiHeader(false, 1, 4, 4, 3);
  shortVerbatim.resize(shortVerbatim.size() + 20, 7);
  return {
      {"a run longer than the width", rle({0x7F, 9, 0}, 520)},
      {"a literal run longer than the width", rle({0x8A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, 520)},
      {"a row start past the end", rle({0x04, 9, 0}, 0x7FFFFFF0)},
      {"a run reaching past the end", rle({0x90, 1, 2}, 520)},
      {"verbatim rows missing", shortVerbatim},
      {"row tables missing", SgiHeader(true, 1, 200, 200, 3)},
  };
}

class MalformedSgi : public ::testing::TestWithParam<tMalformedSgi> {};

TEST_P(MalformedSgi, ReadsWithinTheFileAndTheRow) {
  orvtest::TempDir dir;
  const Loaded l = imagetest::LoadFile(dir, "m.sgi", GetParam().file);
  if (!l.opened) return;  // refused is sound
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].width, 4);
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedSgi, ::testing::ValuesIn(MalformedSgis()),
                         [](const auto& info) { return orvtest::ParamName(info.param.what); });

TEST_F(StillReaders, PngEdgeCases) {
  orvtest::PngSpec spec;
  spec.width = 2, spec.height = 1, spec.colourType = 3;
  spec.rows = {0, 1};
  spec.palette = {250, 10, 20, 30, 40, 50};
  spec.alphas = {0, 255};
  Loaded l = Load("t.png", orvtest::EncodePng(spec));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].Rgb(0, 0), 0u);
  EXPECT_EQ(l.frames[0].Rgb(1, 0), 0x1E2832u);

  const Bytes dark = orvtest::EncodeRgbaPng(2, 1, {0, 0, 0, 255, 3, 3, 3, 255});
  for (unsigned long mask : {0xFFul, 0x1Ful}) {
    SCOPED_TRACE(mask);
    CImageLoader::SetDeviceColorMasks(mask, mask, mask);
    l = Load("d.png", dark);
    ASSERT_EQ(l.frames.size(), 1u);
    EXPECT_EQ(l.frames[0].Rgb(0, 0), 0u);  // black stays the key
    EXPECT_EQ(l.frames[0].Rgb(1, 0), mask == 0x1F ? 0x0B0B0Bu : 0x030303u);
  }
  Bytes truncated = dark;
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(Load("x.png", truncated).opened);
}

TEST_F(StillReaders, JpegEdgeCases) {
  Bytes rgb(3 * 3 * 2, 255);
  rgb[0] = rgb[1] = rgb[2] = 0;
  Loaded l = Load("c.jpg", imagetest::EncodeJpeg(3, 2, 3, rgb, 100));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].pitch, 12);
  EXPECT_EQ(l.frames[0].Rgb(0, 0), 0x010101u);  // black lifted to the first level
  for (int i : {9, 10, 11, 21, 22, 23}) EXPECT_EQ(l.frames[0].pixels[size_t(i)], 0) << "padding byte " << i;

  l = Load("g.jpg", imagetest::EncodeJpeg(5, 1, 1, {0, 50, 100, 150, 200}, 100));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].bpp, 8);
  EXPECT_EQ(l.frames[0].pitch, 8);
  EXPECT_EQ(l.frames[0].Index(0, 0), 0);  // no lift
  EXPECT_EQ(l.frames[0].palette[4 * 77], 77);
  EXPECT_NEAR(l.frames[0].Index(2, 0), 100, 3);

  // CMYK as the Adobe form stores it (255: no ink): red.
  Bytes cmyk;
  for (int i = 0; i < 16; ++i) Append(&cmyk, {255, 0, 0, 255});
  l = Load("k.jpg", imagetest::EncodeJpeg(4, 4, 4, cmyk, 100));
  ASSERT_EQ(l.frames.size(), 1u);
  EXPECT_EQ(l.frames[0].bpp, 24);
  uint8_t bgr[3];
  l.frames[0].Bgr(1, 1, bgr);
  EXPECT_LE(bgr[0], 3);
  EXPECT_LE(bgr[1], 3);
  EXPECT_GE(bgr[2], 252);
  EXPECT_FALSE(Load("t.jpg", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J'})).opened);
}

// The lift looks at rows in groups of pixels and passes over groups without
// a dark byte: near-black pixels at a group's first and last place, inside
// it, in the row's tail after the last whole group, and a dark pixel with one
// bright byte (never lifted), on a 16-bit device, through opaque PNGs (plain
// and interlaced, decoded without alpha), a PNG with alpha and a JPEG. PNG
// keeps pure black; JPEG (lossy by a few levels) lifts it with the rest. A
// truncated PNG is refused on either road.
TEST_F(StillReaders, NearBlackLiftReachesEveryPixelOfAWideRow) {
  // Groups of 64: the first with its first pixel dark, the second its last,
  // the third one inside; then a tail of 8.
  constexpr int kWidth = 200, kHeight = 2;
  const int dark[] = {0, 127, 150, 195, 199};
  Bytes rgb(size_t(kWidth) * kHeight * 3, 200), rgba;
  for (int x : dark) std::memset(&rgb[size_t(kWidth + x) * 3], 3, 3);
  std::memset(&rgb[size_t(kWidth + 140) * 3], 0, 3);  // pure black
  const uint8_t oneBright[3] = {200, 3, 3};
  std::memcpy(&rgb[size_t(kWidth + 170) * 3], oneBright, 3);
  for (size_t i = 0; i < rgb.size(); i += 3) Append(&rgba, {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  orvtest::PngSpec opaque;
  opaque.width = kWidth, opaque.height = kHeight, opaque.colourType = 2, opaque.rows = rgb;
  orvtest::PngSpec interlaced = opaque;
  interlaced.interlaced = true;
  const struct {
    const char* name;
    Bytes file;
    uint32_t lifted, black;
  } cases[] = {
      {"opaque.png", orvtest::EncodePng(opaque), 0x0B0B0B, 0},
      {"interlaced.png", orvtest::EncodePng(interlaced), 0x0B0B0B, 0},
      {"alpha.png", orvtest::EncodeRgbaPng(kWidth, kHeight, rgba), 0x0B0B0B, 0},
      {"colour.jpg", imagetest::EncodeJpeg(kWidth, kHeight, 3, rgb, 100), 0x171717, 0x171717},
  };
  CImageLoader::SetDeviceColorMasks(0x1F, 0x1F, 0x1F);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded l = Load(c.name, c.file);
    ASSERT_EQ(l.frames.size(), 1u);
    for (int x : dark) EXPECT_EQ(l.frames[0].Rgb(x, 1), c.lifted) << "pixel " << x;
    EXPECT_EQ(l.frames[0].Rgb(140, 1), c.black);
    EXPECT_GE(l.frames[0].Rgb(170, 1) >> 16, 190u);  // red stays bright: not lifted
    uint8_t bgr[3];
    l.frames[0].Bgr(170, 1, bgr);
    EXPECT_LE(bgr[0], 10);
    EXPECT_GE(l.frames[0].Rgb(5, 1) & 0xFF, 190u);  // bright pixels stay
    if (std::strstr(c.name, ".png")) {
      Bytes truncated = c.file;
      truncated.resize(truncated.size() / 2);
      EXPECT_FALSE(Load(c.name, truncated).opened);
    }
  }
}

// Each SetColorBitMasks lifts the pixels as they stand after the calls
// before it, and a picture delivered again (FirstImage) comes out as it did
// the first time: a dark pixel lifted for a 16-bit device keeps that level
// when the masks of a 32-bit device follow, whose own thresholds are lower.
// FirstImage's thresholds change no pixel.
TEST_F(StillReaders, SuccessiveLiftsActOnThePixelsAsLiftedBefore) {
  // A dark pixel first, then bright ones: (3, 3, 3) in the PNG, black in
  // the JPEG (lossy by a few levels, lifted with the rest).
  Bytes rgb(3 * 3 * 2, 200);
  rgb[0] = rgb[1] = rgb[2] = 0;
  const Bytes png = orvtest::EncodeRgbaPng(2, 1, {3, 3, 3, 255, 200, 200, 200, 255});
  const Bytes jpg = imagetest::EncodeJpeg(3, 2, 3, rgb, 100);
  const struct {
    const char* what;
    bool jpeg;
    std::vector<unsigned long> masks;  // one call for each
    uint32_t dark;                     // pixel (0, 0) delivered
  } cases[] = {
      {"png, 32-bit device", false, {0xFF}, 0x030303},
      {"png, 16-bit then 32-bit", false, {0x1F, 0xFF}, 0x0B0B0B},
      {"png, 32-bit then 16-bit", false, {0xFF, 0x1F}, 0x0B0B0B},
      {"jpeg, 32-bit device", true, {0xFF}, 0x010101},
      {"jpeg, 16-bit then 32-bit", true, {0x1F, 0xFF}, 0x171717},
      {"jpeg, 32-bit then 16-bit", true, {0xFF, 0x1F}, 0x171717},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file(c.jpeg ? "l.jpg" : "l.png");
    const Bytes& file = c.jpeg ? jpg : png;
    orvtest::WriteFile(path, std::string(file.begin(), file.end()));
    CAnimJPG jpegReader;
    CAnimPNG pngReader;
    CAnimImage& reader = c.jpeg ? static_cast<CAnimImage&>(jpegReader) : pngReader;
    std::string name = path;
    ASSERT_EQ(reader.Open(name.data()), 1);
    for (unsigned long mask : c.masks) reader.SetColorBitMasks(mask, mask, mask);
    for (int delivery = 0; delivery < 2; ++delivery) {
      CLomixBitmap bitmap;
      CLomixBitmap* frame = &bitmap;
      ASSERT_EQ(delivery == 0 ? reader.NextImage(&frame) : reader.FirstImage(&frame, 0x1F, 0x1F, 0x1F), 1);
      EXPECT_EQ(reader.NextImage(&frame), 0);
      const uint32_t dark = uint32_t(bitmap.m_data[2]) << 16 | uint32_t(bitmap.m_data[1]) << 8 | bitmap.m_data[0];
      EXPECT_EQ(dark, c.dark) << "delivery " << delivery;
      EXPECT_GE(bitmap.m_data[3], 190) << "delivery " << delivery;  // the bright pixel stays
    }
  }
}

// An opaque PNG is decoded without alpha after a look at its chunks up to the
// image data; malformed chunk lists are refused or decoded as the library
// reads them, never read outside the file.
using tPngChunks = std::vector<std::pair<std::string, Bytes>>;

tPngChunks ChunksOf(const Bytes& png) {
  tPngChunks chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    chunks.emplace_back(std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                        Bytes(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length)));
    at += 12 + length;
  }
  return chunks;
}

Bytes PngOf(const tPngChunks& chunks) {
  Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
  for (const auto& [type, data] : chunks) orvtest::PutChunk(png, type.c_str(), data);
  return png;
}

TEST_F(StillReaders, OpaquePngChunkListsDecodeAsTheLibraryReadsThem) {
  orvtest::PngSpec spec;
  spec.width = 5, spec.height = 2, spec.colourType = 2;  // rows of 15 bytes and one of padding
  for (int i = 0; i < 10; ++i) Append(&spec.rows, {uint8_t(100 + i), uint8_t(150 - i), uint8_t(60 + 9 * i)});
  const tPngChunks chunks = ChunksOf(orvtest::EncodePng(spec));
  ASSERT_EQ(chunks.front().first, "IHDR");
  ASSERT_EQ(chunks.back().first, "IEND");
  const Bytes& header = chunks.front().second;
  const Bytes& data = chunks[chunks.size() - 2].second;
  Bytes runaway = PngOf({chunks.front()});
  Append(&runaway, {0x00, 0x10, 0x00, 0x00, 't', 'E', 'X', 't', 1, 2, 3});
  Bytes longHeader = header;
  longHeader.push_back(0);
  Bytes wider = header;
  wider[3] = 9;
  // tRNS naming the first pixel's colour, after the image data: out of place.
  const Bytes firstColour = {0, 100, 0, 150, 0, 60};
  const struct {
    const char* what;
    Bytes file;
    int opens;  // 1 opens as 5 x 2, 0 refused, -1 either (9 x 2 when it opens)
  } cases[] = {
      {"as written", PngOf(chunks), 1},
      {"transparency after the image data", PngOf({chunks.front(), {"IDAT", data}, {"tRNS", firstColour}, {"IEND", {}}}), 1},
      {"a chunk running past the end", runaway, 0},
      {"the header not first", PngOf({{"gAMA", {0, 0, 0xB1, 0x8F}}, chunks.front(), {"IDAT", data}, {"IEND", {}}}), 0},
      {"a header of 14 bytes", PngOf({{"IHDR", longHeader}, {"IDAT", data}, {"IEND", {}}}), 0},
      {"a header above the reader's pixel limit", orvtest::LargeHeaderPng(1u << 16, 1u << 12), 0},
      {"image data for a narrower picture", PngOf({{"IHDR", wider}, {"IDAT", data}, {"IEND", {}}}), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded l = Load("c.png", c.file);
    if (c.opens == 0) {
      EXPECT_FALSE(l.opened);
      continue;
    }
    if (c.opens < 0 && !l.opened) continue;
    ASSERT_EQ(l.frames.size(), 1u);
    EXPECT_EQ(l.frames[0].width, c.opens > 0 ? 5 : 9);
    EXPECT_EQ(l.frames[0].height, 2);
    const int pitch = l.frames[0].pitch;
    EXPECT_EQ(l.frames[0].pixels[size_t(pitch - 1)], 0);  // the padding is clear
    EXPECT_EQ(l.frames[0].pixels[size_t(2 * pitch - 1)], 0);
    if (c.opens > 0) {
      EXPECT_EQ(l.frames[0].Rgb(0, 0), 0x64963Cu);
      EXPECT_EQ(l.frames[0].Rgb(4, 1), 0x6D8D8Du);
    }
  }
}

// --- Same picture, many writers ---

// 5 x 3 colours without near-black pixels, as red, green, blue.
Bytes Picture() {
  Bytes rgb;
  for (int i = 0; i < 15; ++i) Append(&rgb, {uint8_t(40 + 13 * i), uint8_t(200 - 9 * i), uint8_t(60 + (i * 37) % 150)});
  return rgb;
}

bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

TEST_F(StillReaders, OnePictureFromManyWritersDecodesAlike) {
  if (!Shell("command -v pnmtosgi >/dev/null && command -v ppmtobmp >/dev/null && command -v pamtogif >/dev/null")) {
    GTEST_SKIP() << "netpbm is not installed";
  }
  const Bytes rgb = Picture();
  std::string ppm = "P6\n5 3\n255\n";
  ppm.append(rgb.begin(), rgb.end());
  const std::string source = dir.file("p.ppm");
  orvtest::WriteFile(source, ppm);
  const struct {
    const char* name;
    std::string command;  // writes the file from the PPM, or empty
  } writers[] = {
      {"w8.bmp", "ppmtobmp -windows -bpp 8"}, {"w24.bmp", "ppmtobmp -windows -bpp 24"}, {"os2.bmp", "ppmtobmp -os2"},
      {"v.sgi", "pnmtosgi -verbatim"},        {"r.sgi", "pnmtosgi -rle"},              {"p.gif", "pamtogif"},
      {"i.gif", "pamtogif -interlace"},       {"t.gif", "pamtogif -transparent==rgb:28/c8/3c"},
      {"p.png", ""},                          {"q.jpg", ""},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string out = dir.file(w.name);
    Bytes file;
    if (!w.command.empty()) {
      ASSERT_TRUE(Shell(w.command + " " + source + " > " + out));
      const std::string bytes = orvtest::ReadFile(out);
      file.assign(bytes.begin(), bytes.end());
    } else if (std::string(w.name) == "p.png") {
      Bytes rgba;
      for (size_t i = 0; i < rgb.size(); i += 3) Append(&rgba, {rgb[i], rgb[i + 1], rgb[i + 2], 255});
      file = orvtest::EncodeRgbaPng(5, 3, rgba);
    } else {
      file = imagetest::EncodeJpeg(5, 3, 3, rgb, 100);
    }
    const Loaded l = Load(w.name, file);
    ASSERT_EQ(l.frames.size(), 1u);
    ASSERT_EQ(l.frames[0].width, 5);
    ASSERT_EQ(l.frames[0].height, 3);
    const int tolerance = std::string(w.name) == "q.jpg" ? 3 : 0;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        uint8_t bgr[3];
        l.frames[0].Bgr(x, y, bgr);
        const uint8_t* want = &rgb[size_t(3 * (5 * y + x))];
        if (std::string(w.name) == "t.gif" && x == 0 && y == 0) {  // the transparent colour: the key
          ASSERT_EQ(bgr[0] | bgr[1] | bgr[2], 0);
          continue;
        }
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(bgr[c], want[2 - c], tolerance) << x << "," << y;
      }
    }
  }
}

TEST_F(StillReaders, RealPicturesDecodeAsAnIndependentDecoder) {
  const std::string root = "/usr/share/assimp/models/";
  if (!std::filesystem::exists(root + "MD2/sydney.bmp")) GTEST_SKIP() << "assimp-testmodels is not installed";
  for (const char* name : {"MD2/faerie2.bmp", "MD2/sydney.bmp", "LWO/LWO2/white.bmp", "X/test.png", "3DS/test.png",
                           "3DS/CWALL02.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = root + name;
    const std::string bytes = orvtest::ReadFile(path);
    const Loaded l = Load(std::filesystem::path(path).filename().string(), Bytes(bytes.begin(), bytes.end()));
    ASSERT_EQ(l.frames.size(), 1u);
    const imagetest::Frame& f = l.frames[0];
    // The independent decode as red, green, blue (alpha where the file has it).
    std::vector<uint8_t> want;
    int channels = 3, width = 0, height = 0;
    const std::string kind = path.substr(path.size() - 3);
    if (kind == "bmp") {
      const std::string ppm = dir.file("ref.ppm");
      ASSERT_TRUE(Shell("bmptopnm " + path + " > " + ppm));
      const std::string text = orvtest::ReadFile(ppm);
      int maxval = 0, offset = 0;
      ASSERT_EQ(std::sscanf(text.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &offset), 3);
      want.assign(text.begin() + offset + 1, text.end());
    } else if (kind == "png") {
      const Bytes png(bytes.begin(), bytes.end());
      unsigned char* pixels = nullptr;
      ASSERT_EQ(ReadPng(png.data(), unsigned(png.size()), 1, &pixels, 0, &width, &height), 0);
      for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = pixels + 4 * i;
        const bool opaque = p[3] >= 128;
        Append(&want, {uint8_t(opaque ? p[2] : 0), uint8_t(opaque ? p[1] : 0), uint8_t(opaque ? p[0] : 0)});
      }
      delete[] pixels;
    } else {
      const orvtest::RgbImage image = orvtest::LoadJpeg(path.c_str());
      width = image.width, height = image.height, want = image.rgb;
    }
    ASSERT_EQ(f.width, width);
    ASSERT_EQ(f.height, height);
    ASSERT_EQ(want.size(), size_t(width) * size_t(height) * size_t(channels));
    int differ = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t bgr[3];
        f.Bgr(x, y, bgr);
        const uint8_t* w = &want[size_t(3 * (width * y + x))];
        const bool black = w[0] == 0 && w[1] == 0 && w[2] == 0;
        // Readers of colour pictures lift black by one level on this device.
        const int slack = (kind != "bmp" && black) ? 1 : 0;
        for (int c = 0; c < 3; ++c) differ += std::abs(int(bgr[c]) - int(w[2 - c])) > slack;
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
