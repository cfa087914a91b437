// Waits and periods of the raster tile pool and its update threads, with
// their defaults; tests shorten them before starting threads.
#pragma once

#include <atomic>

struct tRasterPoolTimings {
  std::atomic<int> pollMs{10};               // an update thread's sleep when it has no work
  std::atomic<int> idlePolls{10001};         // idle polls after which an update thread ends
  std::atomic<int> releaseStepMs{2};         // the step of waiting for a thread's request to finish
  std::atomic<int> threadWaitSeconds{15};    // how long a thread is waited for before it is asked to stop
  std::atomic<int> getColorsPasses{100};     // rounds over the reading slots before GetColors gives up
  std::atomic<int> getColorsWaitMs{10};      // the sleep after a round in which every slot was busy
};

tRasterPoolTimings& GetRasterPoolTimings();
// Restores the defaults. For tests.
void ResetRasterPoolTimings();
