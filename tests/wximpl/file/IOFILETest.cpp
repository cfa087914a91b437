/*
 * Runs IOFILE against real files, with a fresh temporary directory for each test. Results are
 * judged from two sides: by what the object reports (0 for success, -1 for failure, IsOpen, Tell,
 * GetSize) and by looking at the path itself with stat or a separate read. Written bytes can wait
 * in the object's stream, so the tests close or flush it before anything else reads the same file.
 * Deferred mode gets a test of its own, because it holds a path and a position but no stream, and
 * so seeks by other rules.
 */
#include "wximpl/file/IOFILE.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// Follows symbolic links and is true for directories too. Any failure of stat, such as a folder
// that may not be searched, counts as missing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

struct ModeCase {
  // An integer type, so the table can also hold values outside the named modes, 8 and -1.
  IOMODE mode;
  bool existing;         // the file exists beforehand with "old"
  int result;            // Open's result
  const char* afterOpen; // the file's content after Open, or null when it must not exist
};

// Each named mode meets both a missing and an existing file. The two values outside the range meet
// only an existing one, which they must refuse and leave with its content.
TEST(IOFILE, OpenModesFollowTheTable) {
  const ModeCase cases[] = {
      {IOMODE_READ, false, -1, nullptr},
      {IOMODE_READ, true, 0, "old"},
      {IOMODE_WRITE, false, 0, ""},
      {IOMODE_WRITE, true, 0, ""},
      {IOMODE_WRITE_EXISTING, false, -1, nullptr},  // creates nothing
      {IOMODE_WRITE_EXISTING, true, 0, ""},
      {IOMODE_READWRITE, false, -1, nullptr},
      {IOMODE_READWRITE, true, 0, "old"},
      {IOMODE_READWRITE_CREATE, false, 0, ""},
      {IOMODE_READWRITE_CREATE, true, 0, "old"},
      {IOMODE_READWRITE_EMPTY, false, 0, ""},
      {IOMODE_READWRITE_EMPTY, true, 0, ""},
      {IOMODE_READWRITE_CREATE2, false, 0, ""},
      {IOMODE_READWRITE_CREATE2, true, 0, "old"},
      {IOMODE_DEFERRED, false, -1, nullptr},
      {IOMODE_DEFERRED, true, 0, "old"},
      {8, true, -1, "old"},
      {-1, true, -1, "old"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.existing ? " existing" : " missing"));
    orvtest::TempDir dir;
    std::string path = dir.file("f.bin");
    // For a missing file only the name is made here, so if the file exists later, Open created it.
    if (c.existing) {
      ASSERT_TRUE(orvtest::WriteFile(path, "old"));
    }
    IOFILE f;
    EXPECT_EQ(f.Open(path.c_str(), c.mode), c.result);
    // IsOpen has to agree with Open's result, in deferred mode too, although no stream stands
    // behind it there.
    EXPECT_EQ(f.IsOpen(), c.result == 0);
    // Called after a refused Open as well: the object must end up closed either way, and the
    // content is read only after this.
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    // Null and "" ask for different things: "" wants a file of no bytes, null wants no file at
    // all. On a missing file IOMODE_WRITE gives the first and IOMODE_WRITE_EXISTING the second.
    if (c.afterOpen) {
      ASSERT_TRUE(Exists(path));
      EXPECT_EQ(orvtest::ReadFile(path), c.afterOpen);
    } else {
      EXPECT_FALSE(Exists(path));
    }
  }
}

// Mode 2 first opens the file for reading: one its owner may only write is
// neither opened nor emptied.
TEST(IOFILE, WriteExistingNeedsAFileThatOpensForReading) {
  // Permission bits do not hold root back, so the open for reading would succeed and the refusal
  // below could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  orvtest::TempDir dir;
  std::string path = dir.file("w");
  ASSERT_TRUE(orvtest::WriteFile(path, "kept"));
  // 0200 lets the owner write but not read. Opening for writing alone would succeed and empty the
  // file, so a refusal can only come from the attempt to read.
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  IOFILE f;
  EXPECT_EQ(f.Open(path.c_str(), IOMODE_WRITE_EXISTING), -1);
  EXPECT_FALSE(f.IsOpen());
  // Read permission has to come back before ReadFile can check the content.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(orvtest::ReadFile(path), "kept");
}

