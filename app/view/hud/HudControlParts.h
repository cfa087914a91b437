// The navigation control's pictures and the per-frame arithmetic of its
// parts: placing and hit-testing a picture, fading, the joystick's knob and
// camera inputs, and the dimmer's angle and transparency. All coordinates
// are control coordinates (pixels from the control's top-left, y down).
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

// One picture of the control.
struct CControlImg {
  int m_nWidth = 0, m_nHeight = 0;
  double m_dAlpha = 1.0;
  double m_dAngle = 0.0;  // degrees
  int m_nOffsetX = 0, m_nOffsetY = 0;
  float m_fPivotX = 0, m_fPivotY = 0;
  float m_fHotX = 0, m_fHotY = 0;  // hot spot position, recomputed by Rotate
  int m_nHotPointX = 0, m_nHotPointY = 0;
  int m_nRadius = -1;  // -1: hit by the whole rectangle
  std::uint32_t m_Tint = 0xFFFFFF;  // 0x00BBGGRR

  // Places the picture with its top-left at (left, top) turned by angle
  // (radians) about the pivot: the corners (left, bottom), (left, top),
  // (right, bottom), (right, top) into corners[8] as x, y pairs; updates
  // the hot spot position.
  void Rotate(double left, double top, double angle, float corners[8]);
  // Whether the control point lies on the picture: in its rectangle (left
  // and top inclusive) with radius -1, else nearer the hot spot than it.
  bool HitTest(int x, int y) const;
  // The engine colour of a draw: int(255 x alpha) in the top byte, the tint
  // as red, green, blue in the lower three.
  std::uint32_t DrawColour(double alpha) const;
};

// One fading step over dt seconds: up by 10 a second when active, else
// down by 2.5 x max a second, within min..max (max at most 1, min at least
// 0). In navigation mode 2 the alpha is 0.
double CalcAlpha(double alpha, bool active, double max, double min, double dt, bool navigationMode2);

// The joystick's centre and the travel of its knob.
constexpr double kJoystickCentreX = 52, kJoystickCentreY = 51, kJoystickTravel = 13;

// What one joystick step hands the camera.
struct CJoystickInput {
  bool moves = false;     // the target is off the centre
  double sx = 0, sy = 0;  // the clamped inputs before shaping
  double forward = 0;     // SetPositionForPanning's first argument
  double sideways = 0;    // its second (pan mode)
  bool turns = false;     // turn mode asks for a yaw
  double yaw = 0;         // SetYaw's rate
};

// Shapes an input: sign(s) x min(|s|^1.5, 1.2).
double ShapeJoystickInput(double s);
// Moves the knob offset 15 % towards the target, within the knob's travel,
// and returns the camera input of the target.
CJoystickInput CalcJoystickStep(double& offsetX, double& offsetY, double targetX, double targetY, bool panMode);

// The dimmer: the angle a drag to (x, y) about the centre (cx, cy) asks
// for; the transparency of an angle (0.25..1) and the angle of a
// transparency.
double DimmerDragAngle(double x, double y, double cx, double cy);
double DimmerTransparency(double angle);
double DimmerAngle(double transparency);
// The ring's angle of the control point (x, y) about the ring centre.
double CompassDragAngle(double x, double y, double cx, double cy);
// The pitch lever's angle of the control point (x, y) about the lever's
// centre: 0 straight left of it, -90 straight above.
double PitchDragAngle(double x, double y, double cx, double cy);
