// Block pool look-ups in a full pool against std::unordered_map::find on the
// same keys, and disk-cache slot reads against pread of the same slots.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/streaming/diskcache/CacheDisk.h"
#include "engine/streaming/pool/BlockPool.h"

namespace {

// A pool sized as the manager sizes it (64 slots a level), full with the
// 8 x 8 blocks around a camera at every level.
constexpr int kLevels = 16;
// 64 * 16 = 1024 slots, the same number as the 8 x 8 keys FullPool files at each of 16 levels;
// changing the block window or the level count means keeping the two equal.
constexpr int kSlots = 64 * kLevels;

struct Key {
  int x, y, level;
};

// Puts x in the upper 32 bits, y from bit 8 and level in the low byte. The fields stay apart
// because level is below 16 and y runs from 1 to 10930, well under 24 bits. For x = -1, y = 1,
// level 0 the key is 0xFFFFFFFF00000100.
uint64_t Pack(const Key& k) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32) ^ (static_cast<uint64_t>(k.y) << 8) ^
         static_cast<uint64_t>(k.level);
}

// Files every key in both the pool and the map, so the two benchmarks look up the same blocks and
// each look-up in the map is a hit. A failed set-up aborts rather than timing a partly filled
// pool.
struct FullPool {
  FullPool() {
    const tInitPool p = {kLevels, kSlots, 256, 8, 3, 16};
    if (!pool.Init(&p)) std::abort();
    BIGBOX box;
    std::memset(&box, 0, sizeof box);
    box.nSideLength = 16;
    const unsigned char side[16] = {};
    for (int level = 0; level < kLevels; ++level) {
      // The centre moves with the level: level 0 gives (3, 5), so x runs from -1 to 6 and y from 1
      // to 8; level 15 gives (16387, 10927).
      const int cx = (1 << level) / 2 + 3;
      const int cy = (1 << level) / 3 + 5;
      for (int dy = -4; dy < 4; ++dy) {
        for (int dx = -4; dx < 4; ++dx) {
          const Key k{cx + dx, cy + dy, level};
          const int slot = pool.TakeSlotForBlock(k.x, k.y, k.level, POOL_STATE_BLOCK, box, 0, side, 16);
          if (slot < 0) std::abort();
          keys.push_back(k);
          map.emplace(Pack(k), slot);
        }
      }
    }
    // Look-ups then don't follow insertion order, and the fixed seed repeats the same order from
    // run to run.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  }
  CBlockPool pool;
  std::vector<Key> keys;
  std::unordered_map<uint64_t, int> map;
};

// Built on the first call, which both benchmarks make before their timed loop, and then shared by
// them.
FullPool& Pool() {
  static FullPool p;
  return p;
}

void BM_PoolLookup(benchmark::State& state) {
  FullPool& f = Pool();
  size_t i = 0;
  for (auto _ : state) {
    const Key& k = f.keys[i];
    benchmark::DoNotOptimize(f.pool.GetBlockIndex(k.x, k.y, k.level, 0));
    if (++i == f.keys.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_UnorderedMapFind(benchmark::State& state) {
  FullPool& f = Pool();
  size_t i = 0;
  for (auto _ : state) {
    const Key& k = f.keys[i];
    auto it = f.map.find(Pack(k));
    benchmark::DoNotOptimize(it == f.map.end() ? -1 : it->second);
    if (++i == f.keys.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_PoolLookup);
BENCHMARK(BM_UnorderedMapFind);

// A disk cache of 256 slots (6.4 MB) with every slot written, read slot by
// slot; the same slots read with pread from the same file.
constexpr int kCacheSlots = 256;

struct FilledCache {
  FilledCache() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/orvbench-pool-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) std::abort();
    folder = made;
    ::setenv("TMPDIR", folder.c_str(), 1);
    path = folder + "/MPTDiskCache.dat";
    const unsigned char id[16] = {1};
    if (!cache.Init(path.c_str(), kCacheSlots, 32, id, nullptr)) std::abort();
    std::vector<unsigned char> bytes(DISKCACHE_SLOT_SIZE);
    for (int s = 0; s < kCacheSlots; ++s) {
      // Each slot is filled with its own number, which fits a byte as slots run from 0 to 255.
      std::fill(bytes.begin(), bytes.end(), static_cast<unsigned char>(s));
      if (!cache.WriteData(s, 0, bytes.data(), DISKCACHE_SLOT_SIZE)) std::abort();
    }
    // A separate descriptor on the cache's data file, so BM_Pread bypasses CacheDisk.
    fd = ::open(cache.GetOpenDataPath().c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    order.resize(kCacheSlots);
    for (int s = 0; s < kCacheSlots; ++s) order[static_cast<size_t>(s)] = s;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    // Both readers start with the file in the page cache.
    for (int s = 0; s < kCacheSlots; ++s)
      if (::pread(fd, bytes.data(), DISKCACHE_SLOT_SIZE, static_cast<off_t>(s) * DISKCACHE_SLOT_SIZE) !=
          DISKCACHE_SLOT_SIZE)
        std::abort();
  }
  // Runs at normal program exit, since the only instance is static. The error_code overload
  // reports a failed removal there instead of throwing.
  ~FilledCache() {
    ::close(fd);
    cache.DeleteCacheFilesAndDestroy();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  std::string path;
  CacheDisk cache;
  int fd = -1;
  std::vector<int> order;
};

// The temporary folder and files are only made once a cache benchmark first runs.
FilledCache& Cache() {
  static FilledCache c;
  return c;
}

void BM_CacheSlotRead(benchmark::State& state) {
  FilledCache& c = Cache();
  std::vector<unsigned char> buf(DISKCACHE_SLOT_SIZE);
  size_t i = 0;
  for (auto _ : state) {
    if (!c.cache.ReadData(c.order[i], 0, buf.data(), DISKCACHE_SLOT_SIZE)) std::abort();
    benchmark::DoNotOptimize(buf.data());
    if (++i == c.order.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * DISKCACHE_SLOT_SIZE);
}

void BM_Pread(benchmark::State& state) {
  FilledCache& c = Cache();
  std::vector<unsigned char> buf(DISKCACHE_SLOT_SIZE);
  size_t i = 0;
  for (auto _ : state) {
    const off_t at = static_cast<off_t>(c.order[i]) * DISKCACHE_SLOT_SIZE;
    // A short read aborts as well as an error, so every timed iteration has copied a whole slot.
    if (::pread(c.fd, buf.data(), DISKCACHE_SLOT_SIZE, at) != DISKCACHE_SLOT_SIZE) std::abort();
    benchmark::DoNotOptimize(buf.data());
    if (++i == c.order.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * DISKCACHE_SLOT_SIZE);
}

BENCHMARK(BM_CacheSlotRead);
BENCHMARK(BM_Pread);

}  // namespace

// BENCHMARK registers each function under its own name and the strings below repeat those names,
// so a rename has to be made in both places.
int main(int argc, char** argv) {
  return orvbench::RunWithRatios(argc, argv,
                                 {
                                     {"pool look-ups (full pool)", "BM_PoolLookup", "BM_UnorderedMapFind",
                                      "std::unordered_map::find"},
                                     {"disk-cache slot reads", "BM_CacheSlotRead", "BM_Pread", "pread"},
                                 });
}
