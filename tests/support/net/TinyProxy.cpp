/*
 * Runs one tinyproxy child process per object. The constructor writes the configuration, forks and
 * executes the program, then tries to connect until the port answers, the child exits or the time
 * runs out, and leaves the outcome in m_running and m_error. The destructor ends the child.
 * LoggedRequests reads the log named in the configuration, so m_log is set before that file is
 * written.
 */
#include "tests/support/net/TinyProxy.h"

#include "tests/support/net/FreePort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvtest {

namespace {

bool Accepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

}  // namespace

TinyProxy::TinyProxy(const std::string& folder) : m_log(folder + "/tinyproxy.log") {
  if (access(kProgram, X_OK) != 0) {
    m_error = std::string(kProgram) + " is missing: run scripts/install-deps";
    return;
  }
  m_port = FreeLoopbackPort();
  const std::string config = folder + "/tinyproxy.conf";
  {
    // The inner scope closes the stream, so the whole text is written out before the child reads
    // it.
    std::ofstream out(config);
    out << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 32\nAllow 127.0.0.1\n"
        << "LogLevel Connect\nLogFile \"" << m_log << "\"\n";
  }
  m_pid = fork();
  if (m_pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(kProgram, kProgram, "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; the polling loop then finds the child ended and gives up
    // early.
    _exit(127);
  }
  // Polled with a bound: the proxy listens within moments of its start.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(m_running = Accepts(m_port)) && std::chrono::steady_clock::now() < end) {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      // The child is already reaped, so clearing the pid keeps the destructor from signalling a
      // number the system may have given to another process.
      m_pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!m_running) m_error = "tinyproxy did not start listening on " + HostPort();
}

TinyProxy::~TinyProxy() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

int TinyProxy::LoggedRequests(const std::string& text) const {
  std::ifstream in(m_log);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.find("Request") != std::string::npos && line.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace orvtest
