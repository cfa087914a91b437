// The browser's thread requests 10,000 tiles of two sources while the update
// threads end and start again and the slow source finishes out of order.
// Every key that is linked must show its own tile, every accepted request
// must finish, and the sources' usage counts must come back to their own.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/objects/rasterpool/TilePoolFixture.h"

namespace {

using pooltest::PoolTest;
using pooltest::Tile;

class PoolStress : public PoolTest {
 protected:
  const char* Source(const Tile& t) const { return t.plugId == 1 ? "fast.tst" : "slow.tst"; }

  // A linked key names a slot indexed under it; when that slot holds the
  // key's tile and is ready, its pixels are that tile's.
  void CheckLinks() {
    for (const auto& [key, t] : requested_) {
      const int slot = pool().GetIndex(key);
      if (slot < 0) continue;
      const tPlugs_Tile& tile = pool().GetTile(slot);
      ASSERT_EQ(tile.nKey, key);
      ASSERT_TRUE(tile.nX == t.x && tile.nY == t.y && tile.nLevel == t.level && tile.nPlugID == t.plugId) << key;
      if (tile.nState == CPool::kTileReady) {
        ASSERT_TRUE(testplug::SampledTileMatches(tile.pixels.data(), t.x, t.y, t.level, Source(t)));
      }
    }
  }

  // Collects results; an accepted request ends when its key shows its tile.
  void Collect() {
    pool().CheckReady();
    for (auto it = outstanding_.begin(); it != outstanding_.end();) {
      const Tile& t = requested_.at(*it);
      if (!Ready(t)) {
        ++it;
        continue;
      }
      const tPlugs_Tile& tile = pool().GetTile(pool().GetIndex(*it));
      ASSERT_TRUE(testplug::SampledTileMatches(tile.pixels.data(), t.x, t.y, t.level, Source(t))) << *it;
      it = outstanding_.erase(it);
    }
  }

  static bool AnyThreadFree() {
    for (int i = 0; i < CPool::kThreads; ++i) {
      const int state = pool().GetRecord(i).nState;
      if (state == CPool::kFree || state == CPool::kClosed || !pool().IsThreadRunning(i)) return true;
    }
    return false;
  }

  int Request(const Tile& t, CMyPlug* plug) {
    requested_[t.Key()] = t;
    const int r = pool().Add2Get(t.Key(), t.x, t.y, t.level, t.plugId, plug);
    if (r == -4) outstanding_.insert(t.Key());
    ++results_[r];
    if (r == -3) delayed_.push_back(t.Key());
    return r;
  }

  void MoveDelayed() {
    if (delayed_.empty()) return;
    const int key = delayed_.back();
    delayed_.pop_back();
    if (pool().AddDelayed(key) == 4) outstanding_.insert(key);
  }

  std::map<int, Tile> requested_;
  std::set<int> outstanding_;
  std::vector<int> delayed_;
  std::map<int, int> results_;
};

TEST_F(PoolStress, TenThousandRequestsKeepEveryTileInItsPlace) {
  GetRasterPoolTimings().pollMs = 1;
  GetRasterPoolTimings().idlePolls = 2;
  pool().SetSize(8);
  CMyPlug* plugs[2] = {Open("fast.tst", "testplug.so"), Open("slow.tst", "testplug.so,slow=2000")};
  for (int i = 0; i < 10000; ++i) {
    const int id = 1 + i % 2;
    const Tile t{(i * 7 % 16) * 256, (i / 3 * 5 % 16) * 256, i / 2 % 3, id};
    // Mostly the browser's thread waits for a free thread after a delayed
    // request, so that most requests are fetched; now and then it runs ahead.
    if (Request(t, plugs[id - 1]) == -3 && i % 4 != 0) {
      ASSERT_TRUE(orvtest::PollUntil([&] {
        Collect();
        return AnyThreadFree();
      }));
    }
    ASSERT_NO_FATAL_FAILURE(Collect());
    if (i % 7 == 0) MoveDelayed();
    if (i % 100 == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckLinks());
    }
    if (i % 1000 == 999) {  // every thousand requests
      // Let the threads run out of work and end; the next request starts them.
      ASSERT_TRUE(orvtest::PollUntil([&] {
        Collect();
        return outstanding_.empty();
      }));
      ASSERT_TRUE(AllThreadsEnded());
    }
  }
  ASSERT_TRUE(orvtest::PollUntil([&] {
    Collect();
    return outstanding_.empty() && pool().CheckReady() == 0;
  })) << outstanding_.size() << " requests never finished";
  ASSERT_NO_FATAL_FAILURE(CheckLinks());
  for (const auto& [r, n] : results_) std::printf("Add2Get %d: %d times\n", r, n);
  pool().ClearDelayed();  // requests still waiting hold their sources
  EXPECT_EQ(plugs[0]->GetRefCount(), 1);
  EXPECT_EQ(plugs[1]->GetRefCount(), 1);
}

}  // namespace
