// A head-up display drawing context that records every call as a text
// ("Pen 1 0x00ff00", "Brush 0x0000ff", "Font 14x6 1 Arial", "Text 20,25 line", "Line
// 10,10-20,20", "Rect l,t,r,b", "Ellipse l,t,r,b", "Poly x,y x,y ...",
// "Region x,y x,y x,y x,y 0x8c8c8c 1x2", "Color 0x000000", "Blend x,y
// wxh", "Align 0", "Clip l,t,r,b", "Strip save|restore wxrows"), for
// tests of what the display draws where the platform draws nothing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/view/hud/HudDC.h"

namespace orvtest {

class RecordingHudDC : public IHudDC {
 public:
  void SelectStockObject(int object) override { Add("Stock " + std::to_string(object)); }
  void SelectPen(const CHudPen& pen) override { Add("Pen " + std::to_string(pen.width) + " " + Hex(pen.colour)); }
  void SelectBrush(const CHudPen& brush) override { Add("Brush " + Hex(brush.colour)); }
  void SelectFont(int height, int width, int weight, const std::string& face) override {
    Add("Font " + std::to_string(height) + "x" + std::to_string(width) + " " + std::to_string(weight) +
        (face.empty() ? "" : " " + face));
  }
  void SetTextColor(unsigned long colour) override { Add("Color " + Hex(colour)); }
  void SetBkMode(int mode) override { Add("BkMode " + std::to_string(mode)); }
  unsigned SetTextAlign(unsigned align) override {
    Add("Align " + std::to_string(align));
    const unsigned old = m_align;
    m_align = align;
    return old;
  }
  void SetClip(int l, int t, int r, int b) override { Add("Clip " + Rect(l, t, r, b)); }
  void TextOut(int x, int y, const std::string& text) override {
    Add("Text " + Point(x, y) + " " + text);
    texts.push_back({x, y, text});
  }
  void MoveTo(int x, int y) override { m_x = x, m_y = y; }
  void LineTo(int x, int y) override {
    Add("Line " + Point(m_x, m_y) + "-" + Point(x, y));
    lines.push_back({m_x, m_y, x, y});
    m_x = x, m_y = y;
  }
  void Rectangle(int l, int t, int r, int b) override { Add("Rect " + Rect(l, t, r, b)); }
  void Ellipse(int l, int t, int r, int b) override { Add("Ellipse " + Rect(l, t, r, b)); }
  void Polygon(const int* p, int count) override {
    std::string s = "Poly";
    for (int i = 0; i < count; ++i) s += " " + Point(p[2 * i], p[2 * i + 1]);
    Add(s);
  }
  void FrameRegion(const int* c, unsigned long colour, int w, int h) override {
    std::string s = "Region";
    for (int i = 0; c && i < 4; ++i) s += " " + Point(c[2 * i], c[2 * i + 1]);
    Add(s + " " + Hex(colour) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  void AlphaBlend(int x, int y, int w, int h) override {
    Add("Blend " + Point(x, y) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  void CopyTopStrip(int w, int rows, bool save) override {
    Add(std::string("Strip ") + (save ? "save " : "restore ") + std::to_string(w) + "x" + std::to_string(rows));
  }

  // The calls whose text starts with prefix.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }

  struct Text {
    int x, y;
    std::string text;
  };
  struct Segment {
    int x0, y0, x1, y1;
  };
  std::vector<std::string> calls;
  std::vector<Text> texts;
  std::vector<Segment> lines;

 private:
  void Add(const std::string& call) { calls.push_back(call); }
  static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string Rect(int l, int t, int r, int b) { return Point(l, t) + "," + Point(r, b); }
  static std::string Hex(unsigned long c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lx", c);
    return text;
  }
  int m_x = 0, m_y = 0;
  unsigned m_align = 0;
};

}  // namespace orvtest
