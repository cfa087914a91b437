// CHostWatchdog: the host's deadline as a thread of its own. The page engine
// stops a page that runs past its time-out between its own steps; a call into
// the plug-in that never returns (a project that stalls the browser's thread)
// gives it no such step, and neither does a long native step of the page's
// own script (a join of a huge array). The watchdog ends the process when
// its deadline passes, wherever the browser's thread is: it names the
// time-out, and what had not returned when a culprit is given, on the
// standard error and exits with the time-out's code at once.
// Threads: Arm and Disarm from one thread (the browser's); the watch runs on
// its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CHostWatchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // exitCode: what the process ends with when a deadline passes.
  explicit CHostWatchdog(int exitCode);
  ~CHostWatchdog();
  CHostWatchdog(const CHostWatchdog&) = delete;
  CHostWatchdog& operator=(const CHostWatchdog&) = delete;

  // From now on the process ends at deadline, with "orvandel-host: <what>"
  // (followed by what culprit answers then, when given) and the time since
  // start on the standard error. A later Arm replaces both; once Arm or
  // Disarm returned, the culprit given before is no longer called.
  // culprit runs on the watch's thread.
  void Arm(Clock::time_point deadline, const std::string& what, std::function<std::string()> culprit = {});
  // No deadline until the next Arm.
  void Disarm();

 private:
  void Watch();

  const int m_exitCode;
  const Clock::time_point m_start;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false;
  bool m_stopping = false;
  Clock::time_point m_deadline;
  std::string m_what;
  std::function<std::string()> m_culprit;
  std::thread m_thread;
};
