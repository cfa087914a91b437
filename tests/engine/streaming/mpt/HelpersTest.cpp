// Split files and the file-system helpers of the streaming side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/streaming/mpt/Endian.h"
#include "engine/streaming/mpt/FolderHelpers.h"
#include "engine/streaming/mpt/IOFileSplit.h"
#include "engine/streaming/mpt/StreamPrepare.h"
#include "engine/streaming/mpt/SystemMemory.h"
#include "tests/support/TempDir.h"
#include "wximpl/sync/Threads.h"

namespace {

// A missing path and a regular file both give false, so a false answer alone does not tell which
// of the two it was.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(IOFileSplit, OnePartIsAPlainFileAndMorePartsAreRefused) {
  orvtest::TempDir dir;
  const std::string path = dir.file("one.bin");
  IOFileSplit file;
  // Asking for two parts fails before anything touches the disk: the object stays closed and no
  // file is left under the path.
  EXPECT_EQ(-1, file.Open(path.c_str(), IOMODE_WRITE, 2, 1000));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(IOFileSplit::IsExist(path.c_str()));

  ASSERT_EQ(0, file.Open(path.c_str(), IOMODE_READWRITE_EMPTY, 1, IOFILESPLIT_ONE_PART));
  ASSERT_EQ(0, file.Write("abcdef", 6));
  long long size = 0, pos = 0;
  ASSERT_EQ(0, file.GetSize(&size));
  EXPECT_EQ(6, size);
  ASSERT_EQ(0, file.Seek(2, IOSEEK_SET));
  // The file is cut at the current position, so seeking to 2 in "abcdef" leaves "ab". The position
  // itself stays at 2, now the end of the file.
  ASSERT_EQ(0, file.SetEndOfFile());
  ASSERT_EQ(0, file.Tell(&pos));
  EXPECT_EQ(2, pos);
  char b[2];
  ASSERT_EQ(0, file.Seek(0, IOSEEK_SET));
  ASSERT_EQ(0, file.Read(b, 2));
  // Both remaining bytes are already read, so asking for one more is an error, not a short read.
  EXPECT_EQ(-1, file.Read(b, 1));
  ASSERT_EQ(0, file.Close());

  const std::string moved = dir.file("two.bin");
  EXPECT_EQ(0, IOFileSplit::Rename(path.c_str(), moved.c_str()));
  EXPECT_EQ("ab", orvtest::ReadFile(moved));
  EXPECT_EQ(0, IOFileSplit::Delete(moved.c_str()));
  EXPECT_FALSE(IOFileSplit::IsExist(moved.c_str()));
}

TEST(FolderHelpers, CreateFilePathMakesTheFoldersBeforeTheLastSeparator) {
  orvtest::TempDir dir;
  const std::string base = dir.path() + "/";
  // A backslash anywhere wins over a later slash.
  EXPECT_EQ(1, CreateFilePath((base + "a\\b/c.x").c_str()));
  EXPECT_TRUE(IsFolder(base + "a"));
  // The path is cut at the backslash, which leaves "a" as the only folder to make; "b/c.x" counts
  // as the file name. A cut at the slash would have made a folder called "a\b" here.
  EXPECT_FALSE(IsFolder(base + "a\\b"));
  EXPECT_EQ(1, CreateFilePath((base + "p/q/r/c.x").c_str()));
  EXPECT_TRUE(IsFolder(base + "p/q/r"));
  EXPECT_EQ(1, FindFolderInsideDir("q", (base + "p").c_str()));
  // The last component is never created, so the folder r is still empty at this point.
  EXPECT_EQ(0, FindFolderInsideDir("c.x", (base + "p/q/r").c_str()));

  // Deleting takes the folder with everything in it.
  ASSERT_TRUE(orvtest::WriteFile(base + "p/q/r/c.x", "x"));
  ASSERT_TRUE(orvtest::WriteFile(base + "p/top.txt", "y"));
  EXPECT_EQ(1, DeleteDirectoryWithFiles((base + "p").c_str()));
  EXPECT_FALSE(IsFolder(base + "p"));
  // A folder that is already gone gives 0, so a second delete is reported as a failure.
  EXPECT_EQ(0, DeleteDirectoryWithFiles((base + "p").c_str()));
}

DWORD Quick(void*) { return 3; }

TEST(FolderHelpers, WaitForThreadReportsAnEndedThread) {
  HANDLE thread = CreateThread(nullptr, 0, &Quick, nullptr, 0, nullptr, 50);
  ASSERT_NE(nullptr, thread);
  // The wait leaves the handle open; closing it is still up to the caller.
  EXPECT_EQ(1, WaitForThread2(thread, 60));
  CloseHandle(thread);
}

TEST(SystemMemory, WholeMegabytesOrTwoGigabytesWhenUnknown) {
  EXPECT_GT(GetTotalPhysMemory(), 0);
  EXPECT_EQ(0, GetTotalPhysMemory() % 1048576);
  // A negative answer counts as unknown and gives the fallback of 2048 * 1048576 = 2147483648
  // bytes.
  SetPhysMemoryQuery([]() -> long long { return -1; });
  EXPECT_EQ(2147483648LL, GetTotalPhysMemory());
  // The query answers in megabytes and the result is in bytes: 8192 * 1048576 = 8589934592.
  SetPhysMemoryQuery([]() -> long long { return 8192; });
  EXPECT_EQ(8589934592LL, GetTotalPhysMemory());
  // The query outlives this test, so it is taken out again to keep later callers from getting the
  // 8192.
  SetPhysMemoryQuery(nullptr);
}

TEST(StreamPrepare, TheRecordPointsAtTheNameLists) {
  tPrepareStreamParam* p = GetPrepareStreamParam();
  EXPECT_EQ(g_sNameList, p->pNameList);
  EXPECT_EQ(&g_nNameListOff, p->pNameListOff);
  EXPECT_EQ(g_sNameListAbs, p->pNameListAbs);
  EXPECT_EQ(&g_nNameListOffAbs, p->pNameListOffAbs);
  EXPECT_EQ(0, PrepareStream(nullptr, nullptr, 0));
  EXPECT_EQ(0x12345678u, Endian_UInt32(0x12345678u));
}

}  // namespace
