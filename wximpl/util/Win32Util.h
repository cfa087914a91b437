// Win32 and C library utility functions that the engine calls, under their
// Win32 names: case-insensitive comparisons, memory fills, number-to-text
// conversions, path splitting, the high-resolution counter, sleeping,
// dynamic libraries, and GDI, COM, icon and file calls that have no effect
// on this platform and return a fixed value the callers rely on. Every
// function is free of state and safe to call from any thread.
// (InterlockedIncrement/InterlockedDecrement live with the other atomic
// operations in wximpl/sync; IsEqualGUID in wximpl/com/Guid.h.)
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/com/Guid.h"

// Sizes of the _splitpath outputs, terminating zero included. _splitpath
// never writes more than these into its outputs.
#define _MAX_PATH MAX_PATH
#define _MAX_DRIVE 3
#define _MAX_DIR MAX_PATH
#define _MAX_FNAME 256
#define _MAX_EXT 256

// wsprintf writes at most this many bytes, terminating zero included.
#define WSPRINTF_MAX 1024

// A function address from GetProcAddress; cast it to the function's type.
typedef void (*FARPROC)(void);

typedef struct _SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

// ---- Working functions ----

int _strcmpi(const char* a, const char* b);
int _stricmp(const char* a, const char* b);
int stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);

void CopyMemory(void* destination, const void* source, size_t length);
void ZeroMemory(void* destination, size_t length);

// Radix 10: "%d"; radix 16: "%X" (a negative value shows its 32-bit pattern);
// any other radix: an empty text. The buffer needs room for 12 characters.
char* _itoa(int value, char* buffer, int radix);
// Radix 10: "%lld"; radix 16: "%llX"; other radixes: empty. Room for 21.
char* _i64toa(long long value, char* buffer, int radix);
long long _atoi64(const char* text);
double _copysign(double x, double y);

// Left 0, top 0, right the window's width, bottom its height; 1. A null
// window or rectangle gives 0 and writes nothing.
BOOL GetClientRect(HWND window, RECT* rect);

// Suspends the calling thread for the given milliseconds.
void Sleep(DWORD milliseconds);
DWORD GetCurrentProcessId();

// Splits a slash-separated path into root ("/" or empty), folder (with a
// trailing "/"), name and extension (with its dot). Every output may be null;
// each is cut to its _MAX_* size.
void _splitpath(const char* path, char* root, char* folder, char* name, char* extension);

// The counter is the time of day in microseconds since 1970; its frequency
// is 1,000,000 per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceCounter(LONGLONG* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceFrequency(LONGLONG* frequency);

// Milliseconds since 1970 from the time of day, truncated to 32 bits (it
// wraps every 49.7 days); 0 when the time of day cannot be read.
DWORD timeGetTime();
// The same value as timeGetTime.
DWORD GetTickCount();

// Writes only the processor count (1 when it cannot be had).
void GetSystemInfo(SYSTEM_INFO* info);

// Formats into buffer, writing at most WSPRINTF_MAX bytes with the zero; 0.
int wsprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into buffer, writing at most size bytes with the zero; 0.
int _snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Dynamic libraries over dlopen (local symbols, resolved at once).
HMODULE LoadLibrary(const char* path);
HMODULE LoadLibraryEx(const char* path, HANDLE file, DWORD flags);
FARPROC GetProcAddress(HMODULE library, const char* name);
// dlclose's result: 0 on success.
int FreeLibrary(HMODULE library);

// ---- Functions without effect: fixed results, arguments ignored ----

int _mkdir(const char* path);
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPVOID security, DWORD disposition,
                  DWORD flags, HANDLE templateFile);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL DeleteFile(LPCSTR path);
BOOL RemoveDirectory(LPCSTR path);
DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart);
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
HMODULE GetModuleHandle(LPCSTR name);

BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, LPVOID buffer);
BOOL DeleteDC(HDC dc);
int ReleaseDC(HWND window, HDC dc);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HDC GetDC(HWND window);

// The top bit while the key is held (key 0: also while the mouse button is
// down), bit 0 when it was pressed since the last idle event; 0 for every
// key unless a test holds it (platform/carbon/CarbonState.h).
SHORT GetAsyncKeyState(int key);
int GetSystemMetrics(int index);
BOOL Beep(DWORD frequency, DWORD duration);

HRESULT CoCreateGuid(GUID* id);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
void DebugBreak();
void GetLocalTime(SYSTEMTIME* time);
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR file);

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
HFONT CreateFontIndirect(const void* logFont);
BOOL GetIconInfo(HICON icon, void* info);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);

UINT GetDriveType(LPCSTR root);
BOOL GetVolumeInformation(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serial,
                          LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                          DWORD fileSystemNameSize);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);

// The block scalers of the original's vector unit: nothing is scaled and the
// block is left as it was, whatever the arguments.
void MMX_ScaleColorMatrixX2(...);
void MMX_ScaleHeightMatrixX2(...);
