// The terrain engine's frames while the streaming runs: the update thread
// and the read threads fill the block pool from a file and from our
// streaming server on loopback while the browser's thread draws frames with
// a moving camera. The ImagineDepth and the memory cache change mid-stream
// (the cache is rebuilt and grown while the update thread reads its words),
// and a data-from-disk frame then completes the view. The database is built
// once per build and shared (SetUpTestSuite).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/net/CurlDQNet.h"
#include "engine/render/terrain/engine/MPTPolygonalEngine.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "tests/engine/render/terrain/engine/TerrainScene.h"
#include "tests/support/mptserve/TestServers.h"

namespace orvtest {
namespace terrain_engine_stream_test {
namespace {

constexpr int kW = 256, kH = 192;

class TerrainEngineStream : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { flatPath = FlatCellDatabase(); }

  void TearDown() override {
    scene.reset();
    WaitForCloseNetThread();
    servers.Clear();
    if (net != nullptr) {
      SetMptNetInterface(nullptr);
      DQNetCurlInstanceDelete(net);
    }
  }

  int Resolution() {
    _MPTPARAMSTRUCT p;
    scene->Engine()->GetParam(&p);
    return static_cast<int>(p.param[kMptParamResolutionPercent]);
  }

  void SetParam(int id, double value) {
    _MPTPARAMSTRUCT p;
    scene->Engine()->GetParam(&p);
    p.param[kMptParamRefresh] = 0;
    p.param[id] = value;
    ASSERT_EQ(scene->Engine()->SetParam(&p), 0);
  }

  // Streamed frames along a path over the map, the two changes mid-stream,
  // then frames at the end of the path until the view is complete (bounded);
  // then a data-from-disk frame from a new place completes that view at once.
  void StreamAndDraw(const std::string& name) {
    ASSERT_EQ(scene->Open(name), 0);
    for (int frame = 0; frame < 24; ++frame) {
      const double t = frame / 23.0;
      const _MPTVIEWPOINT vp{150 + 200 * t, 200, -150 - 200 * t, -90 + 30 * t, 10 * t, 0};
      int rc = 1;
      scene->Frame(vp, &rc);
      EXPECT_EQ(rc, 0) << frame;
      if (frame == 8) SetParam(kMptParamImagineDepth, 1);     // ImagineDepth: the cache is rebuilt
      if (frame == 14) SetParam(kMptParamMemoryCache, 900);  // a larger memory cache: it grows
    }
    EXPECT_EQ(scene->Engine()->GetSubLevelShift(), 1);
    EXPECT_EQ(scene->Engine()->Value(kMptParamMemoryCache), 900);
    const _MPTVIEWPOINT end{350, 200, -350, -60, 10, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Resolution() < 100 && std::chrono::steady_clock::now() < deadline) scene->Frame(end);
    EXPECT_EQ(Resolution(), 100);

    const _MPTVIEWPOINT overhead{160, 150, -160, -90, 0, 0};
    scene->Engine()->GetDataFromDisk(1);
    const SwappedFrame frame = scene->Frame(overhead);
    EXPECT_EQ(Resolution(), 100);
    EXPECT_TRUE(frame.PixelNear(kW / 2, kH / 2, CellShown(2, 2), 2));
    frame.SaveIfTestFailed();
    scene->Engine()->GetDataFromDisk(0);
    scene->Frame(end);
  }

  static std::string flatPath;
  std::unique_ptr<TerrainScene> scene = std::make_unique<TerrainScene>(kW, kH);
  TestServers servers{flatPath.substr(0, flatPath.rfind('/'))};
  IDQNet* net = nullptr;
};
std::string TerrainEngineStream::flatPath;

TEST_F(TerrainEngineStream, FramesDrawWhileALocalDatabaseStreams) { StreamAndDraw(flatPath); }

TEST_F(TerrainEngineStream, FramesDrawWhileADatabaseStreamsFromTheServer) {
  net = DQNetCurlInstanceCreate();
  SetMptNetInterface(net);
  CMptServer& server = servers.Start();
  StreamAndDraw(flatPath.substr(flatPath.rfind('/') + 1) + "@" + server.HostPort());
}

}  // namespace
}  // namespace terrain_engine_stream_test
}  // namespace orvtest
