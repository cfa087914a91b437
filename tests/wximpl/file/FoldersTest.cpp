#include "wximpl/file/Folders.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace {

unsigned ModeOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Points HOME, the XDG folders and the fallback root into a temporary folder
// and clears the variables that would lead elsewhere.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.file("home");
    ASSERT_TRUE(orvtest::UseTempHome(home));
    fallbackRoot = dir.file("tmp");
    ASSERT_EQ(::mkdir(fallbackRoot.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(fallbackRoot.c_str(), 01777), 0);
    SetPosixTempRoot(fallbackRoot.c_str());
    fallback = fallbackRoot + "/Orvandel-" + posix_get_user_name();
  }
  void TearDown() override { SetPosixTempRoot(nullptr); }

  std::string Call(int (*fn)(unsigned long, char*), unsigned long size = 1025) {
    std::string out(size, '\x7F');
    int n = fn(size, out.data());
    if (n == 0) return std::string();
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(out.c_str()));
    return out.substr(0, static_cast<size_t>(n));
  }

  orvtest::SavedEnvironment saved;  // restored after the folder is gone
  orvtest::TempDir dir;
  std::string home, fallbackRoot, fallback;
};

TEST_F(FoldersTest, CacheDataFolderIsCreatedPrivateUnderTheUsersCacheFolder) {
  std::string path = Call(GetCacheDataPath);
  EXPECT_EQ(path, home + "/.cache/Orvandel/data/");
  EXPECT_EQ(ModeOf(home + "/.cache"), 0700u);
  EXPECT_EQ(ModeOf(home + "/.cache/Orvandel"), 0700u);
  EXPECT_EQ(ModeOf(home + "/.cache/Orvandel/data"), 0700u);
  // A second call finds the folders that are there.
  EXPECT_EQ(Call(GetCacheDataPath), path);

  std::string xdg = dir.file("xdg-cache");
  ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
  EXPECT_EQ(Call(GetCacheDataPath), xdg + "/Orvandel/data/");
  EXPECT_EQ(ModeOf(xdg + "/Orvandel/data"), 0700u);
  EXPECT_EQ(Call(GetCachePath), xdg + "/Orvandel/");
  // A relative value is not a base folder and is ignored.
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  EXPECT_EQ(Call(GetCachePath), home + "/.cache/Orvandel/");
}

TEST_F(FoldersTest, PreferencesFolderHasNoFallback) {
  EXPECT_EQ(Call(GetPrefsPath), home + "/.config/Orvandel/");
  EXPECT_EQ(ModeOf(home + "/.config/Orvandel"), 0700u);
  std::string xdg = dir.file("conf");
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  EXPECT_EQ(Call(GetPrefsPath), xdg + "/Orvandel/");
  // Under a plain file no folder can be made.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("file"), "x"));
  ::setenv("XDG_CONFIG_HOME", dir.file("file/conf").c_str(), 1);
  EXPECT_EQ(Call(GetPrefsPath), "");
  EXPECT_FALSE(Exists(fallback));
}

TEST_F(FoldersTest, CacheAndTemporaryFoldersFallBackToAPrivateFolder) {
  ASSERT_TRUE(orvtest::WriteFile(dir.file("file"), "x"));
  ::setenv("XDG_CACHE_HOME", dir.file("file/cache").c_str(), 1);
  EXPECT_EQ(Call(GetCachePath), fallback + "/");
  EXPECT_EQ(ModeOf(fallback), 0700u);
  EXPECT_EQ(Call(GetCacheDataPath), fallback + "/data/");
  // No per-user temporary folder is known: the fallback.
  EXPECT_EQ(Call(GetTempPath), fallback + "/");
  char out[FOLDER_PATH_SIZE];
  EXPECT_EQ(posix_tmp_path(out), out);
  EXPECT_EQ(std::string(out), fallback);
}

