/*
 * Hands out one process-wide timing record, created on first use, and restores its defaults.
 */
#include "engine/render/terrain/engine/RenderTimings.h"

tRenderTimings& GetRenderTimings() {
  static tRenderTimings timings;
  return timings;
}

void ResetRenderTimings() {
  GetRenderTimings().dataFromDiskCapMs.store(600000);
  GetRenderTimings().networkStepSleepMs.store(10);
}
