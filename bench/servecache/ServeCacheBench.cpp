// Blocks served through an HTTP cache (nginx, scripts/serve-cached) in front
// of mptserve, against the same blocks straight from mptserve, both with 8
// connections fetching at once: every block request of the database, each
// round. The cache is warm (every block fetched through it once first), as
// it is for all but the first of many viewers. Printed:
//   ratio cached stream vs direct mptserve: <value>   (above 1: the cache is faster)
// and the CPU time the mptserve process (and the cache's nginx processes)
// spent per thousand blocks served, with and without the cache, from their
// /proc counters.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchRatio.h"
#include "tests/support/mpt/ListeningProcess.h"
#include "tools/mpt/mptserve/MptServeFiles.h"

namespace {

constexpr int kConnections = 8;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fields of /proc/PID/stat from the third (the state) on: the second,
// the name, may hold blanks. Empty when the process is gone.
std::vector<std::string> StatFields(pid_t pid) {
  const std::string text = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = text.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos || close + 2 > text.size()) return fields;
  std::istringstream in(text.substr(close + 2));
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// Seconds of processor time (user and system) that process pid has used:
// fields 14 and 15, in clock ticks.
double CpuSeconds(pid_t pid) {
  const std::vector<std::string> f = StatFields(pid);
  if (f.size() < 13) return 0;
  const unsigned long long ticks = std::strtoull(f[11].c_str(), nullptr, 10) + std::strtoull(f[12].c_str(), nullptr, 10);
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The parent of process pid (field 4), or 0.
pid_t ParentOf(pid_t pid) {
  const std::vector<std::string> f = StatFields(pid);
  return f.size() < 2 ? 0 : pid_t(std::atol(f[1].c_str()));
}

// The processor time of process pid and its children.
double TreeCpuSeconds(pid_t pid) {
  double seconds = CpuSeconds(pid);
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      const pid_t child = pid_t(std::atoi(e->d_name));
      if (child > 0 && ParentOf(child) == pid) seconds += CpuSeconds(child);
    }
    closedir(d);
  }
  return seconds;
}

size_t Discard(char*, size_t size, size_t count, void* bytes) {
  *static_cast<size_t*>(bytes) += size * count;
  return size * count;
}

// kConnections kept-alive connections to one host, fetching a list of
// targets at once.
class Fetcher {
 public:
  explicit Fetcher(std::string base) : m_base(std::move(base)) {
    for (auto& handle : m_handles) handle = curl_easy_init();
  }
  ~Fetcher() {
    for (CURL* handle : m_handles) curl_easy_cleanup(handle);
  }
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  // Every target once, each answered 200; false when one was not.
  bool FetchAll(const std::vector<std::string>& targets) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (CURL* handle : m_handles)
      threads.emplace_back([&, handle] {
        size_t bytes = 0;
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bytes);
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
        for (size_t i = next++; i < targets.size() && ok; i = next++) {
          const std::string url = m_base + targets[i];
          curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
          long status = 0;
          if (curl_easy_perform(handle) != CURLE_OK ||
              curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            ok = false;
        }
      });
    for (std::thread& t : threads) t.join();
    return ok;
  }

 private:
  std::string m_base;
  CURL* m_handles[kConnections];
};

struct tSetup {
  orvbench::BenchDatabase db;
  orvtest::ListeningProcess server, cache;
  int serverPort = 0, cachePort = 0;
  std::vector<std::string> targets;  // one block request for every block of the database
};

