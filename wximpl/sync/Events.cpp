#include "wximpl/sync/Events.h"

#include <new>

#include "wximpl/sync/Event.h"
#include "wximpl/sync/NamedEvents.h"
#include "wximpl/sync/Waits.h"

using orvsync::Event;
using orvsync::EventFromHandle;
using orvsync::EventKind;

namespace {

void ClearLastError() {
  // Only written when set, so that waiting threads do not all write one word.
  if (GetLastError() != orvsync::kErrorNone) SetLastError(orvsync::kErrorNone);
}

// The event behind a handle that Set/Reset may change: not a thread handle,
// which only its thread's end signals (setting it would tell every waiter
// that a thread still running has ended).
Event* ChangeableEvent(HANDLE handle) {
  Event* e = EventFromHandle(handle);
  if (!e || e->Kind() == EventKind::Thread) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return nullptr;
  }
  return e;
}

}  // namespace

HANDLE CreateEvent(void* /*attributes*/, BOOL manualReset, BOOL initialState, LPCSTR name) {
  auto make = [&]() -> Event* {
    if (manualReset) return new (std::nothrow) orvsync::EventManualReset(initialState != 0);
    return new (std::nothrow) orvsync::EventAutoReset(initialState != 0);
  };
  Event* e = (name && *name) ? orvsync::NamedEvents::Instance().FindOrCreate(name, make) : make();
  if (!e) SetLastError(orvsync::kErrorFailed);
  return orvsync::HandleFromEvent(e);
}

BOOL SetEvent(HANDLE event) {
  Event* e = ChangeableEvent(event);
  if (!e) return 0;
  return e->Set();
}

BOOL ResetEvent(HANDLE event) {
  Event* e = ChangeableEvent(event);
  if (!e) return 0;
  return e->Reset();
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  ClearLastError();
  Event* e = EventFromHandle(handle);
  if (!e) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return WAIT_FAILED;
  }
  e->AddRef();  // a CloseHandle during the wait does not destroy the object under it
  const DWORD result = e->Wait(milliseconds);
  if (result == WAIT_FAILED) SetLastError(orvsync::kErrorFailed);
  orvsync::ReleaseEvent(e);
  return result;
}

int TryWaitForSingleObject(HANDLE handle) {
  ClearLastError();
  Event* e = EventFromHandle(handle);
  if (!e) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return -1;
  }
  return e->__try_wait();
}

// Waiting for all of several handles is served, not refused: the block cache
// waits for all its read threads' done events at once, and a refusal would
// make every such wait a read error.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (!handles || count == 0 || count > static_cast<DWORD>(orvsync::kMaxWaitHandles)) return WAIT_FAILED;
  Event* events[orvsync::kMaxWaitHandles];
  const int n = static_cast<int>(count);
  for (int i = 0; i < n; ++i) {
    events[i] = EventFromHandle(handles[i]);
    if (!events[i]) return WAIT_FAILED;
  }
  for (int i = 0; i < n; ++i) events[i]->AddRef();
  const DWORD result = waitAll ? orvsync::WaitForAllEvents(events, n, milliseconds)
                               : orvsync::WaitForAnyEvent(events, n, milliseconds);
  for (int i = 0; i < n; ++i) orvsync::ReleaseEvent(events[i]);
  return result;
}

BOOL CloseHandle(HANDLE handle) {
  if (!handle) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return 0;
  }
  Event* e = EventFromHandle(handle);
  if (!e) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return 0;
  }
  orvsync::ReleaseEvent(e);
  return 1;
}

HANDLE CreateSemaphore(void* /*attributes*/, LONG /*initialCount*/, LONG /*maximumCount*/, LPCSTR /*name*/) {
  return nullptr;
}

BOOL ReleaseSemaphore(HANDLE /*semaphore*/, LONG /*releaseCount*/, LONG* /*previousCount*/) { return 0; }

namespace orvsync {
long LiveHandles() { return static_cast<long>(LiveHandleCount()); }
}  // namespace orvsync
