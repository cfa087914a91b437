#include "wximpl/util/Win32Util.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <strings.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/carbon/CarbonState.h"
#include "platform/carbon/PluginWindowInfo.h"

int _strcmpi(const char* a, const char* b) { return ::strcasecmp(a, b); }
int _stricmp(const char* a, const char* b) { return ::strcasecmp(a, b); }
int stricmp(const char* a, const char* b) { return ::strcasecmp(a, b); }
int _strnicmp(const char* a, const char* b, size_t n) { return ::strncasecmp(a, b, n); }

void CopyMemory(void* destination, const void* source, size_t length) {
  if (length) std::memcpy(destination, source, length);
}

void ZeroMemory(void* destination, size_t length) {
  if (length) std::memset(destination, 0, length);
}

char* _itoa(int value, char* buffer, int radix) {
  if (radix == 10)
    std::sprintf(buffer, "%d", value);
  else if (radix == 16)
    std::sprintf(buffer, "%X", static_cast<unsigned>(value));
  else
    buffer[0] = 0;
  return buffer;
}

char* _i64toa(long long value, char* buffer, int radix) {
  if (radix == 10)
    std::sprintf(buffer, "%lld", value);
  else if (radix == 16)
    std::sprintf(buffer, "%llX", static_cast<unsigned long long>(value));
  else
    buffer[0] = 0;
  return buffer;
}

long long _atoi64(const char* text) { return std::atoll(text); }

double _copysign(double x, double y) { return std::copysign(x, y); }

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!window || !rect) return 0;  // no window yet: nothing to read, no crash
  rect->left = 0;
  rect->top = 0;
  rect->right = window->width;
  rect->bottom = window->height;
  return 1;
}

