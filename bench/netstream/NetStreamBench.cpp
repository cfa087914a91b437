// Streaming blocks from our streaming server on loopback into the block pool
// (the fetch scheduling, the read threads with 3 and 8 connections, the
// network unit reader over the process's network interface and the copy
// into the pool), against libcurl's multi interface fetching the same block
// request URLs from the same server with as many transfers in flight over
// kept-alive connections, in one run. Opening and closing are not timed;
// connecting is, on both sides: a read thread connects at its first block
// request, inside the stream, so libcurl makes its connections inside its
// timing too. Both report block requests per second.
//
// The benchmark table gives each side's mean over its own run; the ratio
// lines come from paired rounds of the two sides after it, each round's
// ratio taken per block (bench/support/PairedRounds.h).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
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

// Opens the database from the server and waits until every read thread's
// client is ready (its connection is made at its first request). Null when
// it cannot be opened.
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
// the prefetch around the camera), waiting for a read to end when nothing
// can be handed out while reads are under way (at most 10 ms, the update
// thread's idle rest), until nothing is left to fetch.
void Stream(CBlockCacheManager& m) {
  const int levels = m.GetLevelCount();
  m.IncrementRequestFrame();
  m.SetMinimumFrame(m.GetRequestFrame());
  int len = -1, slot = -1;
  m.GetBlock(0, 0, levels - 1, 0, &len, &slot);
  int idle = 0;
  for (int guard = 0; guard < 1000000 && idle < 2; ++guard) {
    const uint64_t ended = m.ReadsEnded();
    const int r = m.Update(kCamera, kCamera, CBlockCacheManager::kModeStep);
    if (m.GetErrorCode() != 0) m.ResetDiskError();
    if (r != 0) {
      idle = 0;
      continue;
    }
    if (!m.ReadsIdle()) {
      m.WaitForReadEnd(ended, 10);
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

// One streaming run from the server with that many connections, opened
// and closed untimed: false when the database could not be opened with
// them.
bool TimeStream(int connections, double* seconds, long long* blocks) {
  CMptServer& server = Server(connections);
  auto m = Open(connections);
  if (!m || m->GetReadThreadNum() != connections) return false;
  const int before = server.Handler().CountOf(mptnet::kCmdNewBlock);
  const auto start = std::chrono::steady_clock::now();
  Stream(*m);
  const auto end = std::chrono::steady_clock::now();
  *blocks = server.Handler().CountOf(mptnet::kCmdNewBlock) - before;
  *seconds = std::chrono::duration<double>(end - start).count();
  Close(std::move(m));
  return true;
}

void BM_StreamFromServer(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  long long blocks = 0;
  for (auto _ : state) {
    double seconds = 0;
    long long streamed = 0;
    if (!TimeStream(connections, &seconds, &streamed)) {
      state.SkipWithError("cannot open the database from the server");
      return;
    }
    blocks += streamed;
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(blocks);
  state.counters["connections"] = connections;
}

size_t Discard(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

// libcurl's multi interface fetching the recorded URLs with `inFlight`
// transfers at a time over as many kept-alive connections: each easy handle
// takes the next URL as soon as its transfer ends. False when a transfer
// failed.
class CurlMultiFetch {
 public:
  explicit CurlMultiFetch(int inFlight) : m_multi(curl_multi_init()), m_easy(static_cast<size_t>(inFlight)) {
    curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(inFlight));
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, static_cast<long>(inFlight));
    for (CURL*& e : m_easy) {
      e = curl_easy_init();
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, &m_bytes);
      curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
  }
  ~CurlMultiFetch() {
    for (CURL* e : m_easy) curl_easy_cleanup(e);
    curl_multi_cleanup(m_multi);
  }
  CurlMultiFetch(const CurlMultiFetch&) = delete;
  CurlMultiFetch& operator=(const CurlMultiFetch&) = delete;

  bool Fetch(const std::vector<std::string>& urls) {
    size_t next = 0;
    int running = 0;
    for (CURL* e : m_easy)
      if (next < urls.size()) Start(e, urls[next++], &running);
    bool ok = true;
    while (running > 0) {
      int still = 0;
      if (curl_multi_perform(m_multi, &still) != CURLM_OK) return false;
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        if (msg->data.result != CURLE_OK || status != 200) ok = false;
        curl_multi_remove_handle(m_multi, e);
        --running;
        if (next < urls.size()) Start(e, urls[next++], &running);
      }
      if (running > 0 && curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr) != CURLM_OK) return false;
    }
    return ok;
  }
  size_t Bytes() const { return m_bytes; }

 private:
  void Start(CURL* e, const std::string& url, int* running) {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_multi_add_handle(m_multi, e);
    ++*running;
  }

  CURLM* m_multi;
  std::vector<CURL*> m_easy;
  size_t m_bytes = 0;
};

// One libcurl run over the recorded URLs from new connections: the
// streaming's read threads make theirs at their first block request, inside
// the stream's timing, so libcurl's are made inside its timing too. False
// when a transfer failed.
bool TimeCurl(int connections, const std::vector<std::string>& urls, double* seconds) {
  CurlMultiFetch fetch(connections);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = fetch.Fetch(urls);
  const auto end = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(fetch.Bytes());
  *seconds = std::chrono::duration<double>(end - start).count();
  return ok;
}

void BM_CurlMulti(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  const std::vector<std::string>& urls = Urls(connections);
  if (urls.empty()) {
    state.SkipWithError("no block requests were recorded");
    return;
  }
  long long blocks = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!TimeCurl(connections, urls, &seconds)) {
      state.SkipWithError("a libcurl fetch failed");
      return;
    }
    state.SetIterationTime(seconds);
    blocks += static_cast<long long>(urls.size());
  }
  state.SetItemsProcessed(blocks);
  state.counters["connections"] = connections;
}

