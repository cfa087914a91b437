/*
 * Turns the thread calls into operations on EventThread objects, which are events of kind Thread
 * behind a handle. CreateThread does the work for both _beginthread calls, while TerminateThread,
 * GetExitCodeThread and RequestThreadStop look their handle up through ThreadFromHandle first. A
 * stop request goes to the EventThread, and the target thread sees it in ThreadSleep and
 * IsThreadStopRequested through its own wait state. Failed creation and unknown handles are
 * reported through the process-wide last error.
 */
#include "wximpl/sync/Threads.h"

#include <sched.h>

#include <new>

#include "wximpl/sync/EventThread.h"
#include "wximpl/sync/WaitContext.h"
#include "wximpl/sync/Waits.h"

using orvsync::EventThread;

namespace {

std::atomic<DWORD> g_nextThreadId{1};

EventThread* ThreadFromHandle(HANDLE handle) {
  orvsync::Event* e = orvsync::EventFromHandle(handle);
  if (!e || e->Kind() != orvsync::EventKind::Thread) return nullptr;
  return static_cast<EventThread*>(e);
}

struct PlainThreadCall {
  void (*function)(void*);
  void* argument;
};

DWORD RunPlainThreadCall(void* record) {
  // The record from _beginthread belongs to the new thread: the call is copied out and the record
  // freed first, so nothing is left over if the function never returns.
  PlainThreadCall call = *static_cast<PlainThreadCall*>(record);
  delete static_cast<PlainThreadCall*>(record);
  call.function(call.argument);
  return 0;
}

}  // namespace

namespace orvsync {
ThreadTimings& GetThreadTimings() {
  static ThreadTimings timings;
  return timings;
}
}  // namespace orvsync

int WxImpl2WxThreadPriority(int priority) { return (priority >= 0 && priority <= 100) ? priority : 50; }

HANDLE CreateThread(int* /*attributes*/, unsigned int stackSize, LPTHREAD_START_ROUTINE function, void* argument,
                    DWORD /*flags*/, DWORD* threadId, int priority) {
  SetLastError(orvsync::kErrorNone);
  if (!function) {
    SetLastError(orvsync::kErrorFailed);
    return nullptr;
  }
  // Taken before the thread exists, so a failed creation uses up an id.
  const DWORD id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
  auto* thread = new (std::nothrow) EventThread(function, argument, WxImpl2WxThreadPriority(priority), id);
  if (!thread) {
    SetLastError(orvsync::kErrorFailed);
    return nullptr;
  }
  if (!thread->Start(stackSize)) {
    orvsync::ReleaseEvent(thread);
    SetLastError(orvsync::kErrorFailed);
    return nullptr;
  }
  if (threadId) *threadId = id;
  return orvsync::HandleFromEvent(thread);
}

HANDLE _beginthreadex(void* /*security*/, unsigned stackSize, unsigned (*function)(void*), void* argument,
                      unsigned flags, unsigned* threadId) {
  return CreateThread(nullptr, stackSize, function, argument, flags, threadId, 50);
}

HANDLE _beginthread(void (*function)(void*), unsigned stackSize, void* argument) {
  if (!function) {
    SetLastError(orvsync::kErrorFailed);
    return nullptr;
  }
  auto* call = new PlainThreadCall{function, argument};
  HANDLE handle = CreateThread(nullptr, stackSize, &RunPlainThreadCall, call, 0, nullptr, 50);
  // With no thread started, RunPlainThreadCall never runs to free the record.
  if (!handle) delete call;
  return handle;
}

BOOL TerminateThread(HANDLE handle, DWORD exitCode) {
  SetLastError(orvsync::kErrorNone);
  EventThread* thread = ThreadFromHandle(handle);
  if (!thread) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return -1;
  }
  // Keeps the object alive through the wait below, even if the handle is closed meanwhile.
  thread->AddRef();
  BOOL result = 1;
  if (thread->RequestStop(true, exitCode)) {
    thread->__get_exit_code();  // joins it
  } else if (!thread->IsCurrentThread()) {
    // A thread that stops itself skips this wait, as it could not end while waiting here.
    const DWORD grace = orvsync::GetThreadTimings().stopGraceMs.load(std::memory_order_relaxed);
    if (thread->Wait(grace) != WAIT_OBJECT_0) {
      SetLastError(orvsync::kErrorFailed);
      result = 0;
    }
  }
  orvsync::ReleaseEvent(thread);
  return result;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  SetLastError(orvsync::kErrorNone);
  EventThread* thread = ThreadFromHandle(handle);
  if (!thread) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return 0;
  }
  // A return of 1 with code 0 can thus mean still running or ended with 0; a wait on the handle
  // with timeout 0 tells them apart.
  DWORD code = 0;  // while the thread runs
  if (thread->HasEnded()) {
    if (!thread->__exit_code_is_valid()) {
      SetLastError(orvsync::kErrorFailed);
      return 0;
    }
    code = thread->__get_exit_code();
  }
  if (exitCode) *exitCode = code;
  return 1;
}

BOOL SetThreadPriority(HANDLE /*thread*/, int /*priority*/) { return 0; }

BOOL RequestThreadStop(HANDLE handle) {
  EventThread* thread = ThreadFromHandle(handle);
  if (!thread) {
    SetLastError(orvsync::kErrorInvalidHandle);
    return 0;
  }
  thread->RequestStop(false, 0);
  return 1;
}

BOOL IsThreadStopRequested() { return orvsync::CurrentThreadStopRequested() ? 1 : 0; }

DWORD ThreadSleep(DWORD milliseconds) {
  orvsync::WaitContext& c = orvsync::CurrentWaitContext();
  if (c.StopRequested()) return WAIT_FAILED;
  if (milliseconds == 0) {
    sched_yield();
    return 0;
  }
  const orvsync::Deadline deadline(milliseconds);
  std::unique_lock<std::mutex> lock(c.m);
  // The condition never holds, so Block returns only at the deadline or on a stop, and an early
  // wake-up just waits again for the same deadline.
  c.Block(lock, deadline, [] { return false; });
  return c.StopRequested() ? WAIT_FAILED : 0;
}
