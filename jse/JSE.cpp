/*
 * Puts one process-wide mutex in front of the script engine and its shared limits, held until each
 * locked entry returns. Calls and evaluations start the engine on demand, while installing a
 * function fails unless it already runs. Extracting a function body only scans text and touches
 * neither engine nor lock.
 */
#include "jse/JSE.h"

#include <cstring>
#include <mutex>

#include "jse/DukJSE.h"

namespace {

// The lock around every call into the engine. Made on first use, so it exists
// before any caller, and never destroyed, so it outlives every caller.
std::mutex& jse_cs() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

JSELimits g_limits;  // guarded by jse_cs

}  // namespace

bool JSE::Init() {
  std::lock_guard<std::mutex> guard(jse_cs());
  return DukJSE::Init(g_limits);
}

void JSE::Shut() {
  std::lock_guard<std::mutex> guard(jse_cs());
  DukJSE::Shut();
}

bool JSE::Restart() {
  std::lock_guard<std::mutex> guard(jse_cs());
  // Both steps run under one lock, so no other thread's call can start or use an engine between
  // them.
  DukJSE::Shut();
  return DukJSE::Init(g_limits);
}

bool JSE::InstallFunction(const char* name, int count, const char* const* argumentNames, const char* body) {
  std::lock_guard<std::mutex> guard(jse_cs());
  return DukJSE::InstallFunction(name, count, argumentNames, body);
}

bool JSE::CallFunction(const char* name, int count, const char* const* arguments, char* buffer, size_t size,
                       bool* timedOut) {
  // Cleared here too, because a failed start returns before DukJSE::CallFunction could clear it.
  if (timedOut) *timedOut = false;
  std::lock_guard<std::mutex> guard(jse_cs());
  // Goes to DukJSE directly: JSE::Init would lock the non-recursive mutex again. A running engine
  // is kept, globals included.
  if (!DukJSE::Init(g_limits)) return false;
  return DukJSE::CallFunction(name, count, arguments, buffer, size, g_limits, timedOut);
}

bool JSE::EvaluateScript(const char* script, char* buffer, size_t size) {
  std::lock_guard<std::mutex> guard(jse_cs());
  if (!DukJSE::Init(g_limits)) return false;
  return DukJSE::EvaluateScript(script, buffer, size, g_limits);
}

void JSE::SetLimits(const JSELimits& limits) {
  std::lock_guard<std::mutex> guard(jse_cs());
  g_limits = limits;
}

JSELimits JSE::Limits() {
  std::lock_guard<std::mutex> guard(jse_cs());
  return g_limits;
}

bool JSE::ExtractFunctionBody(const char* script, const char* name, char* buffer, size_t size) {
  if (!script || !name || !*script || !*name) return false;
  const char* found = std::strstr(script, name);
  if (!found) return false;
  const char* open = std::strchr(found, '{');
  if (!open) return false;
  int depth = 0;
  for (const char* p = open; *p; ++p) {
    if (*p == '{') {
      ++depth;
    } else if (*p == '}' && --depth == 0) {
      // For "{a{b}c}" depth goes 1, 2, 1, 0 and the length is 6 - 0 - 1 = 5, which needs a buffer
      // of 6.
      size_t length = static_cast<size_t>(p - open - 1);
      if (buffer && length < size) {
        std::memcpy(buffer, open + 1, length);
        buffer[length] = '\0';
      }
      return true;
    }
  }
  return false;
}
