#include "app/view/cursor/FrameClock.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/base/shared/Timing.h"
#include "app/view/cursor/ViewInput.h"

namespace {

CCounterFrameClock g_CounterClock;

// The process's own clock: a fixed one when the environment names a step,
// else the counter.
CFrameClock* ProcessClock() {
  static const std::unique_ptr<CFixedFrameClock> fixed = FixedFrameClockFor(std::getenv(kFrameSecondsVariable));
  return fixed ? static_cast<CFrameClock*>(fixed.get()) : &g_CounterClock;
}

CFrameClock* g_pFrameClock = nullptr;  // null: the process's own

CFrameClock* Current() { return g_pFrameClock ? g_pFrameClock : ProcessClock(); }

}  // namespace

double CCounterFrameClock::Elapsed() {
  if (g_Frequency <= 0) return kFrameSecondsWithoutCounter;
  const double now = OvGetTickCount();
  const double last = m_dLastMs;
  m_dLastMs = now;
  return last < 0 ? -1 : (now - last) / 1000.0;
}

double CCounterFrameClock::NowMs() { return OvGetTickCount(); }

std::unique_ptr<CFixedFrameClock> FixedFrameClockFor(const char* seconds) {
  const double step = FixedFrameSecondsFor(seconds);
  return step > 0 ? std::make_unique<CFixedFrameClock>(step) : nullptr;
}

double ViewTickCount() { return Current()->NowMs(); }

void SetFrameClock(CFrameClock* clock) {
  // The counter starts afresh: the time a test clock ran is no frame.
  g_CounterClock = CCounterFrameClock{-1};
  g_pFrameClock = clock;
}

void EndFrameTime() {
  const double seconds = Current()->Elapsed();
  if (!(seconds >= 0)) return;
  g_nCycleCount = std::clamp(seconds, kMinFrameSeconds, kMaxFrameSeconds);
}
