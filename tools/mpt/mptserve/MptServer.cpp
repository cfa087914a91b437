#include "tools/mpt/mptserve/MptServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

constexpr size_t kMaxRequestHead = 64 * 1024;
// The lingering close: how long, and how many bytes, a connection that ends
// still reads and drops what its client sends.
constexpr int kLingerMs = 1000;
constexpr size_t kLingerBytes = 256 * 1024;
// A GET has no body; one a client sends anyway is skipped up to this size.
constexpr unsigned long long kMaxRequestBody = 64 * 1024;
// Back-off of the accept loop when the process is out of descriptors or
// memory: from the first wait, doubled up to the last.
constexpr int kFirstBackOffMs = 10;
constexpr int kLastBackOffMs = 1000;
// How often a full accept loop, with a client waiting and no connection it
// may close, looks again at the latest.
constexpr auto kLookAgain = std::chrono::milliseconds(50);
// A connection is closed to make room only once it has waited for its client
// this long: a moment's wait (a client between connecting and sending its
// request, or between a reply and its next request) holds no slot.
constexpr auto kHeldAfter = std::chrono::milliseconds(100);
// With none waited for, a connection whose client has sent at least this
// many requests on end without waiting for the replies goes (the one that
// has sent the most): a client that never reads looks like this until its
// replies fill the connection.
constexpr int kPipelined = 2;

// Errors of accept4 after which the loop waits and tries again: a resource
// that a closing connection gives back, or a failure of one connection only.
bool IsResourceError(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }
bool IsConnectionError(int error) {
  return error == EINTR || error == ECONNABORTED || error == EPROTO || error == EPERM || error == ENETDOWN ||
         error == ENOPROTOOPT || error == EHOSTDOWN || error == ENONET || error == EHOSTUNREACH ||
         error == EOPNOTSUPP || error == ENETUNREACH || error == EAGAIN;
}

// Waits up to timeoutMs for bytes from fd and receives them: the count, 0 at
// the end, -1 on an error or when nothing came in time.
ssize_t RecvWithin(int fd, char* buffer, size_t size, int timeoutMs) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    const ssize_t n = recv(fd, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Whether bytes from the client wait in fd to be read.
bool Unread(int fd) {
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

// The milliseconds from now until `end`, at most `most`, at least 0.
int MsUntil(std::chrono::steady_clock::time_point end, int most) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return int(std::clamp<long long>(left.count(), 0, most));
}

// A Content-Length: decimal digits only (blanks after them allowed), at
// most kMaxRequestBody. false for a sign, another character or a larger
// number.
bool ParseContentLength(const std::string& text, size_t* length) {
  unsigned long long value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + unsigned(text[i] - '0');
    if (value > kMaxRequestBody) return false;
  }
  if (i == 0) return false;
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return false;
  *length = size_t(value);
  return true;
}

bool SendAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 405:
      return "Method Not Allowed";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Not Found";
  }
}

// The value of a header line (case-insensitive name), or "".
std::string HeaderValue(const std::string& head, const char* name) {
  const size_t n = std::strlen(name);
  size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const size_t start = at + 2;
    const size_t end = head.find("\r\n", start);
    const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.size() > n && strncasecmp(line.c_str(), name, n) == 0 && line[n] == ':') {
      size_t v = n + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      return line.substr(v);
    }
    at = end;
  }
  return std::string();
}

// A request target as one line of the log, as the client sent it but for
// the bytes that could break the line (controls, blanks, non-ASCII): %XX.
std::string LogText(const std::string& text) {
  std::string out;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

CMptServer::~CMptServer() { Stop(); }

std::string CMptServer::HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

bool CMptServer::Start(const MptServeOptions& options, std::string* error) {
  struct stat st {};
  if (stat(options.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = "not a folder: " + options.dir;
    return false;
  }
  if (options.port < 0 || options.port > 65535) {
    if (error) *error = "bad port";
    return false;
  }
  if (!options.logPath.empty()) {
    m_log = open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_log < 0) {
      if (error) *error = "cannot write the log " + options.logPath + ": " + std::strerror(errno);
      return false;
    }
  }
  m_handler.reset(new CMptServeHandler(options));
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    if (m_log >= 0) close(m_log);
    m_log = -1;
    return false;
  }
  const int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(options.port));
  socklen_t length = sizeof(addr);
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(m_listen, 64) != 0 ||
      getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    const int failure = errno;
    if (m_log >= 0) close(m_log);
    m_log = -1;
    const std::string port = std::to_string(options.port);
    if (error)
      *error = "cannot listen on 127.0.0.1:" + port + ": " +
               (failure == EADDRINUSE ? "port " + port + " is in use by another program" : std::strerror(failure));
    close(m_listen);
    m_listen = -1;
    return false;
  }
  m_port = ntohs(addr.sin_port);
  m_stopping = false;
  m_acceptor = std::thread([this] { AcceptLoop(); });
  return true;
}

