// CPlane: direct positioning. Jumps to places and terrain points, the one
// saved slot, folding the camera deltas into the body, rotating around the
// point of interest, panning with the mouse, and zooming straight towards a
// point. Values that are not finite leave the camera as it was.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/view/camera/Plane.h"
#include "app/view/camera/movements/Movement.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr unsigned kMsgJumpOffTerrain = 20088;
constexpr unsigned kMsgPointOffTerrain = 20050;
// Panning: the half angle of the view the pan distance is measured with.
constexpr double kPanHalfAngle = 26.5;
constexpr double kPanRampStep = 0.02;
constexpr double kPanRampSlowStep = 0.03;
// The point of interest's tilt stays within this many degrees of level.
constexpr double kPoiTiltLimit = 89;
// The direct zoom: the least share of the height above ground a step may
// leave, the least step, and the turns it may make towards the point.
constexpr double kZoomKeepShare = 0.3;
constexpr double kZoomLeastStep = 0.1;
constexpr double kZoomBehind = 175;
constexpr double kZoomSteepAim = -89;
constexpr double kZoomTurnAim = -88;
constexpr double kZoomTurnDistance = 5;
constexpr double kZoomLargestTurn = 20;
constexpr double kZoomIndexRate = 0.05;
// The view pitch above which the zoom distance is the height above ground.
constexpr double kZoomFlatView = -15;

// The one saved slot of PushPopPosition.
struct tSlot {
  double x = 0, z = 0, h = 0, yaw = 0, pitch = 0, roll = 0, camdeltayaw = 0, camdeltapitch = 0;
};
tSlot g_Slot;

// Degrees above the horizon at (x, h, y) of the point (cx, ch, cy) on a
// globe: 90 less the angle between the point's earth-centred vector and the
// vector to the other point. The degrees are the exact ones: the zoom
// movement takes its next step from where the last one left the camera, so
// the shared rounded factor (one and a half parts in ten million too
// large) would turn the line of sight a little further at every frame,
// metres over one zoom in and out from 500 km.
double ElevationSeenFrom(double x, double h, double y, double cx, double ch, double cy) {
  double p[3] = {0, 0, 0}, c[3] = {0, 0, 0};
  LomixGeoLatLong2Metric(x, h, y, &p[0], &p[1], &p[2]);
  LomixGeoLatLong2Metric(cx, ch, cy, &c[0], &c[1], &c[2]);
  const double v[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
  const double cross[3] = {p[1] * v[2] - p[2] * v[1], p[2] * v[0] - p[0] * v[2], p[0] * v[1] - p[1] * v[0]};
  const double angle = std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                                  p[0] * v[0] + p[1] * v[1] + p[2] * v[2]);
  return 90 - angle * 180 / M_PI;
}

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void CPlane::SetSpeed(double speed) {
  if (!std::isfinite(speed)) return;
  if (m_PlaneMode == kModeFree) {
    m_dSpeed = std::max(m_dMinSpeed, std::min(m_dMaxSpeed, speed));
  } else if (m_PlaneMode == kModeRoute) {
    m_dSpeed = speed;
    if (m_pRoute) m_dSpeed = m_pRoute->SetSpeed(m_dMinSpeed, m_dMaxSpeed, speed);
  }
}

int CPlane::JumpToPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  if (m_PlaneMode != kModeFree) SetMode(kModeFree, 0, -1, 0, 0);
  if (!AllFinite({x, y, height, yaw, pitch, roll}) || !CheckLocation(x, y)) {
    OvWarningMessage(kMsgJumpOffTerrain);
    return 0;
  }
  const _MPTVIEWPOINT vp{x, height, y, pitch, yaw, roll};
  const int applied = JumpToPosition(&vp, 0);
  if (applied && m_dHoldHeightAboveGround >= 0)
    m_dHoldHeightAboveGround = m_dHeight - Ground(m_dX, m_dY, 0, m_dGroundHeight);
  return applied;
}

