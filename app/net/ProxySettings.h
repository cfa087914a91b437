// The record by which proxy discovery tells the network interface which
// proxy a URL goes through.
#pragma once

#include <cstdint>

// Proxy kinds, by libcurl's proxy-type numbers.
enum : int32_t {
  PROXY_TYPE_NONE = -1,
  PROXY_TYPE_HTTP = 0,
  PROXY_TYPE_SOCKS4 = 4,
  PROXY_TYPE_SOCKS5 = 5,
};

struct proxy_settings {
  static constexpr int kHostMax = 2048;  // characters, without the terminator
  static constexpr int kAuthMax = 255;

  char host[kHostMax + 1];  // the proxy's host name or address; empty: no proxy
  int32_t port;             // 0 when there is no proxy
  int32_t type;             // PROXY_TYPE_*
  char auth[kAuthMax + 1];  // "user:password"; empty when there are none

  proxy_settings() { clear(); }
  void clear() {
    host[0] = '\0';
    port = 0;
    type = PROXY_TYPE_NONE;
    auth[0] = '\0';
  }
};

// Answers the proxy for `url` (may be null) into `out`: 0 when it filled the
// record with a proxy to use, anything else when the URL goes direct.
typedef int (*proxy_callback_t)(const char* url, proxy_settings* out);
