/*
 * Layers proxy settings into one record whose unset fields stay empty. SCCopyProxySettings clears
 * the record, then either hands it to an installed source or applies the environment first and the
 * settings file second, so the file wins field by field. Both layers go through the same small
 * text helpers, which reject bad input and leave the field as it was. The installed source is the
 * one piece of shared state and is reached under a mutex.
 */
#include "platform/sysconfig/SystemProxySettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/folders/UserFolders.h"

namespace {

constexpr const char* kProductFolder = "Orvandel";
constexpr const char* kSettingsFile = "proxy_settings";
constexpr size_t kMaxSettingsFile = 64 * 1024;
// A proxy named without a port is taken at libcurl's default proxy port, as
// libcurl itself would take the environment variable.
constexpr long kDefaultProxyPort = 1080;

// Allocated once and not freed, so the mutex stays usable for threads still running while static
// objects are destroyed at exit.
std::mutex& SourceLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Callers hold SourceLock() while touching the returned reference.
SCProxySettingsSource& Source() {
  static SCProxySettingsSource* source = new SCProxySettingsSource;
  return *source;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Folds ASCII letters alone, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A decimal number filling the whole text.
std::optional<long> ParseNumber(std::string_view text) {
  text = Trim(text);
  // Eighteen characters fit a 64-bit long, so the multiplication below cannot overflow there.
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  // A lone minus sign has no digits and is refused.
  if (i == text.size()) return std::nullopt;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -value : value;
}

// Printable ASCII only: the settings are host names and URLs.
bool IsPlainText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}

// Empty items vanish: "a,,b" gives two. With spacesSeparate "a b,c" gives three items, without it
// "a b" and "c".
std::vector<std::string> SplitList(std::string_view text, bool spacesSeparate) {
  std::vector<std::string> items;
  size_t start = 0;
  // Runs one step past the last character, so the end of the text closes the final item like a
  // separator.
  for (size_t i = 0; i <= text.size(); ++i) {
    bool separator = i == text.size() || text[i] == ',' || (spacesSeparate && (text[i] == ' ' || text[i] == '\t'));
    if (!separator) continue;
    std::string_view item = Trim(text.substr(start, i - start));
    if (!item.empty()) items.emplace_back(item);
    start = i + 1;
  }
  return items;
}

// "host:port", "http://[user:password@]host[:port][/...]" or "[v6]:port".
bool ParseProxyAddress(std::string_view text, std::string* host, long* port) {
  text = Trim(text);
  size_t scheme = text.find("://");
  if (scheme != std::string_view::npos) {
    if (!EqualNoCase(text.substr(0, scheme), "http")) return false;
    text.remove_prefix(scheme + 3);
  }
  size_t end = text.find_first_of("/?#");
  if (end != std::string_view::npos) text = text.substr(0, end);
  size_t at = text.rfind('@');  // credentials are never taken from here
  if (at != std::string_view::npos) text.remove_prefix(at + 1);
  std::string_view name, rest;
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    // The brackets stay part of the host: "[::1]:3128" gives "[::1]" and 3128.
    name = text.substr(0, close + 1);
    rest = text.substr(close + 1);
  } else {
    // An IPv6 address without brackets is refused: "fe80::1" splits at its first colon, and ":1"
    // is no port number.
    size_t colon = text.find(':');
    name = text.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
  }
  if (name.empty() || name.size() > 2048 || !IsPlainText(name)) return false;
  long number = kDefaultProxyPort;
  if (!rest.empty()) {
    if (rest.front() != ':') return false;
    std::optional<long> parsed = ParseNumber(rest.substr(1));
    // A colon with nothing after it also fails here; the default port applies when the colon
    // itself is absent.
    if (!parsed || *parsed <= 0 || *parsed > 65535) return false;
    number = *parsed;
  }
  *host = std::string(name);
  *port = number;
  return true;
}

// The lower-case name wins, and an empty variable counts as unset, so the upper-case one is then
// tried.
const char* Env(const char* lower, const char* upper) {
  const char* v = std::getenv(lower);
  if (!v || !*v) v = std::getenv(upper);
  return v && *v ? v : nullptr;
}

}  // namespace

