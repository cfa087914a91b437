// The camera's movements (movements/Movement.h).
#include "app/view/camera/movements/Movement.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/base/geometry/EPoint.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/locations/LocationData.h"
#include "app/objects/store/Army2.h"
#include "app/objects/analysis/VideoOnTerrain.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "engine/api/geo/LomixGeo.h"

namespace {

constexpr unsigned kNoId = static_cast<unsigned>(-1);
// The half turn of the fly-to's time bell, as the flight law has it.
constexpr double kBellHalfTurn = 3.1415;
// A flight's duration terms: metres per decade of travel, and degrees per
// second of pitch and yaw turn.
constexpr double kTravelUnit = 300;
constexpr double kTravelTerm = 1.2, kDistanceTerm = 1.1;
constexpr double kPitchTurnRate = 36, kYawTurnRate = 72;
constexpr double kShortestTerm = 0.5, kShortestDuration = 0.35, kDurationShare = 0.7, kFastShare = 1.4;
constexpr double kLeastShare = 0.001, kGreatestShare = 0.2;
// The fly-around ends when the camera is this many times higher above the
// ground than its step, turning slower than this.
constexpr double kHighOrbit = 1000, kSlowOrbit = 5;
// The drift ends below this step, and this many steps above the ground.
constexpr double kLeastDriftStep = 0.05, kHighDrift = 1000;
// The aspire's closeness and the angle that tells it passed the target.
constexpr double kAspireArrived = 0.001, kAspirePassed = 10;
// The height mode's target point lies this many current distances ahead.
constexpr double kHeightModeReach = 6;

bool Finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

bool IsNone(const double* zoom) { return zoom[0] == -1 && zoom[1] == -1 && zoom[2] == -1; }

// Whether the object's chain of targets comes back on itself (an object
// attached to itself, or to one that follows it) rather than breaking off.
bool InAttachmentCycle(CArmy2& army, CAttachmentMoveable* object) {
  std::set<CAttachmentMoveable*> reached;
  while (object && object->m_bAttached) {
    if (!reached.insert(object).second) return true;
    object = dynamic_cast<CAttachmentMoveable*>(army.GetObject(object->m_nAttachedObjectID));
  }
  return false;
}

}  // namespace

// --- CFlyTo ---

CAttachmentMoveable* CFlyTo::CalculateViewPoint(unsigned id) {
  CArmy2* army = m_pPlane->GetArmy();
  auto* object = army ? dynamic_cast<CAttachmentMoveable*>(army->GetObject(id)) : nullptr;
  if (!object) return nullptr;
  m_Spot.m_dX = object->m_dX;
  m_Spot.m_dY = object->m_dY;
  m_Spot.m_nHeightType = CSpot::kAbsolute;
  m_Spot.m_dAbsoluteHeight = object->GetHeight(CMoveable2::kHeightAbsolute, 0);
  m_Spot.m_dDistance = m_pPlane->m_dFollowDistance;
  const double y = object->m_dYaw;
  switch (m_pPlane->m_AttachMode) {
    case 0: m_Spot.m_dPitch = 10, m_Spot.m_dYaw = y + 180; break;
    case 1: m_Spot.m_dPitch = 89, m_Spot.m_dYaw = y + 180; break;
    case 2: m_Spot.m_dPitch = -89, m_Spot.m_dYaw = y + 180; break;
    case 3: m_Spot.m_dPitch = 10, m_Spot.m_dYaw = y - 90; break;
    case 4: m_Spot.m_dPitch = 10, m_Spot.m_dYaw = y + 90; break;
    case 5: m_Spot.m_dPitch = 50, m_Spot.m_dYaw = y + 180; break;
    case 6:
      // The camera rides in the object and looks with it.
      m_Spot.m_dPitch = object->m_dPitch;
      m_Spot.m_dYaw = y;
      if (auto* video = dynamic_cast<CVideoOnTerrain*>(object))
        video->ShowProjector(0);
      else
        object->Show(0);
      break;
    case 7: m_Spot.m_dPitch = m_Spot.m_dYaw = m_Spot.m_dDistance = 0; break;
    case 8: m_Spot.m_dPitch = 50; break;
    default:
      // No view is defined for any other sub-mode: the fly-to ends.
      return nullptr;
  }
  CPlane::CutAngle(&m_Spot.m_dYaw);
  return object;
}

