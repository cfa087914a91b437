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
// lines come from paired rounds after it, each round's ratio taken per
// block (bench/support/PairedRounds.h). The paired rounds also time the
// road the stream must take, alone, in steps from the reference: libcurl
// asking for a block only once the reply bringing its link has ended (the
// client learns where a block lies from the record of the block that links
// to it), then blocking transfers on one thread per connection, then those
// threads handed each block by a dispatching thread, as the read threads
// are by the update thread.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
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
#include <unordered_map>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "engine/streaming/mpt/BlockRecord.h"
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
  std::map<int, std::vector<int>> after;              // for each of them, the request bringing its link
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

// The database position a block request asks for (its third field), -1
// when it has none.
long long RequestPosition(const std::string& url) {
  size_t at = url.find('?');
  if (at != std::string::npos) at = url.find('?', at + 1);
  if (at == std::string::npos) return -1;
  return std::strtoll(url.c_str() + at + 1, nullptr, 16);
}

// The links a block's record at `position` of the database file holds: its
// sons and, on the side data, its side links. Empty when the record cannot
// be read.
std::vector<long long> LinksAt(int fd, long long position) {
  unsigned char record[BIGBOX_SIZE];
  if (pread(fd, record, sizeof record, position) != static_cast<ssize_t>(sizeof record)) return {};
  BIGBOX box{};
  ReadBigBox(record, &box);
  std::vector<long long> links;
  for (const tSon& son : box.Sons) links.push_back(son.nPos);
  if (box.nSideLength > 0 && box.nSideLength < (1 << 20)) {
    std::vector<unsigned char> side(static_cast<size_t>(box.nSideLength));
    if (pread(fd, side.data(), side.size(), position + BIGBOX_SIZE) == static_cast<ssize_t>(side.size()))
      for (int i = 0; i < BLOCK_SIDE_COUNT; ++i)
        if (const unsigned char* link = CBlockAddData::GetSideBlock(i, &box, side.data())) {
          tSon son{};
          ReadSon(link, &son);
          links.push_back(son.nPos);
        }
  }
  return links;
}

// For each recorded block request of the run with that many connections,
// the earlier request whose reply brought the record that links to its
// block (-1: its link was known from the open, as the root's is). The
// client cannot ask for a block before that reply: a block's place in the
// file is written only in the record of the block that links to it.
const std::vector<int>& LinkOrder(int connections) {
  tSetup& s = Setup();
  auto& after = s.after[connections];
  if (!after.empty()) return after;
  const std::vector<std::string>& urls = Urls(connections);
  const int fd = open(s.db.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::unordered_map<long long, int> linkedBy;  // position -> the first request whose record links to it
  std::unordered_map<long long, int> first;     // position -> its first request
  for (size_t i = 0; i < urls.size(); ++i) {
    const long long position = RequestPosition(urls[i]);
    if (!first.emplace(position, static_cast<int>(i)).second) continue;
    for (long long link : LinksAt(fd, position)) linkedBy.emplace(link, static_cast<int>(i));
  }
  close(fd);
  after.resize(urls.size(), -1);
  for (size_t i = 0; i < urls.size(); ++i) {
    const auto by = linkedBy.find(RequestPosition(urls[i]));
    if (by != linkedBy.end() && by->second < static_cast<int>(i)) after[i] = by->second;
  }
  return after;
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

// Which of the recorded URLs may start: with `after` empty any of them,
// otherwise URL i only once the transfer of URL after[i] ended (-1: at
// once). Next() answers the first one allowed that has not started.
class tUrlOrder {
 public:
  tUrlOrder(size_t count, const std::vector<int>& after) : m_after(after), m_started(count, 0), m_ended(count, 0) {}
  int Next() {
    while (m_lowest < m_started.size() && m_started[m_lowest]) ++m_lowest;
    for (size_t i = m_lowest; i < m_started.size(); ++i)
      if (!m_started[i] && (m_after.empty() || m_after[i] < 0 || m_ended[size_t(m_after[i])])) return int(i);
    return -1;
  }
  void Start(int i) { m_started[size_t(i)] = 1; }
  void End(int i) {
    m_ended[size_t(i)] = 1;
    ++m_done;
  }
  bool AllEnded() const { return m_done == m_ended.size(); }

 private:
  const std::vector<int>& m_after;
  std::vector<char> m_started, m_ended;
  size_t m_lowest = 0;  // every URL before it has started
  size_t m_done = 0;
};

// An easy handle that counts the bytes it receives into *bytes.
CURL* DiscardingEasy(size_t* bytes) {
  CURL* e = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, bytes);
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  return e;
}

// A blocking transfer of url on e: false unless it ended with status 200.
bool TransferNow(CURL* e, const std::string& url) {
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  long status = 0;
  return curl_easy_perform(e) == CURLE_OK && curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
         status == 200;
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
    for (CURL*& e : m_easy) e = DiscardingEasy(&m_bytes);
  }
  ~CurlMultiFetch() {
    for (CURL* e : m_easy) curl_easy_cleanup(e);
    curl_multi_cleanup(m_multi);
  }
  CurlMultiFetch(const CurlMultiFetch&) = delete;
  CurlMultiFetch& operator=(const CurlMultiFetch&) = delete;

  // With `after` empty every URL may start at once; otherwise URL i starts
  // only once the transfer of URL after[i] ended (-1: at once), the first
  // of those allowed to start going first.
  bool Fetch(const std::vector<std::string>& urls, const std::vector<int>& after = {}) {
    tUrlOrder order(urls.size(), after);
    std::vector<CURL*> idle(m_easy.rbegin(), m_easy.rend());
    int running = 0;
    auto startAll = [&] {
      for (int i; !idle.empty() && (i = order.Next()) >= 0;) {
        order.Start(i);
        Start(idle.back(), urls[size_t(i)], i, &running);
        idle.pop_back();
      }
    };
    startAll();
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
        char* which = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, &which);
        order.End(static_cast<int>(reinterpret_cast<intptr_t>(which)));
        curl_multi_remove_handle(m_multi, e);
        --running;
        idle.push_back(e);
      }
      startAll();
      if (running > 0 && curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr) != CURLM_OK) return false;
    }
    return ok && order.AllEnded();
  }
  size_t Bytes() const { return m_bytes; }

 private:
  void Start(CURL* e, const std::string& url, int which, int* running) {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<intptr_t>(which)));
    curl_multi_add_handle(m_multi, e);
    ++*running;
  }

  CURLM* m_multi;
  std::vector<CURL*> m_easy;
  size_t m_bytes = 0;
};

