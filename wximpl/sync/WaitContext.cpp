/*
 * Finds the calling thread's wait state: the installed context if there is one, else a
 * thread-local one made on first use.
 */
#include "wximpl/sync/WaitContext.h"

namespace orvsync {

namespace {
thread_local WaitContext* t_context = nullptr;
}  // namespace

void WaitContext::RequestStop() {
  // Holding m keeps the stop from falling between a waiter's check in Block and its sleep.
  std::lock_guard<std::mutex> guard(m);
  m_stop.store(true, std::memory_order_release);
  cv.notify_all();
}

WaitContext& CurrentWaitContext() {
  if (t_context) return *t_context;
  thread_local WaitContext own;
  return own;
}

void SetCurrentWaitContext(WaitContext* context) { t_context = context; }

bool CurrentThreadStopRequested() { return t_context && t_context->StopRequested(); }

}  // namespace orvsync
