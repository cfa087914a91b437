/*
 * Forks a server with its standard output on a pipe and reads that pipe until the ready line names
 * the port. Start ends an earlier child first. After a failed wait it leaves the child and the
 * pipe in place, and Stop, which the destructor also runs, cleans them up.
 */
#include "tests/support/mpt/ListeningProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/Poll.h"

namespace orvtest {

int ListeningProcess::Start(const std::vector<std::string>& argv, const std::string& errPath) {
  Stop();
  int fds[2];
  if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) return 0;
  const pid_t parent = getpid();
  m_pid = fork();
  if (m_pid == 0) {
    // A server left behind by a crashed owner would hold its port and files.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would come; a changed parent id shows
    // that case.
    if (getppid() != parent) _exit(127);
    dup2(fds[1], 1);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // With this copy open, read would not report the end of output when the child exits, and the
  // wait would last the full 30 s.
  close(fds[1]);
  m_out = fds[0];
  if (m_pid < 0) return 0;
  const std::string ready = "listening on 127.0.0.1:";
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{m_out, POLLIN, 0};
    // Short waits of 100 ms let the loop check its deadline while the child is silent.
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t n = read(m_out, chunk, sizeof(chunk));
    if (n <= 0) break;
    text.append(chunk, size_t(n));
    const size_t at = text.find(ready);
    // A read can end in the middle of the number, such as 43 of 43125, so the port is taken only
    // once its line is complete.
    if (at != std::string::npos && text.find('\n', at) != std::string::npos)
      return std::atoi(text.c_str() + at + ready.size());
  }
  return 0;
}

void ListeningProcess::Stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    if (!PollUntil([&] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, std::chrono::seconds(20),
                   std::chrono::milliseconds(10))) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
  }
  if (m_out >= 0) close(m_out);
  m_out = -1;
}

}  // namespace orvtest
