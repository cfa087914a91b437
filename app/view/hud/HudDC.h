// IHudDC: the drawing context the head-up display's 2D parts draw into
// (the message bar, the unloading picture, the instruments, the pan bars).
// The platform's drawing functions draw nothing, so the default context
// leaves the view unchanged; tests install a context that records every
// call with its coordinates, pen, font, colour and text.
// Threads: the browser's thread only.
#pragma once

#include <string>

// A pen or brush as the head-up display made it: width in pixels (0 a
// hairline) and colour (0x00BBGGRR).
struct CHudPen {
  int width = 0;
  unsigned long colour = 0;
  bool created = false;
};

// A font as the head-up display made it: height and width in pixels,
// weight and face (empty: the default face).
struct CHudFont {
  int height = 0;
  int width = 0;
  int weight = 0;
  std::string face;
  bool created = false;
};

class IHudDC {
 public:
  virtual ~IHudDC() = default;
  virtual void SelectStockObject(int /*object*/) {}
  virtual void SelectPen(const CHudPen& /*pen*/) {}
  // The brush that fills closed shapes.
  virtual void SelectBrush(const CHudPen& /*brush*/) {}
  // The font of height x width pixels and weight (face empty: the default).
  virtual void SelectFont(int /*height*/, int /*width*/, int /*weight*/, const std::string& /*face*/) {}
  virtual void SetTextColor(unsigned long /*colour*/) {}
  virtual void SetBkMode(int /*mode*/) {}
  // The previous alignment.
  virtual unsigned SetTextAlign(unsigned /*align*/) { return 0; }
  virtual void SetClip(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
  virtual void TextOut(int /*x*/, int /*y*/, const std::string& /*text*/) {}
  virtual void MoveTo(int /*x*/, int /*y*/) {}
  virtual void LineTo(int /*x*/, int /*y*/) {}
  virtual void Rectangle(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
  virtual void Ellipse(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
  // A closed polygon of count points (x, y pairs).
  virtual void Polygon(const int* /*points*/, int /*count*/) {}
  // Frames a four-cornered region with a brush of the colour, w x h pixels.
  virtual void FrameRegion(const int* /*corners*/, unsigned long /*colour*/, int /*w*/, int /*h*/) {}
  // Blends a 32-bit premultiplied picture over the rectangle.
  virtual void AlphaBlend(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  // Copies (save) or restores the top rows of the view.
  virtual void CopyTopStrip(int /*width*/, int /*rows*/, bool /*save*/) {}
};