// The caches folder is fine but its "data" folder cannot be used: the disk
// caches go to the private fallback folder itself.
TEST_F(FoldersTest, CacheDataFolderFallsBackWhenOnlyItsDataFolderIsUnusable) {
  const std::string cache = home + "/.cache/Orvandel/";
  ASSERT_EQ(Call(GetCachePath), cache);
  const std::string data = cache + "data";
  struct Case {
    const char* what;
    std::function<bool()> make;
  };
  const Case cases[] = {
      {"a plain file", [&] { return orvtest::WriteFile(data, "x"); }},
      {"a folder others can write to",
       [&] { return ::mkdir(data.c_str(), 0700) == 0 && ::chmod(data.c_str(), 0777) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make());
    EXPECT_EQ(Call(GetCacheDataPath), fallback + "/");
    EXPECT_EQ(ModeOf(fallback), 0700u);
    EXPECT_EQ(Call(GetCachePath), cache);
    ASSERT_EQ(::remove(data.c_str()), 0);
  }
}

TEST_F(FoldersTest, TemporaryFolderComesFromTheEnvironment) {
  std::string tmp = dir.file("usertmp");
  ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  EXPECT_EQ(Call(GetTempPath), tmp + "/Orvandel/");
  EXPECT_EQ(ModeOf(tmp + "/Orvandel"), 0700u);

  // A shared temporary folder where someone else's folder (here: one that
  // anybody can write to) took the product name: the private fallback.
  std::string shared = dir.file("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((shared + "/Orvandel").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((shared + "/Orvandel").c_str(), 0777), 0);
  ::setenv("TMPDIR", shared.c_str(), 1);
  EXPECT_EQ(Call(GetTempPath), fallback + "/");
}

TEST_F(FoldersTest, SquattedFallbackIsRefused) {
  ASSERT_TRUE(orvtest::WriteFile(dir.file("file"), "x"));
  ::setenv("XDG_CACHE_HOME", dir.file("file/cache").c_str(), 1);

  // Writable by others.
  ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
  EXPECT_EQ(Call(GetPosixTempPath), "");
  EXPECT_EQ(Call(GetCachePath), "");
  EXPECT_EQ(Call(GetCacheDataPath), "");
  EXPECT_EQ(Call(GetTempPath), "");
  EXPECT_FALSE(Exists(fallback + "/data"));
  ASSERT_EQ(::rmdir(fallback.c_str()), 0);

  // A symbolic link to a folder, even a private one.
  std::string target = dir.file("elsewhere");
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(target.c_str(), fallback.c_str()), 0);
  EXPECT_EQ(Call(GetPosixTempPath), "");
  EXPECT_EQ(Call(GetCacheDataPath), "");
  EXPECT_FALSE(Exists(target + "/data"));
  ASSERT_EQ(::unlink(fallback.c_str()), 0);

  // A plain file in its place.
  ASSERT_TRUE(orvtest::WriteFile(fallback, ""));
  EXPECT_EQ(Call(GetPosixTempPath), "");
  ASSERT_EQ(::unlink(fallback.c_str()), 0);

  // Owned by another user (needs the right to give the folder away).
  ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Call(GetPosixTempPath), "");
    ASSERT_EQ(::chown(fallback.c_str(), 0, 0), 0);
  }
  // Our own private folder is taken.
  EXPECT_EQ(Call(GetPosixTempPath), fallback + "/");
}

TEST_F(FoldersTest, KosherPathChecksTheBufferAndCreatesOneLevel) {
  std::string path = dir.file("k");
  const size_t len = path.size();
  char out[FOLDER_PATH_SIZE];
  // The result needs length + 1 characters and a zero.
  EXPECT_EQ(KosherPath(path.c_str(), len + 1, out), 0);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(KosherPath(path.c_str(), len + 2, out), static_cast<int>(len + 1));
  EXPECT_EQ(std::string(out), path + "/");
  EXPECT_EQ(ModeOf(path), 0700u);
  EXPECT_EQ(KosherPath(path.c_str(), sizeof out, out), static_cast<int>(len + 1));  // exists: fine
  EXPECT_EQ(KosherPath(dir.file("a/b").c_str(), sizeof out, out), 0);  // parents are not made
  ASSERT_TRUE(orvtest::WriteFile(dir.file("f"), ""));
  EXPECT_EQ(KosherPath(dir.file("f").c_str(), sizeof out, out), 0);  // a file is no folder
  EXPECT_EQ(KosherPath("", sizeof out, out), 0);
  EXPECT_EQ(KosherPath(nullptr, sizeof out, out), 0);
}

TEST_F(FoldersTest, ResourcesFolder) {
  EXPECT_EQ(Call(GetOrvandelPath), "");  // no resources beside the test program
  std::string res = dir.file("res");
  ::setenv("ORVANDEL_RESOURCES", res.c_str(), 1);
  EXPECT_EQ(Call(GetOrvandelPath), "");  // not created
  EXPECT_FALSE(Exists(res));
  ASSERT_EQ(::mkdir(res.c_str(), 0755), 0);
  EXPECT_EQ(Call(GetOrvandelPath), res + "/");
  char out[FOLDER_PATH_SIZE];
  EXPECT_EQ(std::string(GetOrvandelPathX(out)), res);
}

TEST_F(FoldersTest, CreateAndTestFolders) {
  std::string a = dir.file("a"), deep = dir.file("x/y/z");
  EXPECT_EQ(WxDirExists(a.c_str()), 0);
  EXPECT_EQ(wxCreateDirectory(a.c_str(), 0700), 1);
  EXPECT_EQ(wxCreateDirectory(a.c_str(), 0700), 1);  // exists already
  EXPECT_EQ(WxDirExists(a.c_str()), 1);
  EXPECT_EQ(wxCreateDirectory(deep.c_str(), 0700), 0);  // parents must exist
  EXPECT_EQ(CreateDirectory(dir.file("b").c_str(), nullptr), 1);
  EXPECT_EQ(ModeOf(dir.file("b")), 0700u);
  EXPECT_EQ(wxCreateFilePath(deep.c_str()), 1);
  EXPECT_EQ(ModeOf(dir.file("x")), 0700u);
  EXPECT_EQ(ModeOf(deep), 0700u);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("f"), ""));
  EXPECT_EQ(WxDirExists(dir.file("f").c_str()), 0);
  EXPECT_EQ(wxCreateDirectory(dir.file("f").c_str(), 0700), 0);
  EXPECT_EQ(wxCreateFilePath(dir.file("f/g").c_str()), 0);
  EXPECT_EQ(WxDirExists(nullptr), 0);
}

