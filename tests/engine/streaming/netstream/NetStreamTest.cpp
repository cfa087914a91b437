// Streaming a database from our streaming server on loopback through the
// whole engine: the render object and the database functions, the block
// cache manager with its read threads and disk cache, the network unit
// reader and the real network interface. The views must equal those of the
// same database read from its file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "engine/api/mpt/MPTDatabase.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/engineiface/ITerrainEngineFactory.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/IOUnitNet.h"
#include "engine/streaming/net/MptNetClient.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/netsource/NetUnitSource.h"
#include "tests/engine/streaming/cachemanager/StreamingTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/mptserve/TestServers.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tools/mpt/mptcat/MptCat.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace {

using streamtest::PollUntil;

constexpr int kPatienceMs = 60000;

// The sub-block masks asked for per block position in the block requests of
// reqs[from..].
std::map<unsigned long long, unsigned long> BlockMasks(const std::vector<MptServeRequest>& reqs, size_t from = 0) {
  std::map<unsigned long long, unsigned long> masks;
  for (size_t i = from; i < reqs.size(); ++i) {
    const MptServeRequest& r = reqs[i];
    if (r.command != mptnet::kCmdNewBlock || r.fields.size() < 4) continue;
    const unsigned long long pos = std::strtoull(r.fields[1].c_str(), nullptr, 16);
    masks[pos] |= std::strtoul(r.fields[3].c_str(), nullptr, 16) & 0xFFFFul;
  }
  return masks;
}

// Our protocol handler behind the loopback test server, which can hold the
// block replies half sent (a server that stalls in the middle of a block).
class StallingServer {
 public:
  explicit StallingServer(const std::string& dir) : m_handler(Options(dir)) {
    m_http.SetFallback([this](const orvtest::HttpRequest& request) {
      std::string body;
      orvtest::HttpResponse response;
      response.status = m_handler.Answer(request.target, &body);
      response.body = body;
      if (response.status == 200 && stallBlocks.load() && request.target.rfind("/92?", 0) == 0) {
        response.stallAfter = 10;  // the preamble and a little more
        ++stalled;
      }
      return response;
    });
  }
  std::string HostPort() const { return m_http.HostPort(); }
  CMptServeHandler& Handler() { return m_handler; }

  std::atomic<bool> stallBlocks{false};
  std::atomic<int> stalled{0};

 private:
  static MptServeOptions Options(const std::string& dir) {
    MptServeOptions options;
    options.dir = dir;
    return options;
  }
  CMptServeHandler m_handler;
  orvtest::LoopbackHttpServer m_http;
};

class NetStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streamtest::ShortenTimings();
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("sample.mpt"), 1024, 1024, 4, &db, &error)) << error;
    net = DQNetCurlInstanceCreate();
    SetMptNetInterface(net);
    RegisterNetUnitIO();
    InstallNetUnitSource();
  }

  void TearDown() override {
    MPTDeleteInstance();
    // The close thread talks to the servers through the interface.
    WaitForCloseNetThread();
    servers.Clear();
    stalling.reset();
    SetMptNetInterface(nullptr);
    DQNetCurlInstanceDelete(net);
  }

  // mptcat's view of the finest level around the database's centre.
  int View(const std::string& name, mptcat::tView* view, std::string* error) {
    mptcat::tOptions options;
    options.name = name;
    options.out = dir.file("unused.png");
    options.timeoutMs = kPatienceMs;
    return mptcat::StreamView(options, view, error);
  }

  // Opens a database through the database functions (no engine yet).
  CBlockCacheManager* Open(const std::string& name) {
    EXPECT_EQ(0, MPTCreateInstance());
    MPTSetTerrainGM(HeadlessTerrainGM());
    int types = 0;
    const int rc = MPTOpen(name.c_str(), 64, nullptr, &types);
    EXPECT_EQ(0, rc) << MPTGetErrorString(rc);
    return rc == 0 ? g_pMPTRender->GetManager() : nullptr;
  }

  // Every read thread has connected its own connection.
  static bool AllClientsReady(CBlockCacheManager* m) {
    INetSource* source = m->GetNetSource();
    if (source == nullptr) return false;
    for (int t = 0; t < m->GetReadThreadNum(); ++t)
      if (source->IsClientReady(t) == 0) return false;
    return true;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  IDQNet* net = nullptr;
  orvtest::TestServers servers{dir.path()};
  std::unique_ptr<StallingServer> stalling;
};