// libcurl's easy interface on one thread per connection, each thread
// fetching with blocking transfers over its own kept-alive connection, the
// threads taking the URLs in the order Fetch does (the first one allowed to
// start): the read threads' road with nothing else. The threads and their
// handles are made untimed; the connections are made inside the timing.
// False when a transfer failed.
bool TimeCurlThreads(int connections, const std::vector<std::string>& urls, const std::vector<int>& after,
                     double* seconds) {
  std::mutex lock;
  std::condition_variable changed;
  tUrlOrder order(urls.size(), after);
  bool go = false, ok = true;
  size_t bytes = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < connections; ++t)
    threads.emplace_back([&] {
      size_t mine = 0;
      CURL* e = DiscardingEasy(&mine);
      std::unique_lock<std::mutex> hold(lock);
      for (;;) {
        int i = -1;
        changed.wait(hold, [&] { return (go && (i = order.Next()) >= 0) || order.AllEnded() || !ok; });
        if (i < 0) break;
        order.Start(i);
        hold.unlock();
        const bool fine = TransferNow(e, urls[size_t(i)]);
        hold.lock();
        if (!fine) ok = false;
        order.End(i);
        changed.notify_all();
      }
      bytes += mine;
      hold.unlock();
      curl_easy_cleanup(e);
    });
  const auto start = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> hold(lock);
    go = true;
  }
  changed.notify_all();
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return order.AllEnded() || !ok; });
  }
  const auto end = std::chrono::steady_clock::now();
  for (std::thread& t : threads) t.join();
  benchmark::DoNotOptimize(bytes);
  *seconds = std::chrono::duration<double>(end - start).count();
  return ok;
}

// The read threads' road with its hand-over: one thread per connection
// fetching with libcurl's blocking easy transfers, each waiting until a
// dispatching thread hands it a URL and telling the dispatcher when it is
// free again; the dispatcher hands the first URL allowed to start (as Fetch
// orders them) to a free thread. Plain mutex and condition variables.
bool TimeCurlHandOver(int connections, const std::vector<std::string>& urls, const std::vector<int>& after,
                      double* seconds) {
  struct tWorker {
    std::condition_variable request;
    int url = -1;  // handed over, not yet taken
    bool busy = false;
  };
  std::mutex lock;
  std::condition_variable freed;
  std::vector<tWorker> workers(static_cast<size_t>(connections));
  tUrlOrder order(urls.size(), after);
  bool stop = false, ok = true;
  size_t bytes = 0;
  std::vector<std::thread> threads;
  for (tWorker& worker : workers)
    threads.emplace_back([&, me = &worker] {
      tWorker& w = *me;
      size_t mine = 0;
      CURL* e = DiscardingEasy(&mine);
      std::unique_lock<std::mutex> hold(lock);
      for (;;) {
        w.request.wait(hold, [&] { return w.url >= 0 || stop; });
        if (w.url < 0) break;
        const int i = w.url;
        w.url = -1;
        hold.unlock();
        std::this_thread::yield();  // as a read thread gives way before each block
        const bool fine = TransferNow(e, urls[size_t(i)]);
        hold.lock();
        if (!fine) ok = false;
        order.End(i);
        w.busy = false;
        freed.notify_one();
      }
      bytes += mine;
      hold.unlock();
      curl_easy_cleanup(e);
    });
  const auto start = std::chrono::steady_clock::now();
  {
    std::unique_lock<std::mutex> hold(lock);
    while (!order.AllEnded() && ok) {
      tWorker* free = nullptr;
      int i = -1;
      freed.wait(hold, [&] {
        free = nullptr;
        for (tWorker& w : workers)
          if (!w.busy) free = &w;
        return !ok || (free != nullptr && (i = order.Next()) >= 0) || order.AllEnded();
      });
      if (i < 0) continue;
      order.Start(i);
      free->busy = true;
      free->url = i;
      free->request.notify_one();
    }
    stop = true;
  }
  const auto end = std::chrono::steady_clock::now();
  for (tWorker& w : workers) w.request.notify_one();
  for (std::thread& t : threads) t.join();
  benchmark::DoNotOptimize(bytes);
  *seconds = std::chrono::duration<double>(end - start).count();
  return ok;
}

