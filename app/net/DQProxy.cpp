#include "app/net/DQProxy.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/net/CurlDQNet.h"
#include "app/net/DQProxyLog.h"
#include "engine/objects/plugproxy/PlugProxy.h"
#include "engine/streaming/deadline/TransferDeadline.h"
#include "jse/JSE.h"
#include "platform/sysconfig/SystemProxySettings.h"
#include "wximpl/file/Folders.h"
#include "wximpl/util/CopyText.h"

int32_t DQProxy::_network_proxy_type = -1;
proxy_settings DQProxy::_static_proxy;
bool DQProxy::_static_proxy_exclude_simple_hostnames = false;
std::string DQProxy::_static_proxy_exceptions_list;
std::atomic<bool> DQProxy::_pac_script_timed_out{false};
DQProxy::tProxyAnswers DQProxy::_proxy_probe = &DQProxy::ProxyAnswers;

namespace {

constexpr size_t kPacMax = 65536;         // a longer script is not taken
constexpr size_t kAnswerMax = 65536;      // the script's answer, terminator included
constexpr size_t kAuthRead = 64;          // bytes of the credentials file looked at
constexpr const char* kAuthFile = "proxy_auth";
const char* const kPacArguments[] = {"url", "host"};

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x7f || c == '\0') return false;
  return true;
}

// How long the script's fetch may take.
unsigned PacFetchMs(IDQNet* net) {
  if (auto* curl = dynamic_cast<CurlDQNet*>(net)) return curl->timings().pacFetchMs;
  return DQNetTimings().pacFetchMs;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

void LogAnswer(const char* name, bool result, const char* url, const proxy_settings* out) {
  std::string shownUrl = DQProxyLog::RedactUrl(url);
  DQProxyLog::Write(
      "%s:\n\tresult: %s\n\tinUrl: %s\n\toutProxy->type: %d\n\toutProxy->host: %s\n\toutProxy->port: %d\n"
      "\toutProxy->auth: %s\n",
      name, TrueFalse(result), shownUrl.c_str(), out->type, out->host, out->port,
      DQProxyLog::AuthText(out->auth));
}

}  // namespace

bool DQProxy::Init(IDQNet* net) {
  UnInit();
  DQProxyLog::Open();
  read_proxy_prefs(net);
  if (_network_proxy_type > 0) {
    if (auto* curl = dynamic_cast<CurlDQNet*>(net)) {
      curl->proxy_callback.store(&DQProxy::FindProxyForUrl);
      curl->proxy_failed_callback.store(&DQProxy::ProxyFailed);
    }
  }
  // Raster plug-ins that fetch on their own ask the same resolver.
  SetPlugProxy(_network_proxy_type, &DQProxy::FindProxyForUrl);
  return true;
}

void DQProxy::UnInit() {
  _network_proxy_type = -1;
  SetPlugProxy(_network_proxy_type, nullptr);
  _static_proxy.clear();
  _static_proxy_exclude_simple_hostnames = false;
  _static_proxy_exceptions_list.clear();
  _pac_script_timed_out = false;
  DQProxyLog::Close();
}

bool DQProxy::read_proxy_prefs(IDQNet* net) {
  _network_proxy_type = 0;
  bool result = mac_read_proxy_prefs(net);
  if (result) read_auth_file();
  DQProxyLog::Write(
      "read_proxy_prefs:\n\tresult: %s\n\tnetwork_proxy_type: %d\n\texclude_simple_hostnames: %s\n"
      "\texceptions_list: %s\n\tstatic_proxy.type: %d\n\tstatic_proxy.host: %s\n\tstatic_proxy.port: %d\n"
      "\tstatic_proxy.auth: %s\n",
      TrueFalse(result), _network_proxy_type, TrueFalse(_static_proxy_exclude_simple_hostnames),
      _static_proxy_exceptions_list.c_str(), _static_proxy.type, _static_proxy.host, _static_proxy.port,
      DQProxyLog::AuthText(_static_proxy.auth));
  return result;
}