TEST(IOFILE, DirectoriesAreRefusedInEveryMode) {
  orvtest::TempDir dir;
  // Steps through the integers between the two bounds, so a mode is covered only if its value lies
  // between them.
  for (IOMODE mode = IOMODE_READ; mode <= IOMODE_DEFERRED; ++mode) {
    SCOPED_TRACE(mode);
    IOFILE f;
    EXPECT_EQ(f.Open(dir.path().c_str(), mode), -1);
    EXPECT_FALSE(f.IsOpen());
  }
  // IsExist gives 1 for a regular file only; a directory, a device, a missing path and null all
  // give 0.
  EXPECT_EQ(IOFILE::IsExist(dir.path().c_str()), 0);
  // A device is not a regular file either, and must not be emptied or opened.
  IOFILE f;
  EXPECT_EQ(f.Open("/dev/null", IOMODE_READ), -1);
  EXPECT_EQ(IOFILE::IsExist("/dev/null"), 0);

  std::string file = dir.file("a");
  EXPECT_EQ(IOFILE::IsExist(file.c_str()), 0);
  ASSERT_TRUE(orvtest::WriteFile(file, "x"));
  EXPECT_EQ(IOFILE::IsExist(file.c_str()), 1);
  EXPECT_EQ(IOFILE::IsExist(nullptr), 0);
}

// Writing after a seek far past the end leaves a hole, so the file takes little space on file
// systems with sparse files. The offset is 5368721465; cut to 32 bits it would be 1073754169,
// which the checks of size and position would expose.
TEST(IOFILE, DataPastFiveGiBInASparseFileReadsBack) {
  orvtest::TempDir dir;
  std::string path = dir.file("big.bin");
  const long long at = 5LL * 1024 * 1024 * 1024 + 12345;
  const char payload[] = "far beyond four gigabytes";
  // Counts the terminating zero: 25 characters and 1 make 26 bytes.
  const long long n = sizeof(payload);
  {
    IOFILE f;
    ASSERT_EQ(f.Open(path.c_str(), IOMODE_READWRITE_EMPTY), 0);
    long long pos = -1;
    ASSERT_EQ(f.Seek(at, IOSEEK_SET, &pos), 0);
    EXPECT_EQ(pos, at);
    ASSERT_EQ(f.Write(payload, n), 0);
    // The second object cannot see what is still in this one's stream, so the data is pushed out
    // here, where a failure is noticed.
    ASSERT_EQ(f.Flush(), 0);
  }
  IOFILE f;
  ASSERT_EQ(f.Open(path.c_str(), IOMODE_READ), 0);
  long long size = 0;
  ASSERT_EQ(f.GetSize(&size), 0);
  EXPECT_EQ(size, at + n);
  long long pos = -1;
  // The payload is the last thing in the file, so 26 bytes back from the end is its first byte, at
  // the offset it was written to.
  ASSERT_EQ(f.Seek(-n, IOSEEK_END), 0);
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, at);
  char back[sizeof(payload)] = {};
  ASSERT_EQ(f.Read(back, n), 0);
  EXPECT_EQ(std::memcmp(back, payload, n), 0);
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, at + n);
  // The hole before the data reads as zeros.
  ASSERT_EQ(f.Seek(at - 4, IOSEEK_SET, nullptr), 0);
  // Filled with ones, so that zeros found afterwards must come from the read.
  char hole[4] = {1, 1, 1, 1};
  ASSERT_EQ(f.Read(hole, 4), 0);
  EXPECT_EQ(std::string(hole, 4), std::string(4, '\0'));
}

// A transfer succeeds only if the whole block moves. A short read gives -1 just as an error does,
// and the count does not help to tell them apart, as Read leaves it alone.
TEST(IOFILE, ReadAndWriteTransferWholeBlocks) {
  orvtest::TempDir dir;
  std::string path = dir.file("f");
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(100, 'a')));
  IOFILE f;
  ASSERT_EQ(f.Open(path.c_str(), IOMODE_READ), 0);
  ASSERT_EQ(f.Seek(40, IOSEEK_SET), 0);
  std::vector<char> buf(100);
  // Starts at -1 so that even a count of 0 written by Read would show. ReadAt differs here: it
  // does fill in its count.
  long long got = -1;
  EXPECT_EQ(f.Read(buf.data(), 100, &got), -1);  // only 60 are left
  EXPECT_EQ(f.Read(buf.data(), 0, &got), -1);  // a block of zero bytes counts as not read
  EXPECT_EQ(got, -1);  // the count is never written
  EXPECT_EQ(f.Write("x", 1), -1);  // opened for reading only
  EXPECT_EQ(f.Write("x", 0), -1);
}

