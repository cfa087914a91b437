// A hostile HTTP server on 127.0.0.1 for client tests: every connection's
// request head is read, then a script the test gives writes raw bytes back:
// a reply that trickles, one that claims more than it sends, one that never
// ends. Sending stops when the client closes or the server stops, so a
// script may loop for ever. The destructor stops and joins every thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvtest {

// What a script writes with.
class HostileWriter {
 public:
  // Sends all of bytes; false when the client left or the server stops.
  virtual bool Send(const std::string& bytes) = 0;
  // Waits ms unless the server stops; false when it stops.
  virtual bool Pause(int ms) = 0;

 protected:
  ~HostileWriter() = default;
};

// Writes the reply to one request (its target, "/a?b").
using HostileScript = std::function<void(HostileWriter& out, const std::string& target)>;

class HostileHttpServer {
 public:
  // Listens on a free port; throws std::runtime_error when it cannot.
  explicit HostileHttpServer(HostileScript script);
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  uint16_t port() const { return m_port; }
  std::string HostPort() const;   // "127.0.0.1:P"
  std::string Url(const std::string& path) const;
  int Requests() const { return m_requests.load(); }
  void Stop();

  // Scripts. The head of a reply with these headers ("" for none) and status 200.
  static std::string Head(const std::string& headers);
  // The bytes, `piece` at a time with `stepMs` between pieces.
  static HostileScript Trickle(std::string bytes, size_t piece, int stepMs);
  // `head`, then `fill` again and again until the client leaves.
  static HostileScript Endless(std::string head, std::string fill);

 private:
  class Connection;
  void AcceptLoop();
  void Serve(int fd);

  HostileScript m_script;
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<int> m_requests{0};
  std::thread m_acceptor;
  std::mutex m_lock;  // guards the fields below and the pauses
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::set<int> m_open;
  std::vector<std::thread> m_threads;
};

}  // namespace orvtest
