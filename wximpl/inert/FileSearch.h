// Directory searches and file-attribute calls: inert on this platform. A
// search never starts (FindFirstFile gives a null handle: nothing found),
// every other call answers 0, and the records passed by pointer are left
// untouched. The real file access is in wximpl/file.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/util/Win32Util.h"

typedef struct _WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *LPWIN32_FIND_DATA;

// A null handle: nothing is found; the record is untouched.
inline HANDLE FindFirstFile(LPCSTR, _WIN32_FIND_DATA*) { return nullptr; }
inline BOOL FindNextFile(HANDLE, _WIN32_FIND_DATA*) { return 0; }
inline BOOL FindClose(HANDLE) { return 0; }

inline DWORD GetFileAttributes(LPCSTR) { return 0; }
inline BOOL GetFileAttributesEx(LPCSTR, int, void*) { return 0; }
inline BOOL SetFileAttributes(LPCSTR, DWORD) { return 0; }
inline BOOL GetFileTime(HANDLE, FILETIME*, FILETIME*, FILETIME*) { return 0; }
inline BOOL FileTimeToLocalFileTime(const FILETIME*, FILETIME*) { return 0; }
inline BOOL SetEndOfFile(void*) { return 0; }
inline BOOL WriteFile(HANDLE, LPCVOID, DWORD, LPDWORD, void*) { return 0; }
