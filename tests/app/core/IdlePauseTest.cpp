// The idle handler's pause before a frame: never shorter than asked, not
// cut short by a signal, and the thread's timer slack as it was afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/time.h>

#include <chrono>
#include <cstdint>

#include "app/core/IdlePause.h"

namespace idle_pause_test {
namespace {

using Clock = std::chrono::steady_clock;

int64_t PauseNs(int64_t ns) {
  const Clock::time_point start = Clock::now();
  orvapp::IdlePause(ns);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

TEST(IdlePause, LastsAtLeastItsLengthTimeAfterTime) {
  // Each length repeated, so that the early wake learnt from the pauses
  // before is used: no pause ends before its length.
  for (const int64_t ns : {int64_t{1000000}, int64_t{50000}, int64_t{3000000}}) {
    for (int i = 0; i < 20; ++i) ASSERT_GE(PauseNs(ns), ns) << ns << " ns, pause " << i;
  }
}

volatile sig_atomic_t gAlarms = 0;
void OnAlarm(int) { gAlarms = gAlarms + 1; }

TEST(IdlePause, SignalDoesNotCutItShort) {
  // An interval timer's signals, delivered without restart, interrupt the
  // sleep several times within the pause.
  struct sigaction action {}, previous{};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  gAlarms = 0;
  itimerval every{{0, 200}, {0, 200}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  const int64_t ns = PauseNs(2000000);
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GT(gAlarms, 0);
  EXPECT_GE(ns, 2000000);
}

TEST(IdlePause, LeavesTheThreadsTimerSlackAsItWas) {
  const int before = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 123456UL, 0, 0, 0), 0);
  orvapp::IdlePause();
  EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 123456);
  prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(before), 0, 0, 0);
}

}  // namespace
}  // namespace idle_pause_test
