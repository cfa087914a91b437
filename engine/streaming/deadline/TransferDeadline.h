// CTransferDeadline: an overall deadline for one transfer of the network
// interface. The interface's own guards are per step (a connection time-out,
// a low-speed rule); a server that trickles a reply a few bytes at a time
// passes them all. While the object lives, a watcher thread aborts the
// transfer on `handle` once `milliseconds` have passed, so the read waiting
// on it returns DQNET_ABORTED; Expired() then tells a deadline from an
// abort of another cause.
//
// Threads: made, asked and destroyed by the thread that runs the transfer;
// the watcher only calls IDQNet::abort, which the interface allows from
// any thread. The destructor ends the watcher and waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/net/IDQNet.h"

class CTransferDeadline {
 public:
  CTransferDeadline(IDQNet* net, DQNET_HANDLE handle, unsigned milliseconds);
  ~CTransferDeadline();
  CTransferDeadline(const CTransferDeadline&) = delete;
  CTransferDeadline& operator=(const CTransferDeadline&) = delete;

  // Whether the deadline passed and the transfer was aborted.
  bool Expired() const { return m_expired.load(); }

 private:
  void Watch(IDQNet* net, DQNET_HANDLE handle, unsigned milliseconds);

  std::mutex m_lock;  // guards m_done for the watcher's wait
  std::condition_variable m_wake;
  bool m_done = false;
  std::atomic<bool> m_expired{false};
  std::thread m_watcher;
};