TEST_F(NetStreamTest, NetworkNameOpensWithFiveReadThreadsAndStreamsTheFilesView) {
  CMptServer& server = servers.Start();
  const std::string name = "sample.mpt@" + server.HostPort();

  CBlockCacheManager* m = Open(name);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(1, m->IsNetwork());
  EXPECT_EQ(1, server.Handler().CountOf(mptnet::kCmdHeader));
  EXPECT_EQ(0, server.Handler().CountOf(mptnet::kCmdOldHeader));
  // The header asks for five connections: five read threads, each with its
  // own connection, all connected to the server.
  EXPECT_EQ(5, m->GetReadThreadNum());
  ASSERT_NE(nullptr, GetUnitNet());
  EXPECT_EQ(5, GetUnitNet()->GetClientCount());
  EXPECT_EQ(server.HostPort(), GetUnitNet()->GetServerText());
  EXPECT_TRUE(PollUntil([&] { return AllClientsReady(m); }, kPatienceMs));
  for (int t = 0; t < 5; ++t) EXPECT_NE(-1, m->GetThreadState(t)) << t;
  EXPECT_EQ(-1, m->GetThreadState(5));
  const uint32_t user = CMptNetClient::m_DBUserID.load();
  EXPECT_NE(0u, user);

  // Closing tells the server that this client leaves.
  EXPECT_EQ(0, MPTClose());
  EXPECT_EQ(0, MPTDllBeforeUnload());
  EXPECT_EQ(std::vector<uint32_t>{user}, server.Handler().Disconnected());
  MPTDeleteInstance();

  // The same view, from the file and from the server.
  mptcat::tView local, remote;
  std::string error;
  ASSERT_EQ(0, View(db.path, &local, &error)) << error;
  const int blocksBefore = server.Handler().CountOf(mptnet::kCmdNewBlock);
  ASSERT_EQ(0, View(name, &remote, &error)) << error;
  EXPECT_GT(server.Handler().CountOf(mptnet::kCmdNewBlock), blocksBefore);
  EXPECT_EQ(local.levels, remote.levels);
  EXPECT_EQ(local.x0, remote.x0);
  EXPECT_EQ(local.y1, remote.y1);
  EXPECT_EQ(local.subBlocks, remote.subBlocks);
  EXPECT_GT(remote.subBlocks, 0);
  EXPECT_TRUE(local.rgb == remote.rgb) << "the streamed view differs from the file's";
  EXPECT_TRUE(local.heights == remote.heights);
}

