// A model whose package comes by address, through the host: the package is
// unpacked off the viewer's thread, so the frames go on while it is being
// unpacked, and its files reach the model once it is done. (It was
// unpacked inside a frame: a package expanding to hundreds of megabytes
// stopped the frames for seconds.)
//
// The test holds the unpack at a point of its own instead of making it
// long: before the server answers, it makes the folder the package is
// unpacked into (the host's temporary folder, its process id and the
// package's name in the URL cache) with a FIFO where one of the package's
// entries goes. That entry cannot be written until the test reads the FIFO.
// Meanwhile the page's frames are counted in the events file, which the host
// writes as each event comes: they must go on while the unpack is held,
// however fast the machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/urlcache/UrlCache.h"
#include "tests/host/program/Background.h"
#include "tests/host/program/HostFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/mpt/GreyDatabase.h"
#include "tools/models/package/PackageWriter.h"
#include "tools/models/xwrite/XWriter.h"

namespace package_unpack_test {
namespace {

constexpr int kSide = orvtest::kGreySide;
// The frames that must come while the unpack is held.
constexpr size_t kFramesWhileHeld = 20;
// How long the test waits for what must come: only a fault waits that long.
constexpr auto kBound = std::chrono::seconds(40);

template <typename F>
bool Within(F condition) {
  const auto end = std::chrono::steady_clock::now() + kBound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The name the URL cache gives the file of url (its folder left out).
std::string CacheNameOf(const std::string& url, const std::string& scratch) {
  ::mkdir(scratch.c_str(), 0700);
  if (BVInitCache(scratch.c_str(), 1 << 20) != 0) return std::string();
  char name[4096];
  const int rc = BVGetCacheFileName(url.c_str(), name, sizeof name);
  BVUninitCache();
  return rc == 0 ? std::filesystem::path(name).filename().string() : std::string();
}

class PackageUnpack : public hosttest::Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    std::string error;
    ASSERT_TRUE(orvtest::GreyDatabase(dir.file("grey.mpt"), &error)) << error;
    temp = dir.file("tmp");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((temp + "/Orvandel").c_str(), 0700), 0);
  }

  // A project over the grey database, the camera above its middle, with
  // one model whose package comes from url (more: items after the address).
  std::string ProjectText(const std::string& url, const std::string& more = "") {
    char start[160];
    std::snprintf(start, sizeof start, "[START_POSITION]\nX=%d\nY=%d\nHeight=700\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n",
                  kSide / 2, -kSide / 2);
    return "[MPT]\nFileName=" + dir.file("grey.mpt") + "\n" + start +
           "[STATIC_3D_OBJECTS]\n0 = 0 100 0 0 256 -256 0 0 0 0 (MdlSrc) <{>" + url + "<}>" + more + "\n";
  }

  // The host on the page, its private temporary folder in the test's own,
  // its output into log (and its events into events when given).
  std::unique_ptr<hosttest::Background> StartHost(const std::string& page, const std::string& log,
                                                  const std::string& events = "") {
    return std::make_unique<hosttest::Background>(
        "HOME=" + dir.file("home") + " TMPDIR=" + temp + " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH
        " --page " + page + " --size 160x120 --timeout 150 --idle-ms 10" + (events.empty() ? "" : " --events " + events),
        log);
  }

  // The folder the host of that process unpacks url's package into; empty
  // when the cache gives the address no name.
  std::string UnpackFolder(pid_t pid, const std::string& url) {
    const std::string name = CacheNameOf(url, dir.file("scratch"));
    return name.empty() ? std::string() : temp + "/Orvandel/" + std::to_string(pid) + name;
  }

  std::string temp;  // the host's TMPDIR
};

// Makes the folder with a FIFO where the package's entry "held" goes: an
// unpack into it waits there until the FIFO is read.
bool HoldAt(const std::string& folder) {
  return ::mkdir(folder.c_str(), 0700) == 0 && ::mkfifo((folder + "/held").c_str(), 0600) == 0;
}