bool DQProxy::mac_read_proxy_prefs(IDQNet* net) {
  return mac_read_proxy_http_prefs() || mac_read_proxy_pac_prefs(net);
}

bool DQProxy::mac_read_proxy_http_prefs() {
  SCProxySettings settings;
  if (!SCCopyProxySettings(&settings)) return false;
  if (!settings.HTTPEnable || *settings.HTTPEnable == 0) return false;
  if (!settings.HTTPProxy || settings.HTTPProxy->size() > proxy_settings::kHostMax || !IsAscii(*settings.HTTPProxy))
    return false;
  if (!settings.HTTPPort || *settings.HTTPPort < INT32_MIN || *settings.HTTPPort > INT32_MAX) return false;

  CopyText(_static_proxy.host, sizeof _static_proxy.host, settings.HTTPProxy->c_str());
  _static_proxy.port = static_cast<int32_t>(*settings.HTTPPort);
  _static_proxy.type = PROXY_TYPE_HTTP;
  _network_proxy_type = 1;
  _static_proxy_exclude_simple_hostnames = false;
  if (settings.ExcludeSimpleHostnames) _static_proxy_exclude_simple_hostnames = *settings.ExcludeSimpleHostnames != 0;

  _static_proxy_exceptions_list.clear();
  if (settings.ExceptionsList) {
    for (const std::string& item : *settings.ExceptionsList) {
      if (!IsAscii(item)) continue;
      if (!_static_proxy_exceptions_list.empty()) _static_proxy_exceptions_list += ", ";
      _static_proxy_exceptions_list += item;
    }
  }
  return true;
}

bool DQProxy::mac_read_proxy_pac_prefs(IDQNet* net) {
  SCProxySettings settings;
  std::string url;
  if (SCCopyProxySettings(&settings) && settings.ProxyAutoConfigEnable && *settings.ProxyAutoConfigEnable != 0 &&
      settings.ProxyAutoConfigURLString && IsAscii(*settings.ProxyAutoConfigURLString)) {
    url = *settings.ProxyAutoConfigURLString;
  }

  // The script is fetched without proxy: the callback is not installed yet.
  std::vector<char> script(kPacMax + 1, '\0');
  bool fetched = false;
  if (!url.empty() && net) {
    DQNET_HANDLE handle = net->open();
    if (handle != 0) {
      size_t count = 0;
      if (net->get_url(handle, url.c_str()) == DQNET_OK) {
        // A server that trickles the script is cut off at the deadline;
        // start-up then goes direct, as after any failed fetch.
        CTransferDeadline deadline(net, handle, PacFetchMs(net));
        fetched = net->read(handle, script.data(), kPacMax, &count) == DQNET_END && count > 0 && !deadline.Expired();
        if (fetched) script[count] = '\0';
      }
      net->close(handle);
    }
  }

  bool result = fetched && load_pac_script(script.data());
  std::string shownUrl = DQProxyLog::RedactUrl(url.c_str());
  DQProxyLog::Write("mac_read_proxy_pac_prefs:\n\tresult: %s\n\tproxy_pac_url: %s\n\tproxy_pac: \n-->%s<--\n",
                    TrueFalse(result), shownUrl.c_str(), fetched ? script.data() : "");
  return result;
}

bool DQProxy::load_pac_script(const char* script) {
  if (!script) return false;
  // Whatever an earlier script left (its function, a helper it replaced)
  // must not reach this one: it starts in a fresh engine.
  _pac_script_timed_out = false;
  if (!JSE::Restart()) return false;

  // The whole script first, so the functions and variables it defines beside
  // FindProxyForURL exist for its calls.
  char type[16] = "";
  bool loaded = JSE::EvaluateScript(script, nullptr, 0) &&
                JSE::EvaluateScript("typeof FindProxyForURL", type, sizeof type) &&
                std::strcmp(type, "function") == 0;
  if (!loaded) {
    // A script that fails as a whole may still have a usable function body.
    std::vector<char> body(kPacMax + 1, '\0');
    loaded = JSE::ExtractFunctionBody(script, "FindProxyForURL", body.data(), body.size()) &&
             JSE::InstallFunction("FindProxyForURL", 2, kPacArguments, body.data());
  }
  if (loaded) _network_proxy_type = 2;
  return loaded;
}

