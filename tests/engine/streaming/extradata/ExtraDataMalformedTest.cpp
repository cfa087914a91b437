// Malformed layer lists: each is refused with 0, keeps the layers read
// before the fault, and never reads outside the bytes given. The file form
// never allocates more than the file holds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/streaming/extradata/ExtraDataLayerManager.h"
#include "tests/engine/streaming/extradata/LayerBytes.h"

using namespace edtest;

// The largest single allocation made by this test program. The replacement
// allocates with malloc and frees with free, which the compiler cannot see
// through from the call sites.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<size_t> g_largestAllocation{0};

// Replaces the allocator for the whole program. The library's default array new calls this
// function, so arrays and standard containers are measured too; memory taken directly with malloc
// is not.
void* operator new(size_t size) {
  size_t seen = g_largestAllocation.load();
  // A failed exchange loads the current maximum into seen, so the loop ends once this size is
  // stored or another thread has stored one at least as large.
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would look like a failure here, so at least one byte is asked
  // for.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call the sized form of delete, so both forms have to hand the memory to free.
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

struct Malformed {
  const char* name;
  Bytes bytes;
  int layersKept;  // layers read before the fault
};

const std::vector<Malformed>& Cases() {
  // A valid record of 20 bytes: size 16, id 1, then tag 80 with length 4 and value 5.
  const Bytes good = Bytes().record(1, Bytes().tag(80, I32(5)));
  // A layer whose own tags are at fault does not count as kept: SecondLayerBroken keeps only the
  // first one. A text must have its zero exactly at the end of the stated length. Length 2 over
  // abcdef has no zero inside, and length 9 over ab, zero and six z has it too early. An unknown
  // tag is skipped, but its length is checked like the others.
  static const std::vector<Malformed> cases = {
      {"Empty", Bytes(), 0},
      {"ShorterThanTheCount", Bytes().raw("\x01\x00\x00"), 0},
      {"NegativeCount", Bytes().i32(-1), 0},
      {"CountBeyondTheRecords", Bytes().i32(2).raw(good.str()), 1},
      {"RecordSizeMissing", Bytes().i32(2).raw(good.str()).raw("\x05\x00"), 1},
      {"RecordSizeBelowFour", Bytes().i32(1).i32(3).raw("abc"), 0},
      {"RecordSizeNegative", Bytes().i32(1).i32(-8).raw("abcdefgh"), 0},
      {"RecordSizeBeyondTheList", Bytes().i32(1).i32(100).i32(1), 0},
      {"BytesAfterTheLastRecord", Bytes().i32(1).raw(good.str()).raw("x"), 1},
      {"IntTagOfEightBytes", List({Bytes().record(1, Bytes().tag(80, I32(1).i32(2)))}), 0},
      {"IntTagCutShort", List({Bytes().record(1, Bytes().i32(80).i32(4).raw("\x01\x02"))}), 0},
      {"TagLengthMissing", List({Bytes().record(1, Bytes().i32(80).raw("\x04"))}), 0},
      {"DoubleTagOfFourBytes", List({Bytes().record(1, Bytes().tag(112, I32(1)))}), 0},
      {"DoublesTagCutShort", List({Bytes().record(1, Bytes().tag(32, F64(1).f64(2)))}), 0},
      {"StringWithoutItsZero", List({Bytes().record(1, Bytes().tag(96, Bytes().raw("abc")))}), 0},
      {"StringLongerThanItsLength", List({Bytes().record(1, Bytes().i32(96).i32(2).str("abcdef"))}), 0},
      {"StringShorterThanItsLength", List({Bytes().record(1, Bytes().i32(96).i32(9).str("ab").raw("zzzzzz"))}), 0},
      {"StringTooLongForItsValue", List({Bytes().record(1, Bytes().tag(96, Str(std::string(256, 'q'))))}), 0},
      {"LongTextTooLong", List({Bytes().record(1, Bytes().tag(161, Str(std::string(1024, 'q'))))}), 0},
      {"UnknownTagNegativeLength", List({Bytes().record(1, Bytes().i32(7).i32(-4).i32(0))}), 0},
      {"UnknownTagBeyondTheRecord", List({Bytes().record(1, Bytes().i32(7).i32(50).i32(0))}), 0},
      {"SecondLayerBroken", List({good, Bytes().record(2, Bytes().tag(80, I32(1).i32(2)))}), 1},
  };
  return cases;
}

// The parameter is an index into Cases(), whose name field becomes the test name and so must be
// unique and free of spaces.
class MalformedList : public ::testing::TestWithParam<size_t> {};

TEST_P(MalformedList, IsRefused) {
  const Malformed& c = Cases()[GetParam()];
  // An exact copy on the heap, so that any read past the end is caught.
  std::vector<unsigned char> exact(c.bytes.data(), c.bytes.data() + c.bytes.size());
  CExtraDataLayerManager m(1);
  // The empty case is passed as a null pointer with length 0, which has to be refused without
  // being read.
  EXPECT_EQ(m.ReadLayers(exact.empty() ? nullptr : exact.data(), static_cast<int>(exact.size()), nullptr), 0);
  // A refusal does not roll back: layers completed before the fault stay in the list, and a caller
  // that wants none has to remove them.
  EXPECT_EQ(m.GetNumLayers(nullptr), c.layersKept);
  // The file form refuses it as well.
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The file form puts a four-byte little-endian length before the list. The two upper bytes can
  // stay 0 because every case in the table is far shorter than 65536 bytes.
  unsigned char head[4] = {static_cast<unsigned char>(exact.size()), static_cast<unsigned char>(exact.size() >> 8),
                           0, 0};
  std::fwrite(head, 1, 4, f);
  // An empty vector may have a null data pointer, so nothing is written for it.
  if (!exact.empty()) std::fwrite(exact.data(), 1, exact.size(), f);
  std::rewind(f);
  CExtraDataLayerManager fromFile(1);
  EXPECT_EQ(fromFile.ReadLayers(f, nullptr), 0);
  std::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Lists, MalformedList, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Cases()[info.param].name);
                         });

