// CMptServer: a small HTTP/1.1 server on 127.0.0.1 that serves the databases
// of a folder in the streaming protocol (CMptServeHandler). One thread
// accepts, one thread serves each connection (kept alive between requests).
// For fault tests it can stall before each reply and cut every Nth reply
// short (the headers promise the whole body, half of it is sent, then the
// connection closes).
#pragma once

#include <atomic>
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

 private:
  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Serve(int fd, Connection* self);
  // Waits delayMs unless the server stops first; false when it stops.
  bool Stall();
  void ReapFinished();
  // Waits until fewer than maxConnections are open; false when stopping.
  bool WaitForSlot();
  // Waits ms unless the server stops first; false when it stops.
  bool BackOff(int ms);

  std::unique_ptr<CMptServeHandler> m_handler;
  int m_listen = -1;
  uint16_t m_port = 0;
  std::thread m_acceptor;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_replies{0};
  std::atomic<int> m_dropped{0};
  std::atomic<int> m_backOffs{0};

  std::mutex m_lock;  // guards m_open, m_threads, the stall, slot and back-off waits
  std::condition_variable m_wake;
  std::set<int> m_open;
  std::list<std::unique_ptr<Connection>> m_threads;
};
