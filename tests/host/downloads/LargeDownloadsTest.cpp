// Through the host, what downloads leave on disk and which copy a page gets:
// - a project larger than the URL cache comes through a private folder in
//   the user's cache folder, which is gone once the load has read it; the
//   folders that ended viewers left go at the next start, those of running
//   viewers stay;
// - a project replaced on its server by one too large for the cache is
//   opened in its new form, not from the cache's older copy;
// - the folders a close left in the private temporary folder go at the
//   next start, though that run unpacks no package;
// - a proxy of the auto-configuration answer that stops taking connections
//   gives way to the answer's next entry (DIRECT) at once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/streaming/urlcache/UrlCache.h"
#include "tests/host/program/Background.h"
#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/mpt/GreyDatabase.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tools/models/package/PackageWriter.h"
#include "tools/models/xwrite/XWriter.h"

namespace large_downloads_test {
namespace {

constexpr int kSide = orvtest::kGreySide;
// Larger than the URL cache's 80 MiB.
constexpr size_t kTooLargeForTheCache = size_t(82) << 20;

// The entries of a folder ("." and ".." left out); empty when it is missing.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.insert(it->path().filename().string());
  return names;
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

class LargeDownloads : public hosttest::Host {
 protected:
  void SetUp() override {
    Host::SetUp();
    std::string error;
    ASSERT_TRUE(orvtest::GreyDatabase(dir.file("grey.mpt"), &error)) << error;
    temp = dir.file("tmp");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((temp + "/Orvandel").c_str(), 0700), 0);
    cache = dir.file("home") + "/.cache/Orvandel/data";
    std::filesystem::create_directories(cache);
  }

  // A project over the grey database whose camera starts at height; padded
  // with a section nothing reads to at least `size` bytes.
  std::string ProjectText(int height, size_t size = 0) {
    char start[200];
    std::snprintf(start, sizeof start,
                  "[START_POSITION]\nX=%d\nY=%d\nHeight=%d\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n", kSide / 2,
                  -kSide / 2, height);
    std::string text = "[MPT]\nFileName=" + dir.file("grey.mpt") + "\n" + start;
    if (text.size() < size) {
      text += "[PADDING]\n";
      const std::string line = "Line=" + std::string(1000, 'p') + "\n";
      text.reserve(size + line.size());
      while (text.size() < size) text += line;
    }
    return text;
  }

  // The host on the page, in the background, its private temporary folder
  // in the test's own; its output into log.
  std::unique_ptr<hosttest::Background> StartHost(const std::string& page, const std::string& log) {
    return std::make_unique<hosttest::Background>(
        "http_proxy= HTTP_PROXY= HOME=" + dir.file("home") + " TMPDIR=" + temp +
            " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " --page " + page +
            " --size 160x120 --timeout 150 --idle-ms 10",
        log);
  }

  // The page's log lines once the run has ended on the page's end.
  std::string RunToTheEnd(const std::string& page) {
    const std::string log = dir.file("host.txt");
    const std::unique_ptr<hosttest::Background> host = StartHost(page, log);
    const int code = host->Wait();
    const std::string text = hosttest::ReadText(log);
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
    return text;
  }

