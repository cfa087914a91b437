// System, process and shell calls without effect on this platform, and the
// error-text lookup FormatMessage. Nothing is started, shown, changed or
// filled; FormatMessage gives a valid text for every request (see below).
// Any thread.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "wximpl/base/Win32Types.h"

typedef void* HLOCAL;

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  size_t dwTotalPhys;
  size_t dwAvailPhys;
  size_t dwTotalPageFile;
  size_t dwAvailPageFile;
  size_t dwTotalVirtual;
  size_t dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

// The text of an error code. With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is
// the address of a char* that receives a text the layer owns and never frees
// (LocalFree on it does nothing). Otherwise the text is copied into buffer,
// cut to size - 1 characters and terminated; a size of 0 writes nothing.
// Codes the layer does not know give an empty text. Returns the length of
// the text given (0 for an empty one).
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                    va_list* arguments);
inline WORD MAKELANGID(WORD, WORD) { return 0; }
// Frees nothing; null.
inline HLOCAL LocalFree(HLOCAL) { return nullptr; }

inline void SetCurrentDirectory(LPCSTR) {}
// Fills nothing.
inline void GlobalMemoryStatus(_MEMORYSTATUS*) {}
inline BOOL GetVersionEx(void*) { return 0; }
// Opens nothing: 0 (a failure, since success is above 32).
inline HINSTANCE ShellExecute(void*, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int) { return nullptr; }
inline UINT WinExec(LPCSTR, UINT) { return 0; }
inline DWORD WNetUseConnection(void*, void*, LPCSTR, LPCSTR, DWORD, LPSTR, LPDWORD, LPDWORD) { return 0; }
inline BOOL GetOpenFileName(void*) { return 0; }
