// The navigation control's mouse messages, its cursor and its drags: the
// joystick, the elevation knob, the compass ring, the dimmer and the pitch
// lever. A drag steps at most once per rendered frame.
#include <algorithm>
#include <cmath>

#include "app/base/geometry/Geometry.h"
#include "app/base/shared/Timing.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/hud/HudControl.h"
#include "app/view/hud/HudWindow.h"

namespace {

// Every kind of camera movement, for StopMovement.
constexpr unsigned long kAllMovements = 0xFFFFFFFF;
// The page command of the ring's marker: turn about the view centre.
constexpr long kCmdFaceNorth = 7008;

}  // namespace

bool CHudControl::StartOrbit() {
  if (!m_pWindow || !m_pPlane) return false;
  m_pWindow->GetHudViewCentre(m_OrbitCentre);
  // Without a terrain point at the view centre (all -1) there is nothing to
  // orbit: the drag then leaves the camera where it is.
  if (m_OrbitCentre[0] == -1 && m_OrbitCentre[1] == -1 && m_OrbitCentre[2] == -1) {
    m_dOrbitRadius = 0;
    return false;
  }
  const double d = Distance3(m_OrbitCentre[0], m_OrbitCentre[1], m_OrbitCentre[2], m_pPlane->m_dX,
                             m_pPlane->m_dHeight, m_pPlane->m_dY, 0);
  m_dOrbitRadius = std::max(d, 0.1);
  return true;
}

void CHudControl::OnLeftDown(int x, int y) {
  m_pWindow->HudTakeFocus();
  m_nGrabOffset = 0;
  auto capture = [&](unsigned flag) {
    m_pWindow->HudSetCapture();
    m_bCaptured = 1;
    m_nDrag |= flag;
  };
  // Every part under the point is tested, in this order; each one hit
  // takes its drag (the first set flag drives the moves).
  if (m_Img[kKnob].HitTest(x, y)) {
    capture(kDragElevation);
    if (m_pPlane) m_pPlane->ResetZoom();
    m_nGrabOffset = y - m_nBarPosition;
  }
  if (m_Img[kJoyKnob].HitTest(x, y)) capture(kDragJoystick);
  const CMask& arrows = m_Mask[kMaskArrows];
  unsigned arrow = 0;
  if (arrows.CheckMask(x, y, 64)) arrow = kArrowUp;
  else if (arrows.CheckMask(x, y, 128)) arrow = kArrowLeft;
  else if (arrows.CheckMask(x, y, 192)) arrow = kArrowDown;
  else if (arrows.CheckMask(x, y, 255)) arrow = kArrowRight;
  if (arrow) {
    capture(arrow);
    // The tests below go on with the point moved onto the arrow's axis.
    if (arrow == kArrowUp || arrow == kArrowDown) x = int(kJoystickCentreX);
    else y = int(kJoystickCentreY);
    OnDragJoystick(x, y);
  }
  if (m_Mask[kMaskRing].CheckMask(x, y, 255)) {
    capture(kDragCompass);
    if (StartOrbit()) {
      const CControlImg& ring = m_Img[kRing];
      m_dCompassStartAngle = CompassDragAngle(x, y, ring.m_nOffsetX + ring.m_fPivotX, ring.m_nOffsetY + ring.m_fPivotY);
      m_dCompassStartYaw = m_pPlane->m_dViewYaw;
      // The camera's view pitch and its aim at the centre point differ by
      // a fixed amount (as in the render window's rotation); keeping it
      // keeps the point at the view centre while the camera turns.
      double aimPitch = 0, aimYaw = 0;
      OvLomixGeoAim(m_pPlane->m_dX, m_pPlane->m_dHeight, m_pPlane->m_dY, m_OrbitCentre[0], m_OrbitCentre[1],
                    m_OrbitCentre[2], &aimPitch, &aimYaw, 1);
      m_dCompassPitchOffset = std::remainder(m_pPlane->m_dViewPitch, 360.0) - aimPitch;
      // The drag turns the camera about the centre, by headings taken
      // there: the view's heading is carried to the centre along the line
      // to it. On a globe that line's heading turns on the way (by about a
      // degree from 100 km), and the drag's first step would swing the
      // camera sideways by that turn; on a flat map nothing changes.
      m_dCompassStartYaw += OvHeadingTurnAlong(m_pPlane->m_dX, m_pPlane->m_dHeight, m_pPlane->m_dY, m_OrbitCentre[0],
                                               m_OrbitCentre[1], m_OrbitCentre[2]);
    }
  }
  if (m_Img[kDimmer].HitTest(x, y)) capture(kDragDimmer);
  if (m_Img[kPitchLever].HitTest(x, y)) {
    capture(kDragPitch);
    StartOrbit();
  }
}