  std::string temp;   // the host's TMPDIR
  std::string cache;  // the user's cache folder, where the private download folders are made
};

// A project larger than the URL cache: its private folder is gone once the
// load has read the file, while the viewer runs on; folders of ended
// viewers (one named before names carried the process id) are gone from the
// start; a running viewer's folder stays. Before, every such file stayed for
// good, up to 1 GB each.
TEST_F(LargeDownloads, AProjectTooLargeForTheCacheLeavesNothingBehind) {
  const std::string ended = "download-" + std::to_string(EndedProcess()) + "-Ab12Cd";
  const std::string unnamed = "download-Xy34Zw";
  const std::string running = "download-" + std::to_string(::getpid()) + "-Qw56Er";
  // A URL cache closed cleanly: a cache without its summary empties the
  // folder at opening, whatever lies there.
  ASSERT_EQ(BVInitCache(cache.c_str(), int64_t(1) << 20), 0);
  ASSERT_EQ(BVUninitCache(), 0);
  for (const std::string& folder : {ended, unnamed, running}) {
    ASSERT_EQ(::mkdir((cache + "/" + folder).c_str(), 0700), 0);
    ASSERT_TRUE(orvtest::WriteFile(cache + "/" + folder + "/big.ovh", "left"));
  }
  const std::string body = ProjectText(900, kTooLargeForTheCache);
  orvtest::LoopbackHttpServer web;
  web.Handle("/big.ovh", [&body](const orvtest::HttpRequest&) { return orvtest::HttpResponse::Text(200, body); });
  const std::string page =
      Page("big.js", "plugin.LoadEx('" + web.Url("/big.ovh") + "', '', '', false);\n"
                     "host.log('height ' + plugin.GetPositionEx(0x2000).Height);\n"
                     "host.runUntil(function () { return false; });\n");
  const std::string log = dir.file("host.txt");
  const std::unique_ptr<hosttest::Background> host = StartHost(page, log);
  const bool loaded = hosttest::Eventually([&] { return hosttest::ReadText(log).find("height ") != std::string::npos; });
  const std::set<std::string> whileRunning = Names(cache);
  host->Signal(SIGTERM);
  const int code = host->Wait();
  const std::string text = hosttest::ReadText(log);

  ASSERT_TRUE(loaded) << text;
  EXPECT_EQ(hosttest::Logged(text)["height"], std::vector<double>{900}) << text;
  EXPECT_EQ(web.RequestCount(), 2u) << "into the cache, then into the private folder";
  std::set<std::string> downloads;
  for (const std::string& name : whileRunning)
    if (name.rfind("download-", 0) == 0) downloads.insert(name);
  EXPECT_EQ(downloads, std::set<std::string>{running});
  EXPECT_EQ(Names(cache + "/" + running), std::set<std::string>{"big.ovh"});
  EXPECT_EQ(code, 128 + SIGTERM) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
}

// A project opened once (so in the URL cache), then replaced on its server
// by a copy too large for the cache: the second open gets the new copy,
// through the private folder. Before, the failed cache download fell back
// on the cache's older copy, silently, though the server had answered.
TEST_F(LargeDownloads, ANewerProjectTooLargeForTheCacheIsTakenOverTheCachedCopy) {
  const std::string small = ProjectText(700);
  const std::string large = ProjectText(900, kTooLargeForTheCache);
  std::atomic<int> asked{0};
  orvtest::LoopbackHttpServer web;
  web.Handle("/site.ovh", [&](const orvtest::HttpRequest&) {
    return orvtest::HttpResponse::Text(200, asked++ == 0 ? small : large);
  });
  const std::string url = web.Url("/site.ovh");
  const std::string text = RunToTheEnd(
      Page("twice.js", "plugin.LoadEx('" + url + "', '', '', false);\n"
                       "host.log('first ' + plugin.GetPositionEx(0x2000).Height);\n"
                       "plugin.LoadEx('" + url + "', '', '', false);\n"
                       "host.log('second ' + plugin.GetPositionEx(0x2000).Height);\n"));
  auto logged = hosttest::Logged(text);
  EXPECT_EQ(logged["first"], std::vector<double>{700}) << text;
  EXPECT_EQ(logged["second"], std::vector<double>{900}) << text;
  EXPECT_EQ(asked.load(), 3) << "once, then into the cache and into the private folder";
  for (const std::string& name : Names(cache)) EXPECT_NE(name.rfind("download-", 0), 0u) << name;
}

// A model package larger than the URL cache comes into the download pool's
// private folder and is unpacked from there; its model gets the files, and
// the folder goes at the end. Before, it was fetched into the cache only,
// failed for its size, and the model "could not be loaded" with no reason.
// The unpack is held at a FIFO where its entry "held" goes (see the package
// unpack tests), so that the test sees it begin and end.
TEST_F(LargeDownloads, AModelPackageTooLargeForTheCacheIsLoaded) {
  const std::vector<unsigned char> package = BuildModelPackage(
      {{"first.txt", {'1'}, false},
       {"held", std::vector<unsigned char>(1000, 'h'), true},
       {"house.x", BuildXFile(CubeScene(32)), true},
       {"pad.bin", std::vector<unsigned char>(kTooLargeForTheCache, 'p'), false}});
  const std::string body(package.begin(), package.end());
  orvtest::LoopbackHttpServer web;
  web.Handle("/f/house.xpc", [&body](const orvtest::HttpRequest&) { return orvtest::HttpResponse::Text(200, body); });
  char start[160];
  std::snprintf(start, sizeof start, "[START_POSITION]\nX=%d\nY=%d\nHeight=700\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n",
                kSide / 2, -kSide / 2);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("house.ovh"),
                                 "[MPT]\nFileName=" + dir.file("grey.mpt") + "\n" + start +
                                     "[STATIC_3D_OBJECTS]\n0 = 0 100 0 0 256 -256 0 0 0 0 (MdlSrc) <{>" +
                                     web.Url("/f/house.xpc") + "<}>\n"));
  const std::string page = Page("model.js", "plugin.LoadEx('" + dir.file("house.ovh") + "', '', '', false);\n"
                                            "host.runUntil(function () { return false; });\n");
  const std::string log = dir.file("host.txt");
  const std::unique_ptr<hosttest::Background> host = StartHost(page, log);
  // The first file of the pool's private folder, unpacked beside it.
  const std::string folder = temp + "/Orvandel/" + std::to_string(host->Pid()) + "0-house.xpc";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((folder + "/held").c_str(), 0600), 0);
  const auto failed = [&] { return hosttest::ReadText(log).find("could not be loaded") != std::string::npos; };
  const bool reached =
      hosttest::Eventually([&] { return std::filesystem::exists(folder + "/first.txt") || failed(); }) && !failed();
  const int fifo = ::open((folder + "/held").c_str(), O_RDONLY | O_NONBLOCK);
  const bool handedOver = reached && hosttest::Eventually([&] {
                            char bytes[256];
                            while (fifo >= 0 && ::read(fifo, bytes, sizeof bytes) > 0) {
                            }
                            return !std::filesystem::exists(folder);
                          });
  if (fifo >= 0) ::close(fifo);
  host->Signal(SIGTERM);
  const int code = host->Wait();
  const std::string text = hosttest::ReadText(log);

  ASSERT_TRUE(reached) << "the package was never unpacked\n" << text;
  EXPECT_TRUE(handedOver) << text;
  EXPECT_EQ(text.find("could not be loaded"), std::string::npos) << text;
  EXPECT_EQ(text.find("Failed to"), std::string::npos) << text;
  EXPECT_EQ(web.RequestCount(), 2u) << "into the cache, then into the private folder";
  EXPECT_EQ(code, 128 + SIGTERM) << text;
  EXPECT_NE(text.find(hosttest::kNothingLeft), std::string::npos) << text;
  EXPECT_TRUE(Names(temp + "/Orvandel").empty()) << "left in the temporary folder";
}