TEST_F(PackageUnpack, TheFramesGoOnWhileAPackageIsUnpacked) {
  const std::vector<unsigned char> model = BuildXFile(CubeScene(32));
  const std::vector<unsigned char> package = BuildModelPackage(
      {{"first.txt", {'1'}, false}, {"held", std::vector<unsigned char>(1000, 'h'), true}, {"house.x", model, true}});

  // The server answers once the FIFO is in place.
  std::atomic<bool> held{false};
  const std::string body(package.begin(), package.end());
  orvtest::HostileHttpServer server([&](orvtest::HostileWriter& out, const std::string&) {
    while (!held.load())
      if (!out.Pause(5)) return;
    out.Send(orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(body.size())) + body);
  });
  const std::string url = server.Url("/f/house.xpc");

  ASSERT_TRUE(orvtest::WriteFile(dir.file("house.ovh"), ProjectText(url)));
  // Draws frames until the test ends the run.
  const std::string page =
      Page("page.js", "plugin.setEventSite({ OnFrame: function () {} });\n"
                      "plugin.LoadEx('" + dir.file("house.ovh") + "', '', '', false);\n"
                      "host.runUntil(function () { return false; });\n");
  const std::string events = dir.file("events.txt");
  const std::string log = dir.file("host.txt");
  const std::unique_ptr<hosttest::Background> started = StartHost(page, log, events);
  hosttest::Background& host = *started;
  const std::string folder = UnpackFolder(host.Pid(), url);
  ASSERT_TRUE(HoldAt(folder)) << folder;
  held = true;

  // The unpack has written the entry before the FIFO: it waits there.
  const bool reached = Within([&] { return std::filesystem::exists(folder + "/first.txt"); });
  size_t framesHeld = 0;
  if (reached) {
    const size_t before = Count(hosttest::ReadText(events), "OnFrame");
    Within([&] { return (framesHeld = Count(hosttest::ReadText(events), "OnFrame") - before) >= kFramesWhileHeld; });
  }
  // Lets the unpack go on, whatever came: the FIFO is read until it goes
  // with its folder.
  const int fifo = ::open((folder + "/held").c_str(), O_RDONLY | O_NONBLOCK);
  std::string drained;
  const bool handedOver = Within([&] {
    char bytes[256];
    ssize_t n = 0;
    while (fifo >= 0 && (n = ::read(fifo, bytes, sizeof bytes)) > 0) drained.append(bytes, static_cast<size_t>(n));
    return !std::filesystem::exists(folder);
  });
  if (fifo >= 0) ::close(fifo);
  host.Signal(SIGTERM);
  const int code = host.Wait();
  const std::string text = hosttest::ReadText(log);

  ASSERT_TRUE(reached) << "the unpack never began\n" << text;
  EXPECT_GE(framesHeld, kFramesWhileHeld) << "the frames stopped while the package was unpacked";
  // The unpack went on past the FIFO, and the folder went once the model
  // had its files.
  EXPECT_EQ(drained, std::string(1000, 'h'));
  EXPECT_TRUE(handedOver) << text;
  EXPECT_EQ(text.find("Failed to"), std::string::npos) << text;
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(code, 128 + SIGTERM) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
}

