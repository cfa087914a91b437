// The package unpacker's close: it never waits for the removal of a large
// unpacked folder. Such a folder is put aside under a left-over name in the
// same temporary folder, and the next unpacker to start there removes it;
// a folder of a few files goes at once.
#include "engine/world/PackageUnpacker.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

namespace {

// The names in the folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

void MakeFolder(const std::string& folder, int files) {
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (int i = 0; i < files; ++i) ASSERT_TRUE(orvtest::WriteFile(folder + "/" + std::to_string(i), "x"));
}

TEST(PackageUnpacker, ACloseLeavesALargeFolderToTheNextStart) {
  orvtest::TempDir dir;
  const std::string large = dir.file("1large.xpc"), small = dir.file("1small.xpc");
  MakeFolder(large, static_cast<int>(CPackageUnpacker::kRemovedAtStop) * 2);
  MakeFolder(small, 3);
  {
    CPackageUnpacker unpacker;
    // Folders whose models were read, still to be removed at the close.
    unpacker.Done(large);
    unpacker.Done(small);
    unpacker.Stop();
  }
  // The small folder is gone; the large one waits under another name.
  std::vector<std::string> names = Names(dir.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind(".leftover-", 0), 0u) << names[0];

  // The next unpacker to start in the same folder removes it first.
  CPackageUnpacker next;
  auto job = std::make_unique<CPackageUnpacker::tJob>();
  job->package = dir.file("missing.xpc");
  job->folder = dir.file("2missing.xpc");
  next.Add(std::move(job));
  ASSERT_TRUE(orvtest::PollUntil([&] {
    if (auto done = next.Take()) next.Done(done->folder);
    return next.Pending() == 0;
  }, std::chrono::seconds(60)));
  EXPECT_TRUE(Names(dir.path()).empty());
}

// A folder that a close already left over, whose removal a later close gives
// up again, keeps its name. Before, each close put one more left-over
// prefix before it, until the name was too long to rename.
TEST(PackageUnpacker, ALeftOverFolderKeepsItsNameAtAClose) {
  orvtest::TempDir dir;
  const std::string name = ".leftover-1-0-1large.xpc";
  MakeFolder(dir.file(name), static_cast<int>(CPackageUnpacker::kRemovedAtStop) * 2);
  for (int close = 0; close < 2; ++close) {
    CPackageUnpacker unpacker;
    unpacker.Done(dir.file(name));
    unpacker.Stop();
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name}) << "close " << close;
  }
}

// The removal of a folder gives up once its stop is set, before the next
// entry: a page closed while a large unpacked folder is removed does not
// wait for the whole removal.
TEST(PackageUnpacker, ARemovalGivesUpWhenStopped) {
  orvtest::TempDir dir;
  const std::string folder = dir.file("1large.xpc");
  MakeFolder(folder, 50);
  std::atomic<bool> stop{true};
  EXPECT_FALSE(CPackageUnpacker::RemoveFolder(folder, &stop));
  EXPECT_EQ(Names(folder).size(), 50u);
  stop = false;
  EXPECT_TRUE(CPackageUnpacker::RemoveFolder(folder, &stop));
  EXPECT_TRUE(Names(dir.path()).empty());
}

// At the engine's start the folders earlier closes left in the private
// temporary folder go, on the unpacker's thread, though no package is ever
// unpacked, and so do the download folders of viewers that have ended;
// other folders there stay.
TEST(PackageUnpacker, TheStartRemovesFoldersEarlierClosesLeft) {
  orvtest::TempDir dir;
  orvtest::SavedEnvironment saved;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  ASSERT_EQ(mkdir(dir.file("Orvandel").c_str(), 0700), 0);
  const std::string temp = dir.file("Orvandel");
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string running = "download-" + std::to_string(::getppid());
  MakeFolder(temp + "/.leftover-1-0-1large.xpc", static_cast<int>(CPackageUnpacker::kRemovedAtStop) * 2);
  MakeFolder(temp + "/.leftover-2-3-2other.xpc", 3);
  MakeFolder(temp + "/download-" + std::to_string(ended), 2);
  MakeFolder(temp + "/" + running, 2);
  MakeFolder(temp + "/77house.xpc", 2);  // another viewer's unpack
  CPackageUnpacker unpacker;
  unpacker.SweepLeftovers();
  ASSERT_TRUE(orvtest::PollUntil([&] { return unpacker.Pending() == 0; }, std::chrono::seconds(60)));
  std::vector<std::string> names = Names(temp);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"77house.xpc", running}));
}

}  // namespace