// Server CPU (and, through the cache, nginx's) per thousand blocks, over at
// least a second and 2,000 blocks of one side.
void CpuPerThousand(Fetcher& fetcher, const tSetup& s, pid_t nginx, double* server, double* cache) {
  const double server0 = CpuSeconds(s.server.Pid()), cache0 = nginx > 0 ? TreeCpuSeconds(nginx) : 0;
  size_t blocks = 0;
  const auto start = std::chrono::steady_clock::now();
  while (blocks < 2000 || std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    if (!fetcher.FetchAll(s.targets)) break;
    blocks += s.targets.size();
  }
  const double thousands = double(std::max<size_t>(blocks, 1)) / 1000;
  *server = (CpuSeconds(s.server.Pid()) - server0) * 1000 / thousands;
  *cache = nginx > 0 ? (TreeCpuSeconds(nginx) - cache0) * 1000 / thousands : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::system("command -v nginx >/dev/null || test -x /usr/sbin/nginx") != 0) {
    std::fprintf(stderr, "bench_servecache: nginx is not installed (scripts/install-deps installs it)\n");
    return 1;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  tSetup s;
  s.db = orvbench::BuildBenchDatabase("servecache");
  auto end = [&](int rc) {
    s.cache.Stop();
    s.server.Stop();
    std::error_code ec;
    std::filesystem::remove_all(s.db.folder, ec);
    curl_global_cleanup();
    return rc;
  };
  const std::string out = s.db.folder + "/cache-out";
  s.serverPort = s.server.Start({MPTSERVE, s.db.folder}, s.db.folder + "/mptserve.err");
  // As many nginx workers as connections: mptserve serves each connection
  // with a thread of its own.
  if (s.serverPort > 0)
    s.cachePort = s.cache.Start({"/bin/bash", SERVE_CACHED, "--server", "127.0.0.1:" + std::to_string(s.serverPort),
                                 "--out", out, "--workers", std::to_string(kConnections)},
                                s.db.folder + "/serve-cached.err");
  CMptServeFiles files(s.db.folder);
  const auto database = files.Open("view.mpt");
  if (s.cachePort <= 0 || !database) {
    std::fprintf(stderr, "bench_servecache: the server or the cache did not start: %s%s\n",
                 ReadAll(s.db.folder + "/mptserve.err").c_str(), ReadAll(s.db.folder + "/serve-cached.err").c_str());
    return end(1);
  }
  // Every block with its box, side data and every sub-block, as a viewer's
  // first request for a block asks; the user id differs between viewers and
  // is no part of the cache's key.
  for (const auto& block : database->blocks) {
    char target[128];
    std::snprintf(target, sizeof(target), "/92?view.mpt?%llX?0?1ffff?uid=1000?ver=873?mg=x?proxy=1",
                  static_cast<unsigned long long>(block.first));
    s.targets.push_back(target);
  }
  Fetcher direct("http://127.0.0.1:" + std::to_string(s.serverPort));
  Fetcher cached("http://127.0.0.1:" + std::to_string(s.cachePort));
  if (!cached.FetchAll(s.targets)) {  // warms the cache
    std::fprintf(stderr, "bench_servecache: a block did not come through the cache\n");
    return end(1);
  }
  std::printf("%zu block requests, %d connections at once\n", s.targets.size(), kConnections);
  for (auto [name, fetcher] : {std::pair{"BM_CachedStream", &cached}, {"BM_DirectMptserve", &direct}})
    benchmark::RegisterBenchmark(name, [&s, fetcher = fetcher](benchmark::State& state) {
      for (auto _ : state)
        if (!fetcher->FetchAll(s.targets)) state.SkipWithError("a block request failed");
      state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.targets.size()));
    })->UseRealTime()->Unit(benchmark::kMillisecond);
  const int rc = orvbench::RunWithPairedRatios(
      argc, argv,
      {{"cached stream", "direct mptserve", [&] { return cached.FetchAll(s.targets); },
        [&] { return direct.FetchAll(s.targets); }}},
      15, 0.2);
  pid_t nginx = 0;
  std::ifstream(out + "/nginx.pid") >> nginx;
  double directServer = 0, unused = 0, cachedServer = 0, cachedNginx = 0;
  CpuPerThousand(direct, s, 0, &directServer, &unused);
  CpuPerThousand(cached, s, nginx, &cachedServer, &cachedNginx);
  std::printf("mptserve CPU per 1000 blocks: direct %.1f ms, through the warm cache %.1f ms (nginx %.1f ms)\n",
              directServer, cachedServer, cachedNginx);
  return end(rc);
}
