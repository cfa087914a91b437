// Our streaming servers on loopback for tests: as many as a test starts,
// each serving the databases of the test's folder, stopped together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/mpt/mptserve/MptServer.h"

namespace orvtest {

class TestServers {
 public:
  explicit TestServers(std::string dir) : m_dir(std::move(dir)) {}

  // Starts one more server with options, serving the folder. A server that
  // does not start fails the test (its error in the message).
  CMptServer& Start(MptServeOptions options = MptServeOptions());
  // Stops and removes every server.
  void Clear() { m_servers.clear(); }

 private:
  std::string m_dir;
  std::vector<std::unique_ptr<CMptServer>> m_servers;
};

// A port on 127.0.0.1 where nothing listens (a dead server's address).
int DeadPort();

}  // namespace orvtest
