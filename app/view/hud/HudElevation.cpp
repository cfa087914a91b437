/*
 * Converts between heights and bar positions by straight lines between six stops. FindMarkers must
 * succeed first, since SetStops builds the stops from its markers, and both conversions read what
 * SetStops stored. Each of the two works in local arrays and stores them only once every stop has
 * passed, so a failure keeps the earlier values.
 */
#include "app/view/hud/HudElevation.h"

#include "app/view/hud/HudMask.h"

bool CHudElevationBar::FindMarkers(const CMask& mask) {
  int x[kStops], y[kStops];
  for (int i = 0; i < kStops; ++i) x[i] = y[i] = -1;
  for (int px = 0; px < mask.m_nWidth; ++px) {
    for (int py = 0; py < mask.m_nHeight; ++py) {
      for (int i = 0; i < kStops; ++i) {
        if (x[i] < 0 && mask.CheckMask(px + mask.m_nOffsetX, py + mask.m_nOffsetY, kStopValues[i])) {
          x[i] = px;
          y[i] = py;
        }
      }
    }
  }
  for (int i = 0; i < kStops; ++i)
    if (x[i] < 0) return false;
  for (int i = 0; i < kStops; ++i) {
    m_MarkerX[i] = x[i];
    m_MarkerY[i] = y[i];
  }
  return true;
}

bool CHudElevationBar::SetStops(const double distances[kStops], int highlightHeight) {
  const double half = (highlightHeight + 0.5) * 0.5;
  double stop[kStops];
  for (int i = 0; i < kStops; ++i) {
    if (m_MarkerX[i] < 0) return false;
    stop[i] = m_MarkerY[i] + half;
  }
  // Written as negated comparisons so that a NaN distance fails too.
  for (int i = 1; i < kStops; ++i)
    if (!(stop[i] < stop[i - 1]) || !(distances[i] > distances[i - 1])) return false;
  for (int i = 0; i < kStops; ++i) {
    m_Stop[i] = stop[i];
    m_Distance[i] = distances[i];
  }
  return true;
}

int CHudElevationBar::PlaneHeightToBarPosition(double h) const {
  if (h <= m_Distance[0]) return int(m_Stop[0]);
  if (h > m_Distance[kStops - 1]) return int(m_Stop[kStops - 1]);
  for (int i = 1; i < kStops; ++i) {
    if (h <= m_Distance[i])
      return int(m_Stop[i - 1] +
                 (m_Stop[i] - m_Stop[i - 1]) * (h - m_Distance[i - 1]) / (m_Distance[i] - m_Distance[i - 1]));
  }
  return int(m_Stop[kStops - 1]);
}

double CHudElevationBar::BarPositionToZoomDistance(double p) const {
  if (p <= m_Stop[kStops - 1]) return m_Distance[kStops - 1];
  for (int i = kStops - 2; i >= 0; --i) {
    if (m_Stop[i] >= p) {
      const int j = i + 1;
      // With stops at 40 (500 m) and 20 (1000 m), position 30 gives 1000 - 10 / 20 x 500 = 750 m.
      return m_Distance[j] - (p - m_Stop[j]) / (m_Stop[i] - m_Stop[j]) * (m_Distance[j] - m_Distance[i]);
    }
  }
  return m_Distance[0];
}