int CFlyTo::Init(unsigned id, CLocationData* location, FLYTO_MODE mode, EPoint<double> point) {
  CPlane& plane = *m_pPlane;
  m_Mode = mode;
  m_Point = point;
  if (id != kNoId) {
    CArmy2* army = plane.GetArmy();
    if (auto* object = army ? dynamic_cast<CAttachmentMoveable*>(army->GetObject(id)) : nullptr)
      plane.m_dFollowDistance = std::max(object->m_dRadius, 0.01);
    m_Spot.m_dYaw = 180 + plane.m_dViewYaw;
    plane.m_dCameraDeltaYaw = plane.m_dCameraDeltaPitch = 0;
    m_nID = id;
    if (!CalculateViewPoint(id)) return 0;
  }
  if (location) {
    // A location stores the view direction; the spot here the direction from
    // the target towards the camera.
    m_Spot = location->m_Spot;
    m_Spot.m_dPitch = -m_Spot.m_dPitch;
    m_Spot.m_dYaw += 180;
    CPlane::CutAngle(&m_Spot.m_dYaw);
  }

  CRender* render = plane.GetRender();
  RECT client{};
  if (!render || !ViewServices().GetClientRect(&client)) return 0;
  int type = static_cast<int>(kCentreMask);
  unsigned hit = kNoId;
  double x = 0, y = 0, h = 0;
  if (!render->Screen2World((client.right - client.left) / 2, (client.bottom - client.top) / 2, &x, &y, &h, &type,
                            hit, nullptr))
    return 0;
  if (m_nID != kNoId && hit == m_nID) m_bTargetAtCentre = 1;
  if (type == CRender::kHitSky && hit == kNoId) {
    // Over the sky the look-at point lies ahead along the view.
    x = plane.m_dX, h = plane.m_dHeight, y = plane.m_dY;
    double yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&x, &h, &y, plane.m_dViewPitch, &yaw, 0, 0, 0, plane.GetHeightAboveGroundObjectExluded() / 2, 0);
  }
  m_A[0] = x, m_A[1] = h, m_A[2] = y;
  m_dDistance = Distance3(x, h, y, plane.m_dX, plane.m_dHeight, plane.m_dY, 0);

  const int sub = plane.m_AttachMode;
  if (mode == kJump || (m_nID != kNoId && (sub == 6 || sub == 7))) {
    m_dTotalTime = m_dTime = 0;
    m_dMaxDistance = 1;
  } else {
    const double sh = m_Spot.GetHeight(CSpot::kAbsolute, 0);
    const double travel = Distance3(x, h, y, m_Spot.m_dX, sh, m_Spot.m_dY, 0);
    double aimPitch = 0, aimYaw = 0;
    OvLomixGeoAim(x, h, y, plane.m_dX, plane.m_dHeight, plane.m_dY, &aimPitch, &aimYaw, nullptr);
    const double t1 = (std::log10(travel / kTravelUnit) + 1) * kTravelTerm;
    const double t2 = std::fabs(CPlane::GetShortArcDirection(aimPitch, m_Spot.m_dPitch)) / kPitchTurnRate;
    const double t3 = std::fabs(CPlane::GetShortArcDirection(aimYaw, m_Spot.m_dYaw)) / kYawTurnRate;
    const double t4 = (std::log10(std::fabs(m_dDistance - m_Spot.m_dDistance) / kTravelUnit) + 1) * kDistanceTerm;
    const double m = std::max({t1, t2, t3, t4});
    m_dTotalTime = m >= kShortestTerm ? m * kDurationShare : kShortestDuration;
    if (mode == kFastFly) m_dTotalTime /= kFastShare;
    m_dTime = m_dTotalTime;
    m_dMaxDistance = std::max({travel, m_dDistance, m_Spot.m_dDistance});
  }
  plane.m_bMovedByProgram = 1;
  return 1;
}

