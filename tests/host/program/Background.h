// orvandel-host started in the background, its output into a file, and a
// poll with a bound for what it does meanwhile.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace hosttest {

constexpr auto kBound = std::chrono::seconds(90);

// The host started in the background, its output into a file.
class Background {
 public:
  Background(const std::string& command, const std::string& output) {
    m_pid = ::fork();
    if (m_pid == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl("/bin/sh", "sh", "-c", ("exec env " + command).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Background() {
    if (m_pid > 0 && !m_done) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  // The process's id: the host's own (the shell execs env, env the host).
  pid_t Pid() const { return m_pid; }
  // Sends the signal to the process.
  void Signal(int signal) { ::kill(m_pid, signal); }
  // The exit code once the process ends within the bound; -1 otherwise.
  int Wait() {
    const auto end = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::yield();
    }
    return -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_done = false;
};

// Polls the condition until it holds or the bound passes.
template <typename F>
bool Eventually(F condition) {
  const auto end = std::chrono::steady_clock::now() + kBound;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::yield();
  }
  return condition();
}

}  // namespace hosttest
