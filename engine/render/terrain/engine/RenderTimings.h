// The terrain engine's waits: the longest a data-from-disk frame may block
// the browser's thread while the view fills, and the pause between
// render-data steps on a network source. One record, reset for tests.
//
// Threads: set before frames run; read on the browser's thread.
#pragma once

#include <atomic>

struct tRenderTimings {
  std::atomic<long long> dataFromDiskCapMs{600000};
  std::atomic<int> networkStepSleepMs{10};
};

tRenderTimings& GetRenderTimings();
// Back to the defaults (tests).
void ResetRenderTimings();
