// Streaming blocks from our streaming server on loopback into the block pool
// (the fetch scheduling, the read threads with 3 and 8 connections, the
// network unit reader over the process's network interface and the copy
// into the pool), against fetching the same block requests one after the
// other with a plain libcurl loop from the same server, in one run. Opening
// and closing are not timed. Both report block requests per second.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/host/net/CurlDQNet.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchRatio.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/netsource/NetUnitSource.h"
#include "tools/mpt/mptserve/MptServer.h"

namespace {

constexpr unsigned kCamera = orvbench::kBenchDatabaseSize / 2;

// The process's network interface, recording the block request URLs while
// asked to.
class RecordingNet : public IDQNet {
 public:
  explicit RecordingNet(IDQNet* inner) : m_inner(inner) {}
  DQNET_HANDLE open() override { return m_inner->open(); }
  int32_t get_url(DQNET_HANDLE handle, const char* url) override {
    if (recording.load() && url != nullptr && std::strstr(url, "/92?") != nullptr) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_urls.emplace_back(url);
    }
    return m_inner->get_url(handle, url);
  }
  int32_t read(DQNET_HANDLE handle, void* buffer, size_t length, size_t* count) override {
    return m_inner->read(handle, buffer, length, count);
  }
  void abort(DQNET_HANDLE handle) override { m_inner->abort(handle); }
  void close(DQNET_HANDLE handle) override { m_inner->close(handle); }

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(m_lock);
    return std::move(m_urls);
  }

  std::atomic<bool> recording{false};

 private:
  IDQNet* m_inner;
  std::mutex m_lock;
  std::vector<std::string> m_urls;
};

struct tSetup {
  orvbench::BenchDatabase db;
  IDQNet* curl = nullptr;
  std::unique_ptr<RecordingNet> net;
  std::map<int, std::unique_ptr<CMptServer>> servers;  // by connection count
  std::map<int, std::vector<std::string>> urls;       // the block requests of one streaming run
};

tSetup& Setup();

CMptServer& Server(int connections) {
  tSetup& s = Setup();
  auto& server = s.servers[connections];
  if (!server) {
    server = std::make_unique<CMptServer>();
    MptServeOptions options;
    options.dir = s.db.folder;
    options.numThreads = connections;
    std::string error;
    if (!server->Start(options, &error)) {
      std::fprintf(stderr, "bench_netstream: %s\n", error.c_str());
      std::abort();
    }
  }
  return *server;
}

std::string Name(int connections) { return "view.mpt@" + Server(connections).HostPort(); }

// Opens the database from the server and waits until every read thread has
// connected. Null when it cannot be opened.
std::unique_ptr<CBlockCacheManager> Open(int connections) {
  auto m = std::make_unique<CBlockCacheManager>();
  if (m->Open(Name(connections).c_str(), 64) != 0) return nullptr;
  INetSource* source = m->GetNetSource();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int t = 0; source != nullptr && t < m->GetReadThreadNum(); ++t)
    while (source->IsClientReady(t) == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return m;
}

void Close(std::unique_ptr<CBlockCacheManager> m) {
  m->CloseNetConnections();
  m.reset();
  WaitForCloseNetThread();
}

// Streams the view around the camera as the update thread does: the root
// asked for by the renderer, then scheduling steps back to back (they add
// the prefetch around the camera), resting 50 us when nothing can be handed
// out while reads are under way, until nothing is left to fetch.
void Stream(CBlockCacheManager& m) {
  const int levels = m.GetLevelCount();
  m.IncrementRequestFrame();
  m.SetMinimumFrame(m.GetRequestFrame());
  int len = -1, slot = -1;
  m.GetBlock(0, 0, levels - 1, 0, &len, &slot);
  int idle = 0;
  for (int guard = 0; guard < 1000000 && idle < 2; ++guard) {
    const int r = m.Update(kCamera, kCamera, 0);
    if (m.GetErrorCode() != 0) m.ResetDiskError();
    if (r != 0) {
      idle = 0;
      continue;
    }
    if (!m.ReadsIdle()) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      continue;
    }
    ++idle;
  }
}

tSetup& Setup() {
  static tSetup* setup = [] {
    auto* s = new tSetup;
    s->db = orvbench::BuildBenchDatabase("netstream");
    s->curl = DQNetCurlInstanceCreate();
    s->net = std::make_unique<RecordingNet>(s->curl);
    SetMptNetInterface(s->net.get());
    RegisterNetUnitIO();
    InstallNetUnitSource();
    return s;
  }();
  return *setup;
}

// The block request URLs of one streaming run from the server with that
// many connections (recorded once).
const std::vector<std::string>& Urls(int connections) {
  tSetup& s = Setup();
  auto& urls = s.urls[connections];
  if (urls.empty()) {
    auto m = Open(connections);
    if (!m) std::abort();
    s.net->recording = true;
    Stream(*m);
    s.net->recording = false;
    Close(std::move(m));
    urls = s.net->Take();
  }
  return urls;
}

void BM_StreamFromServer(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  CMptServer& server = Server(connections);
  long long blocks = 0;
  for (auto _ : state) {
    auto m = Open(connections);
    if (!m || m->GetReadThreadNum() != connections) {
      state.SkipWithError("cannot open the database from the server");
      return;
    }
    const int before = server.Handler().CountOf(mptnet::kCmdNewBlock);
    const auto start = std::chrono::steady_clock::now();
    Stream(*m);
    const auto end = std::chrono::steady_clock::now();
    blocks += server.Handler().CountOf(mptnet::kCmdNewBlock) - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    Close(std::move(m));
  }
  state.SetItemsProcessed(blocks);
  state.counters["connections"] = connections;
}

size_t Discard(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

void BM_PlainCurlLoop(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  const std::vector<std::string>& urls = Urls(connections);
  if (urls.empty()) {
    state.SkipWithError("no block requests were recorded");
    return;
  }
  long long blocks = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& url : urls) {
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      if (curl_easy_perform(curl) != CURLE_OK) {
        curl_easy_cleanup(curl);
        state.SkipWithError("a plain fetch failed");
        return;
      }
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    curl_easy_cleanup(curl);
    blocks += static_cast<long long>(urls.size());
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(blocks);
  state.counters["connections"] = connections;
}

BENCHMARK(BM_StreamFromServer)->Arg(3)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCurlLoop)->Arg(3)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int rc = orvbench::RunWithRatios(
      argc, argv,
      {{"blocks streamed from the server with 3 connections", "BM_StreamFromServer/3/manual_time",
        "BM_PlainCurlLoop/3/manual_time", "plain libcurl loop"},
       {"blocks streamed from the server with 8 connections", "BM_StreamFromServer/8/manual_time",
        "BM_PlainCurlLoop/8/manual_time", "plain libcurl loop"}});
  tSetup& s = Setup();
  s.servers.clear();
  SetMptNetInterface(nullptr);
  DQNetCurlInstanceDelete(s.curl);
  orvbench::RemoveBenchDatabase(s.db);
  curl_global_cleanup();
  return rc;
}
