/*
 * Checks reading and seeking in CMemFile over a block of ten letters that outlives the object.
 * Read gives the number of bytes delivered, and Seek gives the position that holds afterwards, so
 * a refused move shows only as the old position coming back. Writing is not supported and ends the
 * process.
 */
#include "wximpl/file/LFCCMemFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The block lives in its own heap allocation of exactly its size, so that
// ASan reports any read outside it.
std::unique_ptr<unsigned char[]> TenBytes() {
  std::unique_ptr<unsigned char[]> block(new unsigned char[10]);
  // The letter tells the position it came from: 'a' is 0 and 'g' is 6.
  for (int i = 0; i < 10; ++i) block[i] = static_cast<unsigned char>('a' + i);
  return block;
}

TEST(CMemFile, ReadsConsecutivePartsThenZero) {
  auto block = TenBytes();
  CMemFile f(block.get(), 10);
  EXPECT_EQ(f.GetLength(), 10);
  char out[4];
  std::string read;
  // Ten bytes taken in fours: the third read is short, and the 0 after it marks the end.
  for (unsigned int expected : {4u, 4u, 2u, 0u}) {
    const unsigned int n = f.Read(out, 4);
    EXPECT_EQ(n, expected);
    read.append(out, n);
  }
  EXPECT_EQ(read, "abcdefghij");
}

// From the end the offset is subtracted: 3 gives 10 - 3 = 7, and -5 gives 15. A position past the
// end is kept and reads nothing, but 1LL << 33 is refused. For LLONG_MIN and LLONG_MAX, 10 -
// offset and 1 + offset do not fit in 64 bits.
TEST(CMemFile, SeekTable) {
  auto block = TenBytes();
  const struct {
    long long from;  // the position before the seek
    long long offset;
    unsigned int origin;
    long long position;
    unsigned int readable;  // bytes a read of 16 gives from there
  } rows[] = {
      {0, 3, CFile::end, 7, 3},
      {0, 4, CFile::begin, 4, 6},
      {4, -20, CFile::begin, 4, 6},  // below 0: stays
      {8, -5, CFile::current, 3, 7},
      {3, -4, CFile::current, 3, 7},  // below 0: stays
      {2, 11, CFile::end, 2, 8},      // would be -1: stays
      {2, -5, CFile::end, 15, 0},     // past the end: nothing to read
      {15, -5, CFile::current, 10, 0},
      {5, 2, 99, 5, 5},  // another origin: stays
      {0, 10, CFile::begin, 10, 0},
      {1, LLONG_MIN, CFile::end, 1, 9},
      {1, LLONG_MAX, CFile::current, 1, 9},
      {1, 1LL << 33, CFile::begin, 1, 9},
      {0, 0, CFile::end, 10, 0},
  };
  char out[16];
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.offset) + " from " + std::to_string(r.origin) + " at " + std::to_string(r.from));
    CMemFile f(block.get(), 10);
    ASSERT_EQ(f.Seek(r.from, CFile::begin), r.from);
    EXPECT_EQ(f.Seek(r.offset, r.origin), r.position);
    const unsigned int n = f.Read(out, sizeof out);
    EXPECT_EQ(n, r.readable);
    // At 15 the address to compare with would lie outside the block, so it is formed only if bytes
    // were read.
    if (n) {
      EXPECT_EQ(std::memcmp(out, block.get() + r.position, n), 0);
    }
  }
}

TEST(CMemFile, SeekBelowZeroLeavesThePosition) {
  auto block = TenBytes();
  CMemFile f(block.get(), 10);
  EXPECT_EQ(f.Seek(6, CFile::begin), 6);
  EXPECT_EQ(f.Seek(-7, CFile::current), 6);
  EXPECT_EQ(f.Seek(11, CFile::end), 6);
  EXPECT_EQ(f.Seek(-1, CFile::begin), 6);
  char c;
  // Reads from the position itself, which shows that the refused seeks did not move it behind the
  // returned value.
  ASSERT_EQ(f.Read(&c, 1), 1u);
  EXPECT_EQ(c, 'g');
}

TEST(CMemFile, EmptyAndNullBlocksReadNothing) {
  CMemFile empty(nullptr, 10);
  char c;
  // A null block counts as empty, whatever length was passed with it.
  EXPECT_EQ(empty.GetLength(), 0);
  EXPECT_EQ(empty.Read(&c, 1), 0u);
  unsigned char byte = 'x';
  CMemFile zero(&byte, 0);
  EXPECT_EQ(zero.Read(&c, 1), 0u);
  CMemFile one(&byte, 1);
  EXPECT_EQ(one.Read(nullptr, 1), 0u);
  // Close does not end the use of the object, and the read into null before it consumed nothing:
  // the one byte is still delivered.
  one.Close();
  EXPECT_EQ(one.Read(&c, 1), 1u);
}

TEST(CMemFile, WorksThroughTheFileInterface) {
  auto block = TenBytes();
  // The object is deleted through a CFile pointer, which calls for a virtual destructor in that
  // class.
  std::unique_ptr<CFile> f(new CMemFile(block.get(), 10));
  EXPECT_EQ(f->Seek(2, CFile::end), 8);
  EXPECT_EQ(f->SeekToEnd(), 10);
  char out[4];
  EXPECT_EQ(f->Read(out, 4), 0u);
}

TEST(CMemFileDeathTest, WriteIsFatal) {
  auto block = TenBytes();
  CMemFile f(block.get(), 10);
  // The statement runs in a child process, so its exit leaves the test run alive. Both the exit
  // code and the message on stderr have to match.
  EXPECT_EXIT(f.Write("x", 1), ::testing::ExitedWithCode(255), "ASSERT ERROR on .*LFCCMemFile.cpp:[0-9]+\n");
}

}  // namespace
