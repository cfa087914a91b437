// CRenderWnd's navigation by a world point: the point of interest (mode 1),
// the drag (3) and the rotation (4), the drift or fly-around after the
// release, and the screen-to-world synchroniser of the vertical measurement.
//
// World points are (x, height, y); on a globe x is the longitude and y the
// latitude. Differences and velocities are taken in earth-centred metres on
// a globe and on the coordinates as they are on a flat terrain.
#include <algorithm>
#include <cmath>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/base/SignedDist.h"
#include "app/view/camera/Plane.h"
#include "app/view/render/Render.h"
#include "app/view/window/RenderWnd.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr double kDegPerRad = 57.29578778556;
constexpr double kRadians = 0.01745329;
// Below this camera height a drag moves the grabbed point in its plane;
// from it up the drag picks.
constexpr double kGrabPlaneHeight = 20000;
// A drag target farther than this from the camera moves nothing.
constexpr double kGrabReach = 150000;
constexpr double kGrabRayLength = 1000000;
// The velocity smoothing of drag and rotation.
constexpr double kKeep = 0.7, kTake = 0.3;
// The point of interest's turning speeds (degrees a second).
constexpr double kPoiTurn = 20, kPoiFastTurn = 40, kPoiFastAngle = 80;
// The field of view of an unzoomed view (degrees).
constexpr double kFieldOfView = 53;

double Signed(double angle) {
  while (angle > 180) angle -= 360;
  while (angle <= -180) angle += 360;
  return angle;
}

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// --- Shared helpers ---

