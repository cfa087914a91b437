/*
 * Accepts loopback connections on one thread and serves each on a thread of its own: Serve reads
 * the request head, takes the target from it and runs the script with a Connection to write
 * through. m_lock guards the stop flag, the open sockets and the thread list. Stop sets the flag,
 * shuts the sockets to free blocked calls, wakes pauses, then joins. The script is shared by the
 * connection threads, so state it captures needs its own locking.
 */
#include "tests/support/hostile/HostileHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace orvtest {

class HostileHttpServer::Connection final : public HostileWriter {
 public:
  Connection(HostileHttpServer* server, int fd) : m_server(server), m_fd(fd) {}
  bool Send(const std::string& bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      if (Stopping()) return false;
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // could end the test process.
      const ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    return !Stopping();
  }
  bool Pause(int ms) override {
    std::unique_lock<std::mutex> lock(m_server->m_lock);
    // The wait gives up m_lock while it sleeps, so other connections and Stop can go on. The
    // predicate keeps a spurious wake-up from cutting the pause short.
    m_server->m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_server->m_stopping; });
    return !m_server->m_stopping;
  }

 private:
  bool Stopping() {
    std::lock_guard<std::mutex> lock(m_server->m_lock);
    return m_server->m_stopping;
  }
  HostileHttpServer* m_server;
  int m_fd;
};

HostileHttpServer::HostileHttpServer(HostileScript script) : m_script(std::move(script)) {
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(addr);
  if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    if (m_listen >= 0) close(m_listen);
    throw std::runtime_error("hostile server: cannot listen on 127.0.0.1");
  }
  m_port = ntohs(addr.sin_port);
  m_acceptor = std::thread([this] { AcceptLoop(); });
}

HostileHttpServer::~HostileHttpServer() { Stop(); }

std::string HostileHttpServer::HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
std::string HostileHttpServer::Url(const std::string& path) const { return "http://" + HostPort() + path; }

void HostileHttpServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A repeated call returns here, so the destructor may follow an explicit Stop().
    if (m_stopping) return;
    m_stopping = true;
    for (int fd : m_open) shutdown(fd, SHUT_RDWR);
  }
  m_wake.notify_all();
  shutdown(m_listen, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  // The acceptor is joined first, so m_threads no longer grows during this loop. m_lock is not
  // held, because Serve needs it to finish.
  for (std::thread& t : m_threads) t.join();
  close(m_listen);
}

void HostileHttpServer::AcceptLoop() {
  for (;;) {
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    // One lock covers the flag and the insertion: a connection accepted during Stop is either
    // already in m_open and shut down there, or sees the flag and is closed here.
    std::lock_guard<std::mutex> lock(m_lock);
    if (fd < 0 || m_stopping) {
      if (fd >= 0) close(fd);
      return;
    }
    m_open.insert(fd);
    m_threads.emplace_back([this, fd] { Serve(fd); });
  }
}

void HostileHttpServer::Serve(int fd) {
  std::string head;
  char chunk[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    head.append(chunk, size_t(n));
  }
  if (head.find("\r\n\r\n") != std::string::npos) {
    ++m_requests;
    const size_t a = head.find(' ');
    const size_t b = a == std::string::npos ? a : head.find(' ', a + 1);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so four characters from 4 give "/a?b". A
    // line without two spaces gives "".
    std::string target = b == std::string::npos ? "" : head.substr(a + 1, b - a - 1);
    Connection out(this, fd);
    m_script(out, target);
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Removed before the close, because the system may reuse the number at once and Stop would
    // then shut down a different socket.
    m_open.erase(fd);
  }
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

std::string HostileHttpServer::Head(const std::string& headers) {
  return "HTTP/1.1 200 OK\r\n" + headers + (headers.empty() ? "" : "\r\n") + "Connection: close\r\n\r\n";
}

HostileScript HostileHttpServer::Trickle(std::string bytes, size_t piece, int stepMs) {
  return [bytes, piece, stepMs](HostileWriter& out, const std::string&) {
    // piece must be above 0 for the loop to advance. Ten bytes in pieces of 4 go out as 4, 4 and
    // 2, with a pause after the last as well.
    for (size_t at = 0; at < bytes.size(); at += piece) {
      if (!out.Send(bytes.substr(at, piece))) return;
      if (!out.Pause(stepMs)) return;
    }
  };
}

HostileScript HostileHttpServer::Endless(std::string head, std::string fill) {
  return [head, fill](HostileWriter& out, const std::string&) {
    if (!out.Send(head)) return;
    while (out.Send(fill)) {
    }
  };
}

}  // namespace orvtest
