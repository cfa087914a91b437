// Entry points of the application that have nothing to do on this platform:
// scripts are not run, and user interrupts, special windows, wait cursors
// and the porting markers have no effect.
#pragma once

#include "wximpl/base/Win32Types.h"

// Scripts are not run: 0x80000000.
HRESULT OvRunScript(const char* script, const char* source, const char* parameters, void* object);
// Called between records while a project loads.
inline void OvEnableUserInterrupt() {}
inline void OvEnableSpecialWindows(int) {}
inline void OvSetWaitCursorForNextRender() {}
inline void _PlatformeConversionAssert(const char*, int) {}
inline void _PlatformeConversionWarning(const char*, int) {}
// The view is always embedded in the page: 1.
inline int OvIsEmbeded3DWindow() { return 1; }