int CHudControl::OnMove(unsigned wParam) {
  m_bButtonHeld = (wParam & kLeftButton) ? 1 : 0;
  int x = 0, y = 0;
  GetCursorPos(x, y);
  if (m_bCaptured) {
    // One drag step per rendered frame; a repeated frame only consumes.
    if (OvIsSameRenderFrame(m_nDragFrame)) return 1;
    if (m_nDrag & kDragElevation) OnDragElevation(x, y, 0);
    else if (m_nDrag & kDragCompass) OnDragCompass(x, y);
    else if (m_nDrag & kDragJoystick) OnDragJoystick(x, y);
    else if (m_nDrag & kDragDimmer) OnDragDimmer(x, y);
    else if (m_nDrag & kDragPitch) OnDragPitch(x, y);
    return 1;
  }
  if (m_pWindow->HudHasCapture() && !m_pWindow->IsHudCursorOverWindow()) return 0;
  return PtInControl(x, y) && !NavigationMode2() ? 1 : 0;
}

int CHudControl::OnLeftUp(int x, int y) {
  int consumed = 0;
  if (!m_bButtonHeld) {
    if (m_Img[kBar].HitTest(x, y)) {
      OnDragElevation(x, y, 1);
      consumed = 1;
    } else if (m_nDrag & kStopBits) {
      for (int i = 0; i < CHudElevationBar::kStops; ++i) {
        if (!(m_nDrag & kStopBit[i])) continue;
        if (m_pPlane) m_pPlane->Zoom(m_Bar.m_Distance[i], 0, 0.1);
        consumed = 1;
        break;
      }
    } else if (m_Img[kRing].HitTest(x, y)) {
      if (m_Command) m_Command(kCmdFaceNorth);
      consumed = 1;
    }
  }
  if (m_pWindow->HudHasCapture() && m_bCaptured) {
    if (m_nDrag & (kDragJoystick | kArrows)) m_dJoyOffsetX = m_dJoyOffsetY = m_dJoyTargetX = m_dJoyTargetY = 0;
    m_pWindow->HudReleaseCapture();
    m_bButtonHeld = 0;
    m_bCaptured = 0;
    m_nDrag = 0;
    consumed = 1;
  }
  return consumed;
}

int CHudControl::OnMessage(unsigned message, unsigned wParam, unsigned /*lParam*/) {
  if (!m_bInitialised || !m_pWindow) return 0;
  int x = 0, y = 0;
  GetCursorPos(x, y);
  switch (message) {
    case kMsgDoubleClick:
      return PtInControl(x, y) ? 1 : 0;
    case kMsgLeftDown:
      if (!PtInControl(x, y)) return 0;
      OnLeftDown(x, y);
      return 1;
    case kMsgMove:
      return OnMove(wParam);
    case kMsgLeftUp:
      return OnLeftUp(x, y);
    default:
      return 0;
  }
}

bool CHudControl::HitsAnyPart(int x, int y) const {
  if (m_Img[kKnob].HitTest(x, y) || m_Img[kJoyKnob].HitTest(x, y) || m_Img[kDimmer].HitTest(x, y) ||
      m_Img[kPitchLever].HitTest(x, y) || m_Mask[kMaskRing].CheckMask(x, y, 255))
    return true;
  for (unsigned char v : {64, 128, 192, 255})
    if (m_Mask[kMaskArrows].CheckMask(x, y, v)) return true;
  for (unsigned char v : CHudElevationBar::kStopValues)
    if (m_Mask[kMaskStops].CheckMask(x, y, v)) return true;
  return false;
}

