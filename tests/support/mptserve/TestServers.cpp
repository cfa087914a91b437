#include "tests/support/mptserve/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orvtest {

CMptServer& TestServers::Start(MptServeOptions options) {
  options.dir = m_dir;
  options.keepRequests = true;
  m_servers.push_back(std::make_unique<CMptServer>());
  std::string error;
  EXPECT_TRUE(m_servers.back()->Start(options, &error)) << error;
  return *m_servers.back();
}

int DeadPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(addr);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace orvtest
