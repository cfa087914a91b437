// The blocking waits of the calling thread on handle objects. Every wait
// blocks on the thread's own wait context, so a stop request for the thread
// interrupts it.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/Event.h"

namespace orvsync {

constexpr DWORD kWaitObject0 = 0;
constexpr DWORD kWaitTimeout = 258;
constexpr DWORD kWaitFailed = 0xFFFFFFFFu;
constexpr int kMaxWaitHandles = 64;

// Waits until e is signalled (consuming an auto-reset signal): 0, or
// kWaitTimeout, or kWaitFailed when the thread was asked to stop.
DWORD WaitForEvent(Event* e, DWORD milliseconds);
// Waits until one of the events is signalled and returns its index (the
// lowest signalled index when several are); an auto-reset signal is consumed
// by this waiter only. 1 <= count <= kMaxWaitHandles; duplicates allowed.
DWORD WaitForAnyEvent(Event* const* events, int count, DWORD milliseconds);
// Waits until all of the events are signalled at the same time and then
// consumes every auto-reset signal among them at once; 0 on success.
DWORD WaitForAllEvents(Event* const* events, int count, DWORD milliseconds);

}  // namespace orvsync