int CHudControl::HandleCursor(int x, int y) {
  if (!m_bInitialised || !m_pWindow) return 0;
  TranslatePt(x, y);
  const int captured = (m_nDrag & kArrows) ? kCursorHand : kCursorDrag;
  if (PtInControl(x, y) && !NavigationMode2()) {
    if (m_bCaptured) m_pWindow->HudSetCursor(captured);
    else m_pWindow->HudSetCursor(HitsAnyPart(x, y) ? kCursorHand : kCursorArrow);
    return 1;
  }
  if (m_bButtonHeld && m_bCaptured) {
    m_pWindow->HudSetCursor(captured);
    return 1;
  }
  return 0;
}

void CHudControl::OnDragJoystick(int x, int y) {
  if (m_pPlane) m_pPlane->StopMovement(kAllMovements, 0);
  m_dJoyTargetX = x - kJoystickCentreX;
  m_dJoyTargetY = y - kJoystickCentreY;
}

void CHudControl::OnDragElevation(int /*x*/, int y, int click) {
  int p = y - m_nGrabOffset;
  if (p == m_nBarPosition || !m_pWindow) return;
  p = std::clamp(p, int(m_Bar.m_Stop[CHudElevationBar::kStops - 1]), int(m_Bar.m_Stop[0]));
  const bool up = p < m_nBarPosition;
  m_nBarPosition = p;
  double d = m_Bar.BarPositionToZoomDistance(p);
  if (!m_pPlane) return;
  // Moving the knob up never brings the camera nearer.
  if (up) d = std::max(d, m_pPlane->GetCurrentZoomDistance());
  m_pPlane->Zoom(d, click ? 0 : 1, 0.1);
}

void CHudControl::OrbitTo(double azimuth, double elevation, double pitchOffset) {
  double x = m_OrbitCentre[0], h = m_OrbitCentre[1], y = m_OrbitCentre[2];
  double yaw = azimuth;
  OvLomixGeoMove(&x, &h, &y, elevation, &yaw, 0, 0, 0, m_dOrbitRadius, 1);
  double pitch = 0, aimYaw = 0;
  OvLomixGeoAim(x, h, y, m_OrbitCentre[0], m_OrbitCentre[1], m_OrbitCentre[2], &pitch, &aimYaw, 1);
  m_pPlane->MovePosition(x, y, h, aimYaw, 0, 0, 0, pitch + pitchOffset);
}

void CHudControl::OnDragCompass(int x, int y) {
  if (!m_pWindow || !m_pPlane) return;
  m_pPlane->StopMovement(kAllMovements, 0);
  if (m_dOrbitRadius <= 0) return;  // no view centre when the drag began
  const CControlImg& ring = m_Img[kRing];
  const double a = CompassDragAngle(x, y, ring.m_nOffsetX + ring.m_fPivotX, ring.m_nOffsetY + ring.m_fPivotY);
  const double delta = a - m_dCompassStartAngle;
  double elevation = 0, yaw = 0;
  OvLomixGeoAim(m_OrbitCentre[0], m_OrbitCentre[1], m_OrbitCentre[2], m_pPlane->m_dX, m_pPlane->m_dHeight,
                m_pPlane->m_dY, &elevation, &yaw, 1);
  OrbitTo(m_dCompassStartYaw - 180 + delta, elevation, m_dCompassPitchOffset);
}

void CHudControl::OnDragPitch(int x, int y) {
  if (!m_pWindow || !m_pPlane || m_dOrbitRadius <= 0) return;
  const CControlImg& lever = m_Img[kPitchLever];
  const double cx = lever.m_nOffsetX + lever.m_fPivotX, cy = lever.m_nOffsetY + lever.m_fPivotY;
  const double a = PitchDragAngle(x, y, cx, cy);
  if (a < -90 || a > 0) return;
  double elevation = 0, azimuth = 0;
  OvLomixGeoAim(m_OrbitCentre[0], m_OrbitCentre[1], m_OrbitCentre[2], m_pPlane->m_dX, m_pPlane->m_dHeight,
                m_pPlane->m_dY, &elevation, &azimuth, 1);
  OrbitTo(azimuth, -a, 0);
}

void CHudControl::OnDragDimmer(int x, int y) {
  if (!m_pWindow) return;
  const CControlImg& dimmer = m_Img[kDimmer];
  const double a = DimmerDragAngle(x, y, dimmer.m_nOffsetX + dimmer.m_fPivotX, dimmer.m_nOffsetY + dimmer.m_fPivotY);
  if (a >= 23 && a <= 63) m_dDimmerAngle = a;
  m_dTransparency = DimmerTransparency(m_dDimmerAngle);
}
