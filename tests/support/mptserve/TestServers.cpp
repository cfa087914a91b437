/*
 * Each server is held by pointer, so the reference Start returns stays valid as more are added,
 * until Clear; the caller's dir and keepRequests are overridden.
 */
#include "tests/support/mptserve/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/net/FreePort.h"

namespace orvtest {

CMptServer& TestServers::Start(MptServeOptions options) {
  options.dir = m_dir;
  options.keepRequests = true;
  m_servers.push_back(std::make_unique<CMptServer>());
  std::string error;
  EXPECT_TRUE(m_servers.back()->Start(options, &error)) << error;
  return *m_servers.back();
}

int DeadPort() { return FreeLoopbackPort(); }

}  // namespace orvtest
