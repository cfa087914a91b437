/*
 * Talks raw bytes to a loopback server through one socket, where m_fd below zero means not
 * connected. The reading methods turn their bound into one deadline and pass it to RecvBefore, so
 * a server that trickles bytes cannot extend the wait. The free functions read a status code from
 * a reply and this process's descriptor and memory use from /proc, to compare before and after a
 * test.
 */
#include "tests/support/hostile/RawClient.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orvtest {

namespace {

// Waits up to the deadline for bytes: the count read, 0 at the end, -1 when
// the deadline passed or the connection failed.
ssize_t RecvBefore(int fd, char* buffer, size_t size, std::chrono::steady_clock::time_point end) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The remainder is cut to whole milliseconds, so less than one left counts as passed. This
    // also keeps a negative timeout, which means no limit, away from poll.
    if (left.count() <= 0) return -1;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return -1;
    const ssize_t n = recv(fd, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // A reset counts as the end of the connection, so callers report it as closed just like an
    // orderly end.
    if (n < 0 && errno == ECONNRESET) return 0;
    return n;
  }
}

}  // namespace

RawClient::RawClient(uint16_t port) {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) Close();
}

RawClient::~RawClient() { Close(); }

void RawClient::Close() {
  if (m_fd >= 0) close(m_fd);
  // Resetting the descriptor makes a second Close, such as the destructor's, do nothing.
  m_fd = -1;
}

bool RawClient::Send(const std::string& bytes) {
  size_t done = 0;
  while (m_fd >= 0 && done < bytes.size()) {
    const ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  // With empty bytes the loop does not run, and the result just says whether the client is
  // connected.
  return m_fd >= 0;
}

void RawClient::FinishSending() {
  if (m_fd >= 0) shutdown(m_fd, SHUT_WR);
}

std::string RawClient::ReadUntilClosed(std::chrono::milliseconds bound, bool* closed) {
  std::string bytes;
  Receive(bound, closed, &bytes);
  return bytes;
}

size_t RawClient::DrainUntilClosed(std::chrono::milliseconds bound, bool* closed) {
  return Receive(bound, closed, nullptr);
}

size_t RawClient::Receive(std::chrono::milliseconds bound, bool* closed, std::string* bytes) {
  const auto end = std::chrono::steady_clock::now() + bound;
  char chunk[65536];
  size_t count = 0;
  // Starting at -1 makes an unconnected client report *closed as false, since no end was read.
  ssize_t n = -1;
  while (m_fd >= 0 && (n = RecvBefore(m_fd, chunk, sizeof(chunk), end)) > 0) {
    count += size_t(n);
    if (bytes) bytes->append(chunk, size_t(n));
  }
  if (closed) *closed = n == 0;
  return count;
}

std::string RawClient::ReadHead(std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  std::string bytes;
  char c = 0;
  while (m_fd >= 0 && bytes.find("\r\n\r\n") == std::string::npos) {
    // One byte at a time, so that nothing after the blank line is taken: a body stays in the
    // socket for the next read. An incomplete head is dropped and gives "".
    if (RecvBefore(m_fd, &c, 1, end) != 1) return std::string();
    bytes += c;
  }
  return bytes;
}

int StatusOf(const std::string& head) {
  int status = 0;
  // The starred field is skipped and not counted, so "HTTP/1.1 404 Not Found" converts one value,
  // 404.
  return std::sscanf(head.c_str(), "HTTP/1.%*d %d", &status) == 1 ? status : 0;
}

int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int n = 0;
  while (readdir(dir) != nullptr) ++n;
  closedir(dir);
  return n - 3;  // ".", ".." and the folder's own descriptor
}

long ResidentBytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long size = 0, resident = -1;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
  std::fclose(f);
  // statm counts pages: 2560 resident pages of 4096 bytes are 10485760 bytes.
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

}  // namespace orvtest
