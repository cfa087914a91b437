// Many viewers served as a site serves them: nginx as an HTTP cache
// (scripts/serve-cached) in front of two mptserve processes on loopback.
// mptview streams through the cache and must draw exactly the local picture;
// the second time every block comes from the cache and no server is asked
// for one; with one server stopped a view still completes; a refusal is
// never kept, so a database that appears later is served. Skipped where
// nginx is not installed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/streaming/mpt/Header.h"
#include "tests/support/Poll.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"
#include "tests/support/hostile/RawClient.h"
#include "tests/support/mpt/ListeningProcess.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

bool NginxInstalled() {
  return orvtest::RunTool("command -v nginx || test -x /usr/sbin/nginx").code == 0;
}

// Lines of a file that begin with `prefix`, from line `from` on.
std::vector<std::string> LinesFrom(const std::string& path, size_t from, const std::string& prefix) {
  std::istringstream in(orvtest::ReadFile(path));
  std::vector<std::string> lines;
  size_t index = 0;
  for (std::string line; std::getline(in, line); ++index)
    if (index >= from && line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

size_t LineCount(const std::string& path) { return LinesFrom(path, 0, "").size(); }

// Two mptserve processes on a folder of copies of the test databases, with
// their request logs, and the cache in front of them.
class ServeCache : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxInstalled())
      GTEST_SKIP() << "nginx is not installed (scripts/install-deps installs it): the cache is not tested";
    std::filesystem::create_directory(Db());
    for (const char* name : {viewdbs::kFlatName, viewdbs::kGlobeName})
      std::filesystem::copy_file(viewdbs::Folder() + "/" + name, Db() + "/" + name);
    for (int i = 0; i < 2; ++i) {
      const int port = servers[i].Start({MPTSERVE, Db(), "--log", Log(i)}, dir.file("mptserve-err-" + std::to_string(i)));
      ASSERT_GT(port, 0) << orvtest::ReadFile(dir.file("mptserve-err-" + std::to_string(i)));
      serverPorts[i] = port;
    }
    cachePort = cache.Start({"/bin/bash", SERVE_CACHED, "--server", "127.0.0.1:" + std::to_string(serverPorts[0]),
                             "--server", "127.0.0.1:" + std::to_string(serverPorts[1]), "--out", Out()},
                            dir.file("serve-cached-err"));
    ASSERT_GT(cachePort, 0) << orvtest::ReadFile(dir.file("serve-cached-err"));
  }

  void TearDown() override {
    cache.Stop();
    // Whatever became of the script, its nginx ends with the test.
    const int nginx = std::atoi(orvtest::ReadFile(Out() + "/nginx.pid").c_str());
    if (nginx > 0 && kill(nginx, SIGTERM) == 0)
      orvtest::PollUntil([&] { return kill(nginx, 0) != 0; }, std::chrono::seconds(20), std::chrono::milliseconds(10));
    for (orvtest::ListeningProcess& s : servers) s.Stop();
  }

  std::string Db() const { return dir.file("db"); }
  std::string Out() const { return dir.file("cache-out"); }
  std::string Log(int i) const { return dir.file("mptserve-" + std::to_string(i) + ".log"); }
  std::string Cache() const { return "127.0.0.1:" + std::to_string(cachePort); }
  int BlockRequests(int i) const { return int(LinesFrom(Log(i), 0, "GET /92?").size()); }

  // mptview's picture of `name` (a file or a server name) as PNG bytes; the
  // view must complete.
  std::string View(const std::string& name, const std::string& png, const std::string& camera = "") {
    const orvtest::tToolRun run =
        orvtest::RunTool(std::string(MPTVIEW) + " " + name + camera + " --size 320x240 -o " + png);
    EXPECT_EQ(run.code, 0) << name << ": " << run.err;
    EXPECT_NE(run.out.find("resolution 100%"), std::string::npos) << name << ": " << run.out;
    return orvtest::ReadFile(png);
  }

  // One GET to the cache; the whole reply.
  std::string Get(const std::string& target) const {
    orvtest::RawClient client(static_cast<uint16_t>(cachePort));
    EXPECT_TRUE(client.Send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    return client.ReadUntilClosed(std::chrono::seconds(20));
  }

  orvtest::TempDir dir;  // first: it outlives the processes that use it
  orvtest::ListeningProcess servers[2];
  orvtest::ListeningProcess cache;
  int serverPorts[2] = {0, 0};
  int cachePort = 0;
};

