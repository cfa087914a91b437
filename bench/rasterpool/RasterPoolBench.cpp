// Tiles per second through the tile pool's three update threads
// (Add2Get/CheckReady, as the browser's thread drives them) against the same
// plug-in's LoadRect called in a loop on one thread. The test plug-in does
// about 1 ms of real work per tile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/objects/rasterpool/RasterPool.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace {

constexpr const char* kPlug = "testplug.so,work=1000";
constexpr const char* kSource = "bench.tst";
constexpr int kTilesPerRound = 30;
constexpr int kPlugId = 1;

struct Request {
  int key, x, y;
};

std::vector<Request> Round() {
  std::vector<Request> tiles;
  for (int i = 0; i < kTilesPerRound; ++i) tiles.push_back({i, (i % 6) * 256, (i / 6) * 256});
  return tiles;
}

// Requests every tile of the round and collects until all are in the pool.
void FetchRound(CMyPlug* plug, const std::vector<Request>& tiles) {
  size_t next = 0;
  int ready = 0;
  std::vector<bool> done(tiles.size(), false);
  while (ready < static_cast<int>(tiles.size())) {
    bool progress = gPLUGS_pool.CheckReady() != 3;
    while (next < tiles.size() && gPLUGS_pool.Add2Get(tiles[next].key, tiles[next].x, tiles[next].y, 0, kPlugId, plug) == -4) {
      ++next;
      progress = true;
    }
    for (size_t i = 0; i < next; ++i) {
      if (done[i]) continue;
      const int slot = gPLUGS_pool.GetIndex(tiles[i].key);
      if (slot >= 0 && gPLUGS_pool.GetTile(slot).nState == CPool::kTileReady) {
        done[i] = true;
        ++ready;
      }
    }
    // The browser's thread does other work between frames; it does not spin.
    if (!progress) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void BM_PoolThreads(benchmark::State& state) {
  gPLUGS_pool.SetSize(60);
  CMyPlug* plug = new CMyPlug;
  if (plug->Init(kSource, kPlug, 3, ORV_TEST_RASTERPLUG_DIR) != 0) std::abort();
  const std::vector<Request> tiles = Round();
  for (auto _ : state) {
    state.PauseTiming();
    gPLUGS_pool.FreePerPlugID(kPlugId);
    state.ResumeTiming();
    FetchRound(plug, tiles);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTilesPerRound);
  gPLUGS_pool.ReleasePlug(plug);
  plug->Release();
}

void BM_LoadRectLoop(benchmark::State& state) {
  CPlugShell shell;
  if (shell.SetName(kPlug, 3, ORV_TEST_RASTERPLUG_DIR) != 0) std::abort();
  std::vector<unsigned char> pixels(CPool::kTileBytes);
  const std::vector<Request> tiles = Round();
  for (auto _ : state) {
    for (const Request& t : tiles) {
      shell.SetLevel(0);
      if (shell.LoadRect(pixels.data(), t.x, t.y) != 0) std::abort();
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTilesPerRound);
}

BENCHMARK(BM_PoolThreads)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadRectLoop)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  const int result = orvbench::RunWithRatios(
      argc, argv, {{"raster tiles on three update threads", "BM_PoolThreads/min_time:2.000/real_time",
                   "BM_LoadRectLoop/min_time:2.000/real_time", "LoadRect loop"}});
  GlobalPoolFree();
  return result;
}