void CMptServer::Stop() {
  if (m_listen < 0 && !m_acceptor.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();  // an accept loop waiting for a free slot or backing off
  if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  std::list<std::unique_ptr<Connection>> threads;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (int fd : m_open) shutdown(fd, SHUT_RDWR);
    threads.swap(m_threads);
  }
  m_wake.notify_all();
  for (auto& c : threads)
    if (c->thread.joinable()) c->thread.join();
  if (m_listen >= 0) close(m_listen);
  m_listen = -1;
  if (m_log >= 0) close(m_log);
  m_log = -1;
}

void CMptServer::ReapFinished() {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_threads.begin(); it != m_threads.end();) {
      if ((*it)->done) {
        finished.push_back(std::move(*it));
        it = m_threads.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) c->thread.join();
}

void CMptServer::AcceptLoop() {
  int backOffMs = kFirstBackOffMs;
  while (WaitForSlot()) {
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (m_stopping) break;
      if (IsConnectionError(error)) continue;
      if (!IsResourceError(error)) break;  // the listening socket is gone
      // Out of descriptors or memory: what a closing connection frees lets a
      // later try succeed, so the loop waits and tries again.
      ++m_backOffs;
      if (!BackOff(backOffMs)) break;
      backOffMs = std::min(backOffMs * 2, kLastBackOffMs);
      continue;
    }
    backOffMs = kFirstBackOffMs;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // A client that stops taking a reply is idle too: the send gives up.
    const int idleMs = std::max(1, m_handler->Options().idleTimeoutMs);
    const timeval idle{idleMs / 1000, (idleMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof(idle));
    ReapFinished();
    ++m_connections;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopping) {
      close(fd);
      break;
    }
    m_open.insert(fd);
    auto connection = std::make_unique<Connection>();
    Connection* self = connection.get();
    self->fd = fd;
    self->waitSince.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    m_threads.push_back(std::move(connection));
    try {
      self->thread = std::thread([this, fd, self] { Serve(fd, self); });
    } catch (const std::system_error&) {
      // No thread for it: the connection is refused, the server goes on.
      m_threads.pop_back();
      m_open.erase(fd);
      close(fd);
    }
  }
}

bool CMptServer::WaitForSlot() {
  const size_t most = size_t(std::max(1, m_handler->Options().maxConnections));
  ReapFinished();
  std::unique_lock<std::mutex> lock(m_lock);
  // Clients that trickle their requests, or never read the replies, would
  // otherwise hold every slot: when a new client waits to be let in, the
  // connection that has waited longest for its client goes. A full server
  // closes nobody while no one else wants in: the connection closed would
  // often be the one let in last, before its request could come.
  while (!m_stopping && m_open.size() >= most) {
    lock.unlock();
    const bool knocking = ClientWaits();
    lock.lock();
    if (m_stopping || m_open.size() < most || !knocking) continue;
    auto lookAgain = Clock::now() + kLookAgain;
    if (EvictOne(&lookAgain)) {
      // Its thread sees the shutdown at once, closes it and gives the slot back.
      m_wake.wait(lock, [&] { return m_stopping || m_open.size() < most; });
    } else {
      // Every connection is being answered, has a request to be read or
      // began to wait for its client a moment ago: each soon ends, or has
      // waited long enough to be closed. Only an end sends a sign, hence the
      // look again.
      m_wake.wait_until(lock, lookAgain, [&] { return m_stopping || m_open.size() < most; });
    }
  }
  return !m_stopping;
}

bool CMptServer::ClientWaits() {
  pollfd p{m_listen, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, -1);  // Stop's shutdown of the socket ends the wait
  while (ready < 0 && errno == EINTR);
  // A failure of poll itself counts as a client: the accept that follows
  // tells what became of the socket.
  return !m_stopping;
}

