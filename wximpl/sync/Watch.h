// A short watch before a blocking wait. Threads that work in step (one hands
// over a job, the other answers within microseconds) pay most of a hand-over
// in going to sleep and being woken: a sleeping waiter costs the waker a
// system call and itself a trip through the scheduler. So a wait may first
// keep looking at what it waits for, without any lock, for a few tens of
// microseconds, and block only when nothing came. Never on a single
// processor, where watching would only hold up the thread it waits for.
//
// Nor by a thread whose watches keep running out: its waits are long (it
// waits for work that comes seldom, or the processors are so busy that the
// thread it waits for is seldom run in time), and each such watch only
// burns a processor that the others need. Such a thread blocks at once,
// trying a watch again every kWatchRetry waits to notice when its waits
// have become short again.
#pragma once

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvsync {

constexpr std::chrono::microseconds kWatchTime{50};
// Watches in a row that ran out, after which a thread rests from watching.
constexpr int kWatchMisses = 4;
// While resting, one wait in this many watches.
constexpr unsigned kWatchRetry = 16;

// How this thread's watches have been ending.
struct tWatchRecord {
  int missed = 0;        // watches in a row that ran out (at most kWatchMisses)
  unsigned resting = 0;  // waits since resting began
};
inline thread_local tWatchRecord t_watchRecord;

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
// Returns done()'s last answer; false at once where watching does not pay,
// and while this thread rests from watching.
template <class Done>
bool WatchBriefly(Done done, std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max()) {
  if (!WatchingPays()) return false;
  tWatchRecord& record = t_watchRecord;
  if (record.missed >= kWatchMisses && ++record.resting % kWatchRetry != 0) return false;
  const auto now = std::chrono::steady_clock::now();
  if (until - now > kWatchTime) until = now + kWatchTime;
  for (;;) {
    for (int spin = 0; spin < 64; ++spin) {
      if (done()) {
        record.missed = 0;
        record.resting = 0;
        return true;
      }
      CpuRelax();
    }
    if (std::chrono::steady_clock::now() >= until) {
      const bool came = done();
      if (came) {
        record.missed = 0;
        record.resting = 0;
      } else if (record.missed < kWatchMisses) {
        ++record.missed;
      }
      return came;
    }
  }
}

}  // namespace orvsync
