#include "engine/core/lomix/LomixGlobals.h"

#include <mutex>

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
  g_internalHandler = nullptr;
}
