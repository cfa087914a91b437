// CSpot: the view of a saved location, aimed at a target point: the target
// (x, y and its height, kept above the ground and above the datum), the
// direction from the camera towards the target and the camera's distance.
// One of the two heights is the stored one (m_nHeightType); the other is
// computed through the terrain when asked for and kept.
// Threads: the browser's thread only.
#pragma once

class CSpot {
 public:
  // The height types: above the ground, absolute, and "as stored".
  static constexpr int kAboveGround = 0;
  static constexpr int kAbsolute = 3;
  static constexpr int kAsStored = 999;

  // The target height in the type asked for (types 1 and 2 answer the
  // stored height). The other type is computed from the stored one through
  // the terrain height at the target (method flags) and kept; when the
  // terrain has no height there, the value kept so far is answered.
  double GetHeight(int type, int flags);
  // The stored height.
  double StoredHeight() const { return m_nHeightType == kAbsolute ? m_dAbsoluteHeight : m_dHeightAboveGround; }

  double m_dX = 0, m_dY = 0;
  double m_dYaw = 0, m_dPitch = 0;
  double m_dDistance = 0;
  double m_dHeightAboveGround = 0;
  double m_dAbsoluteHeight = 0;
  int m_nHeightType = kAboveGround;
};
