/*
 * Works out where the instruments stand and how their numbers read, without drawing anything.
 * SetHudDimensions derives a default layout from the view size through the single setters, which
 * can then be called again to replace one part. The text functions keep no state and depend on
 * their arguments alone.
 */
#include "app/view/hud/HudInstruments.h"

#include <cmath>
#include <cstdio>

#include "app/base/units/Units.h"
#include "platform/log/Log.h"

namespace {

constexpr char kDegreeSign = static_cast<char>(176);
constexpr double kMetresPerFoot = 0.3048;

}  // namespace

void CHudInstruments::SetHudDimensions(int w, int h, double zoomFactor, int renderWidth, int renderHeight) {
  m_nWidth = w;
  m_nHeight = h;
  m_nCharHeight = 13;
  m_nCharWidth = 8;
  SetHudFrame(w / 4 - 10, h / 4, 3 * w / 4 + 10, 3 * h / 4);
  SetArtHorizon(h / 2, 3, w / 5, w / 9, 3, zoomFactor, renderWidth, renderHeight);
  SetDirection(w / 2 - 10, w / 2, h / 4 + 5, 6, 120);
  m_bFrameActive = 1;
  SetSpeedCounter(w / 4 - 15, h / 2);
  SetElevationCounter(3 * w / 4 + 15, h / 2);
}

void CHudInstruments::SetHudFrame(int left, int top, int right, int bottom) {
  m_nFrameLeft = left;
  m_nFrameTop = top;
  m_nFrameRight = right;
  m_nFrameBottom = bottom;
  m_nCenterX = (left + right) / 2;
  m_nCenterY = (top + bottom) / 2;
}

void CHudInstruments::SetDirection(int width, int centreX, int y, int ticks, int span) {
  // Halving first keeps the tape even about centreX; an odd width loses one pixel.
  const int half = width / 2;
  m_nYawLeft = centreX - half;
  m_nYawRight = centreX + half;
  m_nYawY = y;
  // Six intervals need seven marks, one at each end. Over a span of 120 they stand 20 degrees
  // apart.
  m_nYawTicks = ticks + 1;
  m_nYawSpacing = ticks > 0 ? 2 * half / ticks : 0;
  m_dYawSpan = span;
  m_dYawDegreesPerTick = ticks > 0 ? double(span) / ticks : 0.0;
}

void CHudInstruments::SetArtHorizon(int h, int step, int inner, int outer, int tick, double zoomFactor,
                                    int renderWidth, int renderHeight) {
  m_nHorizonInner = inner;
  m_nHorizonOuter = outer;
  m_nHorizonDegreesPerLine = step;
  m_nHorizonTick = tick;
  // Cleared before the early returns, so that a refused setting leaves no earlier ladder behind.
  m_nHorizonLines = 0;
  m_nHorizonPixelsPerLine = 0;
  if (zoomFactor <= 0 || renderWidth <= 0 || renderHeight <= 0 || step <= 0) return;
  double angle = 53.0 / zoomFactor;
  if (renderHeight <= renderWidth) angle *= double(renderHeight) / renderWidth;
  // For zoom 1 and a 1000 x 500 window the angle is 53 x 0.5 = 26.5 degrees, so a ladder 250
  // pixels high covers 13.25 degrees. A step of 3 then gives 4 lines, int(226.4) / 4 = 56 pixels
  // apart.
  const double span = h * angle / renderHeight;  // degrees the ladder's height covers
  const int count = int(span / step);
  if (count <= 0) return;  // a narrow view angle: no ladder line
  m_nHorizonLines = count;
  m_nHorizonPixelsPerLine = int(h * step * count / span) / count;
}

void CHudInstruments::CompassShaft(double viewYaw, double& x0, double& y0, double& x1, double& y1) const {
  const double d = 360.0 - viewYaw;
  const double cx = m_nWidth - 35, cy = m_nHeight - 35;
  // Both are negated because y grows downwards: d = 0 points straight up.
  const double ux = -CUnits::DSIN(d), uy = -CUnits::DCOS(d);
  x0 = cx + 10 * ux;
  y0 = cy + 10 * uy;
  x1 = cx + 25 * ux;
  y1 = cy + 25 * uy;
}

std::string LatLongToUser(double value, int locationType, int latLongUnit, double heightAboveGround,
                          int& chars) {
  chars = 4;
  // Takes 40,000 km as the full circle, so 1,000,000 m becomes 9 degrees.
  if (locationType == 1) value = value * 360.0 / 4e7;
  char text[96];
  if (latLongUnit == 0) {
    if (heightAboveGround >= 300.0) {
      std::snprintf(text, sizeof text, "%5.4f", value);
    } else {
      std::snprintf(text, sizeof text, "%5.5f", value);
      chars = 5;
    }
    return text;
  }
  if (latLongUnit == 1) {
    // Whole degrees of a value not finite or beyond int's range cannot be made: no text.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return std::string();
    // The sign is set aside and written separately, because whole degrees of 0 would lose it: -0.5
    // reads as minus 0 degrees, 30 minutes.
    const double a = std::fabs(value);
    const int degrees = int(a);
    const double minutesAll = (a - degrees) * 60.0;
    const int minutes = int(minutesAll);
    const double seconds = (minutesAll - minutes) * 60.0;
    std::snprintf(text, sizeof text, "%s%d%c%d'%2.2lf\"", value < 0 ? "-" : "", degrees, kDegreeSign, minutes,
                  seconds);
    return text;
  }
  OrvLog("internal error: a latitude or longitude in an unknown unit\n");
  return std::string();
}

std::string HudDistanceText(double metres, bool feet) {
  double v = feet ? metres / kMetresPerFoot : metres;
  const char* unit = feet ? "Feet" : "Meter";
  // Tested after the conversion: 4000 m stays "4000.00 Meter", but in feet it is 13123.36 and
  // becomes "2.49 mile".
  if (v > 10000.0) {
    v = feet ? v / 5280.0 : v / 1000.0;
    unit = feet ? "mile" : "km";
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.2lf %s", v, unit);
  return text;
}
