/*
 * Keeps the process's single record of streaming waits, built on first use, and can restore its
 * defaults field by field.
 */
#include "engine/streaming/timings/StreamingTimings.h"

tStreamingTimings& GetStreamingTimings() {
  static tStreamingTimings timings;
  return timings;
}

void ResetStreamingTimings() {
  tStreamingTimings& t = GetStreamingTimings();
  // Atomics cannot be copied as a whole record, so each field is loaded and stored singly. A new
  // field needs its own line here, and a concurrent reader may see old and new values mixed.
  const tStreamingTimings defaults;
  t.freeThreadWaitSteps = defaults.freeThreadWaitSteps.load();
  t.freeThreadWaitStepMs = defaults.freeThreadWaitStepMs.load();
  t.updateIdleMs = defaults.updateIdleMs.load();
  t.pausedStepMs = defaults.pausedStepMs.load();
  t.allThreadsWaitMs = defaults.allThreadsWaitMs.load();
  t.updateThreadCloseWaitMs = defaults.updateThreadCloseWaitMs.load();
  t.readThreadCloseWaitMs = defaults.readThreadCloseWaitMs.load();
  t.readThreadCloseWaitAfterStopMs = defaults.readThreadCloseWaitAfterStopMs.load();
  t.stopGraceMs = defaults.stopGraceMs.load();
  t.closeNetThreadWaitMs = defaults.closeNetThreadWaitMs.load();
  t.fillMaxSteps = defaults.fillMaxSteps.load();
  t.fillMaxMs = defaults.fillMaxMs.load();
  t.idlePollMs = defaults.idlePollMs.load();
  t.headerRequestMs = defaults.headerRequestMs.load();
}