// Sub-blocks fetched once (equal to the file's) sit in the block disk cache;
// a new session with the same cache reads them from it and asks the server
// for none of them again.
TEST_F(NetStreamTest, ReopenedWithTheDiskCacheCachedSubBlocksAreNotAskedAgain) {
  CMptServer& server = servers.Start();
  const std::string name = "sample.mpt@" + server.HostPort();
  const std::string cache = dir.file("MPTDiskCache.dat");

  // The finest level around the centre, sub-block by sub-block.
  auto fetchAll = [&](CBlockCacheManager* m, std::vector<std::string>* bytes) {
    const int finest = 0;
    for (int y = 256; y < 768; y += 64)
      for (int x = 256; x < 768; x += 64) {
        int len = -1, slot = -1;
        unsigned char* data = m->GetBlockForce(x, y, finest, 0, &len, &slot);
        bytes->push_back(data != nullptr ? std::string(reinterpret_cast<char*>(data), size_t(len)) : std::string());
      }
  };

  std::vector<std::string> local, first, second;
  {
    CBlockCacheManager* m = Open(db.path);
    ASSERT_NE(nullptr, m);
    fetchAll(m, &local);
    EXPECT_EQ(0, MPTClose());
  }
  {
    CBlockCacheManager* m = Open(name);
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(0, MPTDiskCacheOpen(cache.c_str(), 64LL << 20));
    char location[1024] = {};
    ASSERT_EQ(1, m->DiskCacheGetLocation(location, sizeof location));
    ASSERT_TRUE(PollUntil([&] { return AllClientsReady(m); }, kPatienceMs));
    fetchAll(m, &first);
    EXPECT_EQ(0, MPTClose());  // writes the cache's index
  }
  const std::vector<MptServeRequest> firstRequests = server.Handler().Requests();
  const auto fetched = BlockMasks(firstRequests);
  ASSERT_FALSE(fetched.empty());
  for (const std::string& b : local) EXPECT_FALSE(b.empty());
  EXPECT_TRUE(local == first) << "the streamed sub-blocks differ from the file's";

  {
    CBlockCacheManager* m = Open(name);
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(0, MPTDiskCacheOpen(cache.c_str(), 64LL << 20));
    ASSERT_TRUE(PollUntil([&] { return AllClientsReady(m); }, kPatienceMs));
    fetchAll(m, &second);
    EXPECT_EQ(0, MPTClose());
  }
  EXPECT_TRUE(first == second) << "the cached sub-blocks differ from the streamed ones";
  for (const auto& [pos, mask] : BlockMasks(server.Handler().Requests(), firstRequests.size())) {
    const auto before = fetched.find(pos);
    if (before != fetched.end()) {
      EXPECT_EQ(0ul, mask & before->second) << "block at " << pos << " asked again for cached sub-blocks";
    }
  }
}

// A server that stalls before each reply and cuts replies short: the view
// completes with the file's pixels, or fails with the read error codes.
TEST_F(NetStreamTest, StallsAndDroppedRepliesCompleteTheViewOrFailWithTheReadCode) {
  mptcat::tView local;
  std::string error;
  ASSERT_EQ(0, View(db.path, &local, &error)) << error;
  const struct {
    int delayMs, dropEvery;
  } cases[] = {{15, 0}, {0, 3}, {5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delayMs << " drop " << c.dropEvery);
    MptServeOptions options;
    options.delayMs = c.delayMs;
    options.dropEvery = c.dropEvery;
    CMptServer& server = servers.Start(options);
    mptcat::tView remote;
    const int rc = View("sample.mpt@" + server.HostPort(), &remote, &error);
    if (rc == 0) {
      EXPECT_TRUE(local.rgb == remote.rgb);
    } else {
      EXPECT_TRUE(error.find("(14)") != std::string::npos || error.find("(42)") != std::string::npos) << error;
    }
    if (c.dropEvery != 0) {
      EXPECT_GT(server.Dropped(), 0);
    }
    WaitForCloseNetThread();
    EXPECT_EQ(1u, server.Handler().Disconnected().size());
  }
}

// A synchronous read that waits on a stalled block reply ends when its
// transfer is aborted, without the server ever finishing the reply.
TEST_F(NetStreamTest, AbortEndsAStalledReadAtOnce) {
  stalling = std::make_unique<StallingServer>(dir.path());
  CBlockCacheManager* m = Open("sample.mpt@" + stalling->HostPort());
  ASSERT_NE(nullptr, m);
  ASSERT_TRUE(PollUntil([&] { return AllClientsReady(m); }, kPatienceMs));
  stalling->stallBlocks = true;

  std::atomic<bool> returned{false};
  unsigned char* got = reinterpret_cast<unsigned char*>(1);
  std::thread reader([&] {
    int len = -1, slot = -1;
    got = m->GetBlockForce(512, 512, 0, 0, &len, &slot);
    returned = true;
  });
  ASSERT_TRUE(PollUntil([&] { return stalling->stalled.load() >= 1; }, kPatienceMs));
  EXPECT_FALSE(returned.load());
  const auto start = std::chrono::steady_clock::now();
  for (int t = 0; t < m->GetReadThreadNum(); ++t) m->GetNetSource()->AbortTransfer(t);
  reader.join();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("abort_to_return_ms", static_cast<int>(ms));
  EXPECT_EQ(nullptr, got);
  EXPECT_EQ(1, stalling->stalled.load());

  EXPECT_EQ(0, MPTClose());
  WaitForCloseNetThread();
  EXPECT_EQ(1u, stalling->Handler().Disconnected().size());
}