namespace {

void SleepFor(time_t seconds, long nanoseconds) {
  struct timespec left = {seconds, nanoseconds};
  // A signal must not cut the delay short.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

// Both branches sleep in nanosleep, which takes any length of delay (a
// microsecond sleep of a second or more is refused on this platform).
void Sleep(DWORD milliseconds) {
  if (milliseconds > 999999) {
    SleepFor(static_cast<time_t>(milliseconds / 1000), 0);
    SleepFor(0, static_cast<long>(milliseconds % 1000) * 1000000L);
  } else {
    SleepFor(static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L);
  }
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

namespace {

// Copies n characters of text into out (of the given size), cut to fit, and
// terminates it. A null out is skipped.
void CopyPart(char* out, size_t size, const char* text, size_t n) {
  if (!out) return;
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

void _splitpath(const char* path, char* root, char* folder, char* name, char* extension) {
  for (char* out : {root, folder, name, extension})
    if (out) out[0] = 0;
  if (!path) return;
  const char* p = path;
  if (*p == '/') {
    CopyPart(root, _MAX_DRIVE, "/", 1);
    ++p;
  }
  const char* lastSlash = std::strrchr(p, '/');
  const char* file = p;
  if (lastSlash) {
    if (folder) {
      size_t n = static_cast<size_t>(lastSlash - p);
      // The folder and its trailing slash, both within _MAX_DIR.
      if (n > _MAX_DIR - 2) n = _MAX_DIR - 2;
      std::memcpy(folder, p, n);
      folder[n] = '/';
      folder[n + 1] = 0;
    }
    file = lastSlash + 1;
  }
  const char* dot = std::strrchr(file, '.');
  size_t fileLength = std::strlen(file);
  if (dot) {
    CopyPart(name, _MAX_FNAME, file, static_cast<size_t>(dot - file));
    CopyPart(extension, _MAX_EXT, dot, std::strlen(dot));
  } else {
    CopyPart(name, _MAX_FNAME, file, fileLength);
  }
}

BOOL QueryPerformanceCounter(LONGLONG* counter) {
  if (!counter) return 0;
  struct timeval tv;
  if (::gettimeofday(&tv, nullptr) != 0) return 0;
  *counter = static_cast<LONGLONG>(tv.tv_sec) * 1000000LL + static_cast<LONGLONG>(tv.tv_usec);
  return 1;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  return counter ? QueryPerformanceCounter(&counter->QuadPart) : 0;
}

BOOL QueryPerformanceFrequency(LONGLONG* frequency) {
  if (!frequency) return 0;
  *frequency = 1000000;
  return 1;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  return frequency ? QueryPerformanceFrequency(&frequency->QuadPart) : 0;
}

DWORD timeGetTime() {
  LONGLONG microseconds = 0;
  if (!QueryPerformanceCounter(&microseconds)) return 0;
  return static_cast<DWORD>(static_cast<ULONGLONG>(microseconds / 1000));
}

DWORD GetTickCount() { return timeGetTime(); }

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = n > 0 ? static_cast<DWORD>(n) : 1;
}

int wsprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Bounded: an over-long text (a long path or server answer in an error
  // text) must not run past the caller's buffer.
  std::vsnprintf(buffer, WSPRINTF_MAX, format, args);
  va_end(args);
  return 0;
}

int _snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return 0;
}

HMODULE LoadLibrary(const char* path) {
  if (!path) return nullptr;
  return ::dlopen(path, RTLD_LOCAL | RTLD_NOW);
}

HMODULE LoadLibraryEx(const char* path, HANDLE, DWORD) { return LoadLibrary(path); }

FARPROC GetProcAddress(HMODULE library, const char* name) {
  if (!library || !name) return nullptr;
  void* symbol = ::dlsym(library, name);
  FARPROC fn;
  static_assert(sizeof(fn) == sizeof(symbol), "function and data pointers have one size");
  std::memcpy(&fn, &symbol, sizeof(fn));
  return fn;
}

int FreeLibrary(HMODULE library) {
  if (!library) return -1;  // a library that never loaded: closing null is undefined
  return ::dlclose(library);
}

int _mkdir(const char*) { return 0; }
HANDLE CreateFile(LPCSTR, DWORD, DWORD, LPVOID, DWORD, DWORD, HANDLE) { return nullptr; }
BOOL CopyFile(LPCSTR, LPCSTR, BOOL) { return 0; }
BOOL DeleteFile(LPCSTR) { return 0; }
BOOL RemoveDirectory(LPCSTR) { return 0; }
DWORD GetFullPathName(LPCSTR, DWORD, LPSTR, LPSTR*) { return 0; }
DWORD GetCurrentDirectory(DWORD, LPSTR) { return 0; }
DWORD GetModuleFileName(HMODULE, LPSTR, DWORD) { return 0; }
HMODULE GetModuleHandle(LPCSTR) { return nullptr; }

BOOL DeleteObject(HGDIOBJ) { return 0; }
int GetObject(HGDIOBJ, int, LPVOID) { return 0; }
BOOL DeleteDC(HDC) { return 0; }
int ReleaseDC(HWND, HDC) { return 0; }
BOOL Rectangle(HDC, int, int, int, int) { return 0; }
BOOL MoveToEx(HDC, int, int, LPPOINT) { return 0; }
BOOL LineTo(HDC, int, int) { return 0; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
HDC GetDC(HWND) { return nullptr; }

SHORT GetAsyncKeyState(int key) {
  // The top bit while the key is held (key 0 also while the mouse button is
  // down), the low bit when it was pressed since the last idle event. The
  // host reports the key and button state, so it is passed on: answering 0
  // always would end left-button steering at the first frame while the
  // button is still held, and clear a held key's entry in the render
  // window's key table the moment it was set.
  SHORT state = 0;
  if (IsKeyHeld(key) || (key == 0 && Button())) state = static_cast<SHORT>(state | 0x8000);
  if (WasKeyPressed(key)) state = static_cast<SHORT>(state | 0x0001);
  return state;
}
int GetSystemMetrics(int) { return 0; }
BOOL Beep(DWORD, DWORD) { return 0; }

HRESULT CoCreateGuid(GUID*) { return 0; }
HRESULT CoInitialize(LPVOID) { return 0; }
void CoUninitialize() {}
void DebugBreak() {}
void GetLocalTime(SYSTEMTIME*) {}
DWORD GetPrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR) { return 0; }

HANDLE LoadImage(HINSTANCE, LPCSTR, UINT, int, int, UINT) { return nullptr; }
HFONT CreateFontIndirect(const void*) { return nullptr; }
BOOL GetIconInfo(HICON, void*) { return 0; }
BOOL DrawIcon(HDC, int, int, HICON) { return 0; }
BOOL DestroyIcon(HICON) { return 0; }

UINT GetDriveType(LPCSTR) { return 0; }
BOOL GetVolumeInformation(LPCSTR, LPSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPSTR, DWORD) { return 0; }
BOOL FileTimeToSystemTime(const FILETIME*, SYSTEMTIME*) { return 0; }
BOOL SystemTimeToFileTime(const SYSTEMTIME*, FILETIME*) { return 0; }

void MMX_ScaleColorMatrixX2(...) {}
void MMX_ScaleHeightMatrixX2(...) {}
