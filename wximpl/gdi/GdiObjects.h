// The brush, pen, bitmap and image classes that the application layer still
// names: they hold nothing, load nothing and answer with fixed values.
// Records passed by pointer are left untouched. Any thread.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

// A bitmap's description as GetBitmap would fill it.
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
} BITMAP;

class CBrush {
 public:
  CBrush() = default;
  explicit CBrush(DWORD) {}
  BOOL CreateSolidBrush(DWORD) { return 0; }
  operator void*() const { return nullptr; }
};

class CPen {
 public:
  BOOL CreatePen(int, int, DWORD) { return 0; }
};

class CBitmap {
 public:
  BOOL LoadBitmap(UINT) { return 0; }
  int GetBitmap(tagBITMAP*) { return 0; }
};

class CImage {
 public:
  int GetWidth() const { return 0; }
  int GetHeight() const { return 0; }
  HRESULT ReadFile(const CString&, UINT) { return 0; }
};