bool CMptServer::EvictOne(Clock::time_point* lookAgain) {
  Connection* oldest = nullptr;
  const Clock::time_point heldSince = Clock::now() - kHeldAfter;
  Connection* pipelined = nullptr;
  for (const auto& c : m_threads) {
    if (c->done || c->evicted || c->fd < 0) continue;
    if (c->unasked >= kPipelined && (pipelined == nullptr || c->unasked > pipelined->unasked)) pipelined = c.get();
    const Wait wait = c->wait.load(std::memory_order_acquire);
    if (wait == Wait::kBusy) continue;
    // A request already sent is not waited for: the server is behind.
    if (wait == Wait::kRequest && Unread(c->fd)) continue;
    if (oldest == nullptr || c->WaitSince() < oldest->WaitSince()) oldest = c.get();
  }
  if (oldest != nullptr && oldest->WaitSince() > heldSince) {
    *lookAgain = std::min(*lookAgain, oldest->WaitSince() + kHeldAfter);
    oldest = nullptr;
  }
  if (oldest == nullptr) oldest = pipelined;
  if (oldest == nullptr) return false;
  oldest->evicted = true;
  ++m_evicted;
  // Under the lock, while the descriptor is still the connection's: its
  // thread closes it only after giving it up under the lock, so the number
  // cannot have been given to a newer connection.
  shutdown(oldest->fd, SHUT_RDWR);
  return true;
}

void CMptServer::SetWaiting(Connection* self, Wait wait) {
  // A client that had to be waited for sent no request ahead of the replies.
  if (wait == Wait::kRequest && !Unread(self->fd)) self->unasked = 0;
  // Without the server's lock, which every connection would otherwise take
  // twice a request: the time is published by the wait stored after it. An
  // eviction that reads the wait before it changes sees an earlier state,
  // as it could under the lock a moment earlier.
  if (wait != Wait::kBusy) self->waitSince.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  self->wait.store(wait, std::memory_order_release);
}

