#include "app/net/CurlDQNet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kInitialBuffer = 0x8000;
constexpr const char* kUserAgent = "bv-mac/1.0";
// A URL from a page or a project, or a redirect a server sends, must not
// reach the user's own files (file://) or other services: transfers speak
// HTTP and HTTPS only.
constexpr const char* kAllowedProtocols = "http,https";

int32_t CodeForMultiResult(CURLMcode code) {
  switch (code) {
    case CURLM_OUT_OF_MEMORY:
      return DQNET_NO_MEMORY;
    case CURLM_BAD_HANDLE:
    case CURLM_BAD_EASY_HANDLE:
    case CURLM_INTERNAL_ERROR:
    case CURLM_BAD_SOCKET:
    case CURLM_UNKNOWN_OPTION:
      return DQNET_SETUP_FAILED;
    default:
      return DQNET_FAILED;
  }
}

int32_t CodeForCurlResult(CURLcode code) {
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
      return DQNET_ABORTED;
    case CURLE_FAILED_INIT:
    case CURLE_FUNCTION_NOT_FOUND:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_INTERFACE_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return DQNET_SETUP_FAILED;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_BAD_DOWNLOAD_RESUME:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return DQNET_UNREACHABLE;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return DQNET_BAD_URL;
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return DQNET_NOT_FOUND;
    case CURLE_GOT_NOTHING:
      return DQNET_NOTHING;
    case CURLE_OUT_OF_MEMORY:
      return DQNET_NO_MEMORY;
    case CURLE_LOGIN_DENIED:
      return DQNET_LOGIN_DENIED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:  // also the former CURLE_SSL_CACERT
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return DQNET_SECURE_FAILED;
    default:
      return DQNET_FAILED;
  }
}

// The whole transfer's limit for libcurl: the transfer limit, or the
// milliseconds left until the caller's end when that comes sooner (at least
// 1: 0 would mean none); 0 when there is neither.
long TransferMs(const DQNetTimings& timings) {
  long long ms = timings.transferLimitSec > 0 ? static_cast<long long>(timings.transferLimitSec) * 1000 : 0;
  if (timings.transfersEnd != std::chrono::steady_clock::time_point::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timings.transfersEnd -
                                                                            std::chrono::steady_clock::now());
    const long long until = std::max<long long>(left.count(), 1);
    ms = ms == 0 ? until : std::min(ms, until);
  }
  return static_cast<long>(std::min<long long>(ms, LONG_MAX));
}

// The failure last noted on this thread (see DQNetLastFailure).
thread_local DQNetFailure t_lastFailure;

// The longest transfer limit the environment may set: a day.
constexpr long kMaxDownloadSeconds = 86400;

// Called by libcurl from within read() (the connection's lock is held) with
// the bytes it received.
size_t WriteCallback(char* data, size_t size, size_t nmemb, void* userdata) {
  return static_cast<CurlDQNetConn*>(userdata)->receive(data, size * nmemb);
}

static_assert(CurlDQNetConn::kPauseTransfer == CURL_WRITEFUNC_PAUSE, "the pause answer is libcurl's");

}  // namespace

long DownloadSecondsFor(const char* text) {
  if (text == nullptr || *text == '\0') return DQNetTimings::kDefaultTransferLimitSec;
  errno = 0;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || seconds < 1 || seconds > kMaxDownloadSeconds)
    return DQNetTimings::kDefaultTransferLimitSec;
  return seconds;
}

DQNetTimings DQNetTimingsFromEnvironment() {
  DQNetTimings timings;
  timings.transferLimitSec = DownloadSecondsFor(std::getenv(kDownloadSecondsVariable));
  return timings;
}

DQNetFailure DQNetLastFailure() { return t_lastFailure; }

size_t CurlDQNetConn::receive(const char* data, size_t bytes) {
  // A count different from the bytes offered makes libcurl end the transfer
  // with its write error, which read() reports as an abort.
  if (aborted.load()) return kRefuseBytes;
  if (bytes == 0) return 0;
  // Enough is waiting for the reads: libcurl keeps these bytes and stops
  // receiving until read() lets the transfer go on.
  if (unread() >= limit) {
    paused = true;
    return kPauseTransfer;
  }
  if (taken > 0 && taken >= unread()) {
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(taken));
    taken = 0;
  }
  try {
    buffer.insert(buffer.end(), data, data + bytes);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
    return kRefuseBytes;
  }
  return bytes;
}