bool DQProxy::read_auth_file() {
  char folder[1014];
  if (GetPrefsPath(sizeof folder, folder) == 0) return false;
  std::string path = std::string(folder) + kAuthFile;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  unsigned char bytes[kAuthRead];
  ssize_t got = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do {
      got = ::read(fd, bytes, sizeof bytes);
    } while (got < 0 && errno == EINTR);
  }
  ::close(fd);
  if (got <= 0) return false;

  size_t length = static_cast<size_t>(got);
  if (std::count(bytes, bytes + length, ':') != 1) return false;
  size_t i = 0;
  while (i < length && (bytes[i] < 0x20 || bytes[i] >= 0x7f)) ++i;
  size_t copied = 0;
  for (; i < length && bytes[i] >= 0x20 && bytes[i] < 0x7f && copied < proxy_settings::kAuthMax; ++i)
    _static_proxy.auth[copied++] = static_cast<char>(bytes[i]);
  _static_proxy.auth[copied] = '\0';
  return copied > 2;
}

int DQProxy::FindProxyForUrl(const char* url, proxy_settings* out) {
  if (!out) return -1;
  if (url && std::strncmp(url, "file://", 7) == 0) return -1;
  if (_network_proxy_type <= 0) return -1;
  bool given;
  if (_network_proxy_type == 1) {
    if (url) {
      given = static_proxy_for_url(url, out);
    } else {
      *out = _static_proxy;
      given = true;
    }
  } else {
    given = dynamic_proxy_for_url(url ? url : kPlaceholderUrl, out);
  }
  return given ? 0 : -1;
}

bool DQProxy::mac_static_proxy_for_url(const char* url, proxy_settings* out) {
  char domain[kTextMax + 1];
  bool simple = false;
  if (ExtractDomainFromUrl(url, domain, &simple)) {
    if (_static_proxy_exclude_simple_hostnames && simple) return false;
    if (_static_proxy_exceptions_list.find(domain) != std::string::npos) return false;
  }
  *out = _static_proxy;
  return true;
}

bool DQProxy::static_proxy_for_url(const char* url, proxy_settings* out) {
  bool result = mac_static_proxy_for_url(url, out);
  if (result) CopyText(out->auth, sizeof out->auth, _static_proxy.auth);
  LogAnswer("static_proxy_for_url", result, url, out);
  return result;
}

bool DQProxy::mac_dynamic_proxy_for_url(const char* url, proxy_settings* out) {
  if (_network_proxy_type != 2 || !url || _pac_script_timed_out) return false;
  char host[kTextMax + 1] = "";
  ExtractHostPortFromUrl(url, host, nullptr);
  // Not cleared first: a call that succeeds ends its answer with a terminator.
  std::unique_ptr<char[]> answer(new char[kAnswerMax]);
  answer[0] = '\0';
  const char* arguments[] = {url, host};
  bool timedOut = false;
  if (!JSE::CallFunction("FindProxyForURL", 2, arguments, answer.get(), kAnswerMax, &timedOut)) {
    // A script that ran out of time once would cost its whole budget on
    // every later request: it is not asked again.
    if (timedOut && !_pac_script_timed_out.exchange(true))
      DQProxyLog::Write("mac_dynamic_proxy_for_url:\n\tFindProxyForURL ran out of time; not called again\n");
    return false;
  }
  char proxyHost[kTextMax + 1] = "";
  long port = 0;
  if (!ParsePacAnswer(answer.get(), proxyHost, &port, _proxy_probe)) return false;
  CopyText(out->host, sizeof out->host, proxyHost);
  out->port = static_cast<int32_t>(port);
  out->type = PROXY_TYPE_HTTP;
  return true;
}

