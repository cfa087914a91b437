// The waits and periods of the block streaming (block cache manager, read
// threads, update thread and the database render object), in one record
// with their defaults so that tests can shorten them.
#pragma once

#include <atomic>

#include "wximpl/base/Win32Types.h"

struct tStreamingTimings {
  // A free read thread is waited for in this many steps of this length
  // (error 14 when none became free).
  std::atomic<DWORD> freeThreadWaitSteps{180};
  std::atomic<DWORD> freeThreadWaitStepMs{1000};
  // The update thread rests this long after a step that found nothing to do.
  std::atomic<DWORD> updateIdleMs{10};
  // ... and sleeps in steps of this length while paused.
  std::atomic<DWORD> pausedStepMs{100};
  // How long a network source waits for all its read threads to be free.
  std::atomic<DWORD> allThreadsWaitMs{60000};
  // Closing: the update thread is waited for this long.
  std::atomic<DWORD> updateThreadCloseWaitMs{120000};
  // Destroying the manager: each read thread is waited for this long, or
  // the shorter time when a thread before it had to be asked to stop.
  std::atomic<DWORD> readThreadCloseWaitMs{10000};
  std::atomic<DWORD> readThreadCloseWaitAfterStopMs{1000};
  // A thread that did not end in its wait is asked to stop (its waits fail,
  // its transfer is aborted) and then given this long before it is waited
  // for without limit: it uses what the closing frees, so it is always
  // joined.
  std::atomic<DWORD> stopGraceMs{2000};
  // Shut-down waits this long for the thread that tells a server that this
  // client leaves.
  std::atomic<DWORD> closeNetThreadWaitMs{3000};
  // The synchronous fill of a new position ends after this many steps or
  // this long, whichever comes first.
  std::atomic<DWORD> fillMaxSteps{100000};
  std::atomic<DWORD> fillMaxMs{30000};
  // Step of the wait for a network source's clients to be connected.
  std::atomic<DWORD> idlePollMs{1};
  // A header request's reply must have arrived whole within this long.
  std::atomic<DWORD> headerRequestMs{60000};
};

tStreamingTimings& GetStreamingTimings();
// Every period back to its default (tests).
void ResetStreamingTimings();
