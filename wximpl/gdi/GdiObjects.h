// The brush, pen, bitmap and image classes that the application layer still
// names: they load nothing and answer with fixed values; brushes and pens
// keep the colour they are made with, so that a drawing context that
// records what it is told can tell the colours apart.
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
  explicit CBrush(DWORD color) : m_color(color) {}
  BOOL CreateSolidBrush(DWORD color) {
    m_color = color;
    return 0;
  }
  operator void*() const { return nullptr; }
  DWORD GetColor() const { return m_color; }

 private:
  DWORD m_color = 0;
};

class CPen {
 public:
  BOOL CreatePen(int, int width, DWORD color) {
    m_width = width;
    m_color = color;
    return 0;
  }
  int GetWidth() const { return m_width; }
  DWORD GetColor() const { return m_color; }

 private:
  int m_width = 0;
  DWORD m_color = 0;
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
