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
  // No transfer runs longer than this, however steadily bytes come: a
  // server that sends an endless body above the low-speed limit is given up
  // here (the default lets a slow line bring a few megabytes). 0: no limit.
  // The plug-in takes it from the environment (DQNetTimingsFromEnvironment).
  static constexpr long kDefaultTransferLimitSec = 120;
  long transferLimitSec = kDefaultTransferLimitSec;
  // A reply that announces a longer body than this fails at once, before its
  // body is received (a download would fail at its size bound anyway,
  // later). 0: no bound.
  int64_t maxBodyBytes = 0;
  // No transfer runs past this moment (the caller's own deadline, such as a
  // tool's --timeout): a transfer still running then fails as timed out, and
  // one started later fails at once. The latest moment: no such deadline.
  std::chrono::steady_clock::time_point transfersEnd = std::chrono::steady_clock::time_point::max();
  // Redirects are followed up to this many, not without limit: a server
  // that redirects in a loop would otherwise be asked again and again until
  // the transfer limit (for ever with no limit), and the too-many-redirects
  // failure (102) could never be reported.
  long maxRedirects = 20;
  unsigned pacFetchMs = 30000;  // proxy discovery's fetch of the auto-configuration script
  // Bytes received ahead of the reads: past this (or past the length of the
  // read in progress, if larger) the transfer is paused until reads take them.
  size_t bufferMax = 1 << 20;
};

// The environment variable that sets transferLimitSec: whole seconds, 1 to
// 86400; another value leaves the default.
constexpr const char* kDownloadSecondsVariable = "ORVANDEL_DOWNLOAD_SECONDS";
// The default timings with the transfer limit the environment names.
DQNetTimings DQNetTimingsFromEnvironment();
// transferLimitSec for the variable's text (null when unset); the default
// when the text is not a whole number of seconds in range.
long DownloadSecondsFor(const char* text);

// Why the last transfer that failed in a read on the calling thread failed,
// as far as the network interface knows it. A get_url on the thread clears
// it. The HTTP file layer reports only a code; a caller on the same thread
// asks here for the reason to show the user.
struct DQNetFailure {
  int32_t code = 0;          // the read's result; 0: no transfer failed since the last get_url
  long httpStatus = 0;       // the server's HTTP status of 400 or more; 0 when none
  bool overLimit = false;    // the transfer ran past its time limit (transferLimitSec)
  long limitSec = 0;         // that limit; 0 when the caller's end (transfersEnd) came first
  bool tooSlow = false;      // the server sent less than the low-speed limit for its time
  long lowSpeedLimit = 0;    // that rule
  long lowSpeedTimeSec = 0;
  bool tooLarge = false;     // the reply announced more than maxBodyBytes
  int64_t maxBodyBytes = 0;
};
DQNetFailure DQNetLastFailure();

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
  std::chrono::steady_clock::time_point started;  // of the current transfer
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
  // The current transfer was started again past a proxy that took no
  // connection.
  bool proxy_retried = false;
  std::mutex lock;
  std::mutex wake_lock;  // lets abort wake a waiting read without the connection's lock
};

class CurlDQNetConnPool {
 public:
  std::map<int32_t, std::unique_ptr<CurlDQNetConn>> ConnPool;
  int32_t last_handle = 0;
  int32_t first_handle = 1;
  // Connections taken out of the map by destroy; freed with the pool.
  std::vector<std::unique_ptr<CurlDQNetConn>> retired;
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
  // Told, by proxy discovery's choice, of a proxy that took no connection;
  // the transfer then asks proxy_callback again and, given another way
  // (the answer's next entry), starts once more that way. Null: the
  // failure stands.
  using proxy_failed_callback_t = void (*)(const char* host, long port);
  std::atomic<proxy_failed_callback_t> proxy_failed_callback{nullptr};

  // Takes a closed handle's connection object out of the map (a handle that
  // is still open stays as it is). Nothing in the system calls it.
  void destroy(DQNET_HANDLE handle);

  const DQNetTimings& timings() const { return timings_; }
  // Bytes received on the handle that no read has taken yet (tests).
  size_t buffered(DQNET_HANDLE handle);
  // The connection objects in the map (tests).
  size_t connections();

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
  // Sets the easy handle's proxy options for conn->url from the proxy
  // callback's answer (kept in conn->proxy); false when an option fails.
  bool apply_proxy(CurlDQNetConn* conn);
  // After a transfer that could not connect through its proxy, before any
  // byte came: tells proxy discovery and starts the transfer again when it
  // names another way. True when it runs again.
  bool retry_past_proxy(CurlDQNetConn* conn);
  // Notes on the calling thread why the transfer failed with `code`.
  void note_failure(CurlDQNetConn* conn, int32_t code, int curlResult);

  CurlDQNetConnPool pool;
  DQNetTimings timings_;
};

// Creates the process's network interface (libcurl is started with it).
IDQNet* DQNetCurlInstanceCreate(const DQNetTimings& timings = DQNetTimings());
// Destroys an object made by DQNetCurlInstanceCreate; does nothing for null or
// for any other implementation.
void DQNetCurlInstanceDelete(IDQNet* net);
// An entry of the HTTP layer of other platforms; does nothing.
void EasyCurl4HTCPlug();
