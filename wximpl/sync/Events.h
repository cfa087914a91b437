// Win32-style events and waits.
//
// A HANDLE is a pointer to a handle object: a manual-reset or auto-reset
// event, or a thread handle (see Threads.h), so the same waits and
// CloseHandle serve both. Waits take milliseconds; INFINITE (all bits set)
// waits without limit. Results: WAIT_OBJECT_0 (0) when signalled (for a wait
// on several handles, the index of the signalled one), WAIT_TIMEOUT (258) and
// WAIT_FAILED (0xFFFFFFFF, i.e. -1).
//
// Every wait is interruptible: when the calling thread was started by this
// layer and has been asked to stop (RequestThreadStop, TerminateThread), it
// returns WAIT_FAILED at once without consuming anything.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/LastError.h"

#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0u
#endif
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258u
#endif
#ifndef WAIT_FAILED
#define WAIT_FAILED 0xFFFFFFFFu
#endif
#ifndef MAXIMUM_WAIT_OBJECTS
#define MAXIMUM_WAIT_OBJECTS 64
#endif

// A new event (reference count 1): manual-reset when manualReset is non-zero,
// else auto-reset; signalled when initialState is non-zero. With a name that
// is already registered, the existing event with one more reference, whatever
// type and state were asked for. A null or empty name makes an unnamed event.
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);

// Signals the event: a manual-reset event releases every waiter and stays
// signalled; an auto-reset event releases exactly one waiter, or stays
// signalled until one comes. 1; 0 (last error 1) for a null, unknown or
// thread handle.
BOOL SetEvent(HANDLE event);
// Clears the signal. 1; 0 (last error 1) for a null, unknown or thread handle.
BOOL ResetEvent(HANDLE event);

// Clears the last error and waits for one handle; a thread handle that ends
// is joined. Null or unknown handle: last error 1, WAIT_FAILED. An
// interrupted wait gives WAIT_FAILED with last error 2.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Clears the last error; 1 when the handle is signalled (an auto-reset event
// is consumed), 0 when not, -1 (last error 1) for a null or unknown handle.
int TryWaitForSingleObject(HANDLE handle);

// waitAll zero: waits until any handle is signalled and returns its index
// (the lowest when several are; an auto-reset signal is consumed by this
// waiter only). waitAll non-zero: waits until all handles are signalled at
// the same time, consumes all their auto-reset signals together and returns
// 0. WAIT_TIMEOUT on time-out; WAIT_FAILED for a count of 0 or above
// MAXIMUM_WAIT_OBJECTS, a null or unknown handle, or an interrupted wait.
// Handles may be listed in any order and more than once. Does not touch the
// last error.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Drops one reference; at the last one the object is destroyed (a named
// event's name is released; a running thread's handle is freed when the
// thread ends). 1; 0 for a null (last error 1) or unknown handle. A handle
// being waited on stays alive until the waits return.
BOOL CloseHandle(HANDLE handle);

// Counting semaphores are not provided: a null handle, which every wait
// treats as invalid.
HANDLE CreateSemaphore(void* attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
// Does nothing; 0.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

namespace orvsync {
// Number of handle objects alive in the process (events and thread handles);
// for leak checks in tests.
long LiveHandles();
}  // namespace orvsync
