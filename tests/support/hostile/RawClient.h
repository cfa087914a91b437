// A hostile HTTP client for server tests: raw bytes over a loopback TCP
// connection, with every wait bounded. It sends what a test writes (broken
// framing, endless heads, bodies announced and never sent) and reads what
// the server answers until it closes or the bound passes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvtest {

class RawClient {
 public:
  // Connects to 127.0.0.1:port; Connected() says whether it worked.
  explicit RawClient(uint16_t port);
  ~RawClient();  // closes the connection
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return m_fd >= 0; }
  // Sends all of bytes; false when the connection is gone.
  bool Send(const std::string& bytes);
  // Says that nothing more will be sent (the server reads the end).
  void FinishSending();
  // Reads until the server closes the connection or `bound` passes: the
  // bytes received. *closed tells which of the two ended it.
  std::string ReadUntilClosed(std::chrono::milliseconds bound, bool* closed = nullptr);
  // The same, keeping only the count of the bytes (for floods of replies).
  size_t DrainUntilClosed(std::chrono::milliseconds bound, bool* closed = nullptr);
  // Reads one reply's status line and headers (up to the blank line) within
  // `bound`; "" when none came.
  std::string ReadHead(std::chrono::milliseconds bound);
  void Close();

 private:
  size_t Receive(std::chrono::milliseconds bound, bool* closed, std::string* bytes);
  int m_fd = -1;
};

// The status code of a reply's head ("HTTP/1.1 404 ..." gives 404), or 0.
int StatusOf(const std::string& head);
// Descriptors open in this process now.
int OpenDescriptors();
// This process's resident memory now, in bytes.
long ResidentBytes();

}  // namespace orvtest
