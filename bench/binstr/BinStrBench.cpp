// BinStr encode and decode throughput, each against memcpy of the same bytes.
// Rates are counted in raw (decoded) bytes for all three.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "wximpl/encoding/BinStr.h"

namespace {

// Times BinStr encoding and decoding of one pseudo-random buffer, with a plain memcpy of the same
// size as the yardstick. The generator is seeded alike on each call, so all three benchmarks work
// on identical bytes for a given size. main then pairs the encode and decode results with the
// memcpy result by benchmark name and leaves running and ratios to RunWithRatios.
std::vector<char> RandomBytes(size_t n) {
  std::mt19937 rng(1);
  std::vector<char> v(n);
  for (char& c : v) c = static_cast<char>(rng());
  return v;
}

void BM_Memcpy(benchmark::State& state) {
  size_t n = static_cast<size_t>(state.range(0));
  std::vector<char> src = RandomBytes(n), dst(n);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as a dead
    // store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Encode(benchmark::State& state) {
  size_t n = static_cast<size_t>(state.range(0));
  std::vector<char> src = RandomBytes(n);
  BinStr b;
  b.MakeKey(0x5EED);
  for (auto _ : state) {
    char* text = nullptr;
    b.Bin2Str(src.data(), static_cast<int>(n), &text);
    benchmark::DoNotOptimize(text);
    // Released in every pass, so the encode figure includes handing the buffer back.
    BinStr::Release(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_Decode(benchmark::State& state) {
  size_t n = static_cast<size_t>(state.range(0));
  std::vector<char> src = RandomBytes(n);
  BinStr b;
  // The same key serves the encoding below and the timed decoding.
  b.MakeKey(0x5EED);
  char* text = nullptr;
  // Encoded once, ahead of the loop, so that only Str2Bin is timed.
  b.Bin2Str(src.data(), static_cast<int>(n), &text);
  for (auto _ : state) {
    char* bytes = nullptr;
    int length = 0;
    b.Str2Bin(text, &bytes, &length, 0);
    benchmark::DoNotOptimize(bytes);
    BinStr::Release(bytes);
  }
  BinStr::Release(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

BENCHMARK(BM_Memcpy)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_Encode)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_Decode)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

int main(int argc, char** argv) {
  std::vector<orvbench::RatioPair> pairs;
  // These must match the registered arguments, since they complete the benchmark names: 64 << 10
  // is 65536 and 1 << 20 is 1048576.
  for (const char* size : {"65536", "1048576"}) {
    std::string label = std::string(size) == "65536" ? "64 KiB" : "1 MiB";
    pairs.push_back({"BinStr encode " + label, std::string("BM_Encode/") + size,
                     std::string("BM_Memcpy/") + size, "memcpy"});
    pairs.push_back({"BinStr decode " + label, std::string("BM_Decode/") + size,
                     std::string("BM_Memcpy/") + size, "memcpy"});
  }
  return orvbench::RunWithRatios(argc, argv, pairs);
}
