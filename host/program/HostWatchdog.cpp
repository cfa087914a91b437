#include "host/program/HostWatchdog.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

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

void CHostWatchdog::Arm(Clock::time_point deadline, const std::string& what, std::function<std::string()> culprit) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
    m_deadline = deadline;
    m_what = what;
    m_culprit = std::move(culprit);
  }
  m_changed.notify_all();
}

void CHostWatchdog::Disarm() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_culprit = nullptr;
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
    // The culprit is asked under the lock, so its owner cannot go meanwhile.
    const std::string culprit = m_culprit ? m_culprit() : std::string();
    std::fprintf(stderr, "orvandel-host: %s%s (after %.0f ms)\n", m_what.c_str(), culprit.c_str(), ms);
    std::fflush(stderr);
    ::_exit(m_exitCode);
  }
}
