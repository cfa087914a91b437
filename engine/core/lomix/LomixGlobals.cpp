/*
 * Defines the engine's shared words with their starting values and gathers error reports into one
 * record. The formatted reporter builds its text on the stack and passes it to SetLomixD3DError,
 * which replaces text and code together under one lock. ResetLomixGlobals repeats the starting
 * values by hand, so a changed initialiser must be changed there as well.
 */
#include "engine/core/lomix/LomixGlobals.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

// Entries 0 to 31 (the terrain parameters) -1.0 until start-up sets them,
// entries 32 to 39 0.0.
double g_MPTps[40] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int g_Refresh = 0;
std::string g_LomixD3DError;
std::atomic<int> g_LomixD3DErrorCode{0};

int g_MPTLoaded = 0;
int g_MPTOpened = 0;
int g_NewMPT = 0;
long long g_MPTCacheSize = 0;
long long g_MPTDefaultCacheSize = 0;
int g_nBlockManagerBlocks = 60;
double g_fInitialQuality = 0.0;
double g_fInitialHorizonDist = -1.0;
double g_fInitialImagineDepth = -1.0;
double g_fLomixMaxTRansferRate = 0.0;
int g_StartParams = 0;
int g_iMachineType = 0;
int g_iEngineType = 0;
int g_iGraphicLib = 0;
int g_bUseGMXFile = 0;
int g_bDirectDrawInLomix = 1;
int g_bUsePolygonalEngine = 0;
int g_bUseLatLongEngine = 0;
int g_bLeftCoords = 0;
double g_dStretchX = 0.0, g_dStretchY = 0.0;
void* g_DefaultLight1 = nullptr;
void* g_DefaultLight2 = nullptr;
int g_Refresh2 = 0;
char g_LomixError[kLomixErrorTextMax] = {};

namespace {

std::mutex g_errorLock;
tLomixInternalHandler g_internalHandler = nullptr;

}  // namespace

void SetLomixD3DError(int code, const char* text) {
  std::lock_guard<std::mutex> lock(g_errorLock);
  g_LomixD3DError = text ? text : "";
  // Stored while the lock is still held, so two threads reporting at once cannot leave one's text
  // with the other's code.
  g_LomixD3DErrorCode.store(code);
}

int SetLomixD3DErrorFormat(int code, const char* file, int line, const char* format, ...) {
  char text[kLomixErrorTextMax + 1];
  int used = std::snprintf(text, sizeof text, "File: %s Line:%4d ==> ", file ? file : "", line);
  if (used < 0) used = 0;
  // snprintf returns the length it wanted, not what it wrote: a 3000-character file name gives
  // used above 3000, and the unsigned subtraction from 2049 below would wrap to a huge size. Such
  // a prefix fills the buffer alone and the message is dropped.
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
  // The copy is made before the lock is released, so a later report cannot change the caller's
  // string.
  return g_LomixD3DError;
}

void SetLomixInternalHandler(tLomixInternalHandler handler) { g_internalHandler = handler; }

void LomixInternalCB(int code, void* data) {
  if (g_internalHandler) g_internalHandler(code, data);
}

void ResetLomixGlobals() {
  SetLomixD3DError(0, "");
  for (int i = 0; i < 40; ++i) g_MPTps[i] = i < 32 ? -1.0 : 0.0;
  g_Refresh = 0;
  g_internalHandler = nullptr;
  g_MPTLoaded = g_MPTOpened = g_NewMPT = 0;
  g_MPTCacheSize = g_MPTDefaultCacheSize = 0;
  g_nBlockManagerBlocks = 60;
  g_fInitialQuality = 0.0;
  g_fInitialHorizonDist = g_fInitialImagineDepth = -1.0;
  g_fLomixMaxTRansferRate = 0.0;
  g_StartParams = g_iMachineType = g_iEngineType = g_iGraphicLib = g_bUseGMXFile = 0;
  g_bDirectDrawInLomix = 1;
  g_bUsePolygonalEngine = g_bUseLatLongEngine = g_bLeftCoords = 0;
  g_dStretchX = g_dStretchY = 0.0;
  g_DefaultLight1 = g_DefaultLight2 = nullptr;
  g_Refresh2 = 0;
  g_LomixError[0] = '\0';
}
