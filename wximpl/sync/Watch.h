// A short watch before a blocking wait. Threads that work in step (one hands
// over a job, the other answers within microseconds) pay most of a hand-over
// in going to sleep and being woken: a sleeping waiter costs the waker a
// system call and itself a trip through the scheduler. So a wait may first
// keep looking at what it waits for, without any lock, for a few tens of
// microseconds, and block only when nothing came. Never where the process
// may run on a single processor, where watching would only hold up the
// thread it waits for.
//
// At most half of the processors the process may run on watch at a time
// (WatchSlots): a wait that finds them all taken blocks at once, and the
// other processors stay for the threads doing the work being waited for
// (with many connections, the read threads and the server), however many
// threads wait.
//
// A thread's earlier watches do not decide whether it watches. A rule that
// let a thread rest from watching after a few watches in a row ran out fed
// itself: a hand-over not watched for is taken late, the reads handed out
// then start and end together, the next wait lasts a whole read, longer
// than a watch, and runs out again. A loopback stream with three
// connections then stayed two to three times slower for the rest of the
// run, in most runs while the machine was busy.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvsync {

constexpr std::chrono::microseconds kWatchTime{50};

// The processors this process may run on (its affinity where the system
// tells it, else all of them), counted once.
inline int ProcessorsForProcess() {
  static const int count = [] {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
  }();
  return count;
}

inline bool WatchingPays() { return ProcessorsForProcess() > 1; }

// How many threads may watch at a time: half the processors, at least one.
inline int WatchSlots() {
  const int half = ProcessorsForProcess() / 2;
  return half > 0 ? half : 1;
}

// One of the WatchSlots() places for a watching thread, held while the
// object lives; Held() is false when all were taken.
class tWatchSlot {
 public:
  tWatchSlot() : m_held(Watchers().fetch_add(1, std::memory_order_relaxed) < WatchSlots()) {
    if (!m_held) Watchers().fetch_sub(1, std::memory_order_relaxed);
  }
  ~tWatchSlot() {
    if (m_held) Watchers().fetch_sub(1, std::memory_order_relaxed);
  }
  tWatchSlot(const tWatchSlot&) = delete;
  tWatchSlot& operator=(const tWatchSlot&) = delete;
  bool Held() const { return m_held; }

 private:
  static std::atomic<int>& Watchers() {
    static std::atomic<int> watchers{0};
    return watchers;
  }
  bool m_held;
};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Looks at done() until it holds, the watch runs out or the time point until
// passes (whichever comes first); done() must only read atomic words.
// Returns done()'s last answer; false at once where watching does not pay
// and while all watch slots are taken.
template <class Done>
bool WatchBriefly(Done done, std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max()) {
  if (!WatchingPays()) return false;
  const tWatchSlot slot;
  if (!slot.Held()) return false;
  const auto now = std::chrono::steady_clock::now();
  if (until - now > kWatchTime) until = now + kWatchTime;
  for (;;) {
    for (int spin = 0; spin < 64; ++spin) {
      if (done()) return true;
      CpuRelax();
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

}  // namespace orvsync
