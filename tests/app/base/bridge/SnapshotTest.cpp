// The terrain bridge's snapshot writers: a 3 x 2 picture in every pixel type
// read back from the BMP (through the engine's BMP reader) and from the
// TIFF (its directory field by field, its pixels at offset 228); row
// padding; refused types and sizes; an unwritable path; the poster progress.
#include "app/base/bridge/LomixGeneral.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/base/shared/Messages.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/TempDir.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes one small known picture in each pixel type, passes it to the bridge's file writers and
// compares what is read back with the expected colours. BMP files go through the engine's reader,
// while TIFF files and the BMP buffer are checked byte by byte at fixed offsets. The fixture
// collects message box texts, so a test can check that a call stayed silent or gave exactly one
// warning. The last two tests cover the poster progress texts and the overlay's font.
struct tRgb {
  uint8_t r, g, b;
  bool operator==(const tRgb&) const = default;
};

// The picture, top row first; every channel is a multiple of 8, so 5-5-5
// and 5-6-5 pixels hold it exactly.
constexpr int kW = 3, kH = 2;
// The rows differ and red and blue are not symmetric, so a flipped row order or swapped channels
// shows up as a mismatch.
const tRgb kPicture[kH][kW] = {{{248, 0, 0}, {0, 248, 0}, {0, 0, 248}}, {{8, 16, 24}, {128, 64, 32}, {248, 248, 248}}};

// The picture's source bytes in a pixel type, rows pitch bytes apart.
Bytes Source(int type, int pitch) {
  // The 0xEE filler stays in the bytes between a row's last pixel and the next row. With type 24
  // and pitch 12, 9 bytes hold pixels and 3 stay filler, so a writer that ignored the pitch would
  // read wrong colours.
  Bytes out(size_t(pitch) * kH, 0xEE);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const tRgb c = kPicture[y][x];
      uint8_t* p = &out[size_t(y) * size_t(pitch)];
      if (type == 32 || type == 24) {
        p += size_t(x) * size_t(type / 8);
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        if (type == 32) p[3] = 0x77;
      } else {
        // Types other than 32, 24 and 16 are packed as 5-5-5. The pixel {8, 16, 24} becomes 1, 4,
        // 3 in 5-6-5, which is 0x0883, and 1, 2, 3 in 5-5-5, which is 0x0443; the low byte is
        // stored first.
        const unsigned v = type == 16 ? ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)
                                      : ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
        p[size_t(x) * 2] = uint8_t(v);
        p[size_t(x) * 2 + 1] = uint8_t(v >> 8);
      }
    }
  return out;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads n bytes, at most 4, as a little-endian number by starting from the last one. Nothing
// checks the range, so callers assert the size of the data first.
uint32_t Le(const Bytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = (v << 8) | b[at + size_t(k)];
  return v;
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
  }
  // The presenter's lambda holds this, so it has to be removed before the fixture is destroyed.
  void TearDown() override { SetMessageBoxPresenter(nullptr); }

  orvtest::FakeAppServices app;
  orvtest::TempDir dir;
  CLomixGeneral bridge;
  std::vector<std::string> shown;
};

struct tTypeRow {
  int type;
  int pitch;  // -1: the width's bytes
};

// The rows with pitch 12 and 8 leave padding after each source row; type 0 has no source pixels
// and is passed a null pointer.
const tTypeRow kTypes[] = {{32, -1}, {24, 12}, {24, -1}, {16, 8}, {15, -1}, {0, -1}};

// What a type reads back: the picture, or black from the drawing context,
// which draws nothing on this platform.
tRgb Want(int type, int x, int y) { return type == 0 ? tRgb{0, 0, 0} : kPicture[y][x]; }

