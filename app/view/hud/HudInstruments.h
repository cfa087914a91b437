// The head-up display's instrument geometry (frame, yaw tape, horizon
// ladder, counters) and the texts its instruments show. The geometry
// depends only on the view size and the render settings passed in.
// Threads: the browser's thread only.
#pragma once

#include <string>

struct CHudInstruments {
  // Lays the instruments out for a view of width x height pixels.
  // zoomFactor, renderWidth and renderHeight are the render settings' zoom
  // factor and the render window's size, which size the horizon ladder.
  void SetHudDimensions(int width, int height, double zoomFactor, int renderWidth, int renderHeight);
  void SetHudFrame(int left, int top, int right, int bottom);
  void SetDirection(int width, int centreX, int y, int ticks, int span);
  // The ladder keeps a line count of 0 (and 0 pixels per line) when the
  // view angle holds less than one step: no ladder line is drawn then.
  void SetArtHorizon(int height, int degreesPerLine, int inner, int outer, int tick, double zoomFactor,
                     int renderWidth, int renderHeight);
  void SetSpeedCounter(int x, int y) { m_nSpeedX = x, m_nSpeedY = y; }
  void SetElevationCounter(int x, int y) { m_nElevationX = x, m_nElevationY = y; }

  // The end points of the compass arrow for a view yaw (degrees): the
  // shaft (x0, y0)-(x1, y1) from 10 to 25 pixels out of (W - 35, H - 35),
  // heading 0 pointing up.
  void CompassShaft(double viewYaw, double& x0, double& y0, double& x1, double& y1) const;

  int m_nWidth = 0, m_nHeight = 0;
  int m_nCharHeight = 13, m_nCharWidth = 8;
  int m_bFrameActive = 0;
  int m_nFrameLeft = 0, m_nFrameTop = 0, m_nFrameRight = 0, m_nFrameBottom = 0;
  int m_nCenterX = 0, m_nCenterY = 0;
  int m_nYawLeft = 0, m_nYawRight = 0, m_nYawY = 0, m_nYawTicks = 0, m_nYawSpacing = 0;
  double m_dYawSpan = 0, m_dYawDegreesPerTick = 0;
  int m_nSpeedX = 0, m_nSpeedY = 0, m_nElevationX = 0, m_nElevationY = 0;
  int m_nHorizonLines = 0, m_nHorizonInner = 0, m_nHorizonOuter = 0, m_nHorizonDegreesPerLine = 0;
  int m_nHorizonPixelsPerLine = 0, m_nHorizonTick = 0;
};

// A latitude or longitude as the user reads it. value is in degrees, or in
// metres with locationType 1; latLongUnit 0 gives decimal degrees (five
// decimals below 300 m above ground, chars then 5, else four and chars 4),
// 1 degrees, minutes and seconds; any other unit an empty text. The degree
// sign is character 176.
std::string LatLongToUser(double value, int locationType, int latLongUnit, double heightAboveGround,
                          int& chars);

// A distance or height in metres as "%.2lf %s": "Meter" or "Feet" by
// feet, above 10000 (of the user's unit) in "km" or "mile".
std::string HudDistanceText(double metres, bool feet);