bool CMptServer::SendReply(int fd, Connection* self, const std::string& reply) {
  // What the connection has room for goes at once, the reply still being
  // made; only once the client leaves no room does the server wait for it.
  size_t sent = 0;
  while (sent < reply.size()) {
    const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  if (sent == reply.size()) return true;
  SetWaiting(self, Wait::kRoom);
  return SendAll(fd, reply.data() + sent, reply.size() - sent);
}

bool CMptServer::BackOff(int ms) {
  ReapFinished();
  std::unique_lock<std::mutex> lock(m_lock);
  m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
  return !m_stopping;
}

bool CMptServer::Stall() {
  const int ms = m_handler->Options().delayMs;
  if (ms <= 0) return !m_stopping;
  std::unique_lock<std::mutex> lock(m_lock);
  m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
  return !m_stopping;
}

void CMptServer::Serve(int fd, Connection* self) {
  std::string pending;
  char chunk[4096];
  bool keep = true;
  const MptServeOptions& options = m_handler->Options();
  const int idleMs = std::max(1, options.idleTimeoutMs);
  const auto headTime = std::chrono::milliseconds(std::max(1, options.headTimeoutMs));
  const auto bodyTime = std::chrono::milliseconds(std::max(1, options.bodyTimeoutMs));
  while (keep && !m_stopping) {
    // Up to the head's first byte the idle time-out holds; from there the
    // whole head has its own deadline, however the bytes trickle in.
    auto headEnd = Clock::time_point::max();
    if (!pending.empty()) headEnd = Clock::now() + headTime;
    size_t end = pending.find("\r\n\r\n");
    if (end == std::string::npos) SetWaiting(self, Wait::kRequest);
    while (end == std::string::npos) {
      if (pending.size() > kMaxRequestHead) break;
      const int wait = headEnd == Clock::time_point::max() ? idleMs : MsUntil(headEnd, idleMs);
      if (wait <= 0) break;
      const ssize_t n = RecvWithin(fd, chunk, sizeof(chunk), wait);
      if (n <= 0) break;
      if (pending.empty()) headEnd = Clock::now() + headTime;
      pending.append(chunk, size_t(n));
      end = pending.find("\r\n\r\n");
    }
    if (end == std::string::npos) break;
    SetWaiting(self, Wait::kBusy);
    const std::string head = pending.substr(0, end + 2);
    pending.erase(0, end + 4);
    // A body in another framing would be read as the next request.
    if (!HeaderValue(head, "Transfer-Encoding").empty()) {
      SendReply(fd, self,
                "HTTP/1.1 501 Not Implemented\r\nCache-Control: no-store\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
      break;
    }
    // A GET has no body; a small one a client sends anyway is skipped,
    // within a deadline of its own. A length that is negative, not a
    // decimal number or too large is refused: there is no telling where
    // the next request would start.
    const std::string length = HeaderValue(head, "Content-Length");
    if (!length.empty()) {
      size_t skip = 0;
      if (!ParseContentLength(length, &skip)) {
        SendReply(fd, self,
                  "HTTP/1.1 400 Bad Request\r\nCache-Control: no-store\r\nContent-Length: 0\r\n"
                  "Connection: close\r\n\r\n");
        break;
      }
      const auto bodyEnd = Clock::now() + bodyTime;
      bool waiting = false;
      while (skip > 0) {
        if (!pending.empty()) {
          const size_t n = std::min(skip, pending.size());
          pending.erase(0, n);
          skip -= n;
          continue;
        }
        const int wait = MsUntil(bodyEnd, idleMs);
        if (wait <= 0) break;
        if (!waiting) SetWaiting(self, Wait::kRequest);  // for the rest of the body
        waiting = true;
        const ssize_t n = RecvWithin(fd, chunk, std::min(sizeof(chunk), skip), wait);
        if (n <= 0) break;
        skip -= size_t(n);
      }
      if (skip > 0) break;  // the announced body never came in time
      SetWaiting(self, Wait::kBusy);
    }

    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    std::string method = line.substr(0, sp1);
    std::string target = sp1 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
    keep = version == "HTTP/1.1" && strcasecmp(HeaderValue(head, "Connection").c_str(), "close") != 0;

    int status = 405;
    std::string body;
    std::string etag;
    if (method == "GET") status = m_handler->Answer(target, HeaderValue(head, "If-None-Match"), &body, &etag);
    if (m_log >= 0) {
      const std::string line =
          LogText(method) + " " + LogText(target) + " " + std::to_string(status) + " " + std::to_string(body.size()) + "\n";
      // One write per line, to a file opened for appending: lines of
      // connections served at once do not mix.
      if (write(m_log, line.data(), line.size()) < 0) {
        // A log that cannot be written does not stop the serving.
      }
    }
    if (!Stall()) break;

    const int every = m_handler->Options().dropEvery;
    const bool drop = every > 0 && (++m_replies % every) == 0;
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    // What a cache between the server and its clients may do with the reply:
    // keep a block or a database's header for the configured time, under
    // its validator; keep nothing else.
    if (!etag.empty()) {
      reply += "Cache-Control: public, max-age=" + std::to_string(m_handler->Options().maxAgeSeconds) + "\r\n";
      reply += "ETag: " + etag + "\r\n";
    } else {
      reply += "Cache-Control: no-store\r\n";
    }
    if (status != 304) {
      reply += "Content-Type: application/octet-stream\r\n";
      reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    reply += keep && !drop ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (drop) {
      ++m_dropped;
      reply.append(body, 0, body.size() / 2);
      SendReply(fd, self, reply);
      break;
    }
    reply += body;
    if (!SendReply(fd, self, reply)) break;
    ++self->unasked;
  }
  // A lingering close: the sending side is closed after the last reply,
  // then what the client still sends is read and dropped for a short while.
  // Closing with bytes unread would reset the connection, and the client
  // could lose replies it had not read yet (the 400 or 501 that ends a
  // connection among them), depending on timing alone.
  if (!m_stopping) {
    SetWaiting(self, Wait::kRequest);
    shutdown(fd, SHUT_WR);
    const auto lingerEnd = Clock::now() + std::chrono::milliseconds(std::min(idleMs, kLingerMs));
    size_t dropped = 0;
    while (dropped <= kLingerBytes) {
      const int wait = MsUntil(lingerEnd, idleMs);
      if (wait <= 0) break;
      const ssize_t n = RecvWithin(fd, chunk, sizeof(chunk), wait);
      if (n <= 0) break;
      dropped += size_t(n);
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open.erase(fd);
    self->fd = -1;  // no eviction reaches the number once it is closed
  }
  shutdown(fd, SHUT_RDWR);
  close(fd);
  self->done = true;
  m_wake.notify_all();  // a slot is free
}

size_t CMptServer::OpenConnections() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_open.size();
}
