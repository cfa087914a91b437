#include "app/view/cursor/FrameClock.h"

#include <algorithm>

#include "app/base/shared/Timing.h"
#include "app/view/cursor/ViewInput.h"

namespace {

CCounterFrameClock g_CounterClock;
CFrameClock* g_pFrameClock = &g_CounterClock;

}  // namespace

double CCounterFrameClock::Elapsed() {
  if (g_Frequency <= 0) return kFrameSecondsWithoutCounter;
  const double now = OvGetTickCount();
  const double last = m_dLastMs;
  m_dLastMs = now;
  return last < 0 ? -1 : (now - last) / 1000.0;
}

double CCounterFrameClock::NowMs() { return OvGetTickCount(); }

double ViewTickCount() { return g_pFrameClock->NowMs(); }

void SetFrameClock(CFrameClock* clock) {
  // The counter starts afresh: the time a test clock ran is no frame.
  g_CounterClock = CCounterFrameClock{-1};
  g_pFrameClock = clock ? clock : &g_CounterClock;
}

void EndFrameTime() {
  const double seconds = g_pFrameClock->Elapsed();
  if (!(seconds >= 0)) return;
  g_nCycleCount = std::clamp(seconds, kMinFrameSeconds, kMaxFrameSeconds);
}
