// The fixture of the tile pool's thread suites: a fresh pool of tiles, the
// test plug-in's sources, the latch, and a driver that collects results the
// way the browser's thread does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/rasterpool/RasterPool.h"
#include "engine/objects/rasterpool/RasterPoolTimings.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "tests/support/Poll.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace pooltest {

inline const char* Folder() { return ORV_TEST_RASTERPLUG_DIR; }

// A requested tile and its key.
struct Tile {
  int x, y, level, plugId;
  int Key() const { return ((plugId * 32 + level) * 32 + y / 256 % 32) * 32 + x / 256 % 32; }
};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRasterPoolTimings();
    GlobalPoolReset();
    pool().SetSize(60);
  }
  void TearDown() override {
    for (CMyPlug* plug : plugs_)
      if (plug->GetCopy(0)) Command(plug, testplug::kOpenLatch);
    gPLUGS_pool.ResetForTests();
    for (CMyPlug* plug : plugs_) plug->Release();
    ResetRasterPoolTimings();
  }

  static CPool& pool() { return gPLUGS_pool; }

  CMyPlug* Open(const char* source, const char* name) {
    CMyPlug* plug = new CMyPlug;
    plugs_.push_back(plug);
    EXPECT_EQ(plug->Init(source, name, 3, Folder()), 0);
    return plug;
  }

  static intptr_t Command(CMyPlug* plug, int command) {
    void* out = nullptr;
    plug->GetCopy(0)->InstanceCommand(command, nullptr, &out);
    return reinterpret_cast<intptr_t>(out);
  }
  static bool WaitingAtLatch(CMyPlug* plug, int n) {
    return orvtest::PollUntil([&] { return Command(plug, testplug::kWaiting) == n; });
  }

  // Whether the key is linked to a ready slot that holds its tile.
  static bool Ready(const Tile& t) {
    const int slot = pool().GetIndex(t.Key());
    if (slot < 0) return false;
    const tPlugs_Tile& tile = pool().GetTile(slot);
    return tile.nState == CPool::kTileReady && tile.nX == t.x && tile.nY == t.y && tile.nLevel == t.level &&
           tile.nPlugID == t.plugId;
  }

  // Collects results until the key's tile is ready, asking again for it when
  // its request was delayed or dropped.
  static bool Fetch(const Tile& t, CMyPlug* plug) {
    return orvtest::PollUntil([&] {
      pool().CheckReady();
      if (Ready(t)) return true;
      pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug);
      return false;
    });
  }

  static bool AllThreadsEnded() {
    return orvtest::PollUntil([] {
      for (int i = 0; i < CPool::kThreads; ++i)
        if (pool().IsThreadRunning(i)) return false;
      return true;
    });
  }

  std::vector<CMyPlug*> plugs_;
};

}  // namespace pooltest