bool DQProxy::ParsePacAnswer(const char* answer, char* host, long* port, tProxyAnswers answers) {
  const char* text = answer;
  for (;;) {
    text = SkipBlanks(text);
    const char* end = text + std::strcspn(text, ";");
    // The entry's keyword, in any case: "DIRECT" goes direct; "PROXY", at
    // least one blank and the host names a proxy; others are passed over.
    if (strncasecmp(text, "DIRECT", 6) == 0) return false;
    if (strncasecmp(text, "PROXY", 5) == 0 && IsBlank(text[5])) {
      const char* start = SkipBlanks(text + 5);
      size_t length = std::strcspn(start, "; \t\r\n");
      if (length > static_cast<size_t>(kTextMax)) length = kTextMax;
      if (length > 0) {
        char item[kTextMax + 1];
        std::memcpy(item, start, length);
        item[length] = '\0';
        char found[kTextMax + 1] = "";
        long foundPort = 0;
        ExtractHostPortFromUrl(item, found, &foundPort);
        // A proxy that does not answer gives way to the entries after it,
        // as browsers do; the last entry is taken as it stands.
        const bool more = *end == ';' && *SkipBlanks(end + 1) != '\0';
        if (found[0] && (!more || !answers || foundPort <= 0 || answers(found, foundPort))) {
          std::memcpy(host, found, std::strlen(found) + 1);
          if (foundPort > 0) *port = foundPort;
          return true;
        }
      }
    }
    if (*end != ';') return false;
    text = end + 1;
  }
}

namespace {

// What the probes found, by "host:port".
struct tProbed {
  std::chrono::steady_clock::time_point when;
  bool answered;
};
std::mutex g_probedLock;
std::map<std::string, tProbed> g_probed;

std::string ProbeKey(const char* host, long port) { return std::string(host) + ":" + std::to_string(port); }

}  // namespace

void DQProxy::ProxyFailed(const char* host, long port) {
  if (!host) return;
  std::lock_guard<std::mutex> held(g_probedLock);
  g_probed[ProbeKey(host, port)] = tProbed{std::chrono::steady_clock::now(), false};
}

bool DQProxy::ProxyAnswers(const char* host, long port) {
  // What a probe found is remembered for a while, the proxy dead or alive,
  // so that every request does not wait for the same dead proxy again nor
  // pay one more connection to a live one. The probe runs on the asking
  // thread, the browser's too: an answer given without it could send the
  // request (often the project itself) to a dead proxy or past the only
  // way out, so the wait is bounded to one probe per proxy a minute instead.
  // A proxy remembered alive that then takes no connection is marked dead
  // by the transfer that found it so (ProxyFailed).
  constexpr auto kRemembered = std::chrono::seconds(60);
  constexpr int kConnectMs = 1500;
  const std::string key = ProbeKey(host, port);
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> held(g_probedLock);
    const auto it = g_probed.find(key);
    if (it != g_probed.end() && now - it->second.when < kRemembered) return it->second.answered;
  }
  // A bracketed address is looked up without its brackets.
  std::string name(host);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  bool answered = false;
  if (getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) == 0) {
    for (const addrinfo* a = found; a && !answered; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
        answered = true;
      } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        answered = ::poll(&p, 1, kConnectMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                   error == 0;
      }
      ::close(fd);
    }
    freeaddrinfo(found);
  }
  std::lock_guard<std::mutex> held(g_probedLock);
  g_probed[key] = tProbed{now, answered};
  return answered;
}

bool DQProxy::dynamic_proxy_for_url(const char* url, proxy_settings* out) {
  bool result = mac_dynamic_proxy_for_url(url, out);
  if (result) CopyText(out->auth, sizeof out->auth, _static_proxy.auth);
  LogAnswer("dynamic_proxy_for_url", result, url, out);
  return result;
}
