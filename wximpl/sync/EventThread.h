// A thread handle: a manual-reset event that becomes signalled when its
// thread ends, over a joinable POSIX thread. The thread runs with the handle's
// wait context as its own, so a stop request reaches every wait it makes.
#pragma once

#include <pthread.h>

#include <mutex>

#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/Event.h"
#include "wximpl/sync/WaitContext.h"

namespace orvsync {

typedef DWORD (*ThreadFunction)(void*);

class EventThread : public Event {
 public:
  EventThread(ThreadFunction function, void* argument, int priority, DWORD id);

  // Starts the thread; false when it cannot be created.
  bool Start(size_t stackSize);

  // Asks the thread to stop (its waits return at once). With forceCode the
  // handle reports code as the exit code once the thread has ended. Returns
  // true when the thread had already ended (nothing is changed then).
  bool RequestStop(bool forceCode, DWORD code);

  bool HasEnded();
  // Joins the thread once it has ended (at most once; later calls do nothing).
  void Join();
  // The exit code once the thread has ended and been joined; false while it runs.
  bool ExitCode(DWORD* code);
  // True when called on this handle's own thread.
  bool IsCurrentThread() { return &CurrentWaitContext() == &m_context; }

  DWORD Id() const { return m_id; }
  int Priority() const { return m_priority; }

  // At the last CloseHandle: an ended thread is joined and its handle freed;
  // a running one frees its handle when it ends.
  void OnLastThreadReference();

 private:
  ~EventThread() = default;
  static void* Entry(void* self);
  void Run();
  // On the ending thread: records the exit code, signals the handle and
  // frees it when its last reference went while the thread ran.
  void OnExit(DWORD code);

  WaitContext m_context;
  const ThreadFunction m_function;
  void* const m_argument;
  const int m_priority;
  const DWORD m_id;

  pthread_t m_thread{};  // written under m before the thread can end
  bool m_started = false;
  std::mutex m_joinLock;
  bool m_joined = false;  // guarded by m_joinLock

  // Guarded by m (the change lock).
  bool m_ended = false;
  DWORD m_exitCode = 0;
  bool m_deleteOnExit = false;
  bool m_forceCode = false;
  DWORD m_forcedCode = 0;
};

}  // namespace orvsync
