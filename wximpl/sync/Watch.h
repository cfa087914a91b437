// A short watch before a blocking wait. Threads that work in step (one hands
// over a job, the other answers within microseconds) pay most of a hand-over
// in going to sleep and being woken: a sleeping waiter costs the waker a
// system call and itself a trip through the scheduler. So a wait may first
// keep looking at what it waits for, without any lock, for a few tens of
// microseconds, and block only when nothing came. Never on a single
// processor, where watching would only hold up the thread it waits for.
#pragma once

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvsync {

constexpr std::chrono::microseconds kWatchTime{50};

inline bool WatchingPays() {
  static const bool pays = std::thread::hardware_concurrency() > 1;
  return pays;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Looks at done() until it holds, the watch runs out or the time point until
// passes (whichever comes first); done() must only read atomic words.
// Returns done()'s last answer; false at once where watching does not pay.
template <class Done>
bool WatchBriefly(Done done, std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max()) {
  if (!WatchingPays()) return false;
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
