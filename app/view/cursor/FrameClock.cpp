#include "app/view/cursor/FrameClock.h"

#include <algorithm>

#include "app/base/shared/Timing.h"
#include "app/view/cursor/ViewInput.h"

namespace {

CCounterFrameClock g_CounterClock;
CFrameClock* g_pFrameClock = &g_CounterClock;

}  // namespace

double CCounterFrameClock::Elapsed() {
  const double now = OvGetTickCount();
  if (g_Frequency <= 0) return kFrameSecondsWithoutCounter;
  const double last = m_dLastMs;
  m_dLastMs = now;
  return last < 0 ? -1 : (now - last) / 1000.0;
}

void SetFrameClock(CFrameClock* clock) {
  // The counter starts afresh: the time a test clock ran is no frame.
  g_CounterClock = CCounterFrameClock{};
  g_pFrameClock = clock ? clock : &g_CounterClock;
}

void EndFrameTime() {
  const double seconds = g_pFrameClock->Elapsed();
  if (!(seconds >= 0)) return;
  g_nCycleCount = std::clamp(seconds, kMinFrameSeconds, kMaxFrameSeconds);
}
