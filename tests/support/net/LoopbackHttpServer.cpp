/*
 * One thread accepts connections and gives each its own thread, which reads requests in a loop,
 * records them, and either answers through a registered handler or forwards them to another
 * loopback server. A single mutex guards the handlers, the records, the flags and the set of open
 * sockets, while handlers and socket traffic run outside it. Stopping sets a flag, shuts the
 * sockets down to wake blocked threads, and then joins the accept thread before the connection
 * threads.
 */
#include "tests/support/net/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orvtest {
namespace {

constexpr size_t kMaxHead = 64 * 1024;
// Serve drops the connection without a reply when Content-Length is larger than this.
constexpr size_t kMaxBody = 16 * 1024 * 1024;

// The casts to unsigned char matter: std::tolower is undefined for negative values other than EOF,
// which a plain char above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Reads from fd until `pending` holds a whole request head; the head (without
// the blank line) goes to `head` and the rest stays in `pending`.
bool ReadHead(int fd, std::string& pending, std::string& head) {
  for (;;) {
    // The search covers all of pending each time because the blank line may be split between two
    // reads, "\r\n\r" and then "\n". A request already buffered behind the previous one is found
    // here without touching the socket.
    size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = pending.substr(0, end);
      pending.erase(0, end + 4);
      return true;
    }
    // Checked before each read, so a head can exceed the limit by up to one buffer.
    if (pending.size() > kMaxHead) return false;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

// A length of zero returns at once. Receiving then would block, as the client is already waiting
// for its reply.
bool ReadBody(int fd, std::string& pending, size_t length, std::string& body) {
  while (pending.size() < length) {
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
  body = pending.substr(0, length);
  pending.erase(0, length);
  return true;
}

// For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET" and the target "/a".
// The version is left for Serve to take from the head.
bool ParseHead(const std::string& head, HttpRequest& request) {
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine(head.data(), lineEnd == std::string::npos ? head.size() : lineEnd);
  size_t sp1 = requestLine.find(' ');
  if (sp1 == std::string_view::npos) return false;
  size_t sp2 = requestLine.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return false;
  request.method = std::string(requestLine.substr(0, sp1));
  request.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  if (request.method.empty() || request.target.empty()) return false;

  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t next = head.find("\r\n", pos);
    // ReadHead cut the head before its final line break, so the last header ends where the string
    // does; pos then moves past the end and the loop stops.
    if (next == std::string::npos) next = head.size();
    std::string_view line(head.data() + pos, next - pos);
    size_t colon = line.find(':');
    // A line without a colon is skipped and does not fail the request.
    if (colon != std::string_view::npos)
      request.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                   std::string(Trim(line.substr(colon + 1))));
    pos = next + 2;
  }

  std::string lowerTarget = Lower(request.target);
  if (lowerTarget.rfind("http://", 0) == 0 || lowerTarget.rfind("https://", 0) == 0) {
    request.absoluteForm = true;
    size_t hostStart = request.target.find("://") + 3;
    size_t slash = request.target.find('/', hostStart);
    request.host = request.target.substr(hostStart, slash == std::string::npos ? std::string::npos
                                                                                : slash - hostStart);
    request.path = slash == std::string::npos ? "/" : request.target.substr(slash);
  } else {
    request.path = request.target;
    request.host = request.Header("Host");
  }
  return true;
}

// HTTP/1.1 connections stay open unless a side says close, while HTTP/1.0 ones close unless the
// client asks for keep-alive.
bool WantsClose(const HttpRequest& request, std::string_view version) {
  std::string connection = Lower(request.Header("Connection"));
  if (connection.find("close") != std::string::npos) return true;
  return version == "HTTP/1.0" && connection.find("keep-alive") == std::string::npos;
}

std::string PathWithoutQuery(const std::string& path) {
  size_t q = path.find_first_of("?#");
  return q == std::string::npos ? path : path.substr(0, q);
}

}  // namespace

// An absent header and one with an empty value look the same here; HasHeader tells them apart.
std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualNoCase(key, name)) return value;
  return {};
}

bool HttpRequest::HasHeader(std::string_view name) const {
  for (const auto& header : headers)
    if (EqualNoCase(header.first, name)) return true;
  return false;
}

HttpResponse HttpResponse::Text(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", "text/plain");
  return r;
}

