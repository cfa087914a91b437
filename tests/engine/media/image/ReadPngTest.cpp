// PNG decoding: the small cases (every colour type and transparency kind,
// 16-bit, interlaced) decode to their blue, green, red, alpha pixels; damaged,
// foreign and oversized files are refused without a picture; the 3-byte and
// caller-buffer forms and a stdio stream read the same picture.
#include "engine/media/image/ReadPng.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "tests/support/image/PngImage.h"

namespace {

using orvtest::PngCase;

// Each PngCase runs as a test of its own, so a failing picture is reported by name and the others
// still run.
class ReadPngCases : public ::testing::TestWithParam<PngCase> {};

TEST_P(ReadPngCases, DecodesOrRefuses) {
  const PngCase& c = GetParam();
  ASSERT_FALSE(c.bytes.empty());
  // The pointer must start null: with a row size of 0, null asks ReadPng to allocate the pixels,
  // while a non-null pointer is refused as a bad argument.
  unsigned char* pixels = nullptr;
  int width = -1, height = -1;
  const int result = ReadPng(c.bytes.data(), unsigned(c.bytes.size()), 1, &pixels, 0, &width, &height);
  // Takes ownership before the first assertion that can return early; after a refusal it holds
  // null, which is harmless to delete.
  std::unique_ptr<unsigned char[]> owned(pixels);
  if (!c.decodes) {
    EXPECT_NE(result, kPngOk);
    EXPECT_EQ(pixels, nullptr);
    return;
  }
  // These stop the test on a mismatch, because the comparison below reads c.bgra.size() bytes from
  // an array sized by the decoded picture.
  ASSERT_EQ(result, kPngOk);
  ASSERT_EQ(width, c.width);
  ASSERT_EQ(height, c.height);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + c.bgra.size()), c.bgra);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so a case such as
// "palette-trns" is listed as "palette_trns".
INSTANTIATE_TEST_SUITE_P(Small, ReadPngCases, ::testing::ValuesIn(orvtest::SmallPngCases()),
                         [](const ::testing::TestParamInfo<PngCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// Returns a copy, since the list it searches is gone once the function ends. An unknown name gives
// a value-initialised case instead of an error.
PngCase Find(const char* name) {
  for (const PngCase& c : orvtest::SmallPngCases()) {
    if (c.name == name) return c;
  }
  return {};
}

// At four bytes a pixel this header asks for 1.6 billion bytes; the specific result code tells the
// size limit apart from other refusals.
TEST(ReadPng, OversizedHeaderIsRefusedBeforeAllocating) {
  const auto bytes = orvtest::LargeHeaderPng(20000, 20000);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  EXPECT_EQ(ReadPng(bytes.data(), unsigned(bytes.size()), 1, &pixels, 0, &width, &height), kPngTooLarge);
  EXPECT_EQ(pixels, nullptr);
}

// The peak resident size of the whole process, which Linux reports in kilobytes. It never falls,
// so a difference of two readings shows only new growth.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A text chunk after the header that claims 2 GB and holds three bytes: the
// file is refused at once, and the library never takes what the chunk
// claims (the process's peak memory stays far below it).
TEST(ReadPng, AChunkClaimingGigabytesIsNotAllocated) {
  const std::vector<uint8_t> whole = Find("grey8").bytes;
  ASSERT_GT(whole.size(), 33u);
  std::vector<uint8_t> bytes(whole.begin(), whole.begin() + 33);  // signature and header
  // The big-endian length 0x7FFFFFF0 is just under the PNG maximum of 2^31 - 1, so the number
  // alone does not make the chunk invalid.
  bytes.insert(bytes.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'k', 0, 'v'});
  const long before = PeakKilobytes();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  EXPECT_NE(ReadPng(bytes.data(), unsigned(bytes.size()), 1, &pixels, 0, &width, &height), kPngOk);
  EXPECT_EQ(pixels, nullptr);
  // The limit is 256 MB, an eighth of the claimed length, which leaves ample room for ordinary
  // allocations.
  EXPECT_LT(PeakKilobytes() - before, 256L * 1024);
}

TEST(ReadPng, WithoutAlphaGivesThreeBytesAndDropsTransparency) {
  const PngCase c = Find("palette-trns");
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(ReadPng(c.bytes.data(), unsigned(c.bytes.size()), 0, &pixels, 0, &width, &height), kPngOk);
  std::unique_ptr<unsigned char[]> owned(pixels);
  // Red, green, blue and white pixels in blue, green, red order, with no fourth byte between them.
  const std::vector<uint8_t> want = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + want.size()), want);
}

TEST(ReadPng, WritesIntoTheCallersRowsApart) {
  const PngCase c = Find("grey8");
  constexpr int kRowBytes = 12;
  // Two pixels take 8 of a row's 12 bytes; the 0xee filling reveals any write into the 4 left
  // over.
  std::vector<unsigned char> buffer(kRowBytes * 2, 0xee);
  unsigned char* pixels = buffer.data();
  int width = 0, height = 0;
  ASSERT_EQ(ReadPng(c.bytes.data(), unsigned(c.bytes.size()), 1, &pixels, kRowBytes, &width, &height), kPngOk);
  EXPECT_EQ(pixels, buffer.data());
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 8),
            std::vector<uint8_t>(c.bgra.begin(), c.bgra.begin() + 8));
  EXPECT_EQ(buffer[8], 0xee);  // the padding is left alone
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + kRowBytes, buffer.begin() + kRowBytes + 8),
            std::vector<uint8_t>(c.bgra.begin() + 8, c.bgra.end()));
}

TEST(ReadPng, ReadsFromAStdioStreamWhenTheLengthIsZero) {
  const PngCase c = Find("interlaced-rgba");
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
  // The stream stands at its end after the write, and C requires repositioning before reading from
  // a stream just written.
  std::rewind(file);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  const int result = ReadPng(file, 0, 1, &pixels, 0, &width, &height);
  std::fclose(file);
  std::unique_ptr<unsigned char[]> owned(pixels);
  ASSERT_EQ(result, kPngOk);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + c.bgra.size()), c.bgra);
}

TEST(ReadPng, MissingArgumentsAreRefused) {
  const PngCase c = Find("grey8");
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  EXPECT_EQ(ReadPng(nullptr, 4, 1, &pixels, 0, &width, &height), kPngBadArguments);
  EXPECT_EQ(ReadPng(c.bytes.data(), unsigned(c.bytes.size()), 1, nullptr, 0, &width, &height), kPngBadArguments);
  unsigned char buffer[16];
  unsigned char* given = buffer;
  // A caller's buffer needs a row size; 0 is accepted only together with a null pixel pointer.
  EXPECT_EQ(ReadPng(c.bytes.data(), unsigned(c.bytes.size()), 1, &given, 0, &width, &height), kPngBadArguments);
}

}  // namespace