TEST(ExtraDataFile, APromisedLengthBeyondTheFileAllocatesNoMore) {
  // The whole list is 24 bytes: the count and one record of 20.
  const Bytes list = List({Bytes().record(1, Bytes().tag(80, I32(5)))});
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const unsigned char head[4] = {0xFF, 0xFF, 0xFF, 0x7F};  // 2 GiB promised
  std::fwrite(head, 1, 4, f);
  std::fwrite(list.data(), 1, list.size(), f);
  std::rewind(f);
  // Reset after the test's own set-up, so that only the manager and its reading are measured.
  g_largestAllocation = 0;
  CExtraDataLayerManager m(1);
  EXPECT_EQ(m.ReadLayers(f, nullptr), 0);
  // An allocation of the promised length would be 2147483647 bytes. The limit leaves room for a
  // fixed reading block, but not for a size taken from the length field.
  EXPECT_LE(g_largestAllocation.load(), 64u * 1024);
  std::fclose(f);
}

TEST(ExtraDataFile, ShortOrMissingLengthsAreRefused) {
  // The lengths are given explicitly because a string built from a plain literal ends at its first
  // zero. The contents are an empty file, half a length, length 3 with nothing behind it, length 0
  // and length -1.
  for (const std::string& content : {std::string(""), std::string("\x03\x00", 2), std::string("\x03\x00\x00\x00", 4),
                                     std::string("\x00\x00\x00\x00", 4), std::string("\xFF\xFF\xFF\xFF", 4)}) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    CExtraDataLayerManager m(1);
    EXPECT_EQ(m.ReadLayers(f, nullptr), 0) << content.size();
    std::fclose(f);
  }
  CExtraDataLayerManager m(1);
  // A null file is refused with 0 as well, and no stream is touched.
  EXPECT_EQ(m.ReadLayers(static_cast<FILE*>(nullptr), nullptr), 0);
}

}  // namespace