HttpResponse HttpResponse::Redirect(std::string location, int status) {
  HttpResponse r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

LoopbackHttpServer::LoopbackHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("loopback server: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  // Started last, once the socket is listening and the port is known; no thread exists yet if the
  // constructor throws.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

std::string LoopbackHttpServer::HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
std::string LoopbackHttpServer::Origin() const { return "http://" + HostPort(); }
std::string LoopbackHttpServer::Url(std::string_view path) const { return Origin() + std::string(path); }

void LoopbackHttpServer::ServeFile(const std::string& path, std::string body, std::string contentType) {
  // The handler owns the body and copies it into each reply, so the path can be fetched repeatedly
  // and from several connections at once.
  Handle(path, [body = std::move(body), contentType = std::move(contentType)](const HttpRequest&) {
    HttpResponse r;
    r.body = body;
    r.headers.emplace_back("Content-Type", contentType);
    return r;
  });
}

// Replaces an earlier handler of the same path, also while the server is running. The path must
// carry no query, since Dispatch strips it before the lookup.
void LoopbackHttpServer::Handle(const std::string& path, HttpHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_[path] = std::move(handler);
}

void LoopbackHttpServer::SetFallback(HttpHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  fallback_ = std::move(handler);
}

void LoopbackHttpServer::EnableProxy() {
  std::lock_guard<std::mutex> lock(mutex_);
  proxy_ = true;
}

// Returns a copy, so a test can walk it while connections add more.
std::vector<HttpRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t LoopbackHttpServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

size_t LoopbackHttpServer::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void LoopbackHttpServer::ReleaseStalls() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a reply between testing the flag and going to sleep cannot miss
    // the notification.
    stallsReleased_ = true;
  }
  stallCv_.notify_all();
}

void LoopbackHttpServer::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated call, such as the destructor's after an explicit Stop, ends here once the accept
    // thread has been joined.
    if (stopping_ && !acceptThread_.joinable()) return;
    stopping_ = true;
    // Wakes the accept call and every blocked receive.
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
    // Shut down but not closed: each descriptor belongs to the thread using it, which closes it
    // through CloseFd. Closing it here could let its number be reused under that thread.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  stallCv_.notify_all();
  // Only the accept thread adds to connThreads_, so after this join the list is final.
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The threads are moved out and joined without the mutex, because each one needs it in CloseFd
    // before it can finish.
    threads.swap(connThreads_);
  }
  for (auto& t : threads) t.join();
  // Closed only after the accept thread has ended, so accept4 cannot run on a reused number.
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

// Registers the forwarding socket so that Stop can wake a receive blocked on it. False means the
// server is stopping and the caller must close the descriptor itself.
bool LoopbackHttpServer::TrackFd(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  openFds_.insert(fd);
  return true;
}

// Removing and closing under one lock keeps Stop from shutting down a number that already belongs
// to another socket.
void LoopbackHttpServer::CloseFd(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  openFds_.erase(fd);
  ::close(fd);
}

void LoopbackHttpServer::AcceptLoop() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call, or a client that gave up before being accepted, does not end the
      // loop.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down
    }
    // The lock spans the check, the registration and the thread's start. A connection is therefore
    // either visible to Stop or closed here, with nothing in between.
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    openFds_.insert(fd);
    connThreads_.emplace_back([this, fd] { Serve(fd); });
  }
}

bool LoopbackHttpServer::SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer an
    // error return; otherwise SIGPIPE could kill the test process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

HttpResponse LoopbackHttpServer::Dispatch(const HttpRequest& request) {
  // Copied out under the mutex and called without it, so a handler may call the server's own
  // methods, and a slow one does not hold up other connections.
  HttpHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handlers_.find(PathWithoutQuery(request.path));
    if (it != handlers_.end()) handler = it->second;
    else handler = fallback_;
  }
  if (!handler) return HttpResponse::Text(404, "not found\n");
  return handler(request);
}

bool LoopbackHttpServer::SendResponse(int fd, const HttpRequest& request, const HttpResponse& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
  for (const auto& [key, value] : response.headers) head += key + ": " + value + "\r\n";
  // This is the full size even for a HEAD request or a stalled reply, so a client of a stalled
  // reply knows that more is due.
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  if (response.close) head += "Connection: close\r\n";
  head += "\r\n";
  if (!SendAll(fd, head)) return false;
  if (request.method == "HEAD") return true;

  std::string_view body = response.body;
  if (response.stallAfter) {
    // Clamped to the body: with stallAfter 10 and a body of 4 bytes, all 4 are sent and the reply
    // still waits. Zero sends the headers alone.
    size_t first = std::min(*response.stallAfter, body.size());
    if (!SendAll(fd, body.substr(0, first))) return false;
    body.remove_prefix(first);
    std::unique_lock<std::mutex> lock(mutex_);
    // Stopping abandons the rest of the body, while a release lets it go out. The lock ends with
    // this block, before the remaining bytes are sent.
    stallCv_.wait(lock, [this] { return stopping_ || stallsReleased_; });
    if (stopping_) return false;
  }
  return SendAll(fd, body);
}