int CFlyTo::Move() {
  CPlane& plane = *m_pPlane;
  const double dt = g_nCycleCount;
  CAttachmentMoveable* object = nullptr;
  CAttachmentMoveable* root = nullptr;
  if (m_nID != kNoId) {
    object = CalculateViewPoint(m_nID);
    if (!object) return 0;
    // The page may delete the root of the attachment while the camera
    // follows: the fly-to ends as for a vanished target. A broken chain
    // ends at an object that is still attached, which is no root either.
    CArmy2* army = plane.GetArmy();
    const unsigned rootId = object->GetAttachedRootObjectID();
    root = army ? dynamic_cast<CAttachmentMoveable*>(army->GetObject(rootId)) : nullptr;
    if (!root || !army->IsExistObject(rootId)) return 0;
    if (root->m_bAttached) {
      // A cycle has no root: the object is flown to as one that stands alone.
      if (!InAttachmentCycle(*army, object)) return 0;
      root = object;
    }
  }

  // A flight whose points all coincide (largest distance 0) has arrived.
  const bool still = !(m_dMaxDistance > 0);
  const double r = still ? kGreatestShare : std::clamp(m_dDistance / m_dMaxDistance, kLeastShare, kGreatestShare);
  const double phi = m_dTotalTime > 0 ? (1 - m_dTime / m_dTotalTime) * kBellHalfTurn : kBellHalfTurn;
  const double step = (std::sin(phi) + r) * dt;
  m_dTime -= step;

  double k = 0, f = 1, a = 0;
  if (!still && step < m_dTime) {
    f = step / m_dTime;
    k = a = 1 - f;
  } else if (root && m_Mode != kJump && root->m_nCreationState == CMoveable2::kCreationNormal &&
             !root->m_bStandsStill) {
    // A moving object is trailed with a lag, and the fly-to goes on.
    f = dt / kTrailLag;
    k = 1 - f;
    a = 0;
  }
  if (m_bTargetAtCentre) a = 0;

  const double sh = m_Spot.GetHeight(CSpot::kAbsolute, 0);
  const double travel = Distance3(m_A[0], m_A[1], m_A[2], m_Spot.m_dX, sh, m_Spot.m_dY, 0);
  double pitchSA = 0, yawSA = 0, pitchAC = 0, yawAC = 0;
  OvLomixGeoAim(m_Spot.m_dX, sh, m_Spot.m_dY, m_A[0], m_A[1], m_A[2], &pitchSA, &yawSA, nullptr);
  OvLomixGeoAim(m_A[0], m_A[1], m_A[2], plane.m_dX, plane.m_dHeight, plane.m_dY, &pitchAC, &yawAC, nullptr);

  const double pitch = m_Spot.m_dPitch - k * CPlane::GetShortArcDirection(pitchAC, m_Spot.m_dPitch);
  double yaw = m_Spot.m_dYaw - k * CPlane::GetShortArcDirection(yawAC, m_Spot.m_dYaw);

  const double base = std::max(m_Mode == kFly ? 3 * travel : 0.0, m_Spot.m_dDistance) * k + m_Spot.m_dDistance * f;
  m_dDistance = base + (m_dDistance - base) * k;

  double ax = m_Spot.m_dX, ah = sh, ay = m_Spot.m_dY, backYaw = yawSA;
  if (a != 0) OvLomixGeoMove(&ax, &ah, &ay, pitchSA, &backYaw, 0, 0, 0, a * travel, 0);
  m_A[0] = ax, m_A[1] = ah, m_A[2] = ay;

  // The sub-modes that ride in the object or stand at its ground point
  // belong to following an object: a flight to a location or a point keeps
  // whatever sub-mode the last follow left, and must not land at the
  // follow's ground point or on the look-at point.
  const int sub = m_nID != kNoId ? plane.m_AttachMode : -1;
  double cx = ax, ch = ah, cy = ay;
  if (sub == 7) {
    cx = m_Point.x, cy = m_Point.y;
    CRender* render = plane.GetRender();
    ch = render ? render->GetGroundHeight(cx, cy, 0, 0, plane.m_dHeight, 1, nullptr, 0) : plane.m_dHeight;
  } else if (sub != 6) {
    OvLomixGeoMove(&cx, &ch, &cy, pitch, &yaw, 0, 0, 0, m_dDistance, 0);
  }
  if (!(std::isfinite(cx) && std::isfinite(ch) && std::isfinite(cy))) return 0;
  plane.m_dX = cx, plane.m_dHeight = ch, plane.m_dY = cy;

  if (sub == 6) {
    plane.m_dYaw = object ? object->m_dYaw : 0;
    plane.m_dPitch = object ? object->m_dPitch : 0;
    plane.m_dRoll = object ? object->m_dRoll : 0;
  } else {
    double viewPitch = 0, viewYaw = 0;
    OvLomixGeoAim(cx, ch, cy, ax, ah, ay, &viewPitch, &viewYaw, 1);
    const bool above = std::fabs(cx - ax) < 0.00001 && std::fabs(cy - ay) < 0.00001;
    plane.m_dCameraDeltaYaw = 0;
    plane.m_dCameraDeltaPitch = viewPitch;
    plane.m_dPitch = 0;
    if (!above) plane.m_dYaw = viewYaw;
  }
  plane.m_bMovedByProgram = 1;
  return k != 0;
}

