#include "platform/log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

void OrvLog(const char* format, ...) {
  // Each record is formatted into its own bounded buffer, then written whole
  // under one lock, so lines from several threads never interleave.
  char line[2048];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  size_t len = static_cast<size_t>(n) < sizeof line - 1 ? static_cast<size_t>(n) : sizeof line - 2;
  if (len == 0 || line[len - 1] != '\n') line[len++] = '\n';
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::fwrite(line, 1, len, stderr);
}