void SCApplyProxyEnvironment(const char* proxy, const char* noProxy, SCProxySettings* settings) {
  if (proxy != nullptr && *proxy) {
    std::string host;
    long port = 0;
    // An address that does not parse leaves all three HTTP fields untouched.
    if (ParseProxyAddress(proxy, &host, &port)) {
      settings->HTTPEnable = 1;
      settings->HTTPProxy = host;
      settings->HTTPPort = port;
    }
  }
  // Handled after the proxy, because "*" must override the HTTPEnable = 1 set above.
  if (noProxy != nullptr && *noProxy) {
    std::vector<std::string> exceptions;
    for (std::string& item : SplitList(noProxy, true)) {
      if (item == "<local>") settings->ExcludeSimpleHostnames = 1;
      else if (item == "*") settings->HTTPEnable = 0;  // nothing goes through the proxy
      else if (IsPlainText(item)) exceptions.push_back(std::move(item));
    }
    // A list holding just "<local>" or "*" leaves ExceptionsList as it was.
    if (!exceptions.empty()) settings->ExceptionsList = std::move(exceptions);
  }
}

namespace {

void ApplyEnvironment(SCProxySettings* settings) {
  SCApplyProxyEnvironment(Env("http_proxy", "HTTP_PROXY"), Env("no_proxy", "NO_PROXY"), settings);
}

// The settings file, when it is a regular file of this user that nobody else
// can write, of at most 64 KiB.
bool ReadSettingsFile(const std::string& path, std::string* text) {
  // O_NONBLOCK keeps the open from hanging if the path names a FIFO.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // The checks use the open descriptor, so they describe the very file that is read, even if the
  // path is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && static_cast<size_t>(st.st_size) <= kMaxSettingsFile;
  if (ok) {
    text->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text->size()) {
      ssize_t n = ::read(fd, text->data() + got, text->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Drops the unfilled tail if the file became shorter after fstat.
    text->resize(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace

// Counts accepted lines, not distinct keys: a key given twice counts twice and its last good value
// stays.
int SCApplyProxySettingsText(std::string_view text, SCProxySettings* settings) {
  if (!settings) return 0;
  int applied = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first '=', so a URL value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));

    std::optional<long>* number = nullptr;
    std::optional<std::string>* string = nullptr;
    if (EqualNoCase(key, "HTTPEnable")) number = &settings->HTTPEnable;
    else if (EqualNoCase(key, "HTTPPort")) number = &settings->HTTPPort;
    else if (EqualNoCase(key, "ExcludeSimpleHostnames")) number = &settings->ExcludeSimpleHostnames;
    else if (EqualNoCase(key, "ProxyAutoConfigEnable")) number = &settings->ProxyAutoConfigEnable;
    else if (EqualNoCase(key, "HTTPProxy")) string = &settings->HTTPProxy;
    else if (EqualNoCase(key, "ProxyAutoConfigURLString")) string = &settings->ProxyAutoConfigURLString;

    if (number) {
      if (std::optional<long> v = ParseNumber(value)) {
        *number = *v;
        ++applied;
      }
    } else if (string) {
      if (!value.empty() && value.size() <= 4096 && IsPlainText(value)) {
        *string = std::string(value);
        ++applied;
      }
    } else if (EqualNoCase(key, "ExceptionsList")) {
      // An empty value passes, so "ExceptionsList =" replaces the environment's exceptions with an
      // empty list.
      if (IsPlainText(value)) {
        settings->ExceptionsList = SplitList(value, false);
        ++applied;
      }
    }
  }
  return applied;
}

std::string SCProxySettingsFilePath() {
  std::string folder = orvfolders::ConfigFolder();
  if (folder.empty()) return std::string();
  // The file sits in a subfolder of the configuration folder; nothing is created here.
  return folder + "/" + kProductFolder + "/" + kSettingsFile;
}

// A copy already in progress finishes with the source it picked up earlier.
void SCSetProxySettingsSource(SCProxySettingsSource source) {
  std::lock_guard<std::mutex> guard(SourceLock());
  Source() = std::move(source);
}

bool SCCopyProxySettings(SCProxySettings* out) {
  if (!out) return false;
  SCProxySettingsSource source;
  {
    std::lock_guard<std::mutex> guard(SourceLock());
    // Copied so that the source runs without the lock held and may itself install another source
    // without deadlock.
    source = Source();
  }
  *out = SCProxySettings();
  // An installed source decides the result alone, including a false return.
  if (source) return source(out);

  ApplyEnvironment(out);
  std::string path = SCProxySettingsFilePath();
  std::string text;
  // A missing or refused file is no failure: the environment's values stand.
  if (!path.empty() && ReadSettingsFile(path, &text)) SCApplyProxySettingsText(text, out);
  return true;
}
