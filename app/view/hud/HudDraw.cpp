// The head-up display's flight instruments and their layout, drawn into
// the display's drawing context (the pan bars draw themselves). Nothing in the application calls them:
// DrawHud draws only the navigation control.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "app/view/camera/Plane.h"
#include "app/view/hud/Hud.h"
#include "app/view/render/Render.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/hud/HudWindow.h"
#include "platform/log/Log.h"
#include "wximpl/gdi/GdiObjects.h"

namespace {

// Text longer than 63 characters is cut, and the format must hold exactly one conversion, for a
// double; FormatInt is the same for an int.
std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string FormatInt(const char* format, int v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

// The layout follows the view's size, but the horizon ladder's scale needs the window's client
// size; without a window the view's size serves for both. The 13 x 8 font selected at the end
// matches the character cell the instruments use to work out text widths.
void CHud::SetHudDimensions() {
  int rw = m_nWidth, rh = m_nHeight;
  if (m_pWindow) m_pWindow->GetHudClientSize(rw, rh);
  m_Instruments.SetHudDimensions(m_nWidth, m_nHeight, ViewServices().GetZoomFactor(), rw, rh);
  DC().SelectFont(13, 8, 0, "");
}

// Also moves the centre that the centre marks and the horizon ladder are drawn about. This setter
// and those below hold until the next SetHudDimensions, which lays everything out anew.
void CHud::SetHudFrame(int left, int top, int right, int bottom) {
  m_Instruments.SetHudFrame(left, top, right, bottom);
}

void CHud::SetDirection(int width, int centreX, int y, int ticks, int span) {
  m_Instruments.SetDirection(width, centreX, y, ticks, span);
}

// Uses the same window size, with the same fallback, as SetHudDimensions, so a ladder set here
// keeps the same scale.
void CHud::SetArtHorizon(int height, int degreesPerLine, int inner, int outer, int tick) {
  int rw = m_nWidth, rh = m_nHeight;
  if (m_pWindow) m_pWindow->GetHudClientSize(rw, rh);
  m_Instruments.SetArtHorizon(height, degreesPerLine, inner, outer, tick, ViewServices().GetZoomFactor(), rw, rh);
}

void CHud::SetSpeedCounter(int x, int y) { m_Instruments.SetSpeedCounter(x, y); }

void CHud::SetElevationCounter(int x, int y) { m_Instruments.SetElevationCounter(x, y); }

void CHud::DrawFrame() {
  const CHudInstruments& g = m_Instruments;
  IHudDC& dc = DC();
  dc.SelectPen(m_Pen[kThinPlane]);
  // The corners run round the rectangle in order, so that the polygon's edges do not cross.
  const int pts[8] = {g.m_nFrameLeft, g.m_nFrameTop, g.m_nFrameRight, g.m_nFrameTop,
                      g.m_nFrameRight, g.m_nFrameBottom, g.m_nFrameLeft, g.m_nFrameBottom};
  dc.Polygon(pts, 4);
}

namespace {

// Arms of a centre mark: horizontal from `from` to `to` on both sides, and
// upwards from `from` to `up`.
void Arms(IHudDC& dc, int cx, int cy, int from, int to, int up) {
  // Starting each arm `from` pixels out leaves the centre itself open.
  dc.MoveTo(cx - from, cy), dc.LineTo(cx - to, cy);
  dc.MoveTo(cx + from, cy), dc.LineTo(cx + to, cy);
  dc.MoveTo(cx, cy - from), dc.LineTo(cx, cy - up);
}

}  // namespace

// Adds a lower arm to the three of Arms, which makes a cross even on all sides: 4 to 10 pixels out
// in each direction.
void CHud::DrawCenterSign() {
  IHudDC& dc = DC();
  const int cx = m_Instruments.m_nCenterX, cy = m_Instruments.m_nCenterY;
  dc.SelectPen(m_Pen[kThinPlane]);
  Arms(dc, cx, cy, 4, 10, 10);
  dc.MoveTo(cx, cy + 4), dc.LineTo(cx, cy + 10);
}

void CHud::DrawSmallCenter() { DrawCentreMark(4, 10, 8, 4); }

void CHud::DrawBigCenter() { DrawCentreMark(10, 25, 18, 10); }

// Both callers pass a radius equal to `from`, so the arms start on the circle. There is no lower
// arm.
void CHud::DrawCentreMark(int from, int to, int up, int radius) {
  IHudDC& dc = DC();
  const int cx = m_Instruments.m_nCenterX, cy = m_Instruments.m_nCenterY;
  dc.SelectPen(m_Pen[kThinPlane]);
  Arms(dc, cx, cy, from, to, up);
  dc.Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
}

// Draws the tape scrolled so that the current heading h lies in its middle. The yaw runs against
// the heading, so it is subtracted from 360, while target is already a heading and is compared
// with h directly.
void CHud::DrawYaw(double yaw, double target) {
  const CHudInstruments& g = m_Instruments;
  IHudDC& dc = DC();
  // A step of 0 would divide by zero below. SetDirection derives the step from the span, so a
  // positive step also means a positive span.
  if (g.m_nYawTicks < 2 || g.m_dYawDegreesPerTick <= 0) return;
  dc.SelectPen(m_Pen[kThinPlane]);
  dc.SetTextColor(m_PlaneColor);
  // The second fmod brings negative results into 0..360: a yaw of 400 gives -40, then 320; a yaw
  // of -30 gives 390, then 30.
  const double h = std::fmod(std::fmod(360.0 - yaw, 360.0) + 360.0, 360.0);
  const double step = g.m_dYawDegreesPerTick, span = g.m_dYawSpan;
  const double pixelsPerDegree = (g.m_nYawRight - g.m_nYawLeft) / span;
  dc.MoveTo(g.m_nYawLeft, g.m_nYawY), dc.LineTo(g.m_nYawRight, g.m_nYawY);
  // The tape's ticks on the multiples of the step, centred on h: the tick
  // nearest h in the middle. An even count has no middle tick: the end on
  // the far side of h from the nearest tick is left out.
  const int count = g.m_nYawTicks;
  const double nearest = std::round(h / step) * step;
  // A count of 7 runs from -3 to 3. A count of 6 starts as -2..2 and gains 3 when h is at or past
  // the nearest tick, else -3.
  int low = -(count - 1) / 2, high = (count - 1) / 2;
  if (count % 2 == 0) {
    if (h >= nearest) high = count / 2;
    else low = -count / 2;
  }
  for (int k = low; k <= high; ++k) {
    const double t = nearest + k * step;
    // The tape's left end stands for h - span / 2, so a tick at exactly h lands in the middle.
    const int x = int(g.m_nYawLeft + (t - (h - span / 2)) * pixelsPerDegree);
    dc.MoveTo(x, g.m_nYawY), dc.LineTo(x, g.m_nYawY + 3);
    // Ticks may lie below 0 or above 360 near north, so the label is folded: -20 becomes 340 and
    // reads "34", 400 becomes 40 and reads "04".
    const int heading = (int(std::lround(t)) % 360 + 360) % 360;
    char label[16];
    std::snprintf(label, sizeof label, "%02d", heading / 10);
    dc.TextOut(x - m_Instruments.m_nCharWidth, g.m_nYawY + 4, label);
  }
  // The mark of the current heading, below the labels. It stands at the view's middle, where
  // SetHudDimensions also centres the tape.
  dc.MoveTo(m_nWidth / 2, g.m_nYawY + 4 + g.m_nCharHeight), dc.LineTo(m_nWidth / 2, g.m_nYawY + 8 + g.m_nCharHeight);
  // The target marker, the short way round from h, clamped to the ends.
  double diff = std::fmod(target - h + 540.0, 360.0) - 180.0;
  dc.SelectPen(m_Pen[kThinCamera]);
  // diff lies within half a turn: h 350 and target 10 give 20, not -340. With a span of 120 that
  // puts the marker at (60 + 20) / 120 of the tape's width.
  double at = g.m_nYawLeft + (g.m_nYawRight - g.m_nYawLeft) / span * (span / 2 + diff);
  if (at < g.m_nYawLeft || at > g.m_nYawRight) {
    const bool left = at < g.m_nYawLeft;
    at = left ? g.m_nYawLeft : g.m_nYawRight;
    // Three small arrowheads, 7, 10 and 13 pixels in from the end, point outwards to show that the
    // target lies beyond the tape on that side.
    for (int k = 0; k < 3; ++k) {
      const int x = left ? g.m_nYawLeft + 7 + 3 * k : g.m_nYawRight - 7 - 3 * k;
      const int dir = left ? -1 : 1;
      dc.MoveTo(x, g.m_nYawY - 4), dc.LineTo(x + 3 * dir, g.m_nYawY - 2), dc.LineTo(x, g.m_nYawY);
    }
  }
  const int tx = int(at);
  const int tri[6] = {tx, g.m_nYawY, tx - 3, g.m_nYawY - 5, tx + 3, g.m_nYawY - 5};
  dc.Polygon(tri, 3);
  // Within 2 degrees of the target the marker alone is enough. Otherwise its heading is written in
  // tens of degrees, a row below the tick labels: a target of 90 reads "09".
  if (std::fabs(diff) > 2) {
    dc.SetTextColor(m_CameraColor);
    dc.TextOut(tx, g.m_nYawY + 4 + 2 * g.m_nCharHeight, Format("%02.0f", std::fmod(target + 360.0, 360.0) / 10));
  }
}

// Draws the pitch ladder turned by roll about the frame's centre. Unlike DrawYaw's target, target
// here is an offset from the current pitch, not an absolute angle.
void CHud::DrawArtHorizon(double pitch, double roll, double target) {
  const CHudInstruments& g = m_Instruments;
  IHudDC& dc = DC();
  // A view angle narrower than one step leaves no ladder line to draw.
  if (g.m_nHorizonLines <= 0 || g.m_nHorizonPixelsPerLine <= 0) return;
  const double step = g.m_nHorizonDegreesPerLine;
  const double c = CUnits::DCOS(roll), s = CUnits::DSIN(roll);
  // Turns an offset from the centre by the roll and cuts it to whole pixels. A positive dy points
  // down the screen before turning.
  auto turn = [&](double dx, double dy, int& x, int& y) {
    x = int(g.m_nCenterX + dx * c - dy * s);
    y = int(g.m_nCenterY + dx * s + dy * c);
  };
  // floor, not a cast, keeps the line at or below the pitch for negative pitches too: with a step
  // of 3, a pitch of 7 gives 6 and -1 gives -3.
  const double base = std::floor(pitch / step) * step;
  // Exactly the line count, about the pitch: an odd count centred on the
  // line below it, an even one on the gap it lies in.
  const int lines = g.m_nHorizonLines;
  // Five lines run from -2 to 2 and six from -2 to 3. With a pitch of 7 and a step of 3 that is 0
  // to 12, or 0 to 15.
  const int low = lines % 2 ? -(lines - 1) / 2 : -(lines / 2 - 1), high = lines % 2 ? (lines - 1) / 2 : lines / 2;
  for (int n = low; n <= high; ++n) {
    const double value = base + n * step;
    // Values above the pitch get a negative dy and so stand higher on the screen.
    const double dy = (pitch - value) / step * g.m_nHorizonPixelsPerLine;
    int folded = int(std::lround(value));
    // Folds the value into -180..180, then mirrors it at the vertical, since a pitch past 90 looks
    // back down the other side: 100 reads 80, -100 reads -80, and 190 becomes -170 and reads -10.
    folded = ((folded + 180) % 360 + 360) % 360 - 180;
    if (folded > 90) folded = 180 - folded;
    if (folded < -90) folded = -180 - folded;
    dc.SelectPen(folded >= 0 ? m_Pen[kThinPlane] : m_Pen[kThinPlane2]);
    const bool unbroken = (int(std::lround(value)) % 90) == 0;
    // At multiples of 90 the two halves start at the centre and meet in one line; elsewhere a gap
    // stays open between them.
    const double inner = unbroken ? 0 : g.m_nHorizonInner / 2.0;
    for (int side : {-1, 1}) {
      int x0, y0, x1, y1, xt, yt;
      turn(side * inner, dy, x0, y0);
      turn(side * g.m_nHorizonOuter, dy, x1, y1);
      dc.MoveTo(x0, y0), dc.LineTo(x1, y1);
      // The tick points towards the nearer level line, 0 or 180 either way: down at 45, up at -45,
      // up at 100 and down at -100. The unfolded value is tested because 100 and 80 share a label
      // but need opposite ticks.
      const bool down = (value > 1 && value < 89) || (value > -179 && value < -91);
      turn(side * inner, dy + (down ? g.m_nHorizonTick : -g.m_nHorizonTick), xt, yt);
      dc.MoveTo(x0, y0), dc.LineTo(xt, yt);
      dc.TextOut(x1 + side * 4, y1, FormatInt("%3d", folded));
    }
  }
  // An offset of 2 degrees or less draws no target line.
  if (std::fabs(target) > 2) {
    // Beyond the ladder the line stands at its end, drawn as a hairline.
    const double end = lines / 2.0 * g.m_nHorizonPixelsPerLine;
    double dy = -target / step * g.m_nHorizonPixelsPerLine;
    const bool clamped = std::fabs(dy) > end;
    if (clamped) dy = dy < 0 ? -end : end;
    dc.SelectPen(m_Pen[clamped ? kHairCamera : kThinCamera]);
    int x0, y0, x1, y1;
    turn(-g.m_nHorizonOuter, dy, x0, y0);
    turn(g.m_nHorizonOuter, dy, x1, y1);
    dc.MoveTo(x0, y0), dc.LineTo(x1, y1);
    // The label shows the absolute angle in -180..180: a pitch of 175 and an offset of 10 give
    // 185, shown as -175.
    const double shown = std::fmod(target + pitch + 540.0, 360.0) - 180.0;
    // A value that is not finite has no whole number to show: 0 stands in.
    dc.TextOut(x1 + 4, y1, FormatInt("%d", std::isfinite(shown) ? static_cast<int>(shown) : 0));
  }
}

void CHud::DrawCompass() {
  if (m_pPlane) DrawCompass(m_pPlane->m_dViewYaw);
}

void CHud::DrawCompass(double viewYaw) {
  IHudDC& dc = DC();
  dc.SelectPen(m_Pen[kThinPlane]);
  dc.SetTextColor(m_PlaneColor);
  // The offset from the compass centre (35 pixels in from the right and bottom) is about half a 13
  // x 8 character, which centres the letter.
  dc.TextOut(m_nWidth - 39, m_nHeight - 41, "N");
  double x0, y0, x1, y1;
  m_Instruments.CompassShaft(viewYaw, x0, y0, x1, y1);
  dc.MoveTo(int(x0), int(y0)), dc.LineTo(int(x1), int(y1));
  const double d = 360.0 - viewYaw;
  // The arrowhead's two strokes start 21 pixels out, 7 degrees to either side of the shaft, and
  // meet at its tip.
  for (double side : {-7.0, 7.0}) {
    const double a = d + side;
    dc.MoveTo(int(m_nWidth - 35 - 21 * CUnits::DSIN(a)), int(m_nHeight - 35 - 21 * CUnits::DCOS(a)));
    dc.LineTo(int(x1), int(y1));
  }
}

// The text ends at m_nSpeedX and grows to the left, while DrawHeight's grows to the right, so both
// stay clear of the space between them. The width is the length times m_nCharWidth ("120" takes 24
// pixels), which holds only with the 13 x 8 font selected.
void CHud::DrawSpeed(double v) {
  IHudDC& dc = DC();
  const std::string text = Format("%.0f", v);
  const int w = int(text.size()) * m_Instruments.m_nCharWidth, x = m_Instruments.m_nSpeedX, y = m_Instruments.m_nSpeedY;
  dc.TextOut(x - w, y, text);
  FrameCounter(x - w, y, x, y + m_Instruments.m_nCharHeight);
}

void CHud::FrameCounter(int left, int top, int right, int bottom) {
  // One pixel outside the text, with the plane brush.
  const int corners[8] = {left - 1, top - 1, right + 1, top - 1, right + 1, bottom + 1, left - 1, bottom + 1};
  DC().FrameRegion(corners, m_Pen[kBrushPlane].colour, 1, 1);
}

void CHud::DrawHeight(double v) {
  IHudDC& dc = DC();
  const std::string text = Format("%.0f", v);
  const int w = int(text.size()) * m_Instruments.m_nCharWidth;
  const int x = m_Instruments.m_nElevationX, y = m_Instruments.m_nElevationY;
  dc.TextOut(x, y, text);
  FrameCounter(x, y, x + w, y + m_Instruments.m_nCharHeight);
}

// The counter runs down from 1 to below -1 and restarts, showing blinking items while it is above
// 0. DrawText and DrawSymbol share it and each call advances it, even with blink 0, so drawing
// both in one frame doubles the blinking rate.
bool CHud::BlinkShows(int blink) {
  m_dBlink -= g_nCycleCount;
  if (m_dBlink < -1) m_dBlink = 1.0;
  return !blink || m_dBlink > 0;
}

void CHud::DrawText(const char* text, int blink) {
  // BlinkShows comes first so that the counter advances even for a null text.
  if (!BlinkShows(blink) || !text) return;
  IHudDC& dc = DC();
  dc.SetTextColor(m_PlaneColor);
  dc.SetBkMode(1);
  // Right-aligned by the character cell: three characters start 24 pixels from the right edge.
  dc.TextOut(m_nWidth - m_Instruments.m_nCharWidth * int(std::string(text).size()), 12, text);
}

void CHud::DrawSymbol(HUD_SYMBOL symbol, int blink) {
  if (!BlinkShows(blink)) return;
  IHudDC& dc = DC();
  const int w = m_nWidth;
  dc.SelectPen(m_Pen[kThickRed]);
  switch (symbol) {
    case kSymbolPlay: {
      const int play[6] = {w - 20, 10, w - 11, 15, w - 20, 20};
      dc.Polygon(play, 3);
      break;
    }
    case kSymbolPause:
      dc.MoveTo(w - 20, 10), dc.LineTo(w - 20, 20);
      dc.MoveTo(w - 15, 10), dc.LineTo(w - 15, 20);
      break;
    case kSymbolRecord:
      dc.SelectBrush(m_Pen[kBrushRed]);
      dc.Ellipse(w - 35, 10, w - 25, 20);
      break;
  }
}

void CHud::DrawGpsDir(const std::string& text) {
  IHudDC& dc = DC();
  int w = m_nWidth, h = m_nHeight;
  if (m_pWindow) m_pWindow->GetHudClientSize(w, h);
  dc.SelectFont(50, 40, 2, "");
  dc.SetTextColor(m_PlaneColor);
  dc.TextOut(w / 2, 0, text);
  // Puts the 13 x 8 font back, because the counters and DrawText work out widths from that cell.
  dc.SelectFont(13, 8, 0, "");
}

std::string CHud::LatLongToUser(double value, int& chars) {
  // The height decides the number of decimals. Without a plane it counts as 0, which gives the
  // finer, five-decimal form.
  const double above = m_pPlane ? m_pPlane->GetHeightAboveGround() : 0;
  return ::LatLongToUser(value, CUnits::m_LocationType, CUnits::m_LatLongUnit, above, chars);
}

void CHud::TextOutPositionHelper(double x, double y, CPoint p1, CPoint p2) {
  // With a location type set, y is the latitude and x the longitude, so y is written first, at p1;
  // the plain form writes x there.
  if (CUnits::m_LocationType) {
    int chars = 0;
    OffsetTextOut("Lat: " + LatLongToUser(y, chars), p1.x, p1.y, 0);
    OffsetTextOut("Long: " + LatLongToUser(x, chars), p2.x, p2.y, 0);
    return;
  }
  OffsetTextOut(Format("X: %.1lf", x), p1.x, p1.y, 0);
  OffsetTextOut(Format("Y: %.1lf", y), p2.x, p2.y, 0);
}

void CHud::DrawTextHud() {
  if (!m_pPlane) return;
  IHudDC& dc = DC();
  dc.SelectFont(14, 6, 1, "Arial");
  const int y = m_nOriginY + 1;
  double dir = CUnits::Accuracy(2, 360.0 - m_pPlane->m_dViewYaw);
  // A view yaw of 0 gives 360, which is shown as 0.
  if (dir == 360) dir = 0;
  char text[96];
  std::snprintf(text, sizeof text, "Dir: %.2lf%c", dir, static_cast<char>(176));
  OffsetTextOut(text, 26, y, 0);
  const bool absolute = CUnits::m_AltitudeType != kAltitudeAboveGround;
  // Any altitude type other than above ground counts as absolute and is shifted by the renderer's
  // sea level offset when there is a renderer.
  const double metres = absolute ? m_pPlane->m_dHeight + (m_pRender ? m_pRender->m_dDeltaToSeaLevel : 0)
                                 : m_pPlane->GetHeightAboveGround();
  double v = CUnits::OVHAltitudeToUserAltitude(metres, true);
  const bool feet = CUnits::m_AltitudeUnit == kAltitudeFeet;
  const char* unit = feet ? "Feet" : "Meter";
  // The limit applies to the value in the user's unit: 15840 feet becomes 3.00 mile, while exactly
  // 10000 keeps the small unit.
  if (v > 10000) {
    v = feet ? v / 5280 : v / 1000;
    unit = feet ? "mile" : "km";
  }
  const int altX = absolute ? 111 : 101;
  std::snprintf(text, sizeof text, "Alt: %.2lf %s %s", v, unit, absolute ? "" : "Above Ground");
  OffsetTextOut(text, altX, y, 0);
  // The position starts further right when "Above Ground" lengthens the altitude text: at 291
  // instead of 261. The second coordinate follows 110 pixels on for latitude and longitude, 76 for
  // x and y.
  const int f = altX + 150 + (absolute ? 0 : 40);
  const int second = f + (CUnits::m_LocationType ? 110 : 76);
  TextOutPositionHelper(m_pPlane->m_dX, m_pPlane->m_dY, CPoint(f, y), CPoint(second, y));
}

// Draws two 75-pixel arms, to the left of the cursor and above it, and labels each with the
// terrain distance between its ends.
void CHud::DrawMeasureScale() {
  if (!m_pWindow) return;
  IHudDC& dc = DC();
  int cx = 0, cy = 0;
  m_pWindow->GetHudCursor(cx, cy);
  dc.SelectPen(m_Pen[kThinPlane]);
  dc.SelectFont(14, 6, 1, "Arial");
  const bool feet = CUnits::m_AltitudeUnit == kAltitudeFeet;
  // The distance between the terrain under two window points, when both
  // hit it.
  auto label = [&](int ax, int ay, int bx, int by, int tx, int ty) {
    // Both points fill their slots in the same order, 0, 2, 1, so Distance3 gets matching
    // coordinates. Without a renderer, or when either point misses the terrain, the label is left
    // out but the arm stays.
    double a[3], b[3];
    if (!m_pRender || !m_pRender->Screen2Terrain(ax, ay, &a[0], &a[2], &a[1]) ||
        !m_pRender->Screen2Terrain(bx, by, &b[0], &b[2], &b[1]))
      return;
    OffsetTextOut(HudDistanceText(Distance3(a[0], a[1], a[2], b[0], b[1], b[2], 0), feet), tx, ty, 0);
  };
  dc.MoveTo(cx - 15, cy), dc.LineTo(cx - 90, cy);
  // By GDI's rule LineTo leaves out its last pixel, so cy - 4 to cy + 5 marks four pixels on
  // either side of the line.
  for (int x : {cx - 15, cx - 90}) dc.MoveTo(x, cy - 4), dc.LineTo(x, cy + 5);
  // The shorter mark at 52 halves the arm: (15 + 90) / 2, rounded down.
  dc.MoveTo(cx - 52, cy - 2), dc.LineTo(cx - 52, cy + 3);
  label(cx - 15, cy, cx - 90, cy, cx - 88, cy + 8);
  dc.MoveTo(cx, cy - 15), dc.LineTo(cx, cy - 90);
  for (int y : {cy - 15, cy - 90}) dc.MoveTo(cx - 4, y), dc.LineTo(cx + 5, y);
  dc.MoveTo(cx - 2, cy - 52), dc.LineTo(cx + 3, cy - 52);
  label(cx, cy - 15, cx, cy - 90, cx + 10, cy - 58);
  dc.MoveTo(cx - 4, cy), dc.LineTo(cx + 5, cy);
  dc.MoveTo(cx, cy - 4), dc.LineTo(cx, cy + 5);
  double world[3];
  if (m_pWindow->GetHudWorldUnderCursor(world))
    TextOutPositionHelper(world[0], world[2], CPoint(cx + 15, cy - 11), CPoint(cx + 15, cy + 1));
}

void CHud::DrawPanBars() { m_PanBars.DrawBars(&DC()); }

// Bitmaps carry no pixels on this platform (GetBitmap reports none), so no
// mask is ever made; a missing context or bitmap is an internal error.
CBitmap* CHud::CreateMask(void* dc, CBitmap* bitmap, unsigned long key) {
  tagBITMAP info{};
  if (!dc || !bitmap) {
    OrvLog("internal error: a head-up display mask without a drawing context or bitmap\n");
    return nullptr;
  }
  if (!bitmap->GetBitmap(&info)) return nullptr;
  (void)key;
  return nullptr;
}

void CHud::DrawTrans(void* dc, int x, int y, CBitmap* bitmap, unsigned long key, unsigned char alpha) {
  CBitmap* mask = CreateMask(dc, bitmap, key);
  if (!dc || !mask) {
    OrvLog("internal error: a transparent bitmap without a drawing context or mask\n");
    return;
  }
  // Blitting draws nothing on this platform.
  (void)x, (void)y, (void)alpha;
}
