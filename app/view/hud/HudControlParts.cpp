/*
 * Does the arithmetic behind the navigation control: placing and hit-testing pictures, fading,
 * joystick input and the angles of the drags. Rotate records where a picture's hot point lands and
 * HitTest reads it, so Rotate must run first for pictures with a radius. The free functions keep
 * no state; callers pass in the old alpha or knob offset and keep the result.
 */
#include "app/view/hud/HudControlParts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29578778556;
// The mouse distance of full input.
constexpr double kJoystickScale = 41.666666666666667;
constexpr double kTurnScaleY = 125.0;

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Corners come out bottom-left, top-left, bottom-right, top-right. They include the caller's
// origin, while the hot point stays in control coordinates. Positive angles, in radians, turn
// counterclockwise on screen.
void CControlImg::Rotate(double left, double top, double angle, float corners[8]) {
  const double w = m_nWidth, h = m_nHeight;
  if (angle == 0) {
    const double pts[8] = {left, top + h, left, top, left + w, top + h, left + w, top};
    for (int i = 0; i < 8; ++i) corners[i] = static_cast<float>(pts[i]);
    m_fHotX = static_cast<float>(m_nOffsetX + m_nHotPointX);
    m_fHotY = static_cast<float>(m_nOffsetY + m_nHotPointY);
    return;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  auto turn = [&](double dx, double dy, double& ox, double& oy) {
    ox = dx * c + dy * s;
    oy = dy * c - dx * s;
  };
  const double px = m_fPivotX, py = m_fPivotY;
  const double local[8] = {0, h, 0, 0, w, h, w, 0};
  for (int i = 0; i < 4; ++i) {
    double ox, oy;
    turn(local[2 * i] - px, local[2 * i + 1] - py, ox, oy);
    corners[2 * i] = static_cast<float>(left + px + ox);
    corners[2 * i + 1] = static_cast<float>(top + py + oy);
  }
  double hx, hy;
  turn(m_nHotPointX - px, m_nHotPointY - py, hx, hy);
  m_fHotX = static_cast<float>(m_nOffsetX + px + hx);
  m_fHotY = static_cast<float>(m_nOffsetY + py + hy);
}

// A radius of -1 selects the whole rectangle, without its right and bottom edges.
bool CControlImg::HitTest(int x, int y) const {
  if (m_nRadius == -1)
    return x >= m_nOffsetX && x < m_nOffsetX + m_nWidth && y >= m_nOffsetY && y < m_nOffsetY + m_nHeight;
  const double dx = x - m_fHotX, dy = y - m_fHotY;
  return std::sqrt(dx * dx + dy * dy) < m_nRadius;
}

// The tint has red in its low byte and the result has it in bits 16 to 23, so 0x0000FF at full
// alpha gives 0xFFFF0000.
std::uint32_t CControlImg::DrawColour(double alpha) const {
  const std::uint32_t a = static_cast<std::uint32_t>(int(255 * Clamp(alpha, 0.0, 1.0)));
  const std::uint32_t r = m_Tint & 0xFF, g = (m_Tint >> 8) & 0xFF, b = (m_Tint >> 16) & 0xFF;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

double CalcAlpha(double alpha, bool active, double max, double min, double dt, bool navigationMode2) {
  if (navigationMode2) return 0.0;
  max = std::min(max, 1.0);
  min = std::max(min, 0.0);
  // Fading out scales with max, so it takes 0.4 seconds from any max above zero.
  alpha += (active ? 10.0 : -2.5 * max) * dt;
  return Clamp(alpha, min, max);
}

// Softens small inputs and keeps the sign: 0.25 becomes 0.125.
double ShapeJoystickInput(double s) {
  const double m = std::min(std::pow(std::fabs(s), 1.5), 1.2);
  return s < 0 ? -m : (s > 0 ? m : 0.0);
}

CJoystickInput CalcJoystickStep(double& offsetX, double& offsetY, double targetX, double targetY, bool panMode) {
  // Each call covers 15% of the remaining way: towards 40 from 0, first 6, then 11.1.
  offsetX = targetX - (targetX - offsetX) * 0.85;
  offsetY = targetY - (targetY - offsetY) * 0.85;
  const double length = std::sqrt(offsetX * offsetX + offsetY * offsetY);
  if (length > kJoystickTravel) {
    offsetX *= kJoystickTravel / length;
    offsetY *= kJoystickTravel / length;
  }
  CJoystickInput in;
  if (targetX == 0 && targetY == 0) return in;
  in.moves = true;
  // Negated, so a mouse above the centre gives positive forward input.
  in.sx = -Clamp(targetX / kJoystickScale, -1.2, 1.2);
  in.sy = -Clamp(targetY / (panMode ? kJoystickScale : kTurnScaleY), -1.2, 1.2);
  if (panMode) {
    in.forward = ShapeJoystickInput(in.sy);
    in.sideways = ShapeJoystickInput(in.sx);
    return in;
  }
  const double c = ShapeJoystickInput(in.sy);
  in.forward = c;
  // Turning weakens as forward input grows: k is 1.5 at rest and 1 at 1.2.
  const double k = c == 0 ? 1.5 : Clamp(std::fabs(1.2 / c), 0.5, 1.5);
  // Sideways distances under about 8.3 pixels don't turn.
  if (std::fabs(in.sx) >= 0.2) {
    in.turns = true;
    in.yaw = k * in.sx * 0.5;
  }
  return in;
}

// Right of the centre is 0 and straight up is 90, the same sense as Rotate.
double DimmerDragAngle(double x, double y, double cx, double cy) {
  return std::atan2(x - cx, y - cy) * kDegreesPerRadian - 90.0;
}

double DimmerTransparency(double angle) { return Clamp((angle - 23.0) / 40.0 * 0.75 + 0.25, 0.25, 1.0); }

// Inverse of DimmerTransparency, but unclamped: 0.625 gives 43.
double DimmerAngle(double transparency) { return (transparency - 0.25) / 0.75 * 40.0 + 23.0; }

// Left is 0 and up-left is -45; below left is positive, which OnDragPitch ignores.
double PitchDragAngle(double x, double y, double cx, double cy) {
  return std::atan2(x - cx, y - cy) * kDegreesPerRadian + 90.0;
}

// Grows clockwise: right -270, down -180, left -90.
double CompassDragAngle(double x, double y, double cx, double cy) {
  return -180.0 - std::atan2(x - cx, y - cy) * kDegreesPerRadian;
}