// --- CFlyAround ---

int CFlyAround::Init(Point3 centre, Point3 start, double angularSpeed, int stopAtHeading, double heading) {
  CPlane& plane = *m_pPlane;
  if (!plane.GetRender()) return 0;
  m_C[0] = centre.x, m_C[1] = centre.y, m_C[2] = centre.z;
  m_Q[0] = start.x, m_Q[1] = start.y, m_Q[2] = start.z;
  if (m_C[0] == 0 && m_C[1] == 0 && m_C[2] == 0) {
    const CViewInput* input = plane.GetInput();
    if (!input) return 0;
    for (int i = 0; i < 3; ++i) m_C[i] = input->m_PickedPoint[i];
  }
  if (m_Q[0] == 0 && m_Q[1] == 0 && m_Q[2] == 0) m_Q[0] = plane.m_dX, m_Q[1] = plane.m_dHeight, m_Q[2] = plane.m_dY;
  m_dRadius = Distance3(m_C[0], m_C[1], m_C[2], m_Q[0], m_Q[1], m_Q[2], 1);
  if (!(m_dRadius > 0) || !std::isfinite(m_dRadius)) return 0;
  OvLomixGeoAim(m_C[0], m_C[1], m_C[2], m_Q[0], m_Q[1], m_Q[2], &m_dPitch, &m_dYaw, nullptr);
  m_dSpeed = angularSpeed;
  m_bStopAtHeading = stopAtHeading;
  m_dHeading = heading;
  return 1;
}

void CFlyAround::Place(double yaw, double* aimPitch, double* aimYaw) {
  m_Q[0] = m_C[0], m_Q[1] = m_C[1], m_Q[2] = m_C[2];
  OvLomixGeoMove(&m_Q[0], &m_Q[1], &m_Q[2], m_dPitch, &yaw, 0, 0, 0, m_dRadius, 0);
  // The pitch corrected for the earth's curve: the view meets the centre.
  OvLomixGeoAim(m_Q[0], m_Q[1], m_Q[2], m_C[0], m_C[1], m_C[2], aimPitch, aimYaw, 1);
}

