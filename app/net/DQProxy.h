// Proxy discovery: decides, for every URL the network interface fetches,
// whether it goes through a proxy and which. The system's proxy settings are
// read once at start-up: a fixed HTTP proxy with its exceptions, or the URL of
// a proxy auto-configuration script, fetched through the network interface
// (within DQNetTimings::pacFetchMs; past it, or on any failure, transfers go
// direct) and evaluated in the script engine. Credentials come from the file "proxy_auth"
// in the preferences folder. What was found, and every answer, goes to the
// log "ov-proxy.log" in the user's cache folder (credentials shown as "(set)").
//
// All state is static. It is written only by Init and UnInit, when no
// transfer runs, and read without a lock by FindProxyForUrl on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/net/ProxySettings.h"

class IDQNet;

class DQProxy {
 public:
  // Reads the settings and, when a proxy is configured and `net` is the curl
  // network interface, installs FindProxyForUrl as its proxy callback. Raster
  // plug-ins are given the proxy type and FindProxyForUrl (SetPlugProxy).
  // Returns true.
  static bool Init(IDQNet* net);
  // Forgets the settings (raster plug-ins get no resolver) and closes the log.
  static void UnInit();
  // The proxy callback: 0 with the proxy for `url` in *out, -1 when the URL
  // goes direct.
  static int FindProxyForUrl(const char* url, proxy_settings* out);

  // The steps of reading the settings; each returns whether it found something.
  static bool read_proxy_prefs(IDQNet* net);
  static bool mac_read_proxy_prefs(IDQNet* net);
  static bool mac_read_proxy_http_prefs();
  static bool mac_read_proxy_pac_prefs(IDQNet* net);
  // Makes `script` the auto-configuration script, in a fresh engine (nothing
  // an earlier script defined or replaced is left): evaluates it whole and
  // takes its FindProxyForURL; when that fails, compiles the body of
  // FindProxyForURL alone. True (and proxy type 2) when a function results.
  static bool load_pac_script(const char* script);
  static bool read_auth_file();

  // The answers for the fixed proxy and for the script: the mac_ functions
  // decide, the others add the credentials and write the log record.
  static bool static_proxy_for_url(const char* url, proxy_settings* out);
  static bool mac_static_proxy_for_url(const char* url, proxy_settings* out);
  static bool dynamic_proxy_for_url(const char* url, proxy_settings* out);
  static bool mac_dynamic_proxy_for_url(const char* url, proxy_settings* out);

  // Text parsing; output buffers hold at least kTextMax + 1 bytes.
  static constexpr int kTextMax = 2048;
  static bool ExtractHostPortFromUrl(const char* text, char* host, long* port);
  static bool ExtractHostFromUrl(const char* text, char* host);
  static bool ExtractDomainFromUrl(const char* url, char* domain, bool* simple);
  static bool isTLD(const char* text);
  // The proxy a script's answer names ("PROXY host:port; ..."), its entries
  // taken in order: false at "DIRECT" or when no entry is usable. Keywords
  // count in any case; blanks around entries and between "PROXY" and the
  // host are skipped; other entries (SOCKS) are passed over; a host may be
  // a bracketed IPv6 address. With `answers`, a proxy that answers false
  // (it does not take connections) gives way to the entries after it.
  using tProxyAnswers = bool (*)(const char* host, long port);
  static bool ParsePacAnswer(const char* answer, char* host, long* port, tProxyAnswers answers = nullptr);
  // Whether host:port takes a TCP connection within 1.5 s; a proxy found
  // dead is answered false for a minute without trying again.
  static bool ProxyAnswers(const char* host, long port);
  // A transfer could not connect through host:port: it is remembered dead
  // (for the same minute), so that the script's next entry is taken.
  static void ProxyFailed(const char* host, long port);
  // The check the script's answers go through (ProxyAnswers; fuzzing puts
  // one in that opens no connection).
  static tProxyAnswers _proxy_probe;

  // The URL asked about when the network interface passes none: a host in
  // the reserved top-level domain for invalid names.
  static const char* const kPlaceholderUrl;

  // -1 not read, 0 no proxy, 1 fixed proxy, 2 auto-configuration script.
  static int32_t _network_proxy_type;
  static proxy_settings _static_proxy;
  static bool _static_proxy_exclude_simple_hostnames;
  static std::string _static_proxy_exceptions_list;  // joined with ", "; empty: none
  // The script's FindProxyForURL ran out of time once: it is not called
  // again until another script is loaded, and every URL goes direct.
  static std::atomic<bool> _pac_script_timed_out;
};
