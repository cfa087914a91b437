/*
 * Runs the file classes against real files in temporary folders. Helpers that work by path write
 * the input and read back the result, so what an open CFile reports is compared with what is on
 * disk. The tests pin down how failures are told apart from normal results: Read gives 0 at the
 * end but the largest unsigned value on failure, and Seek gives -1. The later tests cover the
 * static calls that take a path, the seconds held by CTime, and members that have no effect.
 */
#include "wximpl/file/File.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "tests/support/TempDir.h"
#include "wximpl/file/FileException.h"
#include "wximpl/file/StdioFile.h"
#include "wximpl/file/Time.h"

namespace {

// Reads from the current position to the end. The file must be open for reading: a failed Read
// returns the largest unsigned value, which the loop would take as a byte count.
std::string ReadAll(CFile& f) {
  std::string text;
  // Smaller than the test texts of ten bytes, so reading one takes several calls (3, 3, 3, 1, then
  // 0) and shows that the position advances.
  char buffer[3];
  while (unsigned int n = f.Read(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

TEST(CFile, ModeCreateMakesAnEmptyFileOpenForReading) {
  orvtest::TempDir dir;
  const std::string path = dir.file("new.txt");
  CFile f;
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate));
  EXPECT_EQ(f.GetLength(), 0);
  char c;
  EXPECT_EQ(f.Read(&c, 1), 0u);
  EXPECT_EQ(f.Write("x", 1), 0u);  // opened for reading only
  // The text is written through the path while f stays open. f then reads it from position 0, so
  // having met the end before must not stop later reads.
  ASSERT_TRUE(orvtest::WriteFile(path, "abc"));
  EXPECT_EQ(ReadAll(f), "abc");
}

TEST(CFile, ModeCreateReplacesAndModeWriteEmptiesAnExistingFile) {
  // modeWrite alone also empties the file; modeCreate is not needed for that.
  for (unsigned int flags : {CFile::modeCreate, CFile::modeWrite, CFile::modeCreate | CFile::modeWrite}) {
    SCOPED_TRACE(flags);
    orvtest::TempDir dir;
    const std::string path = dir.file("old.txt");
    ASSERT_TRUE(orvtest::WriteFile(path, "old contents"));
    CFile f(path.c_str(), flags);
    EXPECT_EQ(f.GetLength(), 0);
    EXPECT_EQ(orvtest::ReadFile(path), "");
  }
}

TEST(CFile, WrittenBytesReadBack) {
  orvtest::TempDir dir;
  const std::string path = dir.file("w.bin");
  {
    // This object lives in its own block, so it is gone before the file is opened again for
    // reading.
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.Write("0123456789", 10), 10u);
    char c;
    EXPECT_EQ(f.Read(&c, 1), static_cast<unsigned int>(-1));  // opened for writing only: a failure
  }
  CFile f(path.c_str(), CFile::modeRead | CFile::shareDenyNone);
  EXPECT_EQ(ReadAll(f), "0123456789");
}

// A folder is refused in every mode tried, and a missing file when opened for reading. After a
// refused Open the object must act as closed: empty path, failing Read and Seek.
TEST(CFile, FoldersMissingFilesAndEmptyPathsAreRefused) {
  orvtest::TempDir dir;
  const std::string missing = dir.file("missing");
  const struct {
    const char* path;
    unsigned int flags;
  } cases[] = {
      {dir.path().c_str(), CFile::modeRead},
      {dir.path().c_str(), CFile::modeWrite},
      {dir.path().c_str(), CFile::modeCreate},
      {missing.c_str(), CFile::modeRead},
      {"", CFile::modeRead},
      {nullptr, CFile::modeRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " " + std::to_string(c.flags));
    CFile f;
    EXPECT_EQ(f.Open(c.path, c.flags), 0);
    EXPECT_EQ(f.GetFilePath(), "");
    char byte;
    EXPECT_EQ(f.Read(&byte, 1), static_cast<unsigned int>(-1));  // a closed file fails, unlike the end
    EXPECT_EQ(f.Seek(0, CFile::begin), -1);
  }
}

TEST(CFile, ReadPastTheEndGivesZero) {
  orvtest::TempDir dir;
  const std::string path = dir.file("ten");
  ASSERT_TRUE(orvtest::WriteFile(path, "0123456789"));
  CFile f(path.c_str(), CFile::modeRead);
  char buffer[16];
  EXPECT_EQ(f.Read(buffer, 16), 10u);
  EXPECT_EQ(f.Read(buffer, 16), 0u);
  // Seeking beyond the ten bytes is allowed and returns the position asked for; reading there
  // counts as the end, not as a failure.
  EXPECT_EQ(f.Seek(100, CFile::begin), 100);
  EXPECT_EQ(f.Read(buffer, 16), 0u);
}

// The steps share one file position, so their order matters. From 3, an offset of -2 from the end
// gives 10 - 2 = 8. The unknown origin 99 then counts from the beginning, giving 5 and not 13. The
// seek to -20 fails, and the last step shows that it left the position at 5.
TEST(CFile, SeekFollowsItsOrigin) {
  orvtest::TempDir dir;
  const std::string path = dir.file("ten");
  ASSERT_TRUE(orvtest::WriteFile(path, "0123456789"));
  CFile f(path.c_str(), CFile::modeRead);
  const struct {
    long long offset;
    unsigned int origin;
    long long position;
  } steps[] = {
      {4, CFile::begin, 4},   {2, CFile::current, 6}, {-3, CFile::current, 3},
      {-2, CFile::end, 8},    {5, 99, 5},             {-20, CFile::begin, -1},
      {0, CFile::current, 5},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.origin));
    EXPECT_EQ(f.Seek(s.offset, s.origin), s.position);
  }
  char c = 0;
  EXPECT_EQ(f.Read(&c, 1), 1u);
  EXPECT_EQ(c, '5');
  EXPECT_EQ(f.SeekToEnd(), 10);
  EXPECT_EQ(f.SeekToEnd(), f.GetLength());
  EXPECT_EQ(f.Seek(0, CFile::current), 10);
}