int CPlane::JumpToTerrainPoint(double x, double y, double height) {
  if (!AllFinite({x, y, height}) || !CheckLocation(x, y)) {
    OvWarningMessage(kMsgPointOffTerrain);
    return 0;
  }
  const double d = Distance3(m_dX, m_dHeight, m_dY, x, height, y, 0);
  const double s = std::min(0.5 * m_dHeight, 0.25 * d);
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(m_dX, m_dHeight, m_dY, x, height, y, &aimPitch, &aimYaw, nullptr);
  double nx = m_dX, nh = m_dHeight, ny = m_dY, yaw = aimYaw;
  OvLomixGeoMove(&nx, &nh, &ny, aimPitch, &yaw, 0, 0, 0, d - s, 0);
  if (!AllFinite({nx, nh, ny, aimPitch, aimYaw})) return 0;
  // The jump leaves a route or a followed object first: that return folds
  // the body's pitch into the camera's, which must happen before the look
  // at the point is set, not after.
  if (m_PlaneMode != kModeFree) SetMode(kModeFree, 0, -1, 0, 0);
  const tPose before = SavePose();
  // Looks at the point from where the camera arrives, along the straight
  // line to it. The aim from the old place holds in the old place's frame:
  // on a globe the heading turns along the way and the plain aim's pitch
  // follows the curve of the earth, so from 100 km the view would miss the
  // point by hundreds of metres.
  double pitch = 0, endYaw = 0;
  OvLomixGeoAim(nx, nh, ny, x, height, y, &pitch, &endYaw, 1);
  if (!std::isfinite(pitch) || !std::isfinite(endYaw)) return 0;
  m_dCameraDeltaYaw = 0;
  m_dCameraDeltaPitch = pitch;
  if (!JumpToPosition(nx, ny, nh, endYaw, 0, 0)) {
    RestorePose(before);
    return 0;
  }
  return 1;
}

int CPlane::PushPopPosition(int push) {
  if (push) {
    g_Slot = {m_dX, m_dY, m_dHeight, m_dYaw, m_dPitch, m_dRoll, m_dCameraDeltaYaw, m_dCameraDeltaPitch};
    return push;
  }
  const tSlot slot = g_Slot;
  const int applied = JumpToPosition(slot.x, slot.z, slot.h, slot.yaw, slot.pitch, slot.roll);
  m_dCameraDeltaYaw = slot.camdeltayaw;
  m_dCameraDeltaPitch = slot.camdeltapitch;
  SetCameraViewpoint();
  return applied;
}

void CPlane::AlignPlane(int alignYaw, int alignPitch) {
  if (m_PlaneMode != kModeFree) return;
  if (alignPitch) {
    m_dCameraDeltaPitch += m_dPitch;
    m_dPitch = 0;
    CutAngle(&m_dCameraDeltaPitch);
  }
  if (alignYaw) {
    m_dYaw += m_dCameraDeltaYaw;
    m_dCameraDeltaYaw = 0;
    CutAngle(&m_dYaw);
  }
}

void CPlane::AlignPlaneToCamera(int keepPitch) {
  m_dYaw += m_dCameraDeltaYaw;
  CutAngle(&m_dYaw);
  m_dCameraDeltaYaw = 0;
  if (!keepPitch) {
    m_dPitch += m_dCameraDeltaPitch;
    CutAngle(&m_dPitch);
    m_dCameraDeltaPitch = 0;
  }
}

_MPTVIEWPOINT CPlane::GetViewAngle(_MPTVIEWPOINT from, _MPTVIEWPOINT to) {
  if (to.height < kEncodedAboveGround && from.height >= kEncodedAboveGround)
    to.height = Ground(to.x, to.y, 0, 0) + to.height + kEncodingOffset;
  _MPTVIEWPOINT out = from;
  double pitch = 0, yaw = 0;
  OvLomixGeoAim(from.x, from.height, from.y, to.x, to.height, to.y, &pitch, &yaw, nullptr);
  out.pitch = pitch;
  out.yaw = from.x == to.x && from.y == to.y ? m_dYaw : yaw;
  out.roll = 0;
  return out;
}