TEST_F(ServeCache, TheSecondViewComesFromTheCacheAndOneServerLeftStillServes) {
  const std::string flat = View(Db() + "/" + viewdbs::kFlatName, dir.file("flat-local.png"));
  ASSERT_FALSE(flat.empty());
  const std::string name = std::string(viewdbs::kFlatName) + "@" + Cache();
  EXPECT_TRUE(View(name, dir.file("flat-1.png")) == flat);
  const int asked = BlockRequests(0) + BlockRequests(1);
  EXPECT_GT(asked, 0);

  // Every block of the same view again is a hit: no server hears of it.
  const size_t before = LineCount(Out() + "/access.log");
  EXPECT_TRUE(View(name, dir.file("flat-2.png")) == flat);
  EXPECT_EQ(asked, BlockRequests(0) + BlockRequests(1));
  const std::vector<std::string> blocks = LinesFrom(Out() + "/access.log", before, "/92?");
  EXPECT_FALSE(blocks.empty());
  for (const std::string& line : blocks) EXPECT_NE(line.find(" 200 HIT "), std::string::npos) << line;

  // One server gone: the other serves the blocks that were never asked for.
  servers[0].Stop();
  const int left = BlockRequests(1);
  const std::string camera = " --camera 16.875 30 3e5 -20 0 0";
  const std::string globe = View(Db() + "/" + viewdbs::kGlobeName, dir.file("globe-local.png"), camera);
  EXPECT_TRUE(View(std::string(viewdbs::kGlobeName) + "@" + Cache(), dir.file("globe.png"), camera) == globe);
  EXPECT_GT(BlockRequests(1), left);
}

// A block of a database that is not there yet is refused, and the refusal
// is not kept: once the file is there, the same request gives the block,
// which is kept from then on.
TEST_F(ServeCache, ARefusalIsNotKeptAndTheFileThatAppearsIsServed) {
  CHeader header;
  const std::string source = Db() + "/" + viewdbs::kFlatName;
  ASSERT_EQ(0, header.Init(source.c_str()));
  long long entry = 0;
  ASSERT_NE(0, header.m_Tree.m_pRoot->GetKey("Header\\Map0\\EntryBlockOffset", &entry));
  char position[32];
  std::snprintf(position, sizeof(position), "%llX", entry);
  const std::string target = std::string("/92?late.mpt?") + position + "?0?1ffff?uid=1001?ver=873?mg=x?proxy=1";

  const std::string refused = Get(target);
  EXPECT_EQ(404, orvtest::StatusOf(refused)) << refused;
  EXPECT_NE(refused.find("\r\nCache-Control: no-store\r\n"), std::string::npos) << refused;
  std::filesystem::copy_file(source, Db() + "/late.mpt");
  const std::string first = Get(target);
  EXPECT_EQ(200, orvtest::StatusOf(first)) << first.substr(0, first.find("\r\n\r\n"));
  EXPECT_NE(first.find("\r\nX-Cache-Status: MISS\r\n"), std::string::npos) << first.substr(0, first.find("\r\n\r\n"));
  // Another viewer (another user id) asks for the same block: the cache has it.
  const std::string other = std::string("/92?late.mpt?") + position + "?0?1ffff?uid=2002?ver=873?mg=x?proxy=1";
  const std::string second = Get(other);
  EXPECT_EQ(200, orvtest::StatusOf(second));
  EXPECT_NE(second.find("\r\nX-Cache-Status: HIT\r\n"), std::string::npos) << second.substr(0, second.find("\r\n\r\n"));
  EXPECT_EQ(first.substr(first.find("\r\n\r\n")), second.substr(second.find("\r\n\r\n")));
  EXPECT_EQ(2, BlockRequests(0) + BlockRequests(1));
}

}  // namespace
