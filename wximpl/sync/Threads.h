// Threads as waitable handles with exit codes.
//
// A thread handle becomes signalled when its thread function returns; wait
// for it with WaitForSingleObject/WaitForMultipleObjects and release it with
// CloseHandle (Events.h). Threads are joinable: the thread is joined by the
// first wait that sees it ended, by GetExitCodeThread or at the last
// CloseHandle; a handle closed while its thread runs is freed when the
// thread ends.
//
// Stopping is cooperative. A thread cannot be killed safely, so
// RequestThreadStop and TerminateThread ask the thread to stop: from then on
// every wait of this layer made on that thread (WaitForSingleObject,
// WaitForMultipleObjects, ThreadSleep), including one in progress, returns
// WAIT_FAILED at once, and IsThreadStopRequested() is true on it. The thread
// function is expected to return when it sees that; it still ends normally,
// is joined, and signals its handle.
#pragma once

#include <atomic>

#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/Events.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID);

// Clears the last error and starts function(argument) on a new thread at
// once (flags are ignored: there is no suspended start) with the given stack
// size (0: the default) and priority on the scale 0 to 100 (normal 50;
// values outside become 50). Stores the thread's id in *threadId when not
// null. A null handle with last error 2 when the thread cannot be created.
HANDLE CreateThread(int* attributes, unsigned int stackSize, LPTHREAD_START_ROUTINE function, void* argument,
                    DWORD flags, DWORD* threadId, int priority = 50);

// CreateThread at priority 50.
HANDLE _beginthreadex(void* security, unsigned stackSize, unsigned (*function)(void*), void* argument,
                      unsigned flags, unsigned* threadId);

// Runs function(argument) on a new thread at priority 50; exit code 0. The
// handle is released with CloseHandle like any other.
HANDLE _beginthread(void (*function)(void*), unsigned stackSize, void* argument);

// Clears the last error. Null or unknown handle: last error 1, -1. A thread
// that has ended: joined, 1, its exit code stays. Otherwise the thread is
// asked to stop (see above) and will report exitCode as its exit code; the
// call waits up to ThreadTimings::stopGraceMs for it to end: 1 when it
// ended (joined), else 0 with last error 2 (it still ends, signals its handle
// and is freed at its last CloseHandle later). Called on the thread itself:
// asks it to stop and returns 1 at once.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);

// Clears the last error. Null or unknown handle: last error 1, 0. While the
// thread runs: *exitCode = 0 and 1. After it ended: joins it, *exitCode =
// its exit code, 1.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Does nothing and returns 0: priorities are set only when a thread is created.
BOOL SetThreadPriority(HANDLE thread, int priority);

// The priority used by CreateThread: 0 to 100 unchanged, anything else 50.
int WxImpl2WxThreadPriority(int priority);

// Cooperative stop.
// Asks the thread to stop without waiting for it; its own return value stays
// its exit code. 1 (also when it has ended already); 0 with last error 1 for
// a null or unknown handle.
BOOL RequestThreadStop(HANDLE thread);
// True on a thread started by this layer that has been asked to stop.
BOOL IsThreadStopRequested();
// Sleeps the calling thread for the given milliseconds (INFINITE: until it is
// asked to stop). 0 after the full time; WAIT_FAILED at once when the thread
// is (or becomes) asked to stop.
DWORD ThreadSleep(DWORD milliseconds);

namespace orvsync {
// Periods of the thread calls, with their defaults; tests may shorten them.
struct ThreadTimings {
  // How long TerminateThread waits for a thread it asked to stop.
  std::atomic<DWORD> stopGraceMs{2000};
};
ThreadTimings& GetThreadTimings();
}  // namespace orvsync
