/*
 * Slides four bars in from the view's edges, tests points against them and draws them. Each
 * DrawBars call first advances CreateBars, which moves m_dVisibleWidth and rebuilds m_Region; the
 * hit test and the framing then use those same corners. Until CreateBars has built the regions
 * once, no point counts as on a bar.
 */
#include "app/view/hud/HudPanBars.h"

#include <algorithm>

#include "app/view/cursor/ViewInput.h"
#include "app/view/hud/Hud.h"
#include "app/view/hud/HudDC.h"
#include "app/view/hud/HudWindow.h"

void CHudPanBars::CreateBars(const CHudRect& r, bool panBarsOn, double dt) {
  // It starts equal to the first rectangle, so a first call with the bars off and hidden builds
  // nothing.
  static CHudRect rectOld = r;
  double speed = 0;
  // The width may overshoot before it stops: steps of 0.05 s add 6 pixels, giving 6, 12, 18.
  // GetVisibleBarWidth and the offset below clamp that.
  if (panBarsOn && m_dVisibleWidth <= kBarWidth)
    speed = kSpeed;
  else if (!panBarsOn && m_dVisibleWidth > 0)
    speed = -kSpeed;
  if (r == rectOld && speed == 0) return;
  m_dVisibleWidth += speed * dt;
  rectOld = r;
  // The part still hidden outside the edge. At a visible width of 12 it is 5, so the left bar runs
  // from l - 7 to l + 10.
  const int i = std::max(kBarWidth - int(m_dVisibleWidth), 0);
  const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
  const int w = kBarWidth;
  // Each bar is a trapezoid with its long side outwards; the slanted ends leave the corners
  // between neighbouring bars free.
  const int regions[4][8] = {
      {l - i - 2, t + 7, l + w - i - 2, t + 24, l + w - i - 2, b - 24, l - i - 2, b - 7},
      {l + 7, t - i - 2, l + 24, t + w - i - 2, rr - 24, t + w - i - 2, rr - 7, t - i - 2},
      {rr + i + 2, t + 7, rr + i - w + 2, t + 24, rr + i - w + 2, b - 24, rr + i + 2, b - 7},
      {l + 7, b + i + 2, l + 24, b + i + 2 - w, rr - 24, b + i + 2 - w, rr - 7, b + i + 2},
  };
  std::copy(&regions[0][0], &regions[0][0] + 32, &m_Region[0][0]);
  m_bRegions = true;
}

int CHudPanBars::GetVisibleBarWidth() const { return std::max(0, std::min(kBarWidth, int(m_dVisibleWidth))); }

bool CHudPanBars::InRegion(int bar, int x, int y) const {
  // Even-odd rule over the four-cornered region (pixel centres).
  const int* p = m_Region[bar];
  const double px = x + 0.5, py = y + 0.5;
  bool inside = false;
  // b trails a by one corner, so the first edge closes the shape from corner 3 to corner 0.
  for (int a = 0, b = 3; a < 4; b = a++) {
    const double xa = p[2 * a], ya = p[2 * a + 1], xb = p[2 * b], yb = p[2 * b + 1];
    // A level edge fails the first test, so the division never sees equal y values.
    if ((ya > py) != (yb > py) && px < (xb - xa) * (py - ya) / (yb - ya) + xa) inside = !inside;
  }
  return inside;
}

bool CHudPanBars::IsPtOnBar(int x, int y, const CHudRect& v, unsigned* bars) const {
  if (bars) *bars = 0;
  if (!m_bRegions) return false;
  const CHudRect d{v.left + kBarWidth, v.top + kBarWidth, v.right - kBarWidth, v.bottom - kBarWidth};
  if (x >= d.left && x < d.right && y >= d.top && y < d.bottom) return false;
  // With fully shown bars in an 800 x 600 view at the origin, point (5, 300) lies in the left
  // region, x from -2 to 15, and yields kLeftBit.
  unsigned bits = 0;
  if (x < kBarWidth && InRegion(kLeft, x, y)) bits |= kLeftBit;
  if (y < kBarWidth && InRegion(kTop, x, y)) bits |= kTopBit;
  if (x > d.right - kBarWidth && InRegion(kRight, x, y)) bits |= kRightBit;
  if (y > d.bottom - kBarWidth && InRegion(kBottom, x, y)) bits |= kBottomBit;
  if (bars) *bars = bits;
  return bits != 0;
}

// With several bits set the order of the tests decides: left, right, top, then bottom.
int CHudPanBars::CursorForBars(unsigned bars) {
  if (bars & kLeftBit) return 35;
  if (bars & kRightBit) return 36;
  if (bars & kTopBit) return 37;
  if (bars & kBottomBit) return 38;
  return 0;
}

void CHudPanBars::DrawBars(void* dc) {
  IHudWindow* window = m_pHud ? m_pHud->GetWindow() : nullptr;
  auto* context = static_cast<IHudDC*>(dc);
  if (!window || !context) return;
  int w = 0, h = 0;
  window->GetHudClientSize(w, h);
  CreateBars(CHudRect{0, 0, w, h}, (m_pHud->m_nHudLayers & CHud::kLayerPanBars) != 0, g_nCycleCount);
  // Less than one whole pixel counts as hidden, so a width of 0.9 draws nothing.
  if (GetVisibleBarWidth() == 0) return;
  int cx = 0, cy = 0;
  window->GetHudCursor(cx, cy);
  unsigned bars = 0;
  if (m_pHud->IsPtOnHudPanBar(cx, cy, &bars) && g_bMousePause) g_bMousePause = 0;
  static const unsigned long Gray1Brush = 0x8C8C8C, Gray2Brush = 0xC0C0C0, HighlightBrush = 0xFFFFFF;
  for (int bar = 0; bar < 4; ++bar) {
    const bool lit = bar == kBottom && bars == kBottomBit;
    context->FrameRegion(m_Region[bar], lit ? HighlightBrush : Gray1Brush, 1, 2);
    context->FrameRegion(m_Region[bar], lit ? HighlightBrush : Gray2Brush, 1, 1);
  }
}