TEST(IOFILE, PositionedReadsLeaveThePositionAndSeePendingWrites) {
  orvtest::TempDir dir;
  std::string path = dir.file("f");
  IOFILE f;
  ASSERT_EQ(f.Open(path.c_str(), IOMODE_READWRITE_EMPTY), 0);
  ASSERT_EQ(f.Write("0123456789", 10), 0);  // still in the stream's buffer
  char c[4] = {};
  long long got = -1;
  ASSERT_EQ(f.ReadAt(3, c, 4, &got), 0);
  EXPECT_EQ(std::string(c, 4), "3456");
  EXPECT_EQ(got, 4);
  // The stream goes on where it was: the next write lands behind the first.
  ASSERT_EQ(f.Write("ab", 2), 0);
  long long pos = -1;
  // Ten digits and two letters make 12. Had ReadAt moved the position to 3 + 4 = 7, the letters
  // would have gone over the digits there and Tell would give 9.
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, 12);
  // The positioned read at 10 comes between this seek and the ordinary read, which must still
  // start at 1 and give "12".
  ASSERT_EQ(f.Seek(1, IOSEEK_SET), 0);
  ASSERT_EQ(f.ReadAt(10, c, 2), 0);
  EXPECT_EQ(std::string(c, 2), "ab");
  ASSERT_EQ(f.Read(c, 2), 0);
  EXPECT_EQ(std::string(c, 2), "12");
  // Past the end, empty or negative: not read, with the count of what was.
  EXPECT_EQ(f.ReadAt(9, c, 4, &got), -1);
  // The file holds 12 bytes by now, so only 3 are left from 9. A partial read is a failure, but
  // the count tells how much arrived.
  EXPECT_EQ(got, 3);
  EXPECT_EQ(f.ReadAt(0, c, 0, &got), -1);
  // The 3 from the call before must be gone: the count is written even when no bytes are asked
  // for.
  EXPECT_EQ(got, 0);
  EXPECT_EQ(f.ReadAt(-1, c, 1), -1);
  f.Close();
  EXPECT_EQ(f.ReadAt(0, c, 1), -1);
}

// Seek hands back its offset argument, whatever the origin; Tell gives the
// position it reached.
TEST(IOFILE, SeekHandsBackItsOffsetAndTellThePosition) {
  orvtest::TempDir dir;
  std::string path = dir.file("f");
  ASSERT_TRUE(orvtest::WriteFile(path, "0123456789"));
  IOFILE f;
  ASSERT_EQ(f.Open(path.c_str(), IOMODE_READWRITE), 0);
  long long pos = -1;
  ASSERT_EQ(f.Seek(0, IOSEEK_END, nullptr), 0);
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, 10);
  // The offset is also the value expected back from Seek, while position is what Tell must give
  // afterwards.
  struct Row {
    long long offset;
    int origin;
    long long position;
  };
  // The rows share one object, so a seek from the current position depends on the row before: 5,
  // then 5 - 3 = 2, then 10 - 4 = 6, then 7. Another order needs other positions.
  const Row rows[] = {{5, IOSEEK_SET, 5}, {-3, IOSEEK_CUR, 2}, {-4, IOSEEK_END, 6},
                      {7, 99, 7}};  // an unknown origin counts as the start
  for (const Row& r : rows) {
    SCOPED_TRACE(r.origin);
    pos = -1;
    EXPECT_EQ(f.Seek(r.offset, static_cast<IOSEEK>(r.origin), &pos), 0);
    EXPECT_EQ(pos, r.offset);
    ASSERT_EQ(f.Tell(&pos), 0);
    EXPECT_EQ(pos, r.position);
  }
  EXPECT_EQ(f.Seek(-1, IOSEEK_SET, &pos), -1);
  // Still the 7 from the last Tell: a failed seek does not write its offset back.
  EXPECT_EQ(pos, 7);
}

// The calls below go from reading to writing with no seek or flush between them; the class has to
// manage that turn itself.
TEST(IOFILE, MixedReadsAndWritesAndTruncation) {
  orvtest::TempDir dir;
  std::string path = dir.file("f");
  IOFILE f;
  ASSERT_EQ(f.Open(path.c_str(), IOMODE_READWRITE_EMPTY), 0);
  ASSERT_EQ(f.Write("abcdef", 6), 0);
  ASSERT_EQ(f.Seek(2, IOSEEK_SET), 0);
  char c[2] = {};
  ASSERT_EQ(f.Read(c, 2), 0);
  EXPECT_EQ(std::string(c, 2), "cd");
  // A write straight after a read lands at the current position.
  ASSERT_EQ(f.Write("XY", 2), 0);
  // The file holds "abcdXY" now. SetEndOfFile cuts at the current position, so this seek decides
  // that "abc" remains.
  ASSERT_EQ(f.Seek(3, IOSEEK_SET), 0);
  ASSERT_EQ(f.SetEndOfFile(), 0);
  long long size = 0;
  ASSERT_EQ(f.GetSize(&size), 0);
  EXPECT_EQ(size, 3);
  f.Close();
  EXPECT_EQ(orvtest::ReadFile(path), "abc");
}

