/*
 * Holds the program's one set of render timings, built on first use.
 */
#include "engine/render/terrain/RenderTimings.h"

tRenderTimings& GetRenderTimings() {
  static tRenderTimings timings;
  return timings;
}

void ResetRenderTimings() {
  GetRenderTimings().dataFromDiskCapMs.store(600000);
  GetRenderTimings().networkStepSleepMs.store(10);
}