size_t CurlDQNetConn::take(void* out, size_t length) {
  const size_t n = std::min(unread(), length);
  if (n > 0) std::memcpy(out, buffer.data() + taken, n);
  taken += n;
  if (taken == buffer.size()) {
    buffer.clear();
    taken = 0;
  }
  return n;
}

void CurlDQNetConn::make_valid(int32_t number) {
  handle = number;
  url.clear();
  buffer.clear();
  buffer.reserve(kInitialBuffer);
  taken = 0;
  paused = false;
  proxy.clear();
  valid.store(true);
}

CurlDQNet::CurlDQNet(const DQNetTimings& timings) : timings_(timings) {
  curl_global_init(CURL_GLOBAL_ALL);
}

CurlDQNet::~CurlDQNet() {
  int32_t first, last;
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    first = pool.first_handle;
    last = pool.last_handle;
  }
  for (int32_t h = first; h <= last; ++h) close(h);
  curl_global_cleanup();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.ConnPool.clear();
  pool.retired.clear();
}

CurlDQNetConn* CurlDQNet::find(DQNET_HANDLE handle, bool abort) {
  if (handle <= 0 || handle > INT32_MAX) return nullptr;
  std::lock_guard<std::mutex> guard(pool.lock);
  auto it = pool.ConnPool.find(static_cast<int32_t>(handle));
  if (it == pool.ConnPool.end() || !it->second->valid.load()) return nullptr;
  if (abort) it->second->aborted.store(true);
  // Connection objects live until the network object is destroyed, so the
  // pointer stays good after the pool's lock is released.
  return it->second.get();
}

void CurlDQNet::wake(CurlDQNetConn* conn) {
  std::lock_guard<std::mutex> guard(conn->wake_lock);
  if (conn->multi) curl_multi_wakeup(conn->multi);
}

DQNET_HANDLE CurlDQNet::open() {
  std::unique_ptr<CurlDQNetConn> conn(new (std::nothrow) CurlDQNetConn);
  if (!conn) return 0;
  // The libcurl handles are made before the handle is published, so no other
  // thread can reach a half-made connection. A failed creation shows as 101
  // from the next get_url.
  conn->easy = curl_easy_init();
  conn->multi = curl_multi_init();
  conn->done = true;
  conn->aborted.store(false);
  conn->running = false;
  std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.last_handle == INT32_MAX) {
    if (conn->easy) curl_easy_cleanup(conn->easy);
    if (conn->multi) curl_multi_cleanup(conn->multi);
    return 0;
  }
  int32_t number = pool.last_handle + 1;
  try {
    conn->make_valid(number);
    pool.ConnPool[number] = std::move(conn);
  } catch (const std::bad_alloc&) {
    if (conn) {
      if (conn->easy) curl_easy_cleanup(conn->easy);
      if (conn->multi) curl_multi_cleanup(conn->multi);
    }
    return 0;
  }
  pool.last_handle = number;
  return number;
}

int32_t CurlDQNet::find_proxy_for_url(const char* url, proxy_settings* out) {
  if (!out) return DQNET_NULL_ARGUMENT;
  proxy_callback_t callback = proxy_callback.load();
  if (callback && callback(url, out) == 0 &&
      (out->type == PROXY_TYPE_HTTP || out->type == PROXY_TYPE_SOCKS4 || out->type == PROXY_TYPE_SOCKS5) &&
      out->host[0] != '\0' && out->port > 0) {
    return DQNET_OK;
  }
  out->clear();
  return DQNET_NOTHING;
}