// Sends the request on over a fresh connection and copies the raw reply back. The client's socket
// stays open here; Serve closes it afterwards.
void LoopbackHttpServer::Forward(int fd, const HttpRequest& request) {
  if (request.method == "CONNECT") {
    SendResponse(fd, request, [] { auto r = HttpResponse::Text(501, "no tunnels\n"); r.close = true; return r; }());
    return;
  }
  std::string host = request.host;
  long port = 80;
  size_t colon = host.rfind(':');
  if (colon != std::string::npos) {
    port = std::strtol(host.c_str() + colon + 1, nullptr, 10);
    host.erase(colon);
  }
  bool loopback = (host == "127.0.0.1" || EqualNoCase(host, "localhost")) && port > 0 && port < 65536;
  // Any other host or an out-of-range port leaves up at -1, which leads to the 502 reply below
  // without a connection attempt.
  int up = loopback ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  if (up >= 0 && !TrackFd(up)) {
    ::close(up);
    return;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (up < 0 || ::connect(up, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (up >= 0) CloseFd(up);
    auto r = HttpResponse::Text(502, "origin not reachable\n");
    r.close = true;
    SendResponse(fd, request, r);
    return;
  }
  std::string out = request.method + " " + request.path + " HTTP/1.1\r\n";
  // Headers that concern only the client's connection to the proxy are dropped; the others,
  // Content-Length included, pass on unchanged and still fit the body.
  for (const auto& [key, value] : request.headers) {
    std::string k = Lower(key);
    if (k == "proxy-authorization" || k == "proxy-connection" || k == "connection" || k == "keep-alive")
      continue;
    out += key + ": " + value + "\r\n";
  }
  // Makes the origin close after its reply, so the end of the stream marks the end of the reply
  // and the loop below need not parse it.
  out += "Connection: close\r\n\r\n";
  out += request.body;
  if (SendAll(up, out)) {
    char buf[16384];
    for (;;) {
      ssize_t n = ::recv(up, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (!SendAll(fd, std::string_view(buf, static_cast<size_t>(n)))) break;
    }
  }
  CloseFd(up);
}

void LoopbackHttpServer::Serve(int fd) {
  // Lives across requests: bytes received beyond one request are the start of the next.
  std::string pending;
  for (;;) {
    std::string head;
    if (!ReadHead(fd, pending, head)) break;
    HttpRequest request;
    if (!ParseHead(head, request)) {
      auto r = HttpResponse::Text(400, "bad request\n");
      r.close = true;
      SendResponse(fd, request, r);
      break;
    }
    // The version is whatever follows the last space of the request line, "HTTP/1.1" in "GET /a
    // HTTP/1.1".
    std::string version = head.substr(0, head.find("\r\n"));
    version = version.substr(version.rfind(' ') + 1);

    std::string lengthText = request.Header("Content-Length");
    // Without a length the end of the body is unknown, so the next request could not be found
    // either and the connection closes. Requests refused here or as malformed are not recorded.
    if (!request.Header("Transfer-Encoding").empty()) {
      auto r = HttpResponse::Text(501, "chunked bodies are not supported\n");
      r.close = true;
      SendResponse(fd, request, r);
      break;
    }
    size_t length = lengthText.empty() ? 0 : std::strtoul(lengthText.c_str(), nullptr, 10);
    if (length > kMaxBody || !ReadBody(fd, pending, length, request.body)) break;

    bool proxy;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before it is answered, so a test that has its reply also finds the request in
      // Requests().
      requests_.push_back(request);
      proxy = proxy_;
    }
    // Outside proxy mode an absolute target is dispatched by its path like any other.
    if (request.absoluteForm && proxy) {
      Forward(fd, request);
      break;
    }
    HttpResponse response = Dispatch(request);
    bool close = response.close || WantsClose(request, version);
    // Copied into the response so that the client is told of the close in a header.
    if (close) response.close = true;
    if (!SendResponse(fd, request, response) || close) break;
  }
  // Every way out of the loop arrives here, so the descriptor is closed exactly once.
  CloseFd(fd);
}

// Base64 turns each three bytes into four characters of six bits: "a:b" becomes "YTpi". The
// uint8_t casts keep bytes above 127 from being sign-extended into their neighbours' bits.
std::string BasicAuthValue(std::string_view credentials) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "Basic ";
  size_t i = 0;
  for (; i + 2 < credentials.size(); i += 3) {
    uint32_t v = (uint8_t(credentials[i]) << 16) | (uint8_t(credentials[i + 1]) << 8) | uint8_t(credentials[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte is left over: its 8 bits fill two characters, the second padded with zero bits, so
  // "a" gives "YQ==".
  if (i + 1 == credentials.size()) {
    uint32_t v = uint8_t(credentials[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == credentials.size()) {
    // Two bytes left over fill three characters, so "a:" gives "YTo=".
    uint32_t v = (uint8_t(credentials[i]) << 16) | (uint8_t(credentials[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace orvtest
