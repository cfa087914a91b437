// MD5 throughput against the system's library on the same bytes, and URL
// cache look-ups against opening and measuring the same files directly.
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "bench/support/BenchRatio.h"
#include "engine/streaming/urlcache/MD5.h"
#include "engine/streaming/urlcache/UrlCache.h"

namespace {

// The generator starts from a fixed seed, so equal sizes give equal bytes: both MD5 benchmarks
// hash the same input, in this run and the next.
std::vector<unsigned char> Bytes(size_t n) {
  std::vector<unsigned char> v(n);
  std::mt19937 rng(42);
  for (auto& b : v) b = static_cast<unsigned char>(rng());
  return v;
}

void BM_Md5Ours(benchmark::State& state) {
  auto data = Bytes(size_t(state.range(0)));
  unsigned char digest[16];
  for (auto _ : state) {
    MD5Digest(data.data(), data.size(), digest);
    // Marks the digest as used, so that the compiler cannot drop the hashing whose result nothing
    // else reads.
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Md5OpenSSL(benchmark::State& state) {
  auto data = Bytes(size_t(state.range(0)));
  unsigned char digest[16];
  for (auto _ : state) {
    MD5(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The argument becomes part of the benchmark's name, as in BM_Md5Ours/65536, and main pairs the
// benchmarks by these full names. Changing a size here means changing it there too.
BENCHMARK(BM_Md5Ours)->Arg(128)->Arg(65536);
BENCHMARK(BM_Md5OpenSSL)->Arg(128)->Arg(65536);

// A cache folder with kFiles cached files, shared by the two look-up benchmarks.
constexpr int kFiles = 1000;

// Entry i of urls and entry i of paths belong to the same cached file, so both look-up benchmarks
// walk the same files in the same order. A failed set-up step ends the process, as the timings
// would mean nothing without the files.
struct CacheFolder {
  CacheFolder() {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orvbench-urlcache-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    root = made;
    if (BVInitCache(root.c_str(), int64_t(1) << 30) != 0) std::abort();
    for (int i = 0; i < kFiles; ++i) {
      std::string url = "http://server.example/models/part" + std::to_string(i) + ".x";
      bvFileData f{};
      f.url = strdup(url.c_str());
      f.size = 512;
      f.bytes = static_cast<char*>(std::calloc(512, 1));
      f.expiry = 0x7fffffff;
      if (BVWriteFileToCache(&f) != 0) std::abort();
      BVCloseFile(&f);
      char name[1024];
      BVGetCacheFileName(url.c_str(), name, sizeof name);
      urls.push_back(url);
      paths.push_back(name);
    }
  }
  ~CacheFolder() {
    // The cache is shut down before its folder is deleted. The error code overload keeps a failed
    // removal from throwing out of the destructor.
    BVUninitCache();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  std::vector<std::string> urls, paths;
};

CacheFolder& Folder() {
  // Built on the first call, which the look-up benchmarks make before their timed loops, and
  // destroyed at normal process exit.
  static CacheFolder folder;
  return folder;
}

void BM_CacheLookup(benchmark::State& state) {
  CacheFolder& f = Folder();
  size_t i = 0;
  for (auto _ : state) {
    int hit = BVIsFileInCache(f.urls[i].c_str());
    if (!hit) state.SkipWithError("a cached file was not found");
    // Wraps round after the last file: with 1,000 files, index 999 is followed by 0.
    i = (i + 1) % f.urls.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// What a look-up cannot avoid: asking the file system for the file's size.
void BM_RawStat(benchmark::State& state) {
  CacheFolder& f = Folder();
  size_t i = 0;
  for (auto _ : state) {
    struct stat st;
    if (::stat(f.paths[i].c_str(), &st) != 0) state.SkipWithError("cannot find a cached file");
    benchmark::DoNotOptimize(st.st_size);
    i = (i + 1) % f.paths.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_CacheLookup);
BENCHMARK(BM_RawStat);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(
      argc, argv,
      {
          {"MD5 64 KiB", "BM_Md5Ours/65536", "BM_Md5OpenSSL/65536", "OpenSSL MD5"},
          {"MD5 128 bytes", "BM_Md5Ours/128", "BM_Md5OpenSSL/128", "OpenSSL MD5"},
          {"URL cache look-ups", "BM_CacheLookup", "BM_RawStat", "stat of the file"},
      });
}
