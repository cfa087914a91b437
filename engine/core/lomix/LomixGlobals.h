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

#include "engine/core/lomix/Lomix.h"

// The longest error text, in characters; longer texts are cut.
constexpr int kLomixErrorTextMax = 2048;

// The engine's terrain parameters and the whole-terrain refresh request.
extern double g_MPTps[40];
extern int g_Refresh;
// g_MPTps as the parameter record the terrain engine reads and writes.
inline _MPTPARAMSTRUCT* MPTParamBlock() { return reinterpret_cast<_MPTPARAMSTRUCT*>(g_MPTps); }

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

// The engine interface's process-wide state (browser's thread only). The
// initialisation, the database functions and the frame own these words; each
// starts as below and ResetLomixGlobals puts it back.
extern int g_MPTLoaded;             // 1 while a database is loaded and its engine set up
extern int g_MPTOpened;             // 1 after a database was opened, 0 after it was unloaded
// 1 when a database became loaded; the next geo system used rebuilds its
// model and clears it (every system also follows the database generation of
// GeoDatabase.h, so the others rebuild too once it is cleared).
extern int g_NewMPT;
extern long long g_MPTCacheSize;    // the terrain engine's memory cache, in blocks
extern long long g_MPTDefaultCacheSize;  // the memory cache computed from the machine's memory
extern int g_nBlockManagerBlocks;   // 60: blocks of the database's block manager
extern double g_fInitialQuality;    // 0.0: the quality set before a load
extern double g_fInitialHorizonDist;    // -1.0: none
extern double g_fInitialImagineDepth;   // -1.0: none
extern double g_fLomixMaxTRansferRate;  // 0.0: none
extern int g_StartParams;           // bit 0x40: the depth-buffer scale is not pushed
extern int g_iMachineType;          // always 0 here
extern int g_iEngineType;           // 2 polygonal engine, 1 stretched surfaces
extern int g_iGraphicLib;           // 1, or 4096 for OpenGL
extern int g_bUseGMXFile;           // model support: graphics library 1
extern int g_bDirectDrawInLomix;    // 1: the render size follows the window
extern int g_bUsePolygonalEngine;
extern int g_bUseLatLongEngine;     // the loaded database is a globe
extern int g_bLeftCoords;           // the loaded database's y1 > y2
extern double g_dStretchX, g_dStretchY;
extern void* g_DefaultLight1;       // the two default lights (null without model support)
extern void* g_DefaultLight2;
extern int g_Refresh2;              // a refresh due after a primitive's visibility or mode changed

// The text buffer LomixGetErrorString returns.
extern char g_LomixError[kLomixErrorTextMax];

// For tests: clears the error, the parameters and the refresh requests,
// removes the handler and puts the interface's state above back to its start.
void ResetLomixGlobals();
