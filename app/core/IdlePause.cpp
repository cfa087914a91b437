#include "app/core/IdlePause.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace orvapp {

namespace {

constexpr int64_t kSecond = 1000000000;
// The early wake is kept within these bounds: a burst of load that wakes one
// pause very late must not turn the next ones into a wait on the clock.
constexpr int64_t kMinEarlyNs = 10000;
constexpr int64_t kMaxEarlyNs = 200000;

thread_local int64_t tEarlyNs = 60000;

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
}

timespec At(int64_t ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / kSecond);
  t.tv_nsec = static_cast<long>(ns % kSecond);
  return t;
}

}  // namespace

void IdlePause(int64_t nanoseconds) {
  if (nanoseconds <= 0) return;
  const int64_t deadline = Now() + nanoseconds;
  const int64_t wake = deadline - std::min(tEarlyNs, nanoseconds);
  const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  const bool slackLowered = slack > 1 && prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0;
  const timespec at = At(wake);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
  if (slackLowered) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
  // The wake-up's lateness moves the next early wake a quarter of the way
  // towards it, a little beyond it so that most pauses wake before the
  // deadline.
  int64_t now = Now();
  const int64_t late = now - wake;
  tEarlyNs = std::clamp((3 * tEarlyNs + late + late / 4) / 4, kMinEarlyNs, kMaxEarlyNs);
  while (now < deadline) now = Now();
}

}  // namespace orvapp