TEST_F(FoldersTest, RecursiveDeleteEmptiesOrRemovesAndNeverFollowsLinks) {
  std::string top = dir.file("top");
  ASSERT_EQ(wxCreateFilePath((top + "/a/b/.hidden").c_str()), 1);
  ASSERT_EQ(wxCreateFilePath((top + "/c").c_str()), 1);
  for (const char* f : {"/f1", "/.h", "/a/f2", "/a/b/f3", "/a/b/.hidden/f4", "/c/f5"})
    ASSERT_TRUE(orvtest::WriteFile(top + f, "x"));
  // Links to things outside: only the links go.
  std::string outside = dir.file("outside");
  ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
  ASSERT_TRUE(orvtest::WriteFile(outside + "/keep", "keep"));
  ASSERT_EQ(::symlink(outside.c_str(), (top + "/a/linkdir").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "/keep").c_str(), (top + "/c/linkfile").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent", (top + "/dangling").c_str()), 0);

  EXPECT_EQ(WxDeleteDirectoryWithFiles(top.c_str(), 0), 1);
  EXPECT_TRUE(IsDir(top));
  EXPECT_FALSE(Exists(top + "/a"));
  EXPECT_FALSE(Exists(top + "/f1"));
  EXPECT_FALSE(Exists(top + "/.h"));
  EXPECT_FALSE(Exists(top + "/dangling"));
  EXPECT_EQ(orvtest::ReadFile(outside + "/keep"), "keep");

  // A link given as the folder itself is not followed.
  std::string link = dir.file("toplink");
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  EXPECT_EQ(WxDeleteDirectoryWithFiles(link.c_str(), 1), 0);
  EXPECT_EQ(WxDeleteDirectoryWithFiles((link + "/").c_str(), 1), 0);
  EXPECT_EQ(orvtest::ReadFile(outside + "/keep"), "keep");
  EXPECT_TRUE(Exists(link));

  ASSERT_TRUE(orvtest::WriteFile(top + "/again", "x"));
  EXPECT_EQ(WxDeleteDirectoryWithFiles(top.c_str(), 1), 1);
  EXPECT_FALSE(Exists(top));
  EXPECT_EQ(WxDeleteDirectoryWithFiles(top.c_str(), 1), 0);  // missing
  EXPECT_EQ(WxDeleteDirectoryWithFiles(dir.file("outside/keep").c_str(), 0), 0);  // a file
}

// The limit of open files under which only `spare` descriptors are free:
// every number below it but `spare` is taken (the process may hold
// descriptors with gaps between them, inherited from whatever started it).
rlim_t LimitLeavingFree(int spare) {
  std::vector<int> listed;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    listed.push_back(std::atoi(e.path().filename().c_str()));
  std::set<int> open;
  for (const int fd : listed)
    if (::fcntl(fd, F_GETFD) != -1) open.insert(fd);  // not the listing's own
  int limit = 0;
  for (int free = 0; free < spare; ++limit)
    if (open.count(limit) == 0) ++free;
  return rlim_t(limit);
}

// Lowers the process's limit of open files for its lifetime (the test runs in
// its own process; the limit is put back all the same).
class FileLimit {
 public:
  explicit FileLimit(rlim_t limit) {
    ok_ = ::getrlimit(RLIMIT_NOFILE, &saved_) == 0;
    struct rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ok_ = ok_ && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
};

// A folder that cannot be opened stops the delete with a failure and what is
// left stays. The limit of open files makes the opening of deep folders fail,
// which no privilege overrides, so the test runs as the superuser too.
TEST_F(FoldersTest, RecursiveDeleteReportsAFailure) {
  const std::string top = dir.file("top");
  std::string deep = top;
  for (int level = 0; level < 24; ++level) deep += "/d";
  ASSERT_EQ(wxCreateFilePath(deep.c_str()), 1);
  ASSERT_TRUE(IsDir(deep));
  ASSERT_TRUE(orvtest::WriteFile(deep + "/f", "x"));
  ASSERT_TRUE(orvtest::WriteFile(top + "/shallow", "x"));
  {
    // Fewer free descriptors than the folders are deep.
    FileLimit limit(LimitLeavingFree(4));
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(WxDeleteDirectoryWithFiles(top.c_str(), 1), 0);
  }
  EXPECT_TRUE(IsDir(top));
  EXPECT_TRUE(Exists(deep + "/f"));
  // With descriptors enough, the same call removes it all.
  EXPECT_EQ(WxDeleteDirectoryWithFiles(top.c_str(), 1), 1);
  EXPECT_FALSE(Exists(top));
}

TEST(FolderUser, NameAndHome) {
  const char* name = posix_get_user_name();
  ASSERT_NE(name, nullptr);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(std::strchr(name, '/'), nullptr);
  const char* home = posix_get_home_dir();
  if (home) {
    EXPECT_EQ(home[0], '/');
  }
}

}  // namespace