bool CurlDQNet::apply_proxy(CurlDQNetConn* conn) {
  CURL* easy = conn->easy;
  conn->proxy.clear();
  // The proxy decision is made by proxy discovery alone: the environment's
  // no_proxy must not override it.
  bool ok = curl_easy_setopt(easy, CURLOPT_NOPROXY, "") == CURLE_OK;
  if (find_proxy_for_url(conn->url.c_str(), &conn->proxy) == DQNET_OK) {
    ok &= curl_easy_setopt(easy, CURLOPT_PROXY, conn->proxy.host) == CURLE_OK;
    ok &= curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(conn->proxy.port)) == CURLE_OK;
    ok &= curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(conn->proxy.type)) == CURLE_OK;
  } else {
    // Direct, said explicitly: libcurl would otherwise take a proxy from the
    // environment's http_proxy and the like on its own.
    ok &= curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK;
    ok &= curl_easy_setopt(easy, CURLOPT_PROXYPORT, 0L) == CURLE_OK;
    ok &= curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)) == CURLE_OK;
  }
  ok &= curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD, conn->proxy.auth[0] ? conn->proxy.auth : nullptr) ==
        CURLE_OK;
  return ok;
}

bool CurlDQNet::retry_past_proxy(CurlDQNetConn* conn) {
  proxy_failed_callback_t failed = proxy_failed_callback.load();
  if (!failed || conn->proxy_retried || conn->proxy.host[0] == '\0' || !conn->buffer.empty() || conn->taken != 0)
    return false;
  conn->proxy_retried = true;
  const proxy_settings old = conn->proxy;
  failed(old.host, old.port);
  curl_multi_remove_handle(conn->multi, conn->easy);
  if (!apply_proxy(conn)) return false;
  // The same proxy again (a fixed one, or the answer's last entry): the
  // failure stands.
  if (std::strcmp(conn->proxy.host, old.host) == 0 && conn->proxy.port == old.port) return false;
  if (curl_multi_add_handle(conn->multi, conn->easy) != CURLM_OK) return false;
  conn->running = true;
  conn->error = 0;
  return true;
}

int32_t CurlDQNet::get_url(DQNET_HANDLE handle, const char* url) {
  if (!url) return DQNET_NULL_ARGUMENT;
  CurlDQNetConn* conn = find(handle);
  if (!conn) return DQNET_BAD_HANDLE;
  std::lock_guard<std::mutex> guard(conn->lock);
  if (!conn->valid.load()) return DQNET_BAD_HANDLE;
  if (!conn->easy || !conn->multi) return DQNET_SETUP_FAILED;

  try {
    conn->url = url;
  } catch (const std::bad_alloc&) {
    return DQNET_NO_MEMORY;
  }
  // The easy handle keeps its live server connection and its cookies from
  // one transfer to the next. It is not reset (libcurl's reset loses the
  // cookie engine's file list, which then leaks); instead every option a
  // transfer uses is set afresh below, so nothing of an earlier transfer's
  // options is left.
  if (conn->paused) {
    // What the paused transfer still holds is refused, not delivered.
    const bool aborted = conn->aborted.exchange(true);
    curl_easy_pause(conn->easy, CURLPAUSE_CONT);
    conn->aborted.store(aborted);
    conn->paused = false;
  }
  curl_multi_remove_handle(conn->multi, conn->easy);
  // Bytes an aborted or failed transfer left behind are not part of this one.
  conn->buffer.clear();
  conn->taken = 0;
  conn->limit = timings_.bufferMax;
  conn->error = 0;
  conn->out_of_memory = false;
  conn->started = std::chrono::steady_clock::now();
  t_lastFailure = DQNetFailure();

  CURL* easy = conn->easy;
  bool ok = curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_URL, conn->url.c_str()) == CURLE_OK;

  conn->proxy_retried = false;
  ok &= apply_proxy(conn);

  ok &= curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_MAXREDIRS, timings_.maxRedirects) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timings_.connectTimeoutSec) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, timings_.lowSpeedLimit) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timings_.lowSpeedTimeSec) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TransferMs(timings_)) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::max<int64_t>(
                                                              timings_.maxBodyBytes, 0))) == CURLE_OK;
  // The cookie engine, on with no file, is started once per easy handle.
  if (!conn->cookies_on) {
    ok &= curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "") == CURLE_OK;
    conn->cookies_on = ok;
  }
  ok &= curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback) == CURLE_OK;
  ok &= curl_easy_setopt(easy, CURLOPT_WRITEDATA, conn) == CURLE_OK;
  if (!ok) return DQNET_SETUP_FAILED;

  CURLMcode added = curl_multi_add_handle(conn->multi, easy);
  if (added != CURLM_OK) return CodeForMultiResult(added) == DQNET_NO_MEMORY ? DQNET_NO_MEMORY
                                                                               : DQNET_SETUP_FAILED;
  conn->done = false;
  conn->aborted.store(false);
  conn->running = true;
  return DQNET_OK;
}