// The ratio of blocks per second, streaming against libcurl, from paired
// rounds: each measure answers its seconds per block.
void PrintPairedRatio(int connections, int rounds) {
  const std::vector<std::string>& urls = Urls(connections);
  const std::string what = "blocks streamed from the server with " + std::to_string(connections) + " connections";
  const std::string reference = "libcurl multi, " + std::to_string(connections) + " in flight";
  orvbench::PairedRounds paired;
  const bool ok = !urls.empty() && paired.Run(rounds, {[&](int) {
                                                 double seconds = 0;
                                                 long long blocks = 0;
                                                 if (!TimeStream(connections, &seconds, &blocks) || blocks <= 0)
                                                   return -1.0;
                                                 return seconds / double(blocks);
                                               },
                                               [&](int) {
                                                 double seconds = 0;
                                                 if (!TimeCurl(connections, urls, &seconds)) return -1.0;
                                                 return seconds / double(urls.size());
                                               }});
  if (!ok) {
    std::fprintf(stderr, "bench_netstream: paired rounds with %d connections failed\n", connections);
    return;
  }
  std::printf("median of %d paired rounds with %d connections: streaming %.1f us, libcurl %.1f us a block\n",
              paired.Rounds(), connections, paired.MedianSeconds(0) * 1e6, paired.MedianSeconds(1) * 1e6);
  orvbench::PrintRatio(what.c_str(), reference.c_str(), paired.MedianRatio(0, 1));
}

BENCHMARK(BM_StreamFromServer)->Arg(3)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlMulti)->Arg(3)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc == 0) {
    constexpr int kRounds = 31;
    PrintPairedRatio(3, kRounds);
    PrintPairedRatio(8, kRounds);
  }
  tSetup& s = Setup();
  s.servers.clear();
  SetMptNetInterface(nullptr);
  DQNetCurlInstanceDelete(s.curl);
  orvbench::RemoveBenchDatabase(s.db);
  curl_global_cleanup();
  return rc;
}