int CFlyAround::Move() {
  CPlane& plane = *m_pPlane;
  const double s = m_dSpeed * g_nCycleCount;
  const double o1 = CPlane::GetShortArcDirection(m_dHeading, plane.m_dYaw);
  const double a1 = std::fabs(o1);
  const double before = m_dYaw;
  m_dYaw += s;
  double aimPitch = 0, aimYaw = 0;
  Place(m_dYaw, &aimPitch, &aimYaw);
  const double step = Distance3(m_Q[0], m_Q[1], m_Q[2], plane.m_dX, plane.m_dHeight, plane.m_dY, 1);
  if (plane.GetHeightAboveGroundObjectExluded() > kHighOrbit * step && std::fabs(m_dSpeed) < kSlowOrbit) return 0;
  const double o2 = CPlane::GetShortArcDirection(m_dHeading, aimYaw);
  const double a2 = std::fabs(o2);
  int result = 1;
  if (m_bStopAtHeading) {
    // The heading lies within this frame's turn when the signed offsets
    // from it change sign (also when the step passes it by less than was
    // left to go): the orbit steps back to stand exactly on it.
    const bool crossed = o2 == 0 || ((o1 < 0) != (o2 < 0) && a1 + a2 < 90);
    if ((m_bApproaching || a1 > a2) && crossed) {
      double lo = before, hi = m_dYaw;
      double yaw = m_dYaw - (a1 + a2 > 0 ? a2 / (a1 + a2) * s : 0);
      for (int i = 0; i < 100; ++i) {
        Place(yaw, &aimPitch, &aimYaw);
        const double off = CPlane::GetShortArcDirection(m_dHeading, aimYaw);
        if (std::fabs(off) < 1e-12) break;
        if ((off < 0) == (o1 < 0))
          lo = yaw;
        else
          hi = yaw;
        yaw = (lo + hi) / 2;
      }
      Place(yaw, &aimPitch, &aimYaw);
      m_dYaw = yaw;
      result = 0;
    } else if (a1 > a2) {
      m_bApproaching = 1;
    }
  }
  plane.m_dX = m_Q[0], plane.m_dHeight = m_Q[1], plane.m_dY = m_Q[2];
  plane.m_dCameraDeltaPitch = aimPitch;
  plane.m_dYaw = result ? aimYaw : m_dHeading;
  plane.m_dPitch = 0;
  plane.m_dCameraDeltaYaw = 0;
  plane.m_bMovedByProgram = 1;
  return result;
}

// --- CDrift ---

int CDrift::Move() {
  CPlane& plane = *m_pPlane;
  const double dt = g_nCycleCount;
  const double s = m_dSpeed * dt;
  if (s < kLeastDriftStep || plane.GetHeightAboveGroundObjectExluded() > kHighDrift * s) return 0;
  const double ox = plane.m_dX, oh = plane.m_dHeight, oy = plane.m_dY;
  double x = ox, h = oh, y = oy, yaw = m_dYaw;
  OvLomixGeoMove(&x, &h, &y, 0, &yaw, 0, 0, 0, s, 0);
  if (!(std::isfinite(x) && std::isfinite(h) && std::isfinite(y) && std::isfinite(yaw))) return 0;
  // The track bends with the earth: the drift direction and the body's
  // heading turn with it.
  double p = 0, forward = 0, back = 0;
  OvLomixGeoAim(ox, oh, oy, x, h, y, &p, &forward, nullptr);
  OvLomixGeoAim(x, h, y, ox, oh, oy, &p, &back, nullptr);
  m_dYaw = back - 180;
  CPlane::CutAngle(&m_dYaw);
  plane.m_dYaw = plane.m_dYaw - forward + back - 180;
  plane.m_dX = x, plane.m_dY = y;
  plane.m_dHeight = h + plane.m_dElevationStep;
  plane.m_dYaw += plane.m_dYawRate * dt;
  CPlane::CutAngle(&plane.m_dYaw);
  return 1;
}

// --- CAspire ---

int CAspire::Init(double x, double height, double y, double yaw, double pitch, unsigned long milliseconds) {
  CPlane& plane = *m_pPlane;
  m_Target[0] = x, m_Target[1] = height, m_Target[2] = y;
  m_dYaw = yaw, m_dPitch = pitch;
  m_dViewYaw = plane.m_dViewYaw;
  m_dViewPitch = plane.m_dViewPitch;
  const double t = milliseconds / 1000.0;
  if (t > 0) {
    m_dSpeed = Distance3(x, height, y, plane.m_dX, plane.m_dHeight, plane.m_dY, 0) / t;
    m_dYawRate = CPlane::GetShortArcDirection(m_dViewYaw, yaw) / t;
    m_dPitchRate = CPlane::GetShortArcDirection(m_dViewPitch, pitch) / t;
  } else {
    // No time: the first frame puts the camera on the target.
    m_dSpeed = HUGE_VAL;
    m_dYawRate = m_dPitchRate = 0;
    m_bYawDone = m_bPitchDone = 1;
    m_dViewYaw = yaw, m_dViewPitch = pitch;
  }
  return 1;
}