// One libcurl run over the recorded URLs from new connections: the
// streaming's read threads make theirs at their first block request, inside
// the stream's timing, so libcurl's are made inside its timing too. False
// when a transfer failed.
bool TimeCurl(int connections, const std::vector<std::string>& urls, const std::vector<int>& after,
              double* seconds) {
  CurlMultiFetch fetch(connections);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = fetch.Fetch(urls, after);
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
    if (!TimeCurl(connections, urls, {}, &seconds)) {
      state.SkipWithError("a libcurl fetch failed");
      return;
    }
    state.SetIterationTime(seconds);
    blocks += static_cast<long long>(urls.size());
  }
  state.SetItemsProcessed(blocks);
  state.counters["connections"] = connections;
}

// The ratios of blocks per second from paired rounds of five measures, each
// answering its seconds per block: the stream; libcurl's multi interface
// with every URL free to start (the reference); the same asking for each
// block only once the reply that brings its link ended, as the stream must;
// one thread per connection taking the next such URL itself; and the read
// threads' road as the stream walks it, a dispatching thread handing each
// URL to a free thread. The last three tell what the road costs against
// the reference step by step, the stream against the last what the
// scheduling, the pool and the network interface add to it.
void PrintPairedRatio(int connections, int rounds) {
  const std::vector<std::string>& urls = Urls(connections);
  const std::vector<int>& after = LinkOrder(connections);
  const std::string n = std::to_string(connections);
  const std::string what = "blocks streamed from the server with " + n + " connections";
  const std::string reference = "libcurl multi, " + n + " in flight";
  const std::string road = "the read threads' road alone (" + n + " threads, handed each block once its link arrived)";
  using Fetch = bool (*)(int, const std::vector<std::string>&, const std::vector<int>&, double*);
  auto curl = [&](Fetch fetch, const std::vector<int>& order) {
    return [&urls, &order, fetch, connections](int) {
      double seconds = 0;
      if (!fetch(connections, urls, order, &seconds)) return -1.0;
      return seconds / double(urls.size());
    };
  };
  const std::vector<int> free;
  orvbench::PairedRounds paired;
  enum { kStream, kCurl, kCurlLinks, kThreads, kRoad };
  const bool ok = !urls.empty() && paired.Run(rounds, {[&](int) {
                                                 double seconds = 0;
                                                 long long blocks = 0;
                                                 if (!TimeStream(connections, &seconds, &blocks) || blocks <= 0)
                                                   return -1.0;
                                                 return seconds / double(blocks);
                                               },
                                               curl(&TimeCurl, free), curl(&TimeCurl, after),
                                               curl(&TimeCurlThreads, after), curl(&TimeCurlHandOver, after)});
  if (!ok) {
    std::fprintf(stderr, "bench_netstream: paired rounds with %d connections failed\n", connections);
    return;
  }
  std::printf(
      "median of %d paired rounds with %d connections, us a block: streaming %.1f; libcurl multi %.1f, in the "
      "links' order %.1f; a thread per connection taking its next block %.1f, handed it %.1f\n",
      paired.Rounds(), connections, paired.MedianSeconds(kStream) * 1e6, paired.MedianSeconds(kCurl) * 1e6,
      paired.MedianSeconds(kCurlLinks) * 1e6, paired.MedianSeconds(kThreads) * 1e6,
      paired.MedianSeconds(kRoad) * 1e6);
  orvbench::PrintRatio(what.c_str(), reference.c_str(), paired.MedianRatio(kStream, kCurl));
  orvbench::PrintRatio(what.c_str(), road.c_str(), paired.MedianRatio(kStream, kRoad));
  orvbench::PrintRatio(road.c_str(), reference.c_str(), paired.MedianRatio(kRoad, kCurl));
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