// Closing while read threads wait on stalled replies: the threads end, the
// close thread tells the server, nothing hangs.
TEST_F(NetStreamTest, CloseDuringStalledReadsEndsEveryThreadAndSaysGoodbye) {
  stalling = std::make_unique<StallingServer>(dir.path());
  CBlockCacheManager* m = Open("sample.mpt@" + stalling->HostPort());
  ASSERT_NE(nullptr, m);
  ASSERT_TRUE(PollUntil([&] { return AllClientsReady(m); }, kPatienceMs));
  stalling->stallBlocks = true;
  const int finest = 0;
  ASSERT_TRUE(PollUntil(
      [&] {
        // Requests from the render thread, scheduling as the update thread does.
        for (int x = 0; x < 1024; x += 256) {
          int len = -1, slot = -1;
          m->GetBlock(x, 300, finest, 0, &len, &slot);
        }
        m->Update(512u, 512u, 0);
        return stalling->stalled.load() >= 1;
      },
      kPatienceMs));
  EXPECT_EQ(0, MPTClose());
  EXPECT_EQ(0, MPTDeleteInstance());
  EXPECT_EQ(0, MPTDllBeforeUnload());
  EXPECT_EQ(1u, stalling->Handler().Disconnected().size());
}

TEST_F(NetStreamTest, HeaderAnsweredWithServerError50002OpensWithMinus27) {
  MptServeOptions options;
  options.headerError = 50002;
  CMptServer& server = servers.Start(options);
  ASSERT_EQ(0, MPTCreateInstance());
  int types = 0;
  EXPECT_EQ(-27, MPTOpen(("sample.mpt@" + server.HostPort()).c_str(), 64, nullptr, &types));
  EXPECT_STREQ("Terrain database does not exist", MPTGetErrorString(-27));
  EXPECT_EQ(1, server.Handler().CountOf(mptnet::kCmdHeader));
  EXPECT_EQ(nullptr, g_pMPTRender->GetManager());
  // Nothing was opened: no goodbye.
  EXPECT_EQ(0, MPTDllBeforeUnload());
  EXPECT_TRUE(server.Handler().Disconnected().empty());
}

// A server list of three: one port where nothing listens, one server that
// answers every request with an error, and ours. The database opens on ours,
// each server is asked at most once, and the view is the file's.
TEST_F(NetStreamTest, ServerListWithTwoDeadServersOpensOnTheLiveOne) {
  orvtest::LoopbackHttpServer broken;
  broken.SetFallback([](const orvtest::HttpRequest&) { return orvtest::HttpResponse::Text(503, "down"); });
  CMptServer& live = servers.Start();
  const std::string list = dir.file("servers.xml");
  ASSERT_TRUE(orvtest::WriteFile(list, "<Brevant><ServerList name=\"sample.mpt\">"
                                       "<Server>127.0.0.1:" + std::to_string(orvtest::DeadPort()) + "</Server>"
                                       "<Server>" + broken.HostPort() + "</Server>"
                                       "<Server>" + live.HostPort() + "</Server>"
                                       "</ServerList></Brevant>"));
  mptcat::tView local, remote;
  std::string error;
  ASSERT_EQ(0, View(db.path, &local, &error)) << error;
  ASSERT_EQ(0, View("serverlist@" + list, &remote, &error)) << error;
  EXPECT_TRUE(local.rgb == remote.rgb);
  // One try: the header request, and the old header request that the opener
  // allows as its fallback.
  int headers = 0, oldHeaders = 0;
  for (const orvtest::HttpRequest& r : broken.Requests()) {
    headers += r.target.rfind("/95?", 0) == 0 ? 1 : 0;
    oldHeaders += r.target.rfind("/91?", 0) == 0 ? 1 : 0;
  }
  EXPECT_LE(headers, 1);
  EXPECT_LE(oldHeaders, headers);
  EXPECT_EQ(broken.RequestCount(), size_t(headers + oldHeaders));
  EXPECT_EQ(1, live.Handler().CountOf(mptnet::kCmdHeader));
  EXPECT_GT(live.Handler().CountOf(mptnet::kCmdNewBlock), 0);
}

