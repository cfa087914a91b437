// The decoded-block cache while the streaming runs: the browser's thread
// runs frames of requests and decodes while the update thread schedules and
// the read threads fill the pool, from a local database and from our
// streaming server on loopback. The cache is destroyed and made again while
// the update thread runs and reads the cache's words, as a restart of the
// cache does. Every decoded tile must equal the unit's decode of the block it
// claims to be.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/net/CurlDQNet.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/netsource/NetUnitSource.h"
#include "tests/engine/render/terrain/blockcache/CacheFixture.h"
#include "tests/support/mptserve/TestServers.h"

namespace cachetest {
namespace {

using orvtest::CMemoryTextureManager;

class CacheThreads : public CacheTest {
 protected:
  void TearDown() override {
    StopUpdateThread();
    CacheTest::TearDown();
    WaitForCloseNetThread();
    servers.Clear();
    if (net != nullptr) {
      SetMptNetInterface(nullptr);
      DQNetCurlInstanceDelete(net);
    }
  }

  // The update thread: scheduling steps at the view's centre, reading the
  // cache's words each time as the scheduling does.
  void StartUpdateThread() {
    stop = false;
    update = std::thread([this] {
      while (!stop.load()) {
        manager->Update(512u, 512u, 0);
        manager->IdleTimeBlocks(0);
        if (IDecodedBlockCache* words = GetDecodedBlockCache()) {
          reads += words->GetResolutionPercent() + words->IsViewpointUnchanged();
          words->GetDecodeBudget();
        }
        std::this_thread::yield();
      }
    });
  }
  void StopUpdateThread() {
    stop = true;
    if (update.joinable()) update.join();
  }

  // Frames of requests over blocks of levels 0 and 1: for six rounds
  // the cache is made again every restartEvery frames; then the frames go on
  // until every block is decoded from real data (bounded). Returns the
  // tiles checked against the unit.
  int RunFrames(int restartEvery) {
    const int levels[] = {1, 0};
    int checked = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int frame = 0; std::chrono::steady_clock::now() < deadline; ++frame) {
      const bool restarting = frame < 6 * restartEvery;
      if (restarting && frame % restartEvery == restartEvery - 1) {
        cache.reset();
        MakeCache(150, 0);
      }
      cache->SetViewpointUnchanged(frame % 7 == 0);
      cache->Update();
      manager->IncrementRequestFrame();
      int missing = 0;
      for (int level : levels) {
        // All of level 1, the middle of level 0: a view the cache can hold.
        const int from = level == 0 ? 256 : 0, to = level == 0 ? 768 : LevelSize(level);
        for (int y = from; y < to; y += 64)
          for (int x = from; x < to; x += 64) {
            const int i = cache->GetBlockCore(x, y, level, "C032H016", kModeModel);
            if (i < 0 || ChannelDepth(cache->Channel(i).colourFlags) != 0) {
              ++missing;
              continue;
            }
            checked += CheckTile(i);
          }
      }
      EXPECT_TRUE(cache->CheckLists());
      if (missing == 0 && !restarting) break;
    }
    return checked;
  }

  // 1 when the tile of record i equals the unit's decode of the block it
  // claims to be, 0 when that block left the pool meanwhile.
  int CheckTile(int i) {
    const tJPEGCacheBlock& b = cache->Block(i);
    const tUnitDecode ref = UnitDecode(b.x << 6, b.y << 6, b.level);
    if (!ref.ok) return 0;
    int wrong = WrongInsideTheEdge(textures.Texels565(i), ref.colour);
    if (cache->Channel(i).heightFlags & kChannelDecoded)
      for (int k = 0; k < 1024; ++k) wrong += cache->GetHeights(i)[k] != ref.heights[size_t(k)];
    EXPECT_EQ(wrong, 0) << "block " << b.x << "," << b.y << " level " << b.level;
    return 1;
  }

  std::atomic<bool> stop{false};
  std::atomic<long long> reads{0};
  std::thread update;
  IDQNet* net = nullptr;
  orvtest::TestServers servers{dir.path()};
};

TEST_F(CacheThreads, FramesDecodeWhileALocalDatabaseStreams) {
  OpenFlat(1024, 4);
  MakeCache(150, 0);
  StartUpdateThread();
  EXPECT_GT(RunFrames(5), 0);
  StopUpdateThread();
  EXPECT_GT(reads.load(), 0);
}

TEST_F(CacheThreads, FramesDecodeWhileADatabaseStreamsFromTheServer) {
  OpenFlat(1024, 4);
  manager.reset();  // the test's copy of the database lies in the folder the server serves
  net = DQNetCurlInstanceCreate();
  SetMptNetInterface(net);
  RegisterNetUnitIO();
  InstallNetUnitSource();
  CMptServer& server = servers.Start();
  manager = std::make_unique<CBlockCacheManager>();
  ASSERT_EQ(manager->Open(("flat.mpt@" + server.HostPort()).c_str(), 40), 0);
  ASSERT_EQ(manager->IsNetwork(), 1);
  manager->SetCurrentMode(0);
  MakeCache(150, 0);
  StartUpdateThread();
  EXPECT_GT(RunFrames(4), 0);
  StopUpdateThread();
  manager->CloseNetConnections();
}

}  // namespace
}  // namespace cachetest