// A folder that a close left under a left-over name in the private
// temporary folder is removed by the next start, whose page unpacks no
// package. Before, it stayed until some later run unpacked one.
TEST_F(LargeDownloads, TheStartRemovesTheFoldersAnEarlierCloseLeft) {
  const std::string leftover = temp + "/Orvandel/.leftover-1-0-1234house.xpc";
  ASSERT_EQ(::mkdir(leftover.c_str(), 0700), 0);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(orvtest::WriteFile(leftover + "/" + std::to_string(i), "x"));
  const std::string log = dir.file("host.txt");
  const std::unique_ptr<hosttest::Background> host =
      StartHost(Page("still.js", "host.runUntil(function () { return false; });\n"), log);
  const bool removed = hosttest::Eventually([&] { return !std::filesystem::exists(leftover); });
  host->Signal(SIGTERM);
  const int code = host->Wait();
  const std::string text = hosttest::ReadText(log);
  EXPECT_TRUE(removed) << text;
  EXPECT_EQ(code, 128 + SIGTERM) << text;
  EXPECT_TRUE(Names(temp + "/Orvandel").empty());
}

// A proxy that answers one request, then takes no more connections: the
// answer to the one is the project itself; any later request waits in
// vain. Probes (a connection that sends nothing) are passed over.
class DyingProxy {
 public:
  explicit DyingProxy(std::string body) : m_body(std::move(body)) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd < 0) return;
    m_listener = fd;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      return;
    m_port = ntohs(at.sin_port);
    m_thread = std::thread([this, fd] { Serve(fd); });
  }
  ~DyingProxy() {
    // Whichever side takes the listener closes it; a waiting accept wakes.
    const int fd = m_listener.exchange(-1);
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    if (fd >= 0) ::close(fd);
  }
  int Port() const { return m_port; }
  // The request line of the request it answered; empty until then.
  std::string Answered() const {
    return m_answered.load() ? m_requestLine : std::string();
  }

 private:
  void Serve(int listener) {
    for (;;) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      std::string request;
      char bytes[4096];
      ssize_t n;
      while (request.find("\r\n\r\n") == std::string::npos && (n = ::recv(fd, bytes, sizeof bytes, 0)) > 0)
        request.append(bytes, static_cast<size_t>(n));
      if (request.find("\r\n\r\n") == std::string::npos) {
        ::close(fd);  // a probe
        continue;
      }
      // It dies: no connection is taken from here on.
      if (m_listener.exchange(-1) >= 0) ::close(listener);
      m_requestLine = request.substr(0, request.find("\r\n"));
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) +
                                "\r\nConnection: close\r\n\r\n" + m_body;
      for (size_t sent = 0; sent < reply.size();) {
        const ssize_t k = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (k <= 0) break;
        sent += static_cast<size_t>(k);
      }
      ::close(fd);
      m_answered = true;
      return;
    }
  }

  std::string m_body;
  std::atomic<int> m_listener{-1};
  int m_port = 0;
  std::atomic<bool> m_answered{false};
  std::string m_requestLine;
  std::thread m_thread;
};

