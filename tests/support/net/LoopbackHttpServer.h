// A small HTTP/1.1 server on 127.0.0.1 for tests: serves fixed bodies and
// handlers on a free port, records every request, can hold a reply half sent
// (a stalled server), and can act as a simple forward proxy to other loopback
// servers. Every connection runs on its own thread; the destructor stops and
// joins them all, releasing stalled replies.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace orvtest {

struct HttpRequest {
  std::string method;
  std::string target;         // as on the request line (absolute form when sent to a proxy)
  std::string path;           // origin form: path and query, "/a/b?x=1"
  std::string host;           // host[:port] of an absolute target, else the Host header
  bool absoluteForm = false;  // the target named a scheme and host (a proxy request)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive); empty when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added
  std::string body;
  // When set, the reply's headers and this many bytes of the body are sent,
  // then nothing more until ReleaseStalls() or the server stops.
  std::optional<size_t> stallAfter;
  bool close = false;  // close the connection after this reply

  static HttpResponse Text(int status, std::string body);
  static HttpResponse Redirect(std::string location, int status = 302);
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

class LoopbackHttpServer {
 public:
  // Listens on 127.0.0.1 on a port the system picks; throws std::runtime_error
  // when no socket can be bound.
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string HostPort() const;                  // "127.0.0.1:P"
  std::string Origin() const;                    // "http://127.0.0.1:P"
  std::string Url(std::string_view path) const;  // Origin() + path

  // Answers GET/HEAD of exactly `path` (the query is ignored) with 200 and the body.
  void ServeFile(const std::string& path, std::string body,
                 std::string contentType = "application/octet-stream");
  // Answers requests of exactly `path` (the query is ignored) with the handler,
  // called on the connection's thread.
  void Handle(const std::string& path, HttpHandler handler);
  // Answers requests no path matches (default: 404).
  void SetFallback(HttpHandler handler);
  // Proxy mode: a request in absolute form ("GET http://127.0.0.1:Q/x") is
  // recorded and forwarded to its origin when that is 127.0.0.1 or localhost
  // (answered 502 otherwise, 501 for CONNECT); the connection closes after it.
  void EnableProxy();

  std::vector<HttpRequest> Requests() const;
  size_t RequestCount() const;
  size_t ConnectionCount() const;  // connections accepted so far
  // Lets every stalled reply, and every later one, send the rest of its body.
  void ReleaseStalls();
  // Stops accepting, closes every connection and joins the threads (also done
  // by the destructor).
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd);
  bool SendAll(int fd, std::string_view bytes);
  bool SendResponse(int fd, const HttpRequest& request, const HttpResponse& response);
  void Forward(int fd, const HttpRequest& request);
  HttpResponse Dispatch(const HttpRequest& request);
  bool TrackFd(int fd);
  void CloseFd(int fd);

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  std::condition_variable stallCv_;
  bool stopping_ = false;
  bool stallsReleased_ = false;
  bool proxy_ = false;
  std::map<std::string, HttpHandler> handlers_;
  HttpHandler fallback_;
  std::vector<HttpRequest> requests_;
  size_t connections_ = 0;
  std::set<int> openFds_;
  std::vector<std::thread> connThreads_;
};

// "user:password" -> the value of a Basic authorization header ("Basic dXNl...").
std::string BasicAuthValue(std::string_view credentials);

}  // namespace orvtest
