// The wait state of one thread. Every blocking wait of this layer blocks on
// the waiting thread's own context; events release a waiter by writing into
// it (under the event's change lock and the context's lock) and waking it.
// A stop request for the thread wakes it too, so every wait of a thread that
// was asked to stop returns at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "wximpl/base/Win32Types.h"

namespace orvsync {

// A point in time after which a wait gives up; INFINITE never gives up.
struct Deadline {
  explicit Deadline(DWORD milliseconds) : infinite(milliseconds == INFINITE) {
    if (!infinite) at = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  }
  bool Passed() const { return !infinite && std::chrono::steady_clock::now() >= at; }
  bool infinite;
  std::chrono::steady_clock::time_point at;
};

class WaitContext {
 public:
  // Asks the owning thread to stop: its current and future waits return at once.
  void RequestStop();
  bool StopRequested() const { return m_stop.load(std::memory_order_acquire); }

  // Blocks on this context until done() holds, a stop is requested or the
  // deadline passes; done() is evaluated under m. Returns done().
  template <class Done>
  bool Block(std::unique_lock<std::mutex>& lock, const Deadline& deadline, Done done) {
    while (!done()) {
      if (StopRequested()) return false;
      if (deadline.infinite) {
        cv.wait(lock);
      } else if (cv.wait_until(lock, deadline.at) == std::cv_status::timeout) {
        return done();
      }
    }
    return true;
  }

  std::mutex m;
  std::condition_variable cv;
  // Guarded by m (written by events while they also hold their change lock).
  int granted = -1;      // array index handed over by an event to a wait for any
  bool poked = false;    // a wait for all should look at its handles again
  bool waitAll = false;  // the kind of the wait in progress

 private:
  std::atomic<bool> m_stop{false};
};

// The calling thread's context: the one of its thread handle for threads
// started by this layer, else a context of the thread's own.
WaitContext& CurrentWaitContext();
// Installs (or, with null, removes) the context of a thread started by this layer.
void SetCurrentWaitContext(WaitContext* context);
// True when the calling thread was started by this layer and asked to stop.
bool CurrentThreadStopRequested();

}  // namespace orvsync
