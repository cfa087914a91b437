/*
 * Holds one process-wide log descriptor. OpenAt publishes it only after the opened file passes its
 * checks; with none published, Write returns without output. The lock guards the descriptor, so
 * Close cannot release it in the middle of a record.
 */
#include "app/net/DQProxyLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "wximpl/file/Folders.h"

namespace {

std::mutex& LogLock() {
  // Allocated once and not deleted, so code that logs during static destruction still finds the
  // mutex.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

int g_fd = -1;  // guarded by LogLock

}  // namespace

bool DQProxyLog::Open() {
  char folder[FOLDER_PATH_SIZE + 1];
  if (GetCachePath(sizeof folder, folder) == 0) {
    Close();
    return false;
  }
  return OpenAt(std::string(folder) + kFileName);
}

bool DQProxyLog::OpenAt(const std::string& path) {
  Close();
  // No link is followed, and a special file (a pipe without reader) neither
  // blocks nor is taken.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    OrvLog("proxy log: cannot create %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st;
  // The checks use the descriptor, not the path, so they concern the very file that was opened.
  // The fchmod is needed because open applies 0600 only to a file it creates.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || ::fchmod(fd, 0600) != 0) {
    OrvLog("proxy log: %s is not a private regular file; not logging", path.c_str());
    ::close(fd);
    return false;
  }
  std::lock_guard<std::mutex> guard(LogLock());
  g_fd = fd;
  return true;
}

void DQProxyLog::Close() {
  std::lock_guard<std::mutex> guard(LogLock());
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}

bool DQProxyLog::IsOpen() {
  std::lock_guard<std::mutex> guard(LogLock());
  return g_fd >= 0;
}

void DQProxyLog::Write(const char* format, ...) {
  {
    std::lock_guard<std::mutex> guard(LogLock());
    if (g_fd < 0) return;
  }
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(again);
    return;
  }
  // The size counts the terminator: a 10-character message takes 11 bytes and writes 10.
  size_t size = static_cast<size_t>(needed) + 1 < kRecordMax ? static_cast<size_t>(needed) + 1 : kRecordMax;
  std::vector<char> record(size);
  std::vsnprintf(record.data(), record.size(), format, again);
  va_end(again);
  size_t length = size - 1;

  std::lock_guard<std::mutex> guard(LogLock());
  // The lock was free during formatting, so the log may have been closed since the first check.
  if (g_fd < 0) return;
  const char* p = record.data();
  while (length > 0) {
    ssize_t n = ::write(g_fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    length -= static_cast<size_t>(n);
  }
}

const char* DQProxyLog::AuthText(const char* auth) { return auth && *auth ? "(set)" : ""; }

std::string DQProxyLog::RedactUrl(const char* url) {
  if (!url) return std::string();
  std::string text = url;
  size_t scheme = text.find("://");
  size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t end = text.find_first_of("/?#", start);
  if (end == std::string::npos) end = text.size();
  size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return text;
  size_t colon = text.find(':', start);
  if (colon == std::string::npos || colon > at) return text;
  return text.substr(0, colon + 1) + "(set)" + text.substr(at);
}
