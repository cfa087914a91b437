// The container templates against the standard library doing the same work:
// appending 1,000,000 ints, and looking up 10,000 int keys.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "wximpl/containers/LFCCArray.h"
#include "wximpl/containers/LFCCMap.h"

namespace {

constexpr int kAppendCount = 1000000;
constexpr int kKeyCount = 10000;

// Keys spread like object serial numbers: not consecutive.
int KeyAt(int i) { return i * 37 + 11; }

void BM_MyArrayAppend(benchmark::State& state) {
  for (auto _ : state) {
    // Built inside the timed loop, so each iteration pays for growth from empty and for the
    // release. The vector side likewise reserves nothing.
    CMyArray<int> a;
    for (int i = 0; i < kAppendCount; ++i) a.Add(i);
    benchmark::DoNotOptimize(a.GetData());
  }
  state.SetItemsProcessed(state.iterations() * kAppendCount);
}

void BM_VectorAppend(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < kAppendCount; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kAppendCount);
}

// range(0): the bucket count (17 is the map's default).
void BM_MapLookup(benchmark::State& state) {
  CMap<int, int, int, int> map;
  // Sized before the first insertion, so all keys are filed under the bucket count being measured.
  map.InitHashTable(static_cast<UINT>(state.range(0)));
  // Filled outside the timed loop, so only lookups are measured. KeyAt gives distinct keys, up to
  // 369,974, so the map ends with 10,000 entries.
  for (int i = 0; i < kKeyCount; ++i) map[KeyAt(i)] = i;
  for (auto _ : state) {
    // Summing the values found makes each lookup's result needed, so the compiler cannot drop the
    // loop.
    long sum = 0;
    for (int i = 0; i < kKeyCount; ++i) {
      int value = 0;
      if (map.Lookup(KeyAt(i), value)) sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<int, int> map;
  for (int i = 0; i < kKeyCount; ++i) map[KeyAt(i)] = i;
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < kKeyCount; ++i) {
      auto it = map.find(KeyAt(i));
      // Tests for a hit as the CMap loop does, to keep the work per key alike.
      if (it != map.end()) sum += it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeyCount);
}

BENCHMARK(BM_MyArrayAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);
// With 10,000 keys, 17 buckets average about 588 keys each, while 12289 buckets average fewer than
// one.
BENCHMARK(BM_MapLookup)->Arg(17)->Arg(12289)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The BM_ strings must match the registered names, where an Arg is appended after a slash:
  // Arg(17) gives BM_MapLookup/17. Change a name or bucket count in both places. Both CMap rows
  // share one std::unordered_map run as their reference.
  return orvbench::RunWithRatios(
      argc, argv,
      {
          {"CMyArray append 1000000 ints", "BM_MyArrayAppend", "BM_VectorAppend", "std::vector"},
          {"CMap lookup 10000 keys, 17 buckets", "BM_MapLookup/17", "BM_UnorderedMapLookup",
           "std::unordered_map"},
          {"CMap lookup 10000 keys, 12289 buckets", "BM_MapLookup/12289", "BM_UnorderedMapLookup",
           "std::unordered_map"},
      });
}
