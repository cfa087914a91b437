// The navigation control's elevation bar: six zoom stops, each a camera
// distance (metres) and a bar position (a y in control coordinates, stop 0
// lowest on the screen), and the mapping between heights and positions.
// Threads: the browser's thread only.
#pragma once

class CMask;

struct CHudElevationBar {
  static constexpr int kStops = 6;
  // The zoom-stop mask's values, in stop order.
  static constexpr unsigned char kStopValues[kStops] = {64, 128, 184, 222, 248, 255};

  // Records, scanning the mask column by column, the first point of each
  // stop value. False, the markers left at (-1, -1), when a value is missing.
  bool FindMarkers(const CMask& mask);
  // Sets the stops from the markers and the highlight picture's height and
  // takes the distances. False unless the distances rise and the stops fall
  // strictly from stop 0 to stop 5 (equal stops would divide by zero).
  bool SetStops(const double distances[kStops], int highlightHeight);

  // The bar position of a height above ground.
  int PlaneHeightToBarPosition(double height) const;
  // The camera distance of a bar position.
  double BarPositionToZoomDistance(double position) const;

  int m_MarkerX[kStops] = {-1, -1, -1, -1, -1, -1};
  int m_MarkerY[kStops] = {-1, -1, -1, -1, -1, -1};
  double m_Distance[kStops] = {};
  double m_Stop[kStops] = {};
};
