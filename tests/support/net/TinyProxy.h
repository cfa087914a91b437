// A real HTTP proxy on loopback for tests: tinyproxy (installed by
// scripts/install-deps), started by the test on a free port with its own
// configuration file and log in a temporary folder, never as a system
// service. It forwards requests from 127.0.0.1 only. The destructor stops it
// (SIGTERM to the process it started) and waits for it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace orvtest {

class TinyProxy {
 public:
  static constexpr const char* kProgram = "/usr/bin/tinyproxy";

  // Starts the proxy with its files in `folder`; Running() tells whether it
  // listens (polled with a bound), Error() why not.
  explicit TinyProxy(const std::string& folder);
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  bool Running() const { return m_running; }
  const std::string& Error() const { return m_error; }
  uint16_t port() const { return m_port; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
  // The requests the proxy logged so far whose line holds `text`.
  int LoggedRequests(const std::string& text) const;

 private:
  std::string m_log;
  uint16_t m_port = 0;
  pid_t m_pid = -1;
  bool m_running = false;
  std::string m_error;
};

}  // namespace orvtest