int CAspire::Move() {
  CPlane& plane = *m_pPlane;
  const double dt = g_nCycleCount;
  double p[3] = {plane.m_dX, plane.m_dHeight, plane.m_dY};
  bool placed = false;
  const double away = Distance3(p[0], p[1], p[2], m_Target[0], m_Target[1], m_Target[2], 0);
  if (away > kAspireArrived && m_dSpeed * dt > 0) {
    const double old[3] = {p[0], p[1], p[2]};
    double aimPitch = 0, aimYaw = 0;
    OvLomixGeoAim(p[0], p[1], p[2], m_Target[0], m_Target[1], m_Target[2], &aimPitch, &aimYaw, nullptr);
    const double step = std::isfinite(m_dSpeed) ? m_dSpeed * dt : away * 2;
    OvLomixGeoMove(&p[0], &p[1], &p[2], aimPitch, &aimYaw, 0, 0, 0, step, 0);
    // Passed the target: the direction from it turned by more than 10
    // degrees (compared in metres).
    double m0[3] = {old[0], old[1], old[2]}, m1[3] = {p[0], p[1], p[2]},
           mt[3] = {m_Target[0], m_Target[1], m_Target[2]};
    if (ViewServices().IsGeographic()) {
      LomixGeoLatLong2Metric(old[0], old[1], old[2], &m0[0], &m0[1], &m0[2]);
      LomixGeoLatLong2Metric(p[0], p[1], p[2], &m1[0], &m1[1], &m1[2]);
      LomixGeoLatLong2Metric(m_Target[0], m_Target[1], m_Target[2], &mt[0], &mt[1], &mt[2]);
    }
    const double va[3] = {m0[0] - mt[0], m0[1] - mt[1], m0[2] - mt[2]};
    const double vb[3] = {m1[0] - mt[0], m1[1] - mt[1], m1[2] - mt[2]};
    if (!Finite3(p) || OvGetAngleBetweenVectors(va, vb) > kAspirePassed) {
      for (int i = 0; i < 3; ++i) p[i] = m_Target[i];
      placed = true;
    }
  } else if (away <= kAspireArrived) {
    placed = true;
  }

  const auto turn = [dt](double* angle, double target, double rate, int* done) {
    if (*done || *angle == target) {
      *done = 1;
      *angle = target;
      return;
    }
    const double before = CPlane::GetShortArcDirection(*angle, target);
    *angle += rate * dt;
    CPlane::CutAngle(angle);
    const double after = CPlane::GetShortArcDirection(*angle, target);
    if ((before < 0) != (after < 0) || after == 0) {
      *angle = target;
      *done = 1;
    }
  };
  turn(&m_dViewYaw, m_dYaw, m_dYawRate, &m_bYawDone);
  turn(&m_dViewPitch, m_dPitch, m_dPitchRate, &m_bPitchDone);

  plane.m_dX = p[0], plane.m_dHeight = p[1], plane.m_dY = p[2];
  plane.m_dYaw = m_dViewYaw;
  plane.m_dPitch = plane.m_dRoll = 0;
  plane.m_dCameraDeltaYaw = 0;
  plane.m_dCameraDeltaPitch = m_dViewPitch;
  plane.m_bMovedByProgram = 1;
  return !(placed && m_bYawDone && m_bPitchDone);
}

// --- CZoom ---

void CZoom::ResetZoomParameters() {
  m_bIn = 1;
  m_dRate = 0.05;
  m_bFirstUse = 1;
  m_dCurrent = m_dTargetDistance = 0;
  m_bHeightMode = 0;
  for (int i = 0; i < 3; ++i) m_Target[i] = m_Zoom[i] = 0;
}

