// Win32 calls on window handles, messages and timers that have no effect on
// this platform: posted and sent messages are never delivered, timers never
// fire, enumerations visit nothing, and outputs passed by pointer are left
// untouched. The window class CWnd is in wximpl/window. Any thread.
#pragma once

#include "wximpl/base/Win32Types.h"

typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef BOOL (*MONITORENUMPROC)(void* monitor, HDC, LPRECT, LPARAM);

inline int SendMessage(void*, UINT, int, int) { return 0; }
template <typename... Args> UINT_PTR SetTimer(void*, Args&&...) { return 0; }
inline BOOL KillTimer(void*, UINT_PTR) { return 0; }

inline BOOL GetWindowRect(void*, _RECT*) { return 0; }
inline BOOL ScreenToClient(void*, tagPOINT*) { return 0; }
inline HWND GetParent(void*) { return nullptr; }
inline HINSTANCE AfxGetInstanceHandle() { return nullptr; }
inline const char* AfxGetAppName() { return nullptr; }

inline LONG GetWindowLong(void*, int) { return 0; }
// Every key reads as up and not toggled. (GetAsyncKeyState, in
// wximpl/util, passes on what the host holds, which the mouse steering
// needs; the one reader of this state, the render window's key release,
// asks for the Control key's toggle, which the browser never reports.)
inline SHORT GetKeyState(int) { return 0; }
template <typename... Args> const char* AfxRegisterWndClass(UINT, Args&&...) { return nullptr; }
inline BOOL IsWindowVisible(void*) { return 1; }

// The callback is never called.
inline BOOL EnumWindows(WNDENUMPROC, LPARAM) { return 0; }
inline BOOL EnumChildWindows(void*, WNDENUMPROC, LPARAM) { return 0; }
inline BOOL EnumDisplayMonitors(HDC, LPCRECT, MONITORENUMPROC, LPARAM) { return 0; }

// True when the address is not null; nothing else is checked.
inline BOOL AfxIsValidAddress(const void* p, UINT, BOOL = TRUE) { return p != nullptr; }
