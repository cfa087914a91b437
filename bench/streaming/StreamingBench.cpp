// Bringing every block of a view into the block pool from a local database
// (the synchronous fill of a new position: scheduling, the read thread, the
// local unit reader and the copy into the pool), against reading the same
// blocks' bytes with plain pread, in one run. Opening and closing are not
// timed on either side. Both report the bytes of the blocks per second.
//
// A third measure times the least any fill must do, alone: the same reads,
// each followed by the copy of the block's sub-blocks into slots of a buffer
// made as the pool's is (side data first in each slot, the sub-blocks behind
// it), with no scheduling or bookkeeping. It tells how much of the fill's
// cost is the reads and copies themselves, in the state the caches are in.
//
// The benchmark table gives each measure's mean over its own run; the ratio
// lines come from paired rounds of the three measures after it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/mpt/BlockAddData.h"

namespace {

constexpr unsigned kCamera = orvbench::kBenchDatabaseSize / 2;

struct tDatabase : orvbench::BenchDatabase {
  explicit tDatabase(orvbench::BenchDatabase files) : orvbench::BenchDatabase(std::move(files)) {}
  std::vector<tSon> links;  // the blocks of the view
  long long bytes = 0;
  long long poolBytes = 0;  // the pool's data buffer: slots x slot size
  int slotSize = 0;
};

// Opens the database and fills the view around the camera as a new position
// does: scheduling steps in the fill's mode until nothing is left and no
// read is under way.
void Fill(CBlockCacheManager& m) {
  m.SetPosition(kCamera, kCamera);
  m.IncrementRequestFrame();
  m.SetMinimumFrame(m.GetRequestFrame());
  for (;;) {
    const int r = m.Update(kCamera, kCamera, CBlockCacheManager::kModeFill);
    if (r == 0) {
      if (m.ReadsIdle()) break;
      m.WaitUntilReadsIdle(10000);
    }
  }
  m.WaitUntilReadsIdle(10000);
}

const tDatabase& Database() {
  static tDatabase* db = [] {
    auto* d = new tDatabase(orvbench::BuildBenchDatabase("streaming"));
    // The blocks a fill brings in, and where they lie: the root's link is
    // the map's entry, every other block's is its father's son link.
    CBlockCacheManager m;
    if (m.Open(d->path.c_str(), 64) != 0) std::abort();
    Fill(m);
    CBlockPool* pool = m.GetPool();
    d->slotSize = pool->GetSlotSize();
    d->poolBytes = static_cast<long long>(pool->GetNumSlots()) * pool->GetSlotSize();
    std::set<std::tuple<int, int, int>> blocks;
    for (int s = 0; s < pool->GetNumSlots(); ++s)
      if (pool->Item(s).nLevel.load() >= 0)
        blocks.emplace(pool->Item(s).nLevel.load(), pool->Item(s).nX.load(), pool->Item(s).nY.load());
    const tMapListEntry* entry = m.GetMapData()->GetEntry(0);
    for (const auto& [level, x, y] : blocks) {
      if (level == 0) {
        d->links.push_back(tSon{entry->nEntryBlockOffset, entry->nEntryBlockSize, 0});
        continue;
      }
      const int father = pool->GetBlockIndex(x >> 1, y >> 1, level - 1, 0);
      BIGBOX box;
      int side = 0;
      if (father < 0 || !pool->CopyBlockHead(father, x >> 1, y >> 1, level - 1, &box, nullptr, 0, &side)) std::abort();
      d->links.push_back(box.Sons[(x & 1) + 2 * (y & 1)]);
    }
    for (const tSon& l : d->links) d->bytes += l.nSize;
    return d;
  }();
  return *db;
}

void WarmBlocks(const tDatabase& db) {
  static std::vector<unsigned char> buffer(409601);
  const int fd = open(db.path.c_str(), O_RDONLY);
  if (fd < 0) return;
  for (const tSon& l : db.links) benchmark::DoNotOptimize(pread(fd, buffer.data(), size_t(l.nSize), l.nPos));
  close(fd);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// One fill of the view into a newly opened manager; the seconds it took, or
// a negative value when the database did not open.
double TimeFill(const tDatabase& db) {
  auto m = std::make_unique<CBlockCacheManager>();
  if (m->Open(db.path.c_str(), 64) != 0) return -1;
  // Timing starts once the read thread is up, as it is long before a
  // new position is filled in the viewer.
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!m->ReadThreadsStarted() && Clock::now() < until) std::this_thread::yield();
  // Opening made and cleared the pool, which pushed the file's pages out
  // of the processor's caches; the reference finds them there from its
  // previous round. Both start from the same caches: the blocks read once.
  WarmBlocks(db);
  const auto t0 = Clock::now();
  Fill(*m);
  return Seconds(t0);
}

// One pread of every block of the view into one buffer.
double TimePread(const tDatabase& db, std::vector<unsigned char>& buffer) {
  const int fd = open(db.path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  const auto t0 = Clock::now();
  for (const tSon& l : db.links) {
    const ssize_t n = pread(fd, buffer.data(), size_t(l.nSize), l.nPos);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer.data());
  }
  const double t = Seconds(t0);
  close(fd);
  return t;
}

// The least road: read each block, then copy its side data and sub-blocks
// into slots of a fresh buffer as large as the pool's, filled with 0xAB as
// the pool's is, taking a new slot when one is full.
double TimeLeastRoad(const tDatabase& db, std::vector<unsigned char>& buffer) {
  const int slotSize = db.slotSize;
  std::unique_ptr<unsigned char[]> slots(new unsigned char[size_t(db.poolBytes)]);
  CBlockPool::FillDataBuffer(slots.get(), db.poolBytes);
  const int fd = open(db.path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  WarmBlocks(db);
  const auto t0 = Clock::now();
  long long slot = -1;
  int used = slotSize;
  for (const tSon& l : db.links) {
    if (pread(fd, buffer.data(), size_t(l.nSize), l.nPos) != l.nSize) std::abort();
    BIGBOX box;
    ReadBigBox(buffer.data(), &box);
    const unsigned char* side = buffer.data() + BIGBOX_SIZE;
    used = slotSize;  // a block starts in a slot of its own
    int sizes[BLOCK_SUB_COUNT], offsets[BLOCK_SUB_COUNT];
    const unsigned int known = CBlockAddData::GetSubBlockSizes(&box, side, sizes, offsets);
    for (int s = 0; s < box.nCount; ++s) {
      const int size = sizes[s], offset = offsets[s];
      if (((known >> s) & 1u) == 0 || size <= 0) continue;
      if (size >= slotSize - used) {
        ++slot;
        if ((slot + 1) * slotSize > db.poolBytes) std::abort();
        std::memcpy(slots.get() + slot * slotSize, side, size_t(box.nSideLength));
        used = box.nSideLength;
      }
      std::memcpy(slots.get() + slot * slotSize + used, side + offset, size_t(size));
      used += size;
    }
  }
  benchmark::DoNotOptimize(slots.get());
  const double t = Seconds(t0);
  close(fd);
  return t;
}

// Runs one of the measures as a benchmark, timed by the measure itself so
// that its untimed set-up stays out.
template <typename Measure>
void RunMeasure(benchmark::State& state, const tDatabase& db, Measure measure) {
  for (auto _ : state) {
    const double t = measure();
    if (t < 0) {
      state.SkipWithError("cannot open the database");
      return;
    }
    state.SetIterationTime(t);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * db.bytes);
  state.counters["blocks"] = double(db.links.size());
}

void BM_ViewIntoPool(benchmark::State& state) {
  const tDatabase& db = Database();
  RunMeasure(state, db, [&] { return TimeFill(db); });
}

void BM_ViewPread(benchmark::State& state) {
  const tDatabase& db = Database();
  std::vector<unsigned char> buffer(409601);
  RunMeasure(state, db, [&] { return TimePread(db, buffer); });
}

void BM_ViewLeastRoad(benchmark::State& state) {
  const tDatabase& db = Database();
  std::vector<unsigned char> buffer(409601);
  RunMeasure(state, db, [&] { return TimeLeastRoad(db, buffer); });
}

// The ratios come from paired rounds (bench/support/PairedRounds.h) of the
// three measures; the median times of the three are printed with them.
void PrintPairedRatios(const tDatabase& db, int rounds) {
  std::vector<unsigned char> buffer(409601);
  orvbench::PairedRounds paired;
  enum { kFill, kPread, kLeast };
  if (!paired.Run(rounds, {[&](int) { return TimeFill(db); }, [&](int) { return TimePread(db, buffer); },
                           [&](int) { return TimeLeastRoad(db, buffer); }})) {
    std::printf("paired rounds: cannot open the database\n");
    return;
  }
  std::printf("median of %d paired rounds: fill %.0f us, pread %.0f us, least road %.0f us\n", rounds,
              paired.MedianSeconds(kFill) * 1e6, paired.MedianSeconds(kPread) * 1e6,
              paired.MedianSeconds(kLeast) * 1e6);
  orvbench::PrintRatio("view of a local database into the block pool", "pread", paired.MedianRatio(kFill, kPread));
  orvbench::PrintRatio("least road (the reads and the copy into fresh slots alone)", "pread",
                       paired.MedianRatio(kLeast, kPread));
}

BENCHMARK(BM_ViewIntoPool)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_ViewPread)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_ViewLeastRoad)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc == 0) PrintPairedRatios(Database(), 201);
  orvbench::RemoveBenchDatabase(Database());
  return rc;
}