// The full path is fixed when the file is opened: it still names the temporary folder after the
// working folder has changed back.
TEST(CFile, FilePathIsFull) {
  orvtest::TempDir dir;
  ASSERT_TRUE(orvtest::WriteFile(dir.file("rel.txt"), "x"));
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  CFile f;
  const BOOL opened = f.Open("rel.txt", CFile::modeRead);
  // The working folder is restored before the result of Open is asserted, so a failed Open does
  // not leave the process in the temporary folder.
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_TRUE(opened);
  EXPECT_EQ(std::string(f.GetFilePath()), dir.file("rel.txt"));
  CFile g(dir.file("rel.txt").c_str(), CFile::modeRead);
  EXPECT_EQ(std::string(g.GetFilePath()), dir.file("rel.txt"));
}

TEST(CFile, RemoveAndRenameReplacingTheTarget) {
  orvtest::TempDir dir;
  const std::string a = dir.file("a"), b = dir.file("b");
  ASSERT_TRUE(orvtest::WriteFile(a, "from a"));
  ASSERT_TRUE(orvtest::WriteFile(b, "old b"));
  EXPECT_TRUE(CFile::Rename(a.c_str(), b.c_str()));
  EXPECT_EQ(orvtest::ReadFile(b), "from a");
  EXPECT_NE(::access(a.c_str(), F_OK), 0);
  // The first rename took a away, so the same call now has no source and fails.
  EXPECT_FALSE(CFile::Rename(a.c_str(), b.c_str()));
  EXPECT_TRUE(CFile::Remove(b.c_str()));
  EXPECT_NE(::access(b.c_str(), F_OK), 0);
  EXPECT_FALSE(CFile::Remove(b.c_str()));
}

TEST(CFile, GetStatusGivesTimesAndSize) {
  orvtest::TempDir dir;
  const std::string path = dir.file("s");
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(1234, 'x')));
  // The two times differ so that a mix-up of the fields would show. The status change time cannot
  // be set this way, so it is compared with what stat reports.
  struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};  // access, modification
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);

  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_atime.GetTime(), 1000000000);
  EXPECT_EQ(status.m_mtime.GetTime(), 1200000000);
  EXPECT_EQ(status.m_atime.GetTime(), static_cast<long long>(st.st_atime));
  EXPECT_EQ(status.m_mtime.GetTime(), static_cast<long long>(st.st_mtime));
  EXPECT_EQ(status.m_ctime.GetTime(), static_cast<long long>(st.st_ctime));
  EXPECT_EQ(status.m_size, 1234u);

  // A failed GetStatus must leave the caller's status untouched, so a copy with known values is
  // passed in.
  CFileStatus unchanged = status;
  EXPECT_FALSE(CFile::GetStatus(dir.file("missing").c_str(), unchanged));
  EXPECT_EQ(unchanged.m_mtime, status.m_mtime);
  EXPECT_EQ(unchanged.m_atime, status.m_atime);
  EXPECT_EQ(unchanged.m_size, 1234u);
}

TEST(CFile, GetStatusGivesMinusOneForATimeBefore1970) {
  orvtest::TempDir dir;
  const std::string path = dir.file("old");
  ASSERT_TRUE(orvtest::WriteFile(path, "x"));
  // One day and one second before 1970. The access time shows the rule, as -86400 must be reported
  // as -1; the modification time is -1 already.
  struct timespec times[2] = {{-86400, 0}, {-1, 0}};  // access, modification
  struct stat st;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0 || ::stat(path.c_str(), &st) != 0 || st.st_mtime != -1) {
    GTEST_SKIP() << "the temp file system keeps no time before 1970";
  }
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_atime.GetTime(), -1);
  EXPECT_EQ(status.m_mtime.GetTime(), -1);
  EXPECT_EQ(status.m_size, 1u);
}

// The mark follows the permission bits: 0444 takes the owner's write bit away. Trying to write
// would not show this for the superuser, who may write all the same.
TEST(CFile, GetStatusMarksAFileItsOwnerMayNotWrite) {
  orvtest::TempDir dir;
  const std::string path = dir.file("r");
  ASSERT_TRUE(orvtest::WriteFile(path, "x"));
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_attribute & CFileStatus::kReadOnly, 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_attribute & CFileStatus::kReadOnly, CFileStatus::kReadOnly);
}

TEST(CTime, HoldsItsSecondsAndTellsTheCurrentTime) {
  EXPECT_EQ(CTime(0).GetTime(), 0);
  EXPECT_EQ(CTime().GetTime(), 0);
  CTime t(0);
  // The value is above 2^32, so seconds cut to 32 bits would come back as 705032704.
  t.SetTicks(5000000000LL);  // past 2038: 64-bit seconds
  EXPECT_EQ(t.GetTime(), 5000000000LL);
  // The clock is read on both sides of the call, so the test holds even when a second passes in
  // between.
  const long long before = std::time(nullptr);
  const long long now = CTime::GetCurrentTime().GetTime();
  const long long after = std::time(nullptr);
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

// No file is opened here: the write is accepted without effect, the length stays 0 and ReportError
// returns 0.
TEST(InertFileMembers, DoNothing) {
  CStdioFile f;
  f.WriteString("goes nowhere");
  EXPECT_EQ(f.GetLength(), 0);
  EXPECT_EQ(CFileException().ReportError(), 0);
}

}  // namespace
