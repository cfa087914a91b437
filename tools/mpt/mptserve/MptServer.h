// CMptServer: a small HTTP/1.1 server on 127.0.0.1 that serves the databases
// of a folder in the streaming protocol (CMptServeHandler). One thread
// accepts, one thread serves each connection (kept alive between requests).
// For fault tests it can stall before each reply and cut every Nth reply
// short (the headers promise the whole body, half of it is sent, then the
// connection closes).
//
// Against slow or hostile clients: a request head and a request body each
// have a deadline of their own, a Content-Length that is not a small
// decimal number is refused (400) and the connection closed, and when every
// slot is taken and a new client waits to be let in, the connection that has
// waited longest for its client is closed to make room (MptServeOptions).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "tools/mpt/mptserve/MptServeHandler.h"

class CMptServer {
 public:
  CMptServer() = default;
  ~CMptServer();  // Stop()
  CMptServer(const CMptServer&) = delete;
  CMptServer& operator=(const CMptServer&) = delete;

  // Listens on 127.0.0.1 on options.port (0: a free port) and starts
  // serving. false, with a message in *error, when the folder is not one or
  // the port cannot be bound.
  bool Start(const MptServeOptions& options, std::string* error);
  // Stops accepting, ends every connection (stalled replies included) and
  // joins every thread. Safe to call twice.
  void Stop();

  uint16_t Port() const { return m_port; }
  std::string HostPort() const;  // "127.0.0.1:P"
  CMptServeHandler& Handler() { return *m_handler; }
  int Connections() const { return m_connections.load(); }
  int Dropped() const { return m_dropped.load(); }
  // Times the accept loop backed off for want of descriptors or memory.
  int BackOffs() const { return m_backOffs.load(); }
  // Connections being served now.
  size_t OpenConnections();
  // Connections closed to make room for new ones.
  int Evicted() const { return m_evicted.load(); }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Wait { kBusy, kRequest, kRoom };  // kRoom: room for a reply
  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
    int fd = -1;  // -1 once the connection gives it up (guarded by m_lock)
    bool evicted = false;  // guarded by m_lock
    // What the server waits for from the client, if anything (kBusy: it is
    // working on a request), and since when (steady clock ticks). Written by
    // the connection's own thread without the server's lock, twice a
    // request: the time first, then the wait, which publishes it; the
    // eviction reads them under the lock.
    std::atomic<Wait> wait{Wait::kRequest};
    std::atomic<Clock::rep> waitSince{0};
    // Replies sent since the server last had to wait for a request: the
    // requests its client sent without waiting for the replies.
    std::atomic<int> unasked{0};
    Clock::time_point WaitSince() const {
      return Clock::time_point(Clock::duration(waitSince.load(std::memory_order_relaxed)));
    }
  };

  void AcceptLoop();
  void Serve(int fd, Connection* self);
  // Waits delayMs unless the server stops first; false when it stops.
  bool Stall();
  void ReapFinished();
  // Waits until fewer than maxConnections are open; when all are and a new
  // client waits to be let in, closes the connection that has waited
  // longest for its client. false when stopping.
  bool WaitForSlot();
  // Waits until a client waits in the listening queue (or the socket
  // fails): false when the server stops instead.
  bool ClientWaits();
  // Marks the connection as waiting for its client from now on, or as busy.
  void SetWaiting(Connection* self, Wait wait);
  // Sends a whole reply: false when the connection failed or its client
  // took no more within the idle time-out. The connection counts as waiting
  // for its client only while the client leaves no room for the rest.
  bool SendReply(int fd, Connection* self, const std::string& reply);
  // Closes the open connection that has waited longest for its client, or
  // when none has waited a while (each is busy, its request waits to be
  // read, or it began to wait a moment ago) the one whose client has sent
  // most requests without waiting for the replies. false when there is none
  // of either, with *lookAgain brought forward to when the longest waiting
  // will have waited a while. With m_lock held.
  bool EvictOne(Clock::time_point* lookAgain);
  // Waits ms unless the server stops first; false when it stops.
  bool BackOff(int ms);

  std::unique_ptr<CMptServeHandler> m_handler;
  int m_listen = -1;
  int m_log = -1;  // the request log, opened for appending; -1: none
  uint16_t m_port = 0;
  std::thread m_acceptor;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_replies{0};
  std::atomic<int> m_dropped{0};
  std::atomic<int> m_backOffs{0};
  std::atomic<int> m_evicted{0};

  std::mutex m_lock;  // guards m_open, m_threads, the stall, slot and back-off waits
  std::condition_variable m_wake;
  std::set<int> m_open;
  std::list<std::unique_ptr<Connection>> m_threads;
};
