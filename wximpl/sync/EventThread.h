// A thread handle: a manual-reset event that becomes signalled when its
// thread ends, over a joinable thread (wxCallbackThread). The thread runs
// with the handle's wait context as its own, so a stop request reaches every
// wait it makes.
#pragma once

#include <pthread.h>

#include <mutex>

#include "wximpl/base/Win32Types.h"
#include "wximpl/sync/Event.h"
#include "wximpl/sync/WaitContext.h"

namespace orvsync {

typedef DWORD (*ThreadFunction)(void*);

class EventThread;

// The joinable thread that runs one thread function for its EventThread and
// tells it when the function has returned.
class wxCallbackThread {
 public:
  typedef void (EventThread::*ExitCall)();

  wxCallbackThread(ThreadFunction function, void* argument, EventThread* owner, ExitCall onExit)
      : m_function(function), m_argument(argument), m_owner(owner), m_onExit(onExit) {}
  virtual ~wxCallbackThread() = default;
  wxCallbackThread(const wxCallbackThread&) = delete;
  wxCallbackThread& operator=(const wxCallbackThread&) = delete;

  // Creates the thread with the given stack size (0: the default) and runs
  // it at once at the priority (0 to 100, normal 50); false when it cannot
  // be created.
  bool Run(size_t stackSize, int priority);
  // Joins the ended thread (once; later calls do nothing) and gives its exit code.
  DWORD Wait();
  // Lets the ending thread go without a join (called on that thread).
  void Detach();

  // On the ending thread, once the function has returned: calls the owner's
  // exit call. The owner may free this object there.
  virtual void OnExit();
  // True when the thread has been asked to stop.
  virtual bool TestDestroy();

 protected:
  // Runs the thread function; its result is the thread's exit code.
  virtual DWORD Entry();

 private:
  static void* Start(void* self);

  const ThreadFunction m_function;
  void* const m_argument;
  EventThread* const m_owner;
  const ExitCall m_onExit;
  int m_priority = 50;
  DWORD m_exitCode = 0;  // written by the thread before it ends; read after the join
  pthread_t m_thread{};
  bool m_created = false;
  std::mutex m_joinLock;
  bool m_joined = false;  // guarded by m_joinLock
};

class EventThread : public EventManualReset {
 public:
  EventThread(ThreadFunction function, void* argument, int priority, DWORD id);

  int __get_type() const override { return static_cast<int>(EventKind::Thread); }
  // The manual-reset wait; a thread that has ended is then joined and its
  // exit code recorded.
  DWORD Wait(unsigned long milliseconds) override;

  // Joins a thread that has ended and not been joined yet (its exit code
  // becomes valid); the recorded exit code (0 while the thread runs).
  DWORD __get_exit_code();
  // __get_exit_code, then whether the exit code is valid (the thread has
  // ended and been joined).
  int __exit_code_is_valid();

  // Starts the thread; false when it cannot be created.
  bool Start(size_t stackSize);

  // Asks the thread to stop (its waits return at once). With forceCode the
  // handle reports code as the exit code once the thread has ended. Returns
  // true when the thread had already ended (nothing is changed then).
  bool RequestStop(bool forceCode, DWORD code);

  bool HasEnded();
  // True when called on this handle's own thread.
  bool IsCurrentThread() { return &CurrentWaitContext() == &m_context; }
  WaitContext& Context() { return m_context; }

  DWORD Id() const { return m_id; }
  int Priority() const { return m_priority; }

  // At the last CloseHandle: an ended thread is joined and its handle freed;
  // a running one frees its handle when it ends.
  void OnLastThreadReference();

 private:
  ~EventThread() override = default;
  // On the ending thread: marks the join pending, signals the handle and
  // frees it when its last reference went while the thread ran.
  void OnExit();

  WaitContext m_context;
  const int m_priority;
  const DWORD m_id;
  wxCallbackThread m_thread;
  bool m_started = false;  // written before the thread can end

  // Guarded by m_lock (the change lock).
  bool m_ended = false;       // the thread function has returned
  bool m_joinPending = false;  // ended and not joined yet
  bool m_exitCodeValid = false;
  DWORD m_exitCode = 0;
  bool m_deleteOnExit = false;
  bool m_forceCode = false;
  DWORD m_forcedCode = 0;
};

}  // namespace orvsync
