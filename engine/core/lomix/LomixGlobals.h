// The engine's process-wide error record and internal notification.
//
// g_LomixD3DError and g_LomixD3DErrorCode hold the engine's last error: the
// download pool's error reporter writes them with a formatted text, and
// render-device results are ORed into the code. LomixInternalCB carries the
// engine's internal notifications (0x10000: the graphics manager has been
// initialised) to the handler the engine installs, if any.
//
// Threads: the error may be written by download threads while the browser's
// thread reads it; the text is guarded by one lock (taken alone), the code is
// atomic. The handler is set and called on the browser's thread.
#pragma once

#include <atomic>
#include <string>

// The engine's last error text; read and written through the functions below.
extern std::string g_LomixD3DError;
// The engine's last error code.
extern std::atomic<int> g_LomixD3DErrorCode;

// Stores code and text as the engine's last error (a download error reporter).
void SetLomixD3DError(int code, const char* text);
// A copy of the last error text.
std::string GetLomixD3DError();

// The code the world manager sends once the graphics manager is initialised.
constexpr int kLomixGraphicsInitialised = 0x10000;

typedef void (*tLomixInternalHandler)(int code, void* data);
// Installs the receiver of internal notifications (null: none).
void SetLomixInternalHandler(tLomixInternalHandler handler);
// Sends an internal notification to the installed handler, if any.
void LomixInternalCB(int code, void* data);

// For tests: clears the error and removes the handler.
void ResetLomixGlobals();