// A project whose model's package comes by address, opened twice in one
// run through the page: the second time the package is in the URL cache,
// and it takes the road of a downloaded one: unpacked off the browser's
// thread while the frames go on, the model and its tree item there both
// times. Before, the cached archive was handed to the model reader in the
// frame (a large package stopped the frames for seconds). Both unpacks are
// held at a FIFO; the second project comes by address, held by the server
// until the first unpack has been handed over.
TEST_F(PackageUnpack, AProjectOpenedTwiceUnpacksItsCachedPackageAsADownload) {
  const std::vector<unsigned char> package = BuildModelPackage(
      {{"first.txt", {'1'}, false}, {"held", std::vector<unsigned char>(1000, 'h'), true},
       {"house.x", BuildXFile(CubeScene(32)), true}});
  const std::string body(package.begin(), package.end());
  std::atomic<bool> again{false};
  std::atomic<int> packages{0};
  std::string project;
  orvtest::HostileHttpServer server([&](orvtest::HostileWriter& out, const std::string& target) {
    if (target == "/again.ovh") {
      while (!again.load())
        if (!out.Pause(5)) return;
      out.Send(orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(project.size())) + project);
      return;
    }
    ++packages;
    out.Send(orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(body.size())) + body);
  });
  const std::string url = server.Url("/f/house.xpc");
  project = ProjectText(url, " (InTr2) -1 0 1 (Dscrip) <{>House<}>");
  ASSERT_TRUE(orvtest::WriteFile(dir.file("house.ovh"), project));
  const std::string page = Page(
      "twice.js",
      "var frames = 0, loaded = 0;\n"
      "plugin.setEventSite({ OnFrame: function () { frames++; }, OnloadFinished: function () { loaded++; } });\n"
      "plugin.LoadEx('" + dir.file("house.ovh") + "', '', '', false);\n"
      "host.log('first ' + (plugin.FindItem('House') != 0 ? 1 : 0));\n"
      "plugin.LoadEx('" + server.Url("/again.ovh") + "', '', '', true);\n"
      "host.runUntil(function () { return loaded >= 2; });\n"
      "host.log('second ' + (plugin.FindItem('House') != 0 ? 1 : 0));\n"
      "host.runUntil(function () { return false; });\n");

  const std::string events = dir.file("events.txt");
  const std::string log = dir.file("host.txt");
  const std::unique_ptr<hosttest::Background> started = StartHost(page, log, events);
  hosttest::Background& host = *started;
  const std::string folder = UnpackFolder(host.Pid(), url);
  ASSERT_FALSE(folder.empty());
  // Holds an unpack into the folder at its FIFO until the test drains it.
  std::atomic<bool> ended{false};
  std::thread drain;
  auto release = [&] {
    drain = std::thread([&, path = folder + "/held"] {
      const int fifo = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      char bytes[256];
      while (!ended.load() && std::filesystem::exists(path))
        if (fifo < 0 || ::read(fifo, bytes, sizeof bytes) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (fifo >= 0) ::close(fifo);
    });
  };
  HoldAt(folder);
  // The first download is whole and its unpack held: the package is in
  // the cache. Then its model gets the files and the folder goes.
  const bool first = Within([&] { return std::filesystem::exists(folder + "/first.txt"); });
  release();
  const bool handedOver = first && Within([&] { return !std::filesystem::exists(folder); });
  if (drain.joinable()) drain.join();
  // The second open unpacks the cached package into the same folder.
  size_t framesHeld = 0;
  bool second = false;
  if (handedOver) {
    HoldAt(folder);
    again = true;
    second = Within([&] { return std::filesystem::exists(folder + "/first.txt"); });
    if (second) {
      const size_t before = Count(hosttest::ReadText(events), "OnFrame");
      Within([&] { return (framesHeld = Count(hosttest::ReadText(events), "OnFrame") - before) >= kFramesWhileHeld; });
    }
    release();
    Within([&] { return !std::filesystem::exists(folder) && hosttest::ReadText(log).find("second ") != std::string::npos; });
  }
  ended = true;
  if (drain.joinable()) drain.join();
  host.Signal(SIGTERM);
  const int code = host.Wait();
  const std::string text = hosttest::ReadText(log);

  ASSERT_TRUE(first) << "the first unpack never began\n" << text;
  ASSERT_TRUE(handedOver) << text;
  ASSERT_TRUE(second) << "the second unpack never began\n" << text;
  EXPECT_GE(framesHeld, kFramesWhileHeld) << "the frames stopped while the cached package was unpacked";
  EXPECT_NE(text.find("first 1"), std::string::npos) << text;
  EXPECT_NE(text.find("second 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error loading 3D Model"), std::string::npos) << text;
  // The cached package was not fetched again.
  EXPECT_EQ(packages.load(), 1);
  EXPECT_EQ(code, 128 + SIGTERM) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The page closed while a large entry of a package is being unpacked: the
// unpack is given up inside that entry, the host ends on its signal, and
// nothing is left in the temporary folder. The entry is a FIFO that the
// test drains, slowly once the signal is sent. Before, the close waited for
// the whole entry (13 s for a 300 MiB entry, past the host's end).
TEST_F(PackageUnpack, AClosingPageGivesUpALargeEntry) {
  constexpr size_t kEntry = 64u << 20;
  const std::vector<unsigned char> package = BuildModelPackage(
      {{"first.txt", {'1'}, false}, {"held", std::vector<unsigned char>(kEntry, 'h'), true},
       {"house.x", BuildXFile(CubeScene(32)), true}});
  const std::string body(package.begin(), package.end());
  orvtest::HostileHttpServer server([&](orvtest::HostileWriter& out, const std::string&) {
    out.Send(orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(body.size())) + body);
  });
  const std::string url = server.Url("/f/house.xpc");
  ASSERT_TRUE(orvtest::WriteFile(dir.file("house.ovh"), ProjectText(url)));
  const std::string page =
      Page("close.js", "plugin.setEventSite({ OnFrame: function () {} });\n"
                       "plugin.LoadEx('" + dir.file("house.ovh") + "', '', '', false);\n"
                       "host.runUntil(function () { return false; });\n");
  const std::string log = dir.file("host.txt");
  const std::unique_ptr<hosttest::Background> started = StartHost(page, log);
  hosttest::Background& host = *started;
  const std::string folder = UnpackFolder(host.Pid(), url);
  ASSERT_TRUE(HoldAt(folder)) << folder;
  const bool reached = Within([&] { return std::filesystem::exists(folder + "/first.txt"); });
  // Takes the first megabytes as they come, then sends the signal and
  // drains on, a piece at a time, until the unpack lets go of the entry.
  size_t drained = 0;
  const int fifo = reached ? ::open((folder + "/held").c_str(), O_RDONLY) : -1;
  std::vector<char> bytes(1 << 16);
  for (ssize_t n; fifo >= 0 && drained < (4u << 20) && (n = ::read(fifo, bytes.data(), bytes.size())) > 0;)
    drained += static_cast<size_t>(n);
  host.Signal(SIGTERM);
  for (ssize_t n; fifo >= 0 && (n = ::read(fifo, bytes.data(), bytes.size())) > 0;) {
    drained += static_cast<size_t>(n);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  if (fifo >= 0) ::close(fifo);
  const int code = host.Wait();
  const std::string text = hosttest::ReadText(log);

  ASSERT_TRUE(reached) << "the unpack never began\n" << text;
  EXPECT_LT(drained, kEntry) << "the close waited for the whole entry";
  EXPECT_EQ(code, 128 + SIGTERM) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::is_empty(temp + "/Orvandel")) << "left in the temporary folder";
}

}  // namespace
}  // namespace package_unpack_test