int32_t CurlDQNet::read(DQNET_HANDLE handle, void* buffer, size_t length, size_t* count) {
  if (count) *count = 0;
  if (!buffer || !count) return DQNET_NULL_ARGUMENT;
  CurlDQNetConn* conn = find(handle);
  if (!conn) return DQNET_BAD_HANDLE;
  std::lock_guard<std::mutex> guard(conn->lock);
  if (!conn->valid.load()) return DQNET_BAD_HANDLE;
  if (conn->done) return DQNET_END;
  if (conn->aborted.load()) return DQNET_ABORTED;
  if (conn->error != 0) return conn->error;

  // Bytes already received are handed out first: the transfer is driven
  // only when they do not cover the read.
  if (conn->running && conn->unread() < length) {
    int32_t failure = fill(conn, length);
    if (failure != 0) return failure;
  }

  *count = conn->take(buffer, length);
  if (!conn->running && conn->unread() == 0) conn->done = true;
  return conn->done ? DQNET_END : DQNET_OK;
}

int32_t CurlDQNet::fill(CurlDQNetConn* conn, size_t length) {
  conn->limit = std::max(timings_.bufferMax, length);
  if (conn->paused) {
    // May deliver the held bytes at once, through the write callback.
    conn->paused = false;
    curl_easy_pause(conn->easy, CURLPAUSE_CONT);
  }
  auto drive = [conn](int* still) {
    CURLMcode mc;
    do {
      mc = curl_multi_perform(conn->multi, still);
    } while (mc == CURLM_CALL_MULTI_PERFORM);
    return mc;
  };
  int still = 0;
  CURLMcode mc = drive(&still);
  while (still > 0 && mc == CURLM_OK && conn->unread() < length) {
    // One wait step: data, the step's end or an abort's wake-up, whichever
    // comes first. An abort ends the read here, also on a stalled server.
    if (conn->aborted.load()) return DQNET_ABORTED;
    int ready = 0;
    CURLMcode waited = curl_multi_poll(conn->multi, nullptr, 0, timings_.waitStepMs, &ready);
    if (waited != CURLM_OK) {
      conn->running = false;
      conn->error = DQNET_SETUP_FAILED;
      return conn->error;
    }
    if (conn->aborted.load()) return DQNET_ABORTED;
    mc = drive(&still);
  }
  conn->running = still > 0;
  if (mc != CURLM_OK) {
    conn->running = false;
    conn->error = CodeForMultiResult(mc);
    return conn->error;
  }
  if (conn->running) return 0;
  int left = 0;
  int32_t failure = 0;
  CURLcode result = CURLE_OK;
  while (CURLMsg* msg = curl_multi_info_read(conn->multi, &left)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == conn->easy && msg->data.result != CURLE_OK && failure == 0) {
      result = msg->data.result;
      failure = conn->out_of_memory ? DQNET_NO_MEMORY : CodeForCurlResult(result);
    }
  }
  // A proxy remembered as alive may have gone since: the transfer goes the
  // answer's next way instead of failing while that way is open.
  if ((result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_PROXY) && retry_past_proxy(conn))
    return fill(conn, length);
  if (failure != 0) note_failure(conn, failure, result);
  // Later reads repeat the failure instead of reporting a clean end.
  conn->error = failure;
  return failure;
}

