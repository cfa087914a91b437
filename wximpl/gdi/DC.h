// CDC and CPaintDC: the drawing-context classes that the application layer
// still calls. They hold no device and draw nothing (the pen, colour, text,
// line, pixel and rectangle calls are virtual so that tests can record
// them); the engine draws its text and bitmaps through its own toolkit
// surfaces. Only GetTextExtent measures, in the default font, when the
// toolkit's GUI is up (0 x 0 otherwise). Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/geometry/Point.h"
#include "wximpl/geometry/Rect.h"
#include "wximpl/geometry/Size.h"
#include "wximpl/string/String.h"

class CBitmap;
class CBrush;
class CPen;
class CWnd;

class CDC {
 public:
  CDC() = default;
  virtual ~CDC() = default;

  virtual int SelectStockObject(int) { return 0; }
  virtual DWORD SetBkColor(DWORD) { return 0; }
  virtual DWORD SetTextColor(DWORD) { return 0; }

  BOOL ExtTextOut(int, int, UINT, const RECT*, const CString&, const int*) { return 0; }
  virtual BOOL TextOut(int, int, const CString&) { return 0; }
  CBitmap* SelectObject(CBitmap*) { return nullptr; }
  void* SelectObject(void*) { return nullptr; }
  virtual CPen* SelectObject(CPen*) { return nullptr; }
  BOOL BitBlt(int, int, int, int, CDC*, int, int, DWORD) { return 0; }
  int GetBkMode() const { return 0; }
  BOOL CreateCompatibleDC(CDC*) { return 0; }
  int SetBkMode(int) { return 0; }
  virtual DWORD SetPixel(int, int, DWORD) { return 0; }
  virtual BOOL LineTo(int, int) { return 0; }

  void FillRect(const RECT*, CBrush*) {}
  virtual void FillSolidRect(const RECT*, DWORD) {}
  void FillSolidRect(int, int, int, int, DWORD) {}
  virtual void FrameRect(const RECT*, CBrush*) {}

  // The text's extent in the default font with the GUI up, else 0 x 0.
  CSize GetTextExtent(const CString& text) const;
  virtual CPoint MoveTo(int, int) { return CPoint(0, 0); }
};

// The context a paint handler draws into. It draws nothing either, unless a
// test has installed a context to receive what paint contexts draw
// (SetPaintTarget): then every call that a context can record goes there,
// so that a test sees what a window's paint handler itself draws.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd*);

  int SelectStockObject(int object) override;
  DWORD SetBkColor(DWORD colour) override;
  DWORD SetTextColor(DWORD colour) override;
  BOOL TextOut(int x, int y, const CString& text) override;
  using CDC::SelectObject;
  CPen* SelectObject(CPen* pen) override;
  DWORD SetPixel(int x, int y, DWORD colour) override;
  BOOL LineTo(int x, int y) override;
  using CDC::FillSolidRect;
  void FillSolidRect(const RECT* rect, DWORD colour) override;
  void FrameRect(const RECT* rect, CBrush* brush) override;
  CPoint MoveTo(int x, int y) override;

 private:
  CDC* m_pTarget;
};

// The context that paint contexts made from now on draw into; null (the
// default) for none. For tests.
void SetPaintTarget(CDC* target);