double CZoom::GetNewZoom(double d, double c) const {
  return std::min(d + (c * d - d) / (1.0 / 30) * g_nCycleCount, CPlane::kMaxZoomDistance);
}

int CZoom::Init(double targetDistance, double rate, int keepPrevious) {
  CPlane& plane = *m_pPlane;
  m_dRate = std::clamp(rate, kLeastRate, kGreatestRate);
  m_dTargetDistance = targetDistance;
  const auto direction = [&] {
    m_bIn = !(targetDistance > m_dCurrent || targetDistance >= plane.m_dMaxZoomDistance);
  };
  if (keepPrevious && m_bHeightMode) {
    direction();
    return 1;
  }
  if (CViewInput* input = plane.GetInput()) input->GetTerrainCenterForZoom(m_Zoom);
  if (m_bFirstUse) {
    bool sky = false;
    RECT client{};
    CRender* render = plane.GetRender();
    if (render && ViewServices().GetClientRect(&client)) {
      int type = 0;
      unsigned hit = static_cast<unsigned>(-1);
      double x = 0, y = 0, h = 0;
      if (render->Screen2World((client.right - client.left) / 2, (client.bottom - client.top) / 2, &x, &y, &h, &type,
                               hit, nullptr))
        sky = type == CRender::kHitSky;
    }
    m_bHeightMode = sky || plane.m_dViewPitch > kFlatView;
  }
  if (m_bHeightMode)
    m_dCurrent = plane.GetHeightAboveGroundObjectExluded();
  else
    m_dCurrent = Distance3(m_Zoom[0], m_Zoom[1], m_Zoom[2], plane.m_dX, plane.m_dHeight, plane.m_dY, 1);
  // On the ground (or below it) the distance would never grow.
  if (!(m_dCurrent >= kLeastDistance)) m_dCurrent = kLeastDistance;
  direction();
  if (m_bHeightMode) {
    m_Target[0] = plane.m_dX, m_Target[1] = plane.m_dHeight, m_Target[2] = plane.m_dY;
    double yaw = plane.m_dViewYaw;
    OvLomixGeoMove(&m_Target[0], &m_Target[1], &m_Target[2], plane.m_dViewPitch, &yaw, 0, 0, 0,
                   kHeightModeReach * m_dCurrent, 1);
  }
  m_bFirstUse = 0;
  return 1;
}

int CZoom::Move() {
  CPlane& plane = *m_pPlane;
  CViewInput* input = plane.GetInput();
  double zoom[3] = {-1, -1, -1};
  if (input) input->GetTerrainCenterForZoom(zoom);
  if (IsNone(zoom)) return 0;
  const double c = m_bIn ? 1 - m_dRate : 1 + m_dRate;
  m_dCurrent = std::min(GetNewZoom(m_dCurrent, c), plane.m_dMaxZoomDistance);
  const bool reached = m_bIn ? m_dCurrent <= m_dTargetDistance : m_dCurrent >= m_dTargetDistance;
  if (m_bHeightMode) {
    if (reached) {
      input->ForgetZoomCentre();
      return 0;
    }
    plane.m_dHeight = plane.m_dGroundHeight + m_dCurrent;
    plane.m_dPitch = 0;
    double pitch = 0, yaw = 0;
    OvLomixGeoAim(plane.m_dX, plane.m_dHeight, plane.m_dY, m_Target[0], m_Target[1], m_Target[2], &pitch, &yaw, 1);
    plane.m_dCameraDeltaPitch = pitch;
    plane.m_bMovedByProgram = 1;
    return 1;
  }
  if (reached) {
    plane.Zoom(m_dTargetDistance, m_Zoom[0], m_Zoom[2], m_Zoom[1], 0xFFFFFFFFu, 1);
    return 0;
  }
  plane.Zoom(m_dCurrent, m_Zoom[0], m_Zoom[2], m_Zoom[1], 0xFFFFFFFFu, 1);
  return 1;
}
