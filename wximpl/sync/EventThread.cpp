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

EventThread::EventThread(ThreadFunction function, void* argument, int priority, DWORD id)
    : Event(EventKind::Thread, false), m_function(function), m_argument(argument), m_priority(priority), m_id(id) {}

bool EventThread::Start(size_t stackSize) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
  if (stackSize) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max(stackSize, kMinStack);
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  // Held while the thread is created, so that the thread cannot end (which
  // takes this lock) before its identity is stored.
  std::lock_guard<std::mutex> guard(m_lock);
  m_started = pthread_create(&m_thread, &attr, &EventThread::Entry, this) == 0;
  pthread_attr_destroy(&attr);
  return m_started;
}

void* EventThread::Entry(void* self) {
  static_cast<EventThread*>(self)->Run();
  return nullptr;
}

void EventThread::Run() {
  SetCurrentWaitContext(&m_context);
  if (m_priority < 50) {
    // Below the normal priority: a higher nice value for this thread only.
    // Raising a priority needs privileges, so higher values run as normal.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), (50 - m_priority) * 19 / 50);
  }
  // Ends the handle on every way out of the thread function.
  struct ExitGuard {
    EventThread* thread;
    DWORD code = kExitCodeOfException;
    ~ExitGuard() {
      SetCurrentWaitContext(nullptr);
      thread->OnExit(code);
    }
  } exitGuard{this};
  try {
    exitGuard.code = m_function(m_argument);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    OrvLog("thread %u ended by an exception", m_id);
  }
}

void EventThread::OnExit(DWORD code) {
  bool deleteNow;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_exitCode = m_forceCode ? m_forcedCode : code;
    m_ended = true;
    SetLocked();  // releases every thread waiting for this one
    deleteNow = m_deleteOnExit;
  }
  if (deleteNow) {
    // Nobody holds the handle any more: nobody will join this thread.
    pthread_detach(pthread_self());
    delete this;
  }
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

void EventThread::Join() {
  if (!HasEnded()) return;
  std::lock_guard<std::mutex> guard(m_joinLock);
  if (m_joined || !m_started) return;
  pthread_join(m_thread, nullptr);
  m_joined = true;
}

bool EventThread::ExitCode(DWORD* code) {
  if (!HasEnded()) return false;
  Join();
  std::lock_guard<std::mutex> guard(m_lock);
  *code = m_exitCode;
  return true;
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
  Join();
  delete this;
}

}  // namespace orvsync