TEST(IOFILE, OpenOnAnOpenObjectFailsAndKeepsTheFile) {
  orvtest::TempDir dir;
  std::string a = dir.file("a"), b = dir.file("b");
  ASSERT_TRUE(orvtest::WriteFile(a, "aaa"));
  ASSERT_TRUE(orvtest::WriteFile(b, "bbb"));
  IOFILE f;
  ASSERT_EQ(f.Open(a.c_str(), IOMODE_READ), 0);
  // IOMODE_WRITE would empty b as soon as it was opened, so its unchanged content shows that the
  // refusal comes before the path is touched.
  EXPECT_EQ(f.Open(b.c_str(), IOMODE_WRITE), -1);
  EXPECT_EQ(orvtest::ReadFile(b), "bbb");
  char buf[3];
  ASSERT_EQ(f.Read(buf, 3), 0);
  EXPECT_EQ(std::string(buf, 3), "aaa");
}

// Seek is plain arithmetic here, with the end taken from the 50 bytes of the file: 10 + 5 = 15, 50
// - 20 = 30, 30 - 40 = -10. The negative result is accepted, whereas a seek below 0 fails on an
// open stream.
TEST(IOFILE, DeferredModeRecordsPathAndPosition) {
  orvtest::TempDir dir;
  std::string path = dir.file("f");
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(50, 'z')));
  IOFILE f;
  ASSERT_EQ(f.Open(path.c_str(), IOMODE_DEFERRED), 0);
  EXPECT_TRUE(f.IsOpen());
  long long pos = -1;
  ASSERT_EQ(f.Seek(10, IOSEEK_SET, &pos), 0);
  ASSERT_EQ(f.Seek(5, IOSEEK_CUR, &pos), 0);
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, 15);
  ASSERT_EQ(f.Seek(-20, IOSEEK_END, &pos), 0);
  EXPECT_EQ(pos, -20);  // the offset handed back
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, 30);
  // With a stream open, an unknown origin counts as the start instead.
  ASSERT_EQ(f.Seek(99, 7, nullptr), 0);  // other origins change nothing
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, 30);
  ASSERT_EQ(f.Seek(-40, IOSEEK_CUR, nullptr), 0);  // recorded as it comes: nothing reads it
  ASSERT_EQ(f.Tell(&pos), 0);
  EXPECT_EQ(pos, -10);
  ASSERT_EQ(f.Seek(30, IOSEEK_SET, nullptr), 0);
  long long size = 0;
  ASSERT_EQ(f.GetSize(&size), 0);
  EXPECT_EQ(size, 50);
  // No stream is open: transfers need one.
  char c;
  EXPECT_EQ(f.Read(&c, 1), -1);
  EXPECT_EQ(f.Write(&c, 1), -1);
  EXPECT_EQ(f.Flush(), -1);
  EXPECT_EQ(f.SetEndOfFile(), -1);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(f.IsEOF());
}

TEST(IOFILE, RenameDeleteAndFixedResults) {
  orvtest::TempDir dir;
  std::string a = dir.file("a"), b = dir.file("b");
  ASSERT_TRUE(orvtest::WriteFile(a, "data"));
  EXPECT_EQ(IOFILE::Rename(a.c_str(), b.c_str()), 0);
  EXPECT_FALSE(Exists(a));
  EXPECT_EQ(orvtest::ReadFile(b), "data");
  EXPECT_EQ(IOFILE::Rename(a.c_str(), b.c_str()), -1);
  EXPECT_EQ(IOFILE::Delete(b.c_str()), 0);
  EXPECT_EQ(IOFILE::Delete(b.c_str()), -1);
  EXPECT_EQ(IOFILE::Delete(dir.path().c_str()), -1);  // never a folder
  // The file was renamed away above, so this 0 is the answer for a path that does not exist.
  EXPECT_EQ(IOFILE::GetLastWriteTime(a.c_str()), 0);
  EXPECT_EQ(IOFILE::CheckUNC("//server/share", IOMODE_READ), -1);
  char unc[] = "//server/share";
  EXPECT_EQ(IOFILE::ConnectToUNC(unc), -1);
  EXPECT_EQ(hlpGetFileSize(nullptr), -1);
}

}  // namespace
