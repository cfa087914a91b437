// The registry: there is none on this platform. Every call reports success
// (0) and touches none of its outputs, so every setting keeps the caller's
// default. Any thread.
#pragma once

#include "wximpl/base/Win32Types.h"

typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(uintptr_t)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
#define ERROR_SUCCESS 0L
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

inline LONG RegOpenKeyEx(HKEY, LPCSTR, DWORD, REGSAM, HKEY*) { return 0; }
inline LONG RegCreateKey(HKEY, LPCSTR, HKEY*) { return 0; }
inline LONG RegQueryValueEx(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return 0; }
inline LONG RegSetValueEx(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) { return 0; }
inline LONG RegDeleteKey(HKEY, LPCSTR) { return 0; }
inline LONG RegDeleteValue(HKEY, LPCSTR) { return 0; }
inline LONG RegEnumValue(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return 0; }
inline LONG RegCloseKey(HKEY) { return 0; }
