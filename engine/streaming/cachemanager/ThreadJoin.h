// Joining the streaming's threads. Waits of the platform layer fail at once
// on a thread that has itself been asked to stop; these helpers then fall
// back to polling the thread's own "ended" word, so a thread is never
// forgotten while it may still use what its owner is about to free.
#pragma once

#include <atomic>

#include "wximpl/base/Win32Types.h"

// Waits up to milliseconds for the thread to end; true when it ended.
// ended (may be null) is the word the thread sets as the last thing it does.
bool WaitForThreadEnd(HANDLE thread, DWORD milliseconds, const std::atomic<int>* ended);

// Waits up to milliseconds; when the thread has not ended, asks it to stop
// (its waits fail), calls abort (may be null) to cut a transfer short, gives
// it graceMs more and finally waits without limit, logging what it waits
// for. Returns 1 when the thread had to be asked to stop, else 0. The handle
// stays open.
int JoinThread(HANDLE thread, DWORD milliseconds, DWORD graceMs, const std::atomic<int>* ended,
               void (*abort)(void*), void* abortContext, const char* what);

// Waits up to seconds x 1,000 ms for the thread to end; when it has not
// ended, stops it as JoinThread does (with the streaming's stop grace).
// Returns 1 when it had to be stopped, else 0. The handle stays open.
int WaitForThread(HANDLE thread, int seconds);