// With the auto-configuration answer "PROXY p; DIRECT", the first project
// comes through the proxy (found alive), which then dies; the second
// project comes directly at once. Before, the proxy found alive was taken
// without a probe for a minute, and the load failed with "The server could
// not be reached" though the answer allowed DIRECT.
TEST_F(LargeDownloads, AProxyThatDiesGivesWayToTheAnswersNextEntry) {
  DyingProxy proxy(ProjectText(700));
  ASSERT_GT(proxy.Port(), 0);
  orvtest::LoopbackHttpServer web;
  web.ServeFile("/second.ovh", ProjectText(900));
  web.ServeFile("/proxy.pac", "function FindProxyForURL(url, host) { return 'PROXY 127.0.0.1:" +
                                  std::to_string(proxy.Port()) + "; DIRECT'; }\n");
  const std::string prefs = dir.file("home") + "/.config/Orvandel";
  std::filesystem::create_directories(prefs);
  std::filesystem::permissions(dir.file("home") + "/.config", std::filesystem::perms::owner_all);
  std::filesystem::permissions(prefs, std::filesystem::perms::owner_all);
  ASSERT_TRUE(orvtest::WriteFile(prefs + "/proxy_settings", "ProxyAutoConfigEnable = 1\nProxyAutoConfigURLString = " +
                                                                web.Url("/proxy.pac") + "\n"));
  const std::string text = RunToTheEnd(
      Page("proxy.js", "plugin.LoadEx('" + web.Url("/first.ovh") + "', '', '', false);\n"
                       "host.log('first ' + plugin.GetPositionEx(0x2000).Height);\n"
                       "plugin.LoadEx('" + web.Url("/second.ovh") + "', '', '', false);\n"
                       "host.log('second ' + plugin.GetPositionEx(0x2000).Height);\n"));
  auto logged = hosttest::Logged(text);
  EXPECT_NE(proxy.Answered().find("/first.ovh"), std::string::npos) << text;
  EXPECT_EQ(logged["first"], std::vector<double>{700}) << text;
  EXPECT_EQ(logged["second"], std::vector<double>{900}) << text;
  EXPECT_EQ(text.find("could not be reached"), std::string::npos) << text;
}

}  // namespace
}  // namespace large_downloads_test
