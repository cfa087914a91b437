// The engine's process-wide error record, parameters and internal
// notification.
//
// g_MPTps holds the engine's forty terrain parameters (entry 8 the level
// count, 13 the metres per pixel, 14 the zoom); g_Refresh set to 1 asks for a
// refresh of the whole terrain. Both belong to the browser's thread.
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

// The longest error text, in characters; longer texts are cut.
constexpr int kLomixErrorTextMax = 2048;

// The engine's terrain parameters and the whole-terrain refresh request.
extern double g_MPTps[40];
extern int g_Refresh;

// The engine's last error text; read and written through the functions below.
extern std::string g_LomixD3DError;
// The engine's last error code.
extern std::atomic<int> g_LomixD3DErrorCode;

// Stores code and text as the engine's last error (a download error reporter).
void SetLomixD3DError(int code, const char* text);
// Stores code and a formatted text as the engine's last error: the prefix
// "File: <file> Line:<line, 4 wide> ==> " and then format with its
// arguments, cut to kLomixErrorTextMax characters. Returns code.
int SetLomixD3DErrorFormat(int code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A copy of the last error text.
std::string GetLomixD3DError();

// The code the world manager sends once the graphics manager is initialised.
constexpr int kLomixGraphicsInitialised = 0x10000;

typedef void (*tLomixInternalHandler)(int code, void* data);
// Installs the receiver of internal notifications (null: none).
void SetLomixInternalHandler(tLomixInternalHandler handler);
// Sends an internal notification to the installed handler, if any.
void LomixInternalCB(int code, void* data);

// For tests: clears the error, the parameters and the refresh request, and
// removes the handler.
void ResetLomixGlobals();
