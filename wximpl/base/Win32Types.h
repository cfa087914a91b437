// Fixed-width Win32 type names that the engine and the application are
// written against. Sizes follow the original i386 build: DWORD and LONG are
// 32 bits; handles and pointers are real (64-bit) pointers.
#pragma once

#include <cstddef>
#include <cstdint>

// An integer, not the C++ bool: any value but 0 counts as true, so test against 0 rather than
// comparing with TRUE.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// A typedef here and not a compiler keyword, so "unsigned __int64" does not compile; ULONGLONG is
// the unsigned partner.
typedef int64_t __int64;
// These follow the width of a pointer. A pointer passed through DWORD or LONG instead would lose
// its upper 32 bits.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;

typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
// Text is narrow throughout, so LPTSTR and LPSTR are the same type and cannot be told apart by
// overloads.
typedef char TCHAR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

// These handles are all plain void*, so the compiler does not notice when one kind is passed for
// another.
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HGLOBAL;
typedef void* HDC;
typedef void* HGDIOBJ;
typedef void* HBITMAP;
typedef void* HFONT;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HBRUSH;
typedef void* HPEN;
typedef void* HRGN;
typedef void* HKEY;

// A window handle is the plug-in's native window record.
struct PluginWindowInfo;
// A type of its own: it converts to HANDLE silently, but the way back needs a cast.
typedef PluginWindowInfo* HWND;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The cast to a signed 32-bit type makes codes with the top bit set negative: 0x80004005 becomes
// -2147467259. SUCCEEDED and FAILED test just that sign, so S_FALSE, being 1, counts as success.
#define E_FAIL ((HRESULT)0x80004005)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define MAX_PATH 1024
#define INFINITE 0xFFFFFFFFu
// Widened through intptr_t so that all bits of the pointer are set; it differs from null, so a
// null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// The first argument is the low part: MAKEWORD(0x34, 0x12) gives 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | (((WORD)((BYTE)(b))) << 8)))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | (((DWORD)((WORD)(b))) << 16)))
#define LOWORD(l) ((WORD)(((DWORD)(l)) & 0xffff))
// Reads bits 16 to 31, also of a 64-bit LPARAM, and gives an unsigned value: 0xFFFF0000 yields
// 65535, which only a cast to SHORT turns into -1.
#define HIWORD(l) ((WORD)((((DWORD)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD)(w)) >> 8) & 0xff))
// Red is the lowest byte: RGB(255, 128, 0) gives 0x000080FF.
#define RGB(r, g, b) ((DWORD)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

typedef DWORD COLORREF;

// The halves match QuadPart on a little-endian machine: 5000000000 reads as HighPart 1 and LowPart
// 705032704.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

// 16-byte identifiers of units and interfaces, compared byte for byte.
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT, _RECT;
typedef const RECT* LPCRECT;

// Padding or a changed typedef stops the build here instead of shifting fields in records.
static_assert(sizeof(DWORD) == 4, "DWORD is 32 bits");
static_assert(sizeof(LONG) == 4, "LONG is 32 bits");
static_assert(sizeof(WORD) == 2, "WORD is 16 bits");
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(sizeof(LARGE_INTEGER) == 8, "LARGE_INTEGER is 64 bits");
static_assert(sizeof(RECT) == 16, "RECT is four 32-bit values");