void CRenderWnd::ClientSize(int* width, int* height) const {
  RECT client{};
  const_cast<CRenderWnd*>(this)->GetClientRect(&client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
}

int CRenderWnd::Pick(CPoint point, unsigned mask, double* p, unsigned* object, int* kind) {
  *object = kNone;
  *kind = static_cast<int>(mask);
  if (!m_pRender) return 0;
  unsigned id = kNone;
  void* engineObject = nullptr;
  if (!m_pRender->Screen2World(point.x, point.y, &p[0], &p[2], &p[1], kind, id, &engineObject)) return 0;
  *object = id;
  return 1;
}

bool CRenderWnd::MovingObjectPoint(unsigned id, double* point) {
  if (id == kNone || !m_pArmy) return false;
  CMoveable2* object = m_pArmy->GetObject(id);
  auto* attachable = dynamic_cast<CAttachmentMoveable*>(object);
  if (!attachable) return false;
  const bool moving = attachable->m_bAttached ||
                      (attachable->GetCreateState() == 3 && !attachable->m_bStandsStill);
  if (!moving) return false;
  const double ground =
      m_pRender ? m_pRender->GetGroundHeight(object->m_dX, object->m_dY, 0, 0, 0, 0, nullptr, 0) : 0;
  point[0] = object->m_dX;
  point[1] = object->m_dY;
  point[2] = object->GetHeight(999, 0) + ground;
  return true;
}

namespace {

// (x, height, y) to the arithmetic's metres.
void ToMetric(bool globe, const double* p, double* m) {
  if (globe) {
    LomixGeoLatLong2Metric(p[0], p[1], p[2], &m[0], &m[1], &m[2]);
  } else {
    m[0] = p[0];
    m[1] = p[1];
    m[2] = p[2];
  }
}

void FromMetric(bool globe, const double* m, double* p) {
  if (globe) {
    LomixGeoMetric2LatLong(m[0], m[1], m[2], &p[0], &p[1], &p[2]);
  } else {
    p[0] = m[0];
    p[1] = m[1];
    p[2] = m[2];
  }
}

}  // namespace

// --- Point of interest (mode 1) ---

int CRenderWnd::SetPoiParameters(CPoint point) {
  if (!m_pRender || !m_pPlane) return 0;
  int width = 0, height = 0;
  ClientSize(&width, &height);
  // A view without size has no centre to measure the click from.
  if (width < 1 || height < 1) return 0;
  m_pRender->Screen2Terrain(width / 2, height / 2, &m_ptPoiCenter[0], &m_ptPoiCenter[1], &m_ptPoiCenter[2]);
  double hit[3] = {0, 0, 0};
  int kind = 0;
  unsigned object = kNone;
  if (!Pick(point, kPickMaskMeasuring, hit, &object, &kind)) return 0;
  m_ptPoiPoint[0] = hit[0];
  m_ptPoiPoint[1] = hit[2];
  m_ptPoiPoint[2] = hit[1];
  m_nPoiObject = object;
  CPlane& p = *m_pPlane;
  double moving[3] = {0, 0, 0};
  if (MovingObjectPoint(object, moving)) {
    for (int i = 0; i < 3; ++i) m_ptPoiPoint[i] = moving[i];
    m_ptPoiPress[0] = point.x;
    m_ptPoiPress[1] = point.y;
    const double cx = width / 2.0, cy = height / 2.0;
    const double t = std::max(0.5, 3 * std::hypot(point.x - cx, point.y - cy) / std::hypot(cx, cy));
    m_dPoiDistance =
        Distance3(m_ptPoiPoint[0], m_ptPoiPoint[2], m_ptPoiPoint[1], p.m_dX, p.m_dHeight, p.m_dY, 0);
    m_dPoiRatio = Distance3(m_ptPoiCenter[0], m_ptPoiCenter[2], m_ptPoiCenter[1], m_ptPoiPoint[0],
                            m_ptPoiPoint[2], m_ptPoiPoint[1], 0) /
                  t;
    m_bPoiActive = 1;
    SetNavMode(kNavPoi);
    return 1;
  }
  if (kind & kPickSky) {
    m_dPoiDistance = 0;
    m_ptPoiPoint[0] = m_ptPoiPoint[1] = m_ptPoiPoint[2] = 0;
    return 0;
  }
  m_dPoiPitch = Signed(p.m_dViewPitch);
  m_dPoiYaw = p.m_dViewYaw;
  OvLomixGeoAim(p.m_dX, p.m_dHeight, p.m_dY, m_ptPoiPoint[0], m_ptPoiPoint[2], m_ptPoiPoint[1], &m_dPoiTargetPitch,
                &m_dPoiTargetYaw, nullptr);
  m_dPoiDistance = Distance3(m_ptPoiPoint[0], m_ptPoiPoint[2], m_ptPoiPoint[1], p.m_dX, p.m_dHeight, p.m_dY, 0);
  const double yawTurn = CPlane::GetShortArcDirection(m_dPoiYaw, m_dPoiTargetYaw);
  const double pitchTurn = CPlane::GetShortArcDirection(m_dPoiPitch, m_dPoiTargetPitch);
  const bool yawLarger = std::abs(yawTurn) >= std::abs(pitchTurn);
  const double larger = yawLarger ? yawTurn : pitchTurn;
  const double other = yawLarger ? pitchTurn : yawTurn;
  const double speed = (std::abs(larger) > kPoiFastAngle ? kPoiFastTurn : kPoiTurn) * (larger < 0 ? -1 : 1);
  const double duration = std::abs(larger / speed);
  const double otherSpeed = duration == 0 ? 0 : other / duration;
  m_dPoiYawSpeed = yawLarger ? speed : otherSpeed;
  m_dPoiPitchSpeed = yawLarger ? otherSpeed : speed;
  m_bPoiActive = 1;
  SetNavMode(kNavPoi);
  return 1;
}

int CRenderWnd::GetPOIForRotateSubMode(double& x, double& y, double& height, double& radius) {
  x = y = height = radius = 0;
  if (!m_pPlane) return 0;
  CPlane& p = *m_pPlane;
  double moving[3] = {0, 0, 0};
  if (MovingObjectPoint(m_nPoiObject, moving)) {
    for (int i = 0; i < 3; ++i) {
      m_ptPoiPoint[i] = moving[i];
      m_ptPoiCenter[i] = (m_ptPoiCenter[i] + moving[i]) / 2;
    }
  } else {
    const double yawStep = g_nCycleCount * m_dPoiYawSpeed, pitchStep = g_nCycleCount * m_dPoiPitchSpeed;
    const double yawLeft = CPlane::GetShortArcDirection(m_dPoiYaw, m_dPoiTargetYaw);
    const double pitchLeft = CPlane::GetShortArcDirection(m_dPoiPitch, m_dPoiTargetPitch);
    if (std::abs(yawLeft) > std::abs(yawStep) || std::abs(pitchLeft) > std::abs(pitchStep)) {
      m_dPoiYaw += yawStep;
      m_dPoiPitch += pitchStep;
      p.MovePosition(p.m_dX, p.m_dY, p.m_dHeight, m_dPoiYaw, m_dPoiPitch, 0, 0, 0);
      return 0;
    }
    for (int i = 0; i < 3; ++i) m_ptPoiCenter[i] = m_ptPoiPoint[i];
  }
  x = m_ptPoiCenter[0];
  y = m_ptPoiCenter[1];
  height = m_ptPoiCenter[2];
  radius = Distance3(p.m_dX, p.m_dHeight, p.m_dY, m_ptPoiPoint[0], m_ptPoiPoint[2], m_ptPoiPoint[1], 0);
  return 1;
}

// --- Drag (mode 3) ---

int CRenderWnd::SetDragParameters(CPoint point) {
  double hit[3] = {0, 0, 0};
  unsigned object = kNone;
  int kind = 0;
  if (!Pick(point, 0, hit, &object, &kind) || (kind & kPickSky)) return 0;
  DRAG_INFO& d = m_DragInfo;
  for (int i = 0; i < 3; ++i) {
    d.ptGrab[i] = hit[i];
    d.velocity[i] = 0;
  }
  d.ptLast = point;
  d.bOnTerrain = 1;
  d.bActive = 1;
  return 1;
}

int CRenderWnd::HandleDragMode(CPoint point) {
  DRAG_INFO& d = m_DragInfo;
  if (!m_pPlane) return 1;
  if (point.x == d.ptLast.x && point.y == d.ptLast.y) {
    const double r = 1 - 5 * g_nCycleCount;
    const double f = r < 0.1 ? 0.05 : 0.5 * r;
    for (double& v : d.velocity) v *= f;
    return 1;
  }
  CPlane& p = *m_pPlane;
  const bool globe = m_pRender && m_pRender->m_bGlobe;
  double target[3] = {0, 0, 0};
  if (p.m_dHeight < kGrabPlaneHeight) {
    tagPOINT screen{point.x, point.y};
    ClientToScreen(&screen);
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    OvGetCameraToCursorRay(screen.x, screen.y, kGrabRayLength, start, end);
    double a[3], b[3], grab[3], above[3], normal[3], cross[3];
    ToMetric(globe, start, a);
    ToMetric(globe, end, b);
    ToMetric(globe, d.ptGrab, grab);
    const double up[3] = {d.ptGrab[0], d.ptGrab[1] + 100, d.ptGrab[2]};
    ToMetric(globe, up, above);
    for (int i = 0; i < 3; ++i) normal[i] = grab[i] - above[i];
    if (OvIntersectPlaneSegment(a, b, grab, normal, cross) != 1) return 1;
    FromMetric(globe, cross, target);
    if (Distance3(p.m_dX, d.ptGrab[1], p.m_dY, target[0], d.ptGrab[1], target[2], 0) > kGrabReach) return 1;
  } else {
    unsigned object = kNone;
    int kind = 0;
    if (!Pick(point, 0, target, &object, &kind)) {
      if (InClient(point)) return 1;
      // The cursor left the view: drag on from the best view point.
      // Its pixel is the one it was picked at: projecting the picked point
      // back through the camera misses it where the drawn ground lies off
      // the ellipsoid (a coarse globe mesh sags kilometres below its
      // chords), and the drag would go on from another place.
      double best[2] = {0, 0};
      CPoint projected(-1, -1);
      GetBestViewPoint(&best[0], &best[1], &projected);
      if (projected.x < 0) {
        const double ground = m_pRender ? m_pRender->GetGroundHeight(best[0], best[1], 0, 0, 0, 0, nullptr, 0) : 0;
        double sx = 0, sy = 0;
        CLomixGeneral* general = AppServices().GetLomixGeneral();
        if (general) general->World2Screen(best[0], ground, best[1], &sx, &sy, WORLD_TO_SCREEN_IN_WINDOW, nullptr);
        projected = CPoint(static_cast<int>(sx), static_cast<int>(sy));
      }
      if (!Pick(projected, 0, d.ptGrab, &object, &kind)) return 1;
      const CPoint moved(projected.x + point.x - d.ptLast.x, projected.y + point.y - d.ptLast.y);
      if (!Pick(moved, 0, target, &object, &kind)) return 1;
      d.bOnTerrain = 0;
    } else {
      if (!d.bOnTerrain) {
        double regrab[3] = {0, 0, 0};
        unsigned o = kNone;
        int k = 0;
        if (!Pick(point, 0, regrab, &o, &k)) return 1;
        for (int i = 0; i < 3; ++i) d.ptGrab[i] = regrab[i];
        d.bOnTerrain = 1;
      }
      if (kind & kPickSky) {
        Point3 horizon;
        GetHorizonPoint(point, horizon);
        target[0] = horizon.x;
        target[1] = horizon.y;
        target[2] = horizon.z;
      }
    }
  }
  target[1] = d.ptGrab[1];
  double t[3], g[3], D[3];
  ToMetric(globe, target, t);
  ToMetric(globe, d.ptGrab, g);
  for (int i = 0; i < 3; ++i) D[i] = t[i] - g[i];
  const bool small = Length(D) < 1;
  for (int i = 0; i < 3; ++i) d.velocity[i] = small ? D[i] : kKeep * d.velocity[i] + kTake * D[i];
  // The camera moves by -D at its own height.
  const double camera[3] = {p.m_dX, p.m_dHeight, p.m_dY};
  double c[3], moved[3], at[3];
  ToMetric(globe, camera, c);
  for (int i = 0; i < 3; ++i) moved[i] = c[i] - D[i];
  FromMetric(globe, moved, at);
  double yaw = p.m_dViewYaw;
  if (std::hypot(D[0], D[2]) > 1) {
    double pitch = 0, there = 0, back = 0;
    OvLomixGeoAim(p.m_dX, p.m_dHeight, p.m_dY, at[0], p.m_dHeight, at[2], &pitch, &there, nullptr);
    OvLomixGeoAim(at[0], p.m_dHeight, at[2], p.m_dX, p.m_dHeight, p.m_dY, &pitch, &back, nullptr);
    yaw = p.m_dViewYaw - there + back - 180;
  }
  // The yaw found is the view's: the body takes it less the camera's delta
  // yaw, which stays; handed over whole it would turn the view by that
  // delta on every step of the drag.
  p.MovePosition(at[0], at[2], p.m_dHeight, yaw - p.m_dCameraDeltaYaw, p.m_dPitch, p.m_dRoll, p.m_dCameraDeltaYaw,
                 p.m_dCameraDeltaPitch);
  d.ptLast = point;
  return 1;
}

// --- Rotation (mode 4) ---

int CRenderWnd::SetDragRotateParameters(CPoint point) {
  if (!m_pPlane) return 0;
  DRAG_ROTATE_INFO& r = m_DragRotateInfo;
  CPlane& p = *m_pPlane;
  r.nLastX = point.x;
  r.nPressY = point.y;
  r.dPitchOffset = 0;
  r.ptCamera[0] = p.m_dX;
  r.ptCamera[1] = p.m_dY;
  r.ptCamera[2] = p.m_dHeight;
  int width = 0, height = 0;
  ClientSize(&width, &height);
  unsigned object = kNone;
  int kind = 0;
  if (!Pick(CPoint(width / 2, height / 2), 0, r.ptPivot, &object, &kind)) return 0;
  if (kind & kPickSky) {
    double best[2] = {0, 0};
    GetBestViewPoint(&best[0], &best[1]);
    r.ptPivot[0] = best[0];
    r.ptPivot[2] = best[1];
    r.ptPivot[1] = m_pRender ? m_pRender->GetGroundHeight(best[0], best[1], 0, 0, 0, 0, nullptr, 0) : 0;
    double toPivot = 0, heading = 0;
    OvLomixGeoAim(p.m_dX, p.m_dHeight, p.m_dY, r.ptPivot[0], r.ptPivot[1], r.ptPivot[2], &toPivot, &heading,
                  nullptr);
    r.dPitchOffset = Signed(p.m_dViewPitch) - toPivot;
  }
  r.dDistance = Distance3(r.ptPivot[0], r.ptPivot[1], r.ptPivot[2], p.m_dX, p.m_dHeight, p.m_dY, 1);
  OvLomixGeoAim(r.ptPivot[0], r.ptPivot[1], r.ptPivot[2], p.m_dX, p.m_dHeight, p.m_dY, &r.dPitch, &r.dHeading,
                nullptr);
  r.dDirection = 1;
  r.nVerticalSign = point.y >= height / 2.0 ? 1 : -1;
  r.velocity[0] = r.velocity[1] = r.velocity[2] = 0;
  r.bActive = 1;
  return 1;
}

int CRenderWnd::HandleDragRotateMode(CPoint point) {
  DRAG_ROTATE_INFO& r = m_DragRotateInfo;
  if (!m_pPlane) return 1;
  if (point.x == r.ptLast.x && point.y == r.ptLast.y) {
    for (double& v : r.velocity) v *= 0.5;
    return 1;
  }
  CPlane& p = *m_pPlane;
  const bool globe = m_pRender && m_pRender->m_bGlobe;
  int width = 0, height = 0;
  ClientSize(&width, &height);
  const double k = width / 360.0;
  double dx = r.nLastX - point.x;
  if (point.y < height / 2.0) dx = -dx;
  const double dy = point.y - r.nPressY;
  double pitchNow = 0, headingNow = 0;
  OvLomixGeoAim(r.ptPivot[0], r.ptPivot[1], r.ptPivot[2], p.m_dX, p.m_dHeight, p.m_dY, &pitchNow, &headingNow,
                nullptr);
  double heading = headingNow + dx * k * 0.2;
  const double pitch = std::clamp(r.dPitch + k * r.nVerticalSign * dy * 0.1, 0.0, 89.0);
  if (dx == 0 || std::abs(r.nVerticalSign * dy / dx) > 10)
    r.dDirection = 0;
  else
    r.dDirection = dx * k * 0.2 >= 0 ? 1 : -1;
  double at[3] = {r.ptPivot[0], r.ptPivot[1], r.ptPivot[2]};
  OvLomixGeoMove(&at[0], &at[1], &at[2], pitch, &heading, 0, 0, 0, r.dDistance, 0);
  const double camera[3] = {p.m_dX, p.m_dHeight, p.m_dY};
  double a[3], c[3], D[3];
  ToMetric(globe, at, a);
  ToMetric(globe, camera, c);
  for (int i = 0; i < 3; ++i) D[i] = a[i] - c[i];
  const bool small = Length(D) < 1;
  for (int i = 0; i < 3; ++i) r.velocity[i] = small ? D[i] : kKeep * r.velocity[i] + kTake * D[i];
  double aimPitch = 0, aimYaw = 0, corrected = 0;
  OvLomixGeoAim(at[0], at[1], at[2], r.ptPivot[0], r.ptPivot[1], r.ptPivot[2], &aimPitch, &aimYaw, &corrected);
  p.MovePosition(at[0], at[2], at[1], aimYaw, 0, 0, p.m_dCameraDeltaYaw, r.dPitchOffset + corrected);
  r.ptLast = point;
  r.nLastX = point.x;
  return 1;
}

// --- Best view point and drift ---

int CRenderWnd::GetBestViewPoint(double* x, double* y, CPoint* pixel) {
  int width = 0, height = 0;
  ClientSize(&width, &height);
  double hit[3] = {0, 0, 0};
  unsigned object = kNone;
  int kind = kPickSky;
  bool found = false;
  CPoint tried(-1, -1);
  auto tryAt = [&](CPoint at) {
    kind = 0;
    tried = at;
    found = Pick(at, 0, hit, &object, &kind) && !(kind & kPickSky);
  };
  if (m_pPlane && Signed(m_pPlane->m_dViewPitch) < -30) tryAt(CPoint(width / 2, height / 2));
  if (!found) tryAt(CPoint(width / 2, height / 4 * 3));
  if (!found) tryAt(CPoint(width / 2, height - 3));
  if (pixel) *pixel = found ? tried : CPoint(-1, -1);
  if (found) {
    *x = hit[0];
    *y = hit[2];
  } else {
    *x = m_pPlane ? m_pPlane->m_dX : 0;
    *y = m_pPlane ? m_pPlane->m_dY : 0;
  }
  return 1;
}

int CRenderWnd::TryEnterDrift() {
  if (m_nInputMode != 0 || !m_pPlane || m_pPlane->m_PlaneMode == CPlane::kModeRoute) return 0;
  CPlane& p = *m_pPlane;
  const bool globe = m_pRender && m_pRender->m_bGlobe;
  if (m_nNavMode == kNavDrag && m_DragInfo.bActive) {
    const DRAG_INFO& d = m_DragInfo;
    double g[3], m[3], moved[3];
    ToMetric(globe, d.ptGrab, g);
    for (int i = 0; i < 3; ++i) m[i] = g[i] + d.velocity[i];
    FromMetric(globe, m, moved);
    double pitch = 0, heading = 0;
    OvLomixGeoAim(moved[0], moved[1], moved[2], d.ptGrab[0], d.ptGrab[1], d.ptGrab[2], &pitch, &heading, nullptr);
    const double speed =
        Distance3(moved[0], moved[1], moved[2], d.ptGrab[0], d.ptGrab[1], d.ptGrab[2], 0) / g_nCycleCount;
    p.Drift(heading, speed / 3);
  } else if (m_DragRotateInfo.bActive) {
    const DRAG_ROTATE_INFO& r = m_DragRotateInfo;
    const double v = Length(r.velocity);
    const double pitch = Signed(p.m_dViewPitch);
    double f = 1;
    if (pitch >= -90 && pitch < -70) f = std::clamp(0.3 / std::abs(std::log(pitch / -90)), 1.0, 30.0);
    double a = v * 0.5 / r.dDistance * f;
    // No velocity about a pivot at the camera (0 / 0) would hand the camera
    // a speed that is not a number: it goes round at speed 0.
    if (std::isnan(a)) a = 0;
    if (a > 1) a = 0.9;
    const double speed = std::asin(a) * kDegPerRad * 300 * g_nCycleCount * r.dDirection;
    const double start[3] = {0, 0, 0};
    p.FlyAround(r.ptPivot, start, speed, 0, 0);
  }
  return 0;
}

// --- The screen-to-world synchroniser ---

int CRenderWnd::CScreenToWorldSync::Init(int type, double x, double height, double y, double heightOffset,
                                         double pressX, double pressY, CMoveable2* object) {
  // Only type 1 moves along the vertical line; any other follows.
  m_nType = type == kSyncVertical ? kSyncVertical : kSyncFollow;
  m_ptSync[0] = m_ptLast[0] = x;
  m_ptSync[1] = m_ptLast[1] = height;
  m_ptSync[2] = m_ptLast[2] = y;
  m_pObject = object;
  m_dHeightOffset = heightOffset;
  m_ptPress[0] = pressX;
  m_ptPress[1] = pressY;
  const double zoom = m_pWindow->m_pRender && m_pWindow->m_pRender->m_dZoom > 0 ? m_pWindow->m_pRender->m_dZoom : 1;
  m_dFovTan = 2 * std::tan(kFieldOfView / zoom * 0.5 * kRadians);
  int width = 0, h = 0;
  m_pWindow->ClientSize(&width, &h);
  const int larger = std::max(width, h);
  // A view without size has no pixel to measure by.
  m_dPixelSize = larger >= 1 ? m_dFovTan / larger : 0;
  if (CPlane* p = m_pWindow->m_pPlane) m_dDistance = Distance3(p->m_dX, p->m_dHeight, p->m_dY, x, height, y, 0);
  if (m_nType == kSyncVertical) {
    m_dPressAngle = std::atan2((pressY - h / 2.0) * m_dPixelSize, 1) * kDegPerRad;
    return 0;
  }
  double hit[3] = {0, 0, 0};
  unsigned id = kNone;
  int kind = 0;
  const int picked =
      m_pWindow->Pick(CPoint(static_cast<int>(pressX), static_cast<int>(pressY)), 0, hit, &id, &kind);
  if (!picked || (kind & kPickSky)) m_pObject = nullptr;
  return picked;
}

int CRenderWnd::CScreenToWorldSync::Update(double* x, double* y) {
  CPlane* plane = m_pWindow->m_pPlane;
  if (!plane) return 0;
  int width = 0, h = 0;
  m_pWindow->ClientSize(&width, &h);
  if (width < 1 || h < 1 || m_dPixelSize <= 0) return 0;
  CPlane& p = *plane;
  if (m_nType == kSyncVertical) {
    double pitch = 0, heading = 0;
    OvLomixGeoAim(p.m_dX, p.m_dHeight, p.m_dY, m_ptSync[0], m_ptSync[1], m_ptSync[2], &pitch, &heading, nullptr);
    const double horizontal = Distance3(p.m_dX, m_ptSync[1], p.m_dY, m_ptSync[0], m_ptSync[1], m_ptSync[2], 0);
    // The depth along the view, turned by the view's yaw: the camera's own
    // yaw misses it by any camera delta yaw, and the point leaves the cursor.
    const double a = std::cos((heading - p.m_dViewYaw) * kRadians) * horizontal;
    const double angle = std::atan2((*y - h / 2.0) * m_dPixelSize, 1) * kDegPerRad;
    const double t = std::tan((angle - Signed(p.m_dViewPitch)) * kRadians);
    const double newHeight = p.m_dHeight - a * t;
    m_ptLast[0] = m_ptSync[0];
    m_ptLast[1] = newHeight;
    m_ptLast[2] = m_ptSync[2];
    m_dLastAboveGround = newHeight - m_ptSync[1] + m_dHeightOffset;
    CLomixGeneral* general = AppServices().GetLomixGeneral();
    if (!general) return 0;
    return general->World2Screen(m_ptLast[0], m_ptLast[1], m_ptLast[2], x, y, WORLD_TO_SCREEN_IN_WINDOW, nullptr);
  }
  if (!m_pObject) return 0;
  double hit[3] = {0, 0, 0};
  unsigned id = kNone;
  int kind = 0;
  const int picked = m_pWindow->Pick(CPoint(static_cast<int>(*x), static_cast<int>(*y)), 0, hit, &id, &kind);
  if (!picked || (kind & kPickSky)) return picked;
  double pitch = 0, heading = 0;
  OvLomixGeoAim(p.m_dX, p.m_dHeight, p.m_dY, hit[0], hit[1], hit[2], &pitch, &heading, nullptr);
  const double dh = m_pObject->GetHeightType() == 2 ? 0 : m_ptSync[1] - hit[1];
  double at[3] = {hit[0], hit[1], hit[2]};
  OvLomixGeoMove(&at[0], &at[1], &at[2], 0, &heading, 0, 0, 0, -std::tan((90 + pitch) * kRadians) * dh, 0);
  // Then by the pivot's offsets, signed ground distances along x and y: on a
  // globe a move of that many metres east and north, on a projected terrain
  // the distances themselves; up by the height difference.
  if (m_pWindow->m_pRender && m_pWindow->m_pRender->m_bGlobe) {
    double north = 0;
    OvLomixGeoMove(&at[0], &at[1], &at[2], 0, &north, 0, m_dPivotOffset[0], 0, m_dPivotOffset[1], 0);
  } else {
    at[0] += m_dPivotOffset[0];
    at[2] += m_dPivotOffset[1];
  }
  at[1] += m_dPivotOffset[2];
  for (int i = 0; i < 3; ++i) m_ptLast[i] = at[i];
  return 1;
}

void CRenderWnd::CScreenToWorldSync::SetInitialPivotPoint(double x, double height, double y) {
  // The signed ground distances from the synchronised point to the given
  // one along x and along y, and the height difference between them.
  m_dPivotOffset[0] = SignedDist(m_ptSync[0], m_ptSync[2], x, m_ptSync[2]);
  m_dPivotOffset[1] = SignedDist(m_ptSync[0], m_ptSync[2], m_ptSync[0], y);
  m_dPivotOffset[2] = height - m_ptSync[1];
}