TEST_F(SnapshotTest, BmpFilesOfEveryPixelTypeReadBackThroughTheEngineReader) {
  for (const tTypeRow& row : kTypes) {
    SCOPED_TRACE("type " + std::to_string(row.type) + " pitch " + std::to_string(row.pitch));
    // Adding 7 rounds 15 bits up to 2 bytes, so a row of type 15 takes 6 bytes. The bridge still
    // receives the -1 itself and has to work out the same row length.
    Bytes source = row.type == 0 ? Bytes() : Source(row.type, row.pitch == -1 ? kW * ((row.type + 7) / 8) : row.pitch);
    const std::string path = dir.file("p.bmp");
    ASSERT_EQ(bridge.CreateBMPFile(row.type, row.type == 0 ? nullptr : source.data(), kW, kH, path.c_str(), row.pitch), 0);
    const imagetest::Loaded l = imagetest::LoadFile(dir, "back.bmp", ReadAll(path));
    ASSERT_TRUE(l.opened);
    ASSERT_EQ(l.frames.size(), 1u);
    ASSERT_EQ(l.frames[0].width, kW);
    ASSERT_EQ(l.frames[0].height, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t bgr[3];
        l.frames[0].Bgr(x, y, bgr);
        // Bgr gives blue first, hence the reversed indices. The extra parentheses keep the macro
        // from splitting its arguments at the commas inside the braces.
        EXPECT_EQ((tRgb{bgr[2], bgr[1], bgr[0]}), Want(row.type, x, y)) << x << "," << y;
      }
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(SnapshotTest, TiffFilesCarryTheDirectoryAndRgbRowsAt228) {
  // The offsets follow from the layout: 8 header bytes, a 2-byte count and 16 entries of 12 bytes
  // end at 202, and the 4-byte next-directory link ends at 206. Three 2-byte sample sizes then
  // reach 212, and two 8-byte fractions reach 220 and 228, where the pixels start.
  const struct {
    unsigned tag, type;
    uint32_t count, value;
  } kDirectory[] = {
      {254, 4, 1, 0},   {256, 3, 1, kW},    {257, 3, 1, kH},  {258, 3, 3, 206},          {259, 3, 1, 1},
      {262, 3, 1, 2},   {273, 4, 1, 228},   {277, 3, 1, 3},   {278, 3, 1, kH},           {279, 4, 1, kW * kH * 3},
      {280, 3, 1, 0},   {281, 3, 1, 255},   {282, 5, 1, 212}, {283, 5, 1, 220},          {284, 3, 1, 1},
      {296, 3, 1, 2},
  };
  for (const tTypeRow& row : kTypes) {
    SCOPED_TRACE("type " + std::to_string(row.type) + " pitch " + std::to_string(row.pitch));
    Bytes source = row.type == 0 ? Bytes() : Source(row.type, row.pitch == -1 ? kW * ((row.type + 7) / 8) : row.pitch);
    const std::string path = dir.file("p.tif");
    ASSERT_EQ(bridge.CreateTIFFile(row.type, row.type == 0 ? nullptr : source.data(), kW, kH, path.c_str(), row.pitch), 0);
    const Bytes f = ReadAll(path);
    ASSERT_EQ(f.size(), 228u + kW * kH * 3);
    EXPECT_EQ(f[0], 'I');
    EXPECT_EQ(f[1], 'I');
    EXPECT_EQ(Le(f, 2, 2), 42u);
    EXPECT_EQ(Le(f, 4, 4), 8u);
    ASSERT_EQ(Le(f, 8, 2), 16u);
    for (size_t i = 0; i < 16; ++i) {
      const size_t e = 10 + 12 * i;
      EXPECT_EQ(Le(f, e, 2), kDirectory[i].tag) << "entry " << i;
      EXPECT_EQ(Le(f, e + 2, 2), kDirectory[i].type) << "tag " << kDirectory[i].tag;
      EXPECT_EQ(Le(f, e + 4, 4), kDirectory[i].count) << "tag " << kDirectory[i].tag;
      // Reading all 4 bytes also checks that the unused upper half of a 2-byte value is zero.
      EXPECT_EQ(Le(f, e + 8, 4), kDirectory[i].value) << "tag " << kDirectory[i].tag;
    }
    EXPECT_EQ(Le(f, 202, 4), 0u) << "no next directory";
    EXPECT_EQ((Bytes{f.begin() + 206, f.begin() + 212}), (Bytes{8, 0, 8, 0, 8, 0}));
    for (size_t at : {212u, 220u}) {
      // 720000 / 10000 is 72, in the inches chosen by tag 296.
      EXPECT_EQ(Le(f, at, 4), 720000u);
      EXPECT_EQ(Le(f, at + 4, 4), 10000u);
    }
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Rows are stored top first without padding, so pixel (1, 1) is number 4 and starts at 228
        // + 12 = 240.
        const size_t p = 228 + size_t(y * kW + x) * 3;
        EXPECT_EQ((tRgb{f[p], f[p + 1], f[p + 2]}), Want(row.type, x, y)) << x << "," << y;
      }
  }
}

TEST_F(SnapshotTest, BmpRowsArePaddedToFourBytesWithZeros) {
  const uint8_t pixels[2][3] = {{1, 2, 3}, {4, 5, 6}};  // blue, green, red; one pixel a row
  int size = 0;
  unsigned char* buffer = bridge.CreateBMPBuffer(24, const_cast<uint8_t*>(&pixels[0][0]), 1, 2, &size, -1);
  ASSERT_NE(buffer, nullptr);
  // The caller owns the buffer. Copying and releasing it before the size assertion means that a
  // failure there does not leak it.
  const Bytes b(buffer, buffer + size);
  delete[] buffer;
  // Each 3-byte row grows to 4 bytes, so the two rows give 54 + 8 = 62.
  ASSERT_EQ(size, 54 + 2 * 4);
  EXPECT_EQ(Le(b, 2, 4), uint32_t(size));
  EXPECT_EQ(Le(b, 10, 4), 54u);
  EXPECT_EQ(Le(b, 18, 4), 1u);
  EXPECT_EQ(Le(b, 22, 4), 2u);
  EXPECT_EQ(Le(b, 28, 2), 24u);
  // 2834 pixels per metre is about 72 per inch.
  EXPECT_EQ(Le(b, 38, 4), 2834u);
  // Bottom row first.
  EXPECT_EQ((Bytes{b.begin() + 54, b.end()}), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST_F(SnapshotTest, RefusedPicturesAndUnwritablePathsWriteNothing) {
  Bytes source = Source(24, kW * 3);
  const struct {
    const char* name;
    int type, width, height;
    bool unwritable;
    bool wantWarning;
  } rows[] = {
      {"an unknown pixel type", 8, kW, kH, false, false},
      {"a zero width", 24, 0, kH, false, false},
      {"a negative height", 24, kW, -2, false, false},
      {"a folder that does not exist", 24, kW, kH, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char* ext : {"bmp", "tif"}) {
      // Cleared for each format, so the count below belongs to a single call.
      shown.clear();
      const std::string path = row.unwritable ? dir.file(std::string("missing/p.") + ext) : dir.file(std::string("p.") + ext);
      const bool bmp = std::string(ext) == "bmp";
      const int rc = bmp ? bridge.CreateBMPFile(row.type, source.data(), row.width, row.height, path.c_str(), -1)
                         : bridge.CreateTIFFile(row.type, source.data(), row.width, row.height, path.c_str(), -1);
      EXPECT_EQ(rc, -1) << ext;
      EXPECT_FALSE(std::filesystem::exists(path)) << ext;
      if (row.wantWarning) {
        ASSERT_EQ(shown.size(), 1u) << ext;
        EXPECT_EQ(shown[0], "The file \"" + path + "\" cannot be written.");
      } else {
        EXPECT_TRUE(shown.empty()) << ext;
      }
    }
  }
  // Starting from 7 proves that the refused call itself sets the size to 0.
  int size = 7;
  EXPECT_EQ(bridge.CreateBMPBuffer(8, source.data(), kW, kH, &size, -1), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(SnapshotTest, PosterProgressSendsOneTextPerWholePercent) {
  // 0.7 is still 0 percent and 1.9 is still 1 percent, so these two send nothing and five calls
  // leave three texts.
  for (float progress : {0.0f, 0.7f, 1.2f, 1.9f, 37.5f}) CLomixGeneral::PosterProgressStatusCallBack(progress, nullptr, 0);
  EXPECT_EQ(app.messageTexts,
            (std::vector<std::string>{"\r\nCreating Poster - 0%", "\r\nCreating Poster - 1%", "\r\nCreating Poster - 37%"}));
}

// The copyright overlay makes its "Arial" font (14 high, 6 wide, bold) for
// each drawing unless the setting hides the overlay; without the engine's
// drawing context it then draws nothing and answers 0.
TEST_F(SnapshotTest, TheCopyrightOverlayMakesItsFontUnlessHidden) {
  ASSERT_EQ(WxImplInitialize(), 1);
  // The hidden case must run first: the font cache keeps its entry after a drawing, so the count
  // of 0 could not be seen afterwards.
  for (int hide : {1, 0}) {
    CLomixGeneral::HideSnapshotCopyright = hide;
    EXPECT_EQ(bridge.DrawCopyRight(1), 0) << hide;
    EXPECT_EQ(FontCacheCount(), hide ? 0 : 1) << hide;
  }
  // Asking for the same font again must find the cached one; if any attribute differed from the
  // overlay's, the count would rise to 2.
  const HFONT arial = find_or_create(font_convert_size(14), 6, 0, 0, 1, 0, 0, "Arial");
  EXPECT_EQ(FontCacheCount(), 1) << "the overlay's font is the one asked for";
  EXPECT_NE(arial, nullptr);
  WxImplUninitialize();
}

}  // namespace
