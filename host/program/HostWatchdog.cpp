#include "host/program/HostWatchdog.h"

#include <unistd.h>

#include <cstdio>

CHostWatchdog::CHostWatchdog(int exitCode)
    : m_exitCode(exitCode), m_start(Clock::now()), m_thread([this] { Watch(); }) {}

CHostWatchdog::~CHostWatchdog() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void CHostWatchdog::Arm(Clock::time_point deadline, const std::string& what) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
    m_deadline = deadline;
    m_what = what;
  }
  m_changed.notify_all();
}

void CHostWatchdog::Disarm() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
  }
  m_changed.notify_all();
}

void CHostWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    if (m_stopping) return;
    if (!m_armed) {
      m_changed.wait(lock);
      continue;
    }
    const Clock::time_point deadline = m_deadline;
    if (m_changed.wait_until(lock, deadline) != std::cv_status::timeout) continue;
    if (m_stopping || !m_armed || m_deadline != deadline) continue;
    // The browser's thread is stuck somewhere it cannot be stopped from:
    // nothing it holds can be given back in order, so the process ends here
    // without running the exit handlers that would wait for it.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
    std::fprintf(stderr, "orvandel-host: %s (after %.0f ms)\n", m_what.c_str(), ms);
    std::fflush(stderr);
    ::_exit(m_exitCode);
  }
}