// The plug-in installs only its network interface, as the host does at
// start-up: MPTOpen of a server name brings the network unit reader and the
// manager's network side along, and streams the file's sub-blocks.
class PluginServerOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streamtest::ShortenTimings();
    std::string error;
    ASSERT_TRUE(streamtest::BuildFlatDb(dir.file("sample.mpt"), 1024, 1024, 4, &db, &error)) << error;
    ASSERT_EQ(0, MPTCreateInstance());
    MPTSetTerrainGM(HeadlessTerrainGM());
  }
  void TearDown() override {
    MPTDeleteInstance();
    WaitForCloseNetThread();
    servers.Clear();
    SetMptNetInterface(nullptr);
    SetNetSourceProvider(nullptr);
    DQNetCurlInstanceDelete(net);
  }

  // The finest level's sub-blocks around the centre, as GetBlockForce gives them.
  static std::vector<std::string> Fetch(CBlockCacheManager* m) {
    std::vector<std::string> bytes;
    for (int y = 384; y < 640; y += 64)
      for (int x = 384; x < 640; x += 64) {
        int len = -1, slot = -1;
        unsigned char* data = m->GetBlockForce(x, y, 0, 0, &len, &slot);
        bytes.push_back(data != nullptr ? std::string(reinterpret_cast<char*>(data), size_t(len)) : std::string());
      }
    return bytes;
  }

  orvtest::TempDir dir;
  streamtest::tTestDb db;
  IDQNet* net = nullptr;
  orvtest::TestServers servers{dir.path()};
};

TEST_F(PluginServerOpenTest, ServerNameOpensThroughTheInstalledInterface) {
  CMptServer& server = servers.Start();
  int types = 0;
  ASSERT_EQ(0, MPTOpen(db.path.c_str(), 64, nullptr, &types));
  const std::vector<std::string> local = Fetch(g_pMPTRender->GetManager());
  ASSERT_EQ(0, MPTClose());

  net = DQNetCurlInstanceCreate();
  SetMptNetInterface(net);
  const int rc = MPTOpen(("sample.mpt@" + server.HostPort()).c_str(), 64, nullptr, &types);
  ASSERT_EQ(0, rc) << MPTGetErrorString(rc);
  CBlockCacheManager* m = g_pMPTRender->GetManager();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(1, m->IsNetwork());
  EXPECT_NE(nullptr, m->GetNetSource()) << "the manager's network side was not installed";
  EXPECT_EQ(1, server.Handler().CountOf(mptnet::kCmdHeader));
  const std::vector<std::string> remote = Fetch(m);
  for (const std::string& b : local) EXPECT_FALSE(b.empty());
  EXPECT_TRUE(local == remote) << "the streamed sub-blocks differ from the file's";
  EXPECT_GT(server.Handler().CountOf(mptnet::kCmdNewBlock), 0);
  EXPECT_EQ(0, MPTClose());
  EXPECT_EQ(0, MPTDllBeforeUnload());
  EXPECT_EQ(1u, server.Handler().Disconnected().size());
}

TEST_F(PluginServerOpenTest, ServerNameWithoutAnInterfaceFailsAndAsksNoServer) {
  CMptServer& server = servers.Start();
  int types = 0;
  EXPECT_NE(0, MPTOpen(("sample.mpt@" + server.HostPort()).c_str(), 64, nullptr, &types));
  EXPECT_EQ(nullptr, g_pMPTRender->GetManager());
  EXPECT_EQ(0, server.Handler().CountOf(mptnet::kCmdHeader));
}

}  // namespace
