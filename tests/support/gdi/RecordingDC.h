// A drawing context that records the pen, line, pixel and rectangle calls it
// is given as texts ("Line x0,y0-x1,y1 color", "Fill l,t,r,b color",
// "Frame l,t,r,b color", "Pixel x,y color", colours as 0xBBGGRR in hex), for
// tests of what a control draws where no window shows it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "wximpl/gdi/DC.h"
#include "wximpl/gdi/GdiObjects.h"

namespace orvtest {

class RecordingDC : public CDC {
 public:
  CPen* SelectObject(CPen* pen) override {
    CPen* old = m_pPen;
    m_pPen = pen;
    return old;
  }
  CPoint MoveTo(int x, int y) override {
    const CPoint old = m_At;
    m_At = CPoint(x, y);
    return old;
  }
  BOOL LineTo(int x, int y) override {
    calls.push_back("Line " + Point(m_At.x, m_At.y) + "-" + Point(x, y) + " " + Color(m_pPen ? m_pPen->GetColor() : 0));
    m_At = CPoint(x, y);
    return 1;
  }
  DWORD SetPixel(int x, int y, DWORD color) override {
    calls.push_back("Pixel " + Point(x, y) + " " + Color(color));
    return color;
  }
  void FillSolidRect(const RECT* rect, DWORD color) override { calls.push_back("Fill " + Rect(rect) + " " + Color(color)); }
  void FrameRect(const RECT* rect, CBrush* brush) override {
    calls.push_back("Frame " + Rect(rect) + " " + Color(brush ? brush->GetColor() : 0));
  }

  std::vector<std::string> calls;

 private:
  static std::string Point(long x, long y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Rect(const RECT* r) {
    return std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
           std::to_string(r->bottom);
  }
  static std::string Color(DWORD color) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(color));
    return text;
  }

  CPen* m_pPen = nullptr;
  CPoint m_At{0, 0};
};

}  // namespace orvtest
