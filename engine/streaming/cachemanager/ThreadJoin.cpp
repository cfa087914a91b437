#include "engine/streaming/cachemanager/ThreadJoin.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/streaming/timings/StreamingTimings.h"
#include "platform/log/Log.h"
#include "wximpl/sync/Events.h"
#include "wximpl/sync/Threads.h"

bool WaitForThreadEnd(HANDLE thread, DWORD milliseconds, const std::atomic<int>* ended) {
  if (thread == nullptr) return true;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const DWORD w = WaitForSingleObject(thread, milliseconds);
    if (w == WAIT_OBJECT_0) return true;
    if (w == WAIT_TIMEOUT) return false;
    // The wait failed: this thread was asked to stop, or the handle is bad.
    // Poll the thread's own word instead.
    if (ended == nullptr) return false;
    if (ended->load() != 0) return true;
    if (milliseconds != INFINITE) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (spent.count() >= static_cast<long long>(milliseconds)) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int JoinThread(HANDLE thread, DWORD milliseconds, DWORD graceMs, const std::atomic<int>* ended,
               void (*abort)(void*), void* abortContext, const char* what) {
  if (thread == nullptr) return 0;
  if (WaitForThreadEnd(thread, milliseconds, ended)) return 0;
  OrvLog("streaming: %s did not end within %u ms; asking it to stop\n", what, static_cast<unsigned>(milliseconds));
  RequestThreadStop(thread);
  if (abort != nullptr) abort(abortContext);
  if (!WaitForThreadEnd(thread, graceMs, ended)) {
    OrvLog("streaming: %s is still running; waiting for it to end\n", what);
    // It uses what its owner frees next: it is joined, however long it takes.
    while (!WaitForThreadEnd(thread, 1000, ended)) {
      if (ended == nullptr && WaitForSingleObject(thread, 0) == WAIT_FAILED) break;
    }
  }
  return 1;
}

int WaitForThread(HANDLE thread, int seconds) {
  // Below INFINITE, so that a large count still ends.
  constexpr int kMaxSeconds = static_cast<int>((INFINITE - 1) / 1000);
  const DWORD milliseconds = seconds <= 0 ? 0 : static_cast<DWORD>(std::min(seconds, kMaxSeconds)) * 1000;
  return JoinThread(thread, milliseconds, GetStreamingTimings().stopGraceMs.load(), nullptr, nullptr, nullptr,
                    "a thread");
}
