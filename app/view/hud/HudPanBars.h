// CHudPanBars: the four bars at the view's edges that pan the view while an
// object is edited. They slide in from outside the viewable rectangle at
// 120 pixels a second while the head-up display's pan-bar bit is set, and
// out while it is clear; their regions exist once they were drawn.
// The previous viewable rectangle is one for the process (there is one
// head-up display), kept inside CreateBars from its first call.
// Threads: the browser's thread only.
#pragma once

class CHud;

struct CHudRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CHudRect&) const = default;
};

class CHudPanBars {
 public:
  static constexpr int kBarWidth = 17;
  static constexpr double kSpeed = 120.0;  // pixels a second
  enum Bar { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
  // The hit bits of the bars.
  static constexpr unsigned kLeftBit = 0x1, kRightBit = 0x2, kTopBit = 0x4, kBottomBit = 0x8;

  // The bars of the head-up display (which the drawing reads); may be null.
  explicit CHudPanBars(CHud* hud = nullptr) : m_pHud(hud) {}

  // One step of dt seconds over the viewable rectangle: slides the visible
  // width and rebuilds the regions when it or the rectangle changed.
  void CreateBars(const CHudRect& viewable, bool panBarsOn, double dt);
  // One frame of the bars of the display's view (its window's client area,
  // its pan-bar bit, the frame time): CreateBars, then, while they show,
  // each region framed twice into dc (the display's IHudDC), the bottom bar
  // lit while the cursor is on it alone; a bar under the cursor ends the
  // mouse pause. Nothing without the display, its window or dc.
  void DrawBars(void* dc);
  // max(0, min(bar width, int(visible width))).
  int GetVisibleBarWidth() const;
  // Whether the client point lies on a bar of the viewable rectangle; the
  // bits of the bars it lies on into bars. False before the bars were built.
  bool IsPtOnBar(int x, int y, const CHudRect& viewable, unsigned* bars) const;
  // The cursor kind for the bits: 35 left, 36 right, 37 top, 38 bottom.
  static int CursorForBars(unsigned bars);

  bool HasRegions() const { return m_bRegions; }
  // The four corners of each bar's region, x and y pairs.
  int m_Region[4][8] = {};
  double m_dVisibleWidth = 0;

 private:
  bool InRegion(int bar, int x, int y) const;
  CHud* m_pHud = nullptr;
  bool m_bRegions = false;
};
