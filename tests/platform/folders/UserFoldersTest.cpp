#include "platform/folders/UserFolders.h"

#include <gtest/gtest.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace {

unsigned ModeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dir.file("home");
    ASSERT_TRUE(orvtest::UseTempHome(home));
  }
  orvtest::SavedEnvironment saved;  // restored after the folder is gone
  orvtest::TempDir dir;
  std::string home;
};

TEST_F(UserFoldersTest, StandardFoldersFollowTheEnvironmentAndAreCreated) {
  EXPECT_EQ(orvfolders::HomeFolder(), home);
  EXPECT_EQ(orvfolders::CacheFolder(), home + "/.cache");
  EXPECT_EQ(ModeOf(home + "/.cache"), 0700u);
  EXPECT_EQ(orvfolders::ConfigFolder(), home + "/.config");
  EXPECT_EQ(ModeOf(home + "/.config"), 0700u);

  std::string cache = dir.file("deep/cache"), config = dir.file("conf");
  ::setenv("XDG_CACHE_HOME", (cache + "/").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(orvfolders::CacheFolder(), cache);
  EXPECT_EQ(ModeOf(dir.file("deep")), 0700u);
  EXPECT_EQ(ModeOf(cache), 0700u);
  EXPECT_EQ(orvfolders::ConfigFolder(), config);

  // Relative values are not base folders.
  ::setenv("XDG_CACHE_HOME", "cache", 1);
  EXPECT_EQ(orvfolders::CacheFolder(), home + "/.cache");
  // A folder that cannot be made.
  ASSERT_TRUE(orvtest::WriteFile(dir.file("file"), ""));
  ::setenv("XDG_CONFIG_HOME", dir.file("file/conf").c_str(), 1);
  EXPECT_EQ(orvfolders::ConfigFolder(), "");
}

TEST_F(UserFoldersTest, HomeFallsBackToThePasswordDatabase) {
  ::unsetenv("HOME");
  std::string h = orvfolders::HomeFolder();
  if (!h.empty()) {
    EXPECT_EQ(h[0], '/');
  }
  ::setenv("HOME", "not/absolute", 1);
  EXPECT_EQ(orvfolders::HomeFolder(), h);
}

TEST_F(UserFoldersTest, TemporaryFolder) {
  EXPECT_EQ(orvfolders::TempFolder(), "");
  std::string run = dir.file("run"), tmp = dir.file("tmp");
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  EXPECT_EQ(orvfolders::TempFolder(), run);
  ::setenv("TMPDIR", tmp.c_str(), 1);  // missing: skipped
  EXPECT_EQ(orvfolders::TempFolder(), run);
  ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
  EXPECT_EQ(orvfolders::TempFolder(), tmp);
}

TEST_F(UserFoldersTest, ResourcesFromTheEnvironmentOrBesideTheCode) {
  std::string res = dir.file("res");
  ::setenv("ORVANDEL_RESOURCES", res.c_str(), 1);
  EXPECT_EQ(orvfolders::ResourcesFolder(), "");
  ASSERT_EQ(::mkdir(res.c_str(), 0755), 0);
  EXPECT_EQ(orvfolders::ResourcesFolder(), res);
  ::unsetenv("ORVANDEL_RESOURCES");

  // Beside this test program, found through the address of its code.
  char exe[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string exeFolder = std::string(exe).substr(0, std::string(exe).rfind('/'));
  if (::access(exeFolder.c_str(), W_OK) != 0) GTEST_SKIP() << "the program's folder is read-only";
  std::string beside = exeFolder + "/resources";
  const void* here = reinterpret_cast<const void*>(&ModeOf);
  ::rmdir(beside.c_str());
  EXPECT_EQ(orvfolders::ResourcesFolder(here), "");
  ASSERT_EQ(::mkdir(beside.c_str(), 0755), 0);
  EXPECT_EQ(orvfolders::ResourcesFolder(here), beside);

  // Code in a library of its own (the platform library, where none lie)
  // finds them beside the file of the anchor (the plug-in file names
  // itself so); the variable still wins.
  if (orvfolders::ResourcesFolder().empty()) {
    orvfolders::SetResourcesAnchor(here);
    EXPECT_EQ(orvfolders::ResourcesFolder(), beside);
    ::setenv("ORVANDEL_RESOURCES", res.c_str(), 1);
    EXPECT_EQ(orvfolders::ResourcesFolder(), res);
    ::unsetenv("ORVANDEL_RESOURCES");
    orvfolders::SetResourcesAnchor(nullptr);
    EXPECT_EQ(orvfolders::ResourcesFolder(), "");
  }
  ::rmdir(beside.c_str());
}

TEST_F(UserFoldersTest, MakeFolders) {
  std::string deep = dir.file("a/b/c");
  EXPECT_TRUE(orvfolders::MakeFolders(deep, 0700));
  EXPECT_TRUE(orvfolders::MakeFolders(deep, 0700));
  EXPECT_EQ(ModeOf(dir.file("a/b")), 0700u);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("f"), ""));
  EXPECT_FALSE(orvfolders::MakeFolders(dir.file("f"), 0700));
  EXPECT_FALSE(orvfolders::MakeFolders(dir.file("f/g"), 0700));
  EXPECT_FALSE(orvfolders::MakeFolders("", 0700));
}

}  // namespace