void CPlane::SetPositionForPOI(double u, double v) {
  if (MovementActive() || !m_pInput) return;
  double px = 0, py = 0, ph = 0, r = 0;
  if (!m_pInput->GetPOIForRotateSubMode(px, py, ph, r)) u = v = 0;
  if (px == 0 && py == 0 && ph == 0 && r == 0) return;
  if (!AllFinite({u, v, px, py, ph, r})) return;
  m_dSpeed = 0;
  const double dt = g_nCycleCount;
  if (u != 0 || v != 0 || m_dSlideStep != 0) {
    // Round the point: a chord of the circle of radius r.
    const double theta = v * m_dTurnMaxSpeed * dt * 0.5;
    double aimPitch = 0, aimYaw = 0;
    OvLomixGeoAim(m_dX, m_dHeight, m_dY, px, ph, py, &aimPitch, &aimYaw, nullptr);
    const double st = CUnits::DSIN(theta), ct = CUnits::DCOS(theta);
    double x = m_dX, h = m_dHeight, y = m_dY, yaw = aimYaw;
    OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, 2 * r * st * ct, 0, 2 * r * st * st, 0);
    const double keptX = x, keptH = h, keptY = y;
    // Then up or down over the point.
    double a = 0;
    yaw = 0;
    OvLomixGeoAim(x, h, y, px, ph, py, &a, &yaw, nullptr);
    const double e = std::clamp(a - u * m_dPitchMaxSpeed * dt, -kPoiTiltLimit, kPoiTiltLimit);
    const double delta = a - e;
    OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, 0, r * CUnits::DSIN(delta),
                   std::max(0.0, r - r * CUnits::DCOS(delta)) - m_dSlideStep, 0);
    if (h < Ground(x, y, 0, m_dGroundHeight) + m_dMinAltitude) {
      x = keptX;
      h = keptH;
      y = keptY;
    }
    if (AllFinite({x, h, y})) {
      m_dX = x;
      m_dHeight = h;
      m_dY = y;
    }
  }
  m_dSlideStep = 0;
  m_dPitch = 0;
  m_dCameraDeltaYaw = 0;
  // The look at the point along the straight line to it: on a globe the
  // plain aim's pitch follows the curve of the earth, and a camera turning
  // round a point 100 km away would look past it by most of a kilometre.
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(m_dX, m_dHeight, m_dY, px, ph, py, &aimPitch, &aimYaw, 1);
  if (AllFinite({aimPitch, aimYaw})) {
    m_dCameraDeltaPitch = aimPitch;
    m_dYaw = aimYaw;
  }
  CutAngle(&m_dCameraDeltaPitch);
  CutAngle(&m_dYaw);
}

void CPlane::SetPositionForPanning(double u, double v) {
  if (!AllFinite({u, v})) return;
  const double ground = Ground(m_dX, m_dY, 0, m_dGroundHeight);
  const double k = std::min(m_dPanRamp, 1.0) * 2 * (m_dHeight - ground) * CUnits::DSIN(kPanHalfAngle);
  const double f = 2 * std::fabs(CUnits::DCOS(m_dViewPitch)) + 1;
  const double dt = g_nCycleCount;
  double x = m_dX, h = m_dHeight, y = m_dY, yaw = m_dViewYaw;
  OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, -v * k * dt * f / 2, 0, u * k * dt * f, 0);
  if (AllFinite({x, h, y})) {
    m_dX = x;
    m_dHeight = h;
    m_dY = y;
  }
  m_dCameraDeltaYaw = 0;
  m_dYaw = m_dViewYaw;
  const double w = std::sqrt(u * u + v * v);
  m_dPanRamp += kPanRampStep + (w < 1 ? (1 - w) * kPanRampSlowStep : 0);
}

