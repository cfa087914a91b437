// The text the closing thread reads (a key tree naming the server and the
// user id), from arbitrary bytes: read or refused without harm. And the
// text made from a host, port and user the input chooses reads back to the
// same server and user.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/streaming/netsource/CloseNetThread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string server;
  long long user = -1;
  if (ReadCloseNetText(text, &server, &user) && server.empty() && user == -1) std::abort();

  // Made and read back: the host is the input's printable letters and
  // digits (up to 200), the first bytes choose the port and the user.
  if (size < 7) return 0;
  const int port = data[0] | data[1] << 8;
  const uint32_t id = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 | uint32_t(data[5]) << 24;
  std::string host;
  for (size_t i = 6; i < size && host.size() < 200; ++i)
    if (std::isalnum(data[i]) || data[i] == '.' || data[i] == '-') host += char(data[i]);
  if (host.empty()) return 0;
  const int secure = data[0] & 1;
  const std::string made = MakeCloseNetText(host, secure, port, id);
  std::string back;
  long long backUser = -1;
  if (!ReadCloseNetText(made, &back, &backUser)) std::abort();
  if (back != host + (secure ? "$" : "") + ":" + std::to_string(port) || backUser != (long long)id) std::abort();
  return 0;
}
