// The network interface over libcurl: one easy handle and one multi handle per
// connection, HTTP and HTTPS only. A pool lock guards the handle map and the
// numbers; each connection has its own lock, held for the whole of get_url,
// read (waits included) and close. The two never nest.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/IDQNet.h"
#include "app/net/ProxySettings.h"

typedef void CURL;
typedef void CURLM;

// The waits and limits of the network interface.
struct DQNetTimings {
  int waitStepMs = 300;         // one wait of a read; an abort is seen within one step
  long connectTimeoutSec = 30;  // limit of the connection set-up
  // A transfer that delivers less than this many bytes per second for this
  // long fails as a dead server does: a server that stalls, or trickles a
  // reply a few bytes at a time, is given up after a few seconds.
  long lowSpeedLimit = 256;
  long lowSpeedTimeSec = 5;
  // No transfer runs past this moment (the caller's own deadline, such as a
  // tool's --timeout): a transfer still running then fails as timed out, and
  // one started later fails at once. The latest moment: no such deadline.
  std::chrono::steady_clock::time_point transfersEnd = std::chrono::steady_clock::time_point::max();
  long maxRedirects = 20;
  unsigned pacFetchMs = 30000;  // proxy discovery's fetch of the auto-configuration script
  // Bytes received ahead of the reads: past this (or past the length of the
  // read in progress, if larger) the transfer is paused until reads take them.
  size_t bufferMax = 1 << 20;
};

// One connection: a handle's libcurl handles, the receive buffer and its state.
class CurlDQNetConn {
 public:
  CurlDQNetConn() = default;
  CurlDQNetConn(const CurlDQNetConn&) = delete;
  CurlDQNetConn& operator=(const CurlDQNetConn&) = delete;

  // Gives the connection its handle, an empty URL, a 32 KiB receive buffer
  // and a cleared proxy record, and marks it valid.
  void make_valid(int32_t number);

  std::atomic<bool> valid{false};  // read under the pool's lock, cleared under the connection's
  int32_t handle = -1;
  bool done = true;
  std::atomic<bool> aborted{false};  // set under the pool's lock while a read may hold `lock`
  bool running = false;
  int32_t error = 0;       // the failure of the current transfer, repeated by later reads
  bool out_of_memory = false;
  bool cookies_on = false;  // the easy handle's cookie engine was started
  CURL* easy = nullptr;
  CURLM* multi = nullptr;  // changed only with both `lock` and `wake_lock` held
  std::string url;
  // Bytes received; those before `taken` were handed out already. The front
  // is dropped once at least half of the vector was handed out.
  std::vector<char> buffer;
  size_t taken = 0;
  size_t unread() const { return buffer.size() - taken; }
  size_t limit = 0;     // pause the transfer when this many bytes are unread
  bool paused = false;  // the write callback paused the transfer

  // What receive() answers besides the count it took: the transfer is
  // paused (the bytes are offered again once it goes on), or refused (the
  // transfer ends as aborted, or out of memory).
  static constexpr size_t kPauseTransfer = 0x10000001;
  static constexpr size_t kRefuseBytes = 268435456;
  // The write callback's part: takes `bytes` received into the buffer, or
  // pauses the transfer when `limit` bytes wait unread already.
  size_t receive(const char* data, size_t bytes);
  // A read's part: hands out up to `length` unread bytes; their count.
  size_t take(void* out, size_t length);
  proxy_settings proxy;
  std::mutex lock;
  std::mutex wake_lock;  // lets abort wake a waiting read without the connection's lock
};

class CurlDQNetConnPool {
 public:
  std::map<int32_t, std::unique_ptr<CurlDQNetConn>> ConnPool;
  int32_t last_handle = 0;
  int32_t first_handle = 1;
  std::mutex lock;
};

class CurlDQNet final : public IDQNet {
 public:
  explicit CurlDQNet(const DQNetTimings& timings = DQNetTimings());
  ~CurlDQNet();
  CurlDQNet(const CurlDQNet&) = delete;
  CurlDQNet& operator=(const CurlDQNet&) = delete;

  DQNET_HANDLE open() override;
  int32_t get_url(DQNET_HANDLE handle, const char* url) override;
  int32_t read(DQNET_HANDLE handle, void* buffer, size_t length, size_t* count) override;
  void abort(DQNET_HANDLE handle) override;
  void close(DQNET_HANDLE handle) override;

  // Installed by proxy discovery before transfers start; null: every
  // transfer goes direct (also past the environment's proxy variables).
  std::atomic<proxy_callback_t> proxy_callback{nullptr};

  const DQNetTimings& timings() const { return timings_; }
  // Bytes received on the handle that no read has taken yet (tests).
  size_t buffered(DQNET_HANDLE handle);

 private:
  // The valid connection of a handle, looked up under the pool's lock; when
  // `abort` is set, it is marked aborted under that lock too.
  CurlDQNetConn* find(DQNET_HANDLE handle, bool abort = false);
  // Asks the proxy callback about `url`: 0 with a usable proxy in *out, else
  // 105 with *out cleared.
  int32_t find_proxy_for_url(const char* url, proxy_settings* out);
  static void wake(CurlDQNetConn* conn);
  // Drives the transfer until `length` bytes are unread or it ends: 0, or
  // the failure (also kept for later reads).
  int32_t fill(CurlDQNetConn* conn, size_t length);

  CurlDQNetConnPool pool;
  DQNetTimings timings_;
};

// Creates the process's network interface (libcurl is started with it).
IDQNet* DQNetCurlInstanceCreate(const DQNetTimings& timings = DQNetTimings());
// Destroys an object made by DQNetCurlInstanceCreate; does nothing for null or
// for any other implementation.
void DQNetCurlInstanceDelete(IDQNet* net);
