// Helpers shared by the network interface and proxy discovery tests.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/net/IDQNet.h"
#include "tests/support/Poll.h"

namespace nettest {

struct FetchResult {
  int32_t code = 0;  // DQNET_END on success, else the failing code
  std::string body;
};

// Fetches a URL on an open handle as the callers do: get_url, then reads of
// `chunk` bytes until the end or a failure.
inline FetchResult FetchOn(IDQNet* net, DQNET_HANDLE handle, const std::string& url, size_t chunk = 4096) {
  FetchResult result;
  result.code = net->get_url(handle, url.c_str());
  if (result.code != DQNET_OK) return result;
  std::string buffer(chunk, '\0');
  for (;;) {
    size_t count = 0;
    int32_t code = net->read(handle, buffer.data(), chunk, &count);
    result.body.append(buffer.data(), count);
    if (code != DQNET_OK) {
      result.code = code;
      return result;
    }
  }
}

inline FetchResult Fetch(IDQNet* net, const std::string& url, size_t chunk = 4096) {
  DQNET_HANDLE handle = net->open();
  FetchResult result = FetchOn(net, handle, url, chunk);
  net->close(handle);
  return result;
}

// Polls `condition` every 2 ms until it holds or `limit` passes; true when it held.
inline bool PollUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  return orvtest::PollUntil(condition, limit, std::chrono::milliseconds(2));
}

// Removes every proxy variable libcurl or the settings would read.
inline void ClearProxyEnvironment() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"})
    unsetenv(name);
}

}  // namespace nettest
