#include "wximpl/sync/EventThread.h"

#include <cxxabi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "platform/log/Log.h"

namespace orvsync {

namespace {
// Smallest stack given to a thread that asks for one: the sanitizer builds
// and the C library need more than the smallest values callers pass.
constexpr size_t kMinStack = 256 * 1024;
constexpr DWORD kExitCodeOfException = 0xFFFFFFFFu;
}  // namespace

bool wxCallbackThread::Run(size_t stackSize, int priority) {
  m_priority = priority;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
  if (stackSize) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max(stackSize, kMinStack);
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  m_created = pthread_create(&m_thread, &attr, &wxCallbackThread::Start, this) == 0;
  pthread_attr_destroy(&attr);
  return m_created;
}

void* wxCallbackThread::Start(void* self) {
  auto* thread = static_cast<wxCallbackThread*>(self);
  SetCurrentWaitContext(&thread->m_owner->Context());
  if (thread->m_priority < 50) {
    // Below the normal priority: a higher nice value for this thread only.
    // Raising a priority needs privileges, so higher values run as normal.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), (50 - thread->m_priority) * 19 / 50);
  }
  // Ends the handle on every way out of the thread function.
  struct ExitGuard {
    wxCallbackThread* thread;
    ~ExitGuard() {
      SetCurrentWaitContext(nullptr);
      thread->OnExit();  // may free the thread object: nothing follows
    }
  } exitGuard{thread};
  thread->m_exitCode = kExitCodeOfException;
  try {
    thread->m_exitCode = thread->Entry();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    OrvLog("thread %u ended by an exception", thread->m_owner->Id());
  }
  return nullptr;
}

DWORD wxCallbackThread::Entry() { return m_function(m_argument); }

void wxCallbackThread::OnExit() { (m_owner->*m_onExit)(); }

bool wxCallbackThread::TestDestroy() { return m_owner->Context().StopRequested(); }

DWORD wxCallbackThread::Wait() {
  std::lock_guard<std::mutex> guard(m_joinLock);
  if (m_created && !m_joined) {
    pthread_join(m_thread, nullptr);
    m_joined = true;
  }
  return m_exitCode;
}

void wxCallbackThread::Detach() {
  std::lock_guard<std::mutex> guard(m_joinLock);
  pthread_detach(pthread_self());
  m_joined = true;
}

EventThread::EventThread(ThreadFunction function, void* argument, int priority, DWORD id)
    : EventManualReset(false), m_priority(priority), m_id(id),
      m_thread(function, argument, this, &EventThread::OnExit) {}

bool EventThread::Start(size_t stackSize) {
  // Held while the thread is created, so that the thread cannot end (which
  // takes this lock) before the start is recorded.
  std::lock_guard<std::mutex> guard(m_lock);
  m_started = m_thread.Run(stackSize, m_priority);
  return m_started;
}

DWORD EventThread::Wait(unsigned long milliseconds) {
  const DWORD result = EventManualReset::Wait(milliseconds);
  if (result == 0) __get_exit_code();
  return result;
}

void EventThread::OnExit() {
  bool deleteNow;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_ended = true;
    m_joinPending = true;
    SetLocked();  // releases every thread waiting for this one
    deleteNow = m_deleteOnExit;
  }
  if (deleteNow) {
    // Nobody holds the handle any more: nobody will join this thread.
    m_thread.Detach();
    delete this;
  }
}

DWORD EventThread::__get_exit_code() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_joinPending) return m_exitCode;
  }
  const DWORD code = m_thread.Wait();
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_joinPending) {
    m_joinPending = false;
    m_exitCode = m_forceCode ? m_forcedCode : code;
    m_exitCodeValid = true;
  }
  return m_exitCode;
}

int EventThread::__exit_code_is_valid() {
  __get_exit_code();
  std::lock_guard<std::mutex> guard(m_lock);
  return m_exitCodeValid ? 1 : 0;
}

bool EventThread::RequestStop(bool forceCode, DWORD code) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ended) return true;
    if (forceCode) {
      m_forceCode = true;
      m_forcedCode = code;
    }
  }
  m_context.RequestStop();
  return false;
}

bool EventThread::HasEnded() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_ended;
}

void EventThread::OnLastThreadReference() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_started && !m_ended) {
      // Still running: the thread frees its handle when it ends.
      m_deleteOnExit = true;
      return;
    }
  }
  __get_exit_code();  // joins a thread that has ended
  delete this;
}

}  // namespace orvsync