void CurlDQNet::note_failure(CurlDQNetConn* conn, int32_t code, int curlResult) {
  DQNetFailure failure;
  failure.code = code;
  switch (static_cast<CURLcode>(curlResult)) {
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      if (curl_easy_getinfo(conn->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) failure.httpStatus = status;
      break;
    }
    case CURLE_OPERATION_TIMEDOUT: {
      // libcurl gives one code for its three time rules: a transfer that
      // never connected met the connection limit (reported as unreachable);
      // one that ran for its whole limit, or to the caller's end, met the
      // overall limit; any other met the low-speed rule.
      curl_off_t connected = 0;
      if (curl_easy_getinfo(conn->easy, CURLINFO_CONNECT_TIME_T, &connected) != CURLE_OK || connected <= 0) break;
      const auto now = std::chrono::steady_clock::now();
      const bool limitPassed = timings_.transferLimitSec > 0 &&
                               now - conn->started >= std::chrono::seconds(timings_.transferLimitSec) -
                                                          std::chrono::milliseconds(timings_.waitStepMs);
      if (limitPassed || now >= timings_.transfersEnd) {
        failure.overLimit = true;
        failure.limitSec = limitPassed ? timings_.transferLimitSec : 0;  // 0: the caller's end came first
      } else {
        failure.tooSlow = true;
        failure.lowSpeedLimit = timings_.lowSpeedLimit;
        failure.lowSpeedTimeSec = timings_.lowSpeedTimeSec;
      }
      break;
    }
    case CURLE_FILESIZE_EXCEEDED:
      failure.tooLarge = true;
      failure.maxBodyBytes = timings_.maxBodyBytes;
      break;
    default: break;
  }
  t_lastFailure = failure;
}

size_t CurlDQNet::buffered(DQNET_HANDLE handle) {
  CurlDQNetConn* conn = find(handle);
  if (!conn) return 0;
  std::lock_guard<std::mutex> guard(conn->lock);
  return conn->unread();
}

void CurlDQNet::destroy(DQNET_HANDLE handle) {
  if (handle <= 0 || handle > INT32_MAX) return;
  std::lock_guard<std::mutex> guard(pool.lock);
  auto it = pool.ConnPool.find(static_cast<int32_t>(handle));
  if (it == pool.ConnPool.end()) return;
  // An open connection is left alone: its libcurl handles would never be
  // freed, and a read waiting on it would wake in a freed object.
  if (it->second->valid.load()) return;
  // A call that looked the handle up before it was closed may still hold the
  // object, so it is kept until the network object goes rather than freed now.
  pool.retired.push_back(std::move(it->second));
  pool.ConnPool.erase(it);
}

size_t CurlDQNet::connections() {
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.ConnPool.size();
}

void CurlDQNet::abort(DQNET_HANDLE handle) {
  CurlDQNetConn* conn = find(handle, /*abort=*/true);
  if (!conn) return;
  wake(conn);
  // Waits until a read or get_url in progress on the handle has returned.
  std::lock_guard<std::mutex> guard(conn->lock);
}

void CurlDQNet::close(DQNET_HANDLE handle) {
  CurlDQNetConn* conn = find(handle, /*abort=*/true);
  if (!conn) return;
  wake(conn);
  std::lock_guard<std::mutex> guard(conn->lock);
  if (!conn->valid.load()) return;
  if (conn->easy && conn->multi) curl_multi_remove_handle(conn->multi, conn->easy);
  if (conn->easy) curl_easy_cleanup(conn->easy);
  conn->easy = nullptr;
  {
    std::lock_guard<std::mutex> wake_guard(conn->wake_lock);
    if (conn->multi) curl_multi_cleanup(conn->multi);
    conn->multi = nullptr;
  }
  conn->valid.store(false);
  conn->handle = -1;
  conn->running = false;
  conn->done = true;
  conn->url.clear();
  conn->url.shrink_to_fit();
  std::vector<char>().swap(conn->buffer);
  conn->taken = 0;
  conn->paused = false;
  conn->proxy.clear();
}

IDQNet* DQNetCurlInstanceCreate(const DQNetTimings& timings) {
  return new (std::nothrow) CurlDQNet(timings);
}

void DQNetCurlInstanceDelete(IDQNet* net) {
  if (auto* curl = dynamic_cast<CurlDQNet*>(net)) delete curl;
}

void EasyCurl4HTCPlug() {}
