/*
 * Holds the one set of pool waits that the whole process shares.
 */
#include "engine/objects/rasterpool/RasterPoolTimings.h"

namespace {
tRasterPoolTimings g_timings;
}  // namespace

tRasterPoolTimings& GetRasterPoolTimings() { return g_timings; }

void ResetRasterPoolTimings() {
  // Atomic members rule out assigning the whole struct, so each value is copied singly; a new
  // field needs its own line here.
  const tRasterPoolTimings defaults;
  g_timings.pollMs = defaults.pollMs.load();
  g_timings.idlePolls = defaults.idlePolls.load();
  g_timings.releaseStepMs = defaults.releaseStepMs.load();
  g_timings.threadWaitSeconds = defaults.threadWaitSeconds.load();
  g_timings.getColorsPasses = defaults.getColorsPasses.load();
  g_timings.getColorsWaitMs = defaults.getColorsWaitMs.load();
}
