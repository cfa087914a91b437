#include "engine/core/lomix/LomixGlobals.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

double g_MPTps[40] = {};
int g_Refresh = 0;
std::string g_LomixD3DError;
std::atomic<int> g_LomixD3DErrorCode{0};

namespace {

std::mutex g_errorLock;
tLomixInternalHandler g_internalHandler = nullptr;

}  // namespace

void SetLomixD3DError(int code, const char* text) {
  std::lock_guard<std::mutex> lock(g_errorLock);
  g_LomixD3DError = text ? text : "";
  g_LomixD3DErrorCode.store(code);
}

int SetLomixD3DErrorFormat(int code, const char* file, int line, const char* format, ...) {
  char text[kLomixErrorTextMax + 1];
  int used = std::snprintf(text, sizeof text, "File: %s Line:%4d ==> ", file ? file : "", line);
  if (used < 0) used = 0;
  if (used < kLomixErrorTextMax && format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - size_t(used), format, args);
    va_end(args);
  }
  text[kLomixErrorTextMax] = '\0';
  SetLomixD3DError(code, text);
  return code;
}

std::string GetLomixD3DError() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  return g_LomixD3DError;
}

void SetLomixInternalHandler(tLomixInternalHandler handler) { g_internalHandler = handler; }

void LomixInternalCB(int code, void* data) {
  if (g_internalHandler) g_internalHandler(code, data);
}

void ResetLomixGlobals() {
  SetLomixD3DError(0, "");
  std::memset(g_MPTps, 0, sizeof g_MPTps);
  g_Refresh = 0;
  g_internalHandler = nullptr;
}