int CPlane::Zoom(double distance, double px, double py, double ph, unsigned /*flags*/, int fromPoint) {
  if (!AllFinite({distance, px, py, ph})) return 0;
  // A fly-around goes on: the zoom changes how far it circles its centre.
  if (auto* around = dynamic_cast<CFlyAround*>(m_pMovement)) {
    around->ShrinkRadius(distance);
    return 1;
  }
  m_bMovedByProgram = 1;
  const double oldX = m_dX, oldH = m_dHeight, oldY = m_dY;
  double d = distance;
  double pitch = m_dViewPitch, yaw = m_dYaw;
  const int local = m_pRender && m_pRender->m_bGeographic ? 1 : 0;
  if (fromPoint) {
    // From the point back along the line the camera looked at it. Both
    // angles are taken at the point, where the move starts: the pitch of
    // the line of sight where it meets the point and the heading from the
    // point away from the camera. Angles aimed from the camera belong to
    // the camera's frame, which on a globe is turned against the point's by
    // the arc between them: the camera would leave its line of sight by
    // more at each step of a zoom.
    double rise = 0, towardsCamera = 0;
    OvLomixGeoAim(px, ph, py, oldX, oldH, oldY, &rise, &towardsCamera, nullptr);
    pitch = local ? -ElevationSeenFrom(px, ph, py, oldX, oldH, oldY) : -rise;
    yaw = towardsCamera - 180;
    m_dX = px;
    m_dHeight = ph;
    m_dY = py;
    d = -std::fabs(d);
  }
  const double startX = m_dX, startH = m_dHeight, startY = m_dY;
  const double oldAbove = oldH - Ground(oldX, oldY, 0, m_dGroundHeight);
  for (;;) {
    double x = startX, h = startH, y = startY, moveYaw = yaw;
    OvLomixGeoMove(&x, &h, &y, pitch, &moveYaw, 0, 0, 0, d, local);
    if (!AllFinite({x, h, y})) {
      m_dX = oldX;
      m_dHeight = oldH;
      m_dY = oldY;
      return 0;
    }
    m_dX = x;
    m_dHeight = h;
    m_dY = y;
    if (fromPoint) break;
    const double above = h - Ground(x, y, 0, m_dGroundHeight);
    // A step that would leave less than its share of the height is halved.
    if (above >= kZoomKeepShare * oldAbove || std::fabs(d) <= kZoomLeastStep) break;
    d /= 2;
    if (std::fabs(d) <= kZoomLeastStep) {
      m_dX = oldX;
      m_dHeight = oldH;
      m_dY = oldY;
      break;
    }
  }
  if (m_dHoldHeightAboveGround >= 0) m_dHoldHeightAboveGround = std::max(0.0, m_dHoldHeightAboveGround + m_dHeight - oldH);

  // The look at the point takes the pitch of the straight line to it:
  // on a globe the plain aim's pitch climbs along the curve of the earth,
  // and a view set by it would leave the point it zooms at (by kilometres
  // from a hundred kilometres away). On a flat map the two are the same.
  double aimPitch = 0, aimYaw = 0;
  OvLomixGeoAim(m_dX, m_dHeight, m_dY, px, ph, py, &aimPitch, &aimYaw, 1);
  if (!AllFinite({aimPitch, aimYaw})) aimPitch = aimYaw = 0;
  const double off = std::fabs(GetShortArcDirection(m_dViewYaw, aimYaw));
  const double across = Distance3(m_dX, m_dHeight, m_dY, px, m_dHeight, py, 0);
  if (off > kZoomBehind && (across < 1 || aimPitch < kZoomSteepAim)) {
    // The point passed under or behind the camera: keep the old ground track.
    m_dX = oldX;
    m_dY = oldY;
    SetCameraViewpoint();
    return 1;
  }
  if (m_bMousePitch) {
    m_dPitch = aimPitch;
    m_dCameraDeltaPitch = 0;
  } else {
    m_dPitch = 0;
    m_dCameraDeltaPitch = aimPitch;
  }
  const double reach = Distance3(m_dX, m_dHeight, m_dY, px, ph, py, 0);
  if (aimPitch > kZoomTurnAim && off <= kZoomBehind && reach > kZoomTurnDistance &&
      std::fabs(GetShortArcDirection(m_dYaw, aimYaw)) <= kZoomLargestTurn)
    m_dYaw = aimYaw;
  CutAngle(&m_dPitch);
  CutAngle(&m_dCameraDeltaPitch);
  SetCameraViewpoint();
  return 1;
}

double CPlane::GetCurrentZoomDistance() {
  // A running zoom movement knows the distance it works on.
  if (m_pMovement && m_pMovement == m_pZoom.get()) return m_pZoom->GetCurrentDistance();
  const double above = GetHeightAboveGround();
  if (m_dViewPitch > kZoomFlatView || !m_pInput) return above;
  // Over the sky the zoom point is only a point ahead along the view (ten
  // times the height away, or most of the way to the horizon on a globe),
  // no distance the view shows: the zoom works on the height there, as the
  // zoom movement does.
  RECT client{};
  if (m_pRender && ViewServices().GetClientRect(&client)) {
    int type = 0;
    unsigned hit = static_cast<unsigned>(-1);
    double x = 0, y = 0, h = 0;
    if (m_pRender->Screen2World((client.right - client.left) / 2, (client.bottom - client.top) / 2, &x, &y, &h,
                                &type, hit, nullptr) &&
        type == CRender::kHitSky)
      return above;
  }
  double centre[3] = {-1, -1, -1};
  m_pInput->GetTerrainCenterForZoom(centre);
  if (centre[0] == -1 && centre[1] == -1 && centre[2] == -1) return above;
  return Distance3(centre[0], centre[1], centre[2], m_dX, m_dHeight, m_dY, 0);
}

void CPlane::SetZoomIndex(int i) {
  if (i >= 0 && i < kZoomLevelCount) Zoom(GetZoomLevel(i), 0, kZoomIndexRate);
}
