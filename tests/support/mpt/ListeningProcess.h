// A server process that a test or a benchmark starts (mptserve,
// scripts/serve-cached): started with its standard output on a pipe, ready
// once it prints "listening on 127.0.0.1:P", and ended when its owner ends
// it or goes away, also when the owner dies first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvtest {

class ListeningProcess {
 public:
  ListeningProcess() = default;
  ListeningProcess(const ListeningProcess&) = delete;
  ListeningProcess& operator=(const ListeningProcess&) = delete;
  ~ListeningProcess() { Stop(); }

  // Starts argv (argv[0] a path), its standard error into errPath, and
  // waits up to 30 s for its line "listening on 127.0.0.1:P": P, or 0 when
  // it did not come.
  int Start(const std::vector<std::string>& argv, const std::string& errPath);
  // SIGTERM, and SIGKILL when it has not ended within 20 s; waits for it.
  void Stop();
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
};

}  // namespace orvtest
