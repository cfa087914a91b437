// CRoutePoint: one waypoint of a camera route; CMidPoint: one sample of a
// segment's curve. A route's waypoints live in a growing array whose last
// used index is kept beside it (AppendRoutePoint grows it).
// Threads: the browser's thread only.
#pragma once

#include <vector>

class CRoutePoint {
 public:
  CRoutePoint() = default;
  CRoutePoint(const CRoutePoint&) = default;
  CRoutePoint& operator=(const CRoutePoint&) = default;
  virtual ~CRoutePoint() = default;

  double m_dX = 0, m_dY = 0, m_dHeight = 0;
  double m_dGroundHeight = -1;
  double m_dPitch = 0, m_dYaw = 0, m_dRoll = 0;
  double m_dSpeed = 0;
  double m_dTurnSpeed = 20;
  double m_dSpeedAccel = 0;
  double m_dCameraYaw = 0, m_dCameraPitch = 0;
  double m_dReserved = 0;
  double m_dTimeFromPrev = -1;
  int m_nMsg = -1;
};

// A sample of a segment: position, the angles, and the camera yaw and pitch.
struct CMidPoint {
  double x = 0, height = 0, y = 0, yaw = 0, pitch = 0, roll = 0, cameraYaw = 0, cameraPitch = 0;
};

using CRoutePoints = std::vector<CRoutePoint>;

// Puts the point after index last (which grows by one); when the new index
// reaches the array's size the array grows to that index + 400 entries.
inline void AppendRoutePoint(CRoutePoints& points, int& last, const CRoutePoint& point) {
  ++last;
  if (static_cast<std::size_t>(last) >= points.size()) points.resize(static_cast<std::size_t>(last) + 400);
  points[static_cast<std::size_t>(last)] = point;
}
