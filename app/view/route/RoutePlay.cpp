// Route playback: the frame step, the waypoint flight along a Catmull-Rom
// spline and the motion patterns (circle, race track, line, arc).
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/objects/store/Army2.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "engine/api/geo/LomixGeo.h"

extern double g_nCycleCount;

namespace {

constexpr double kDegrees = 57.29578778556;
constexpr double kRadians = 0.01745329;
constexpr double kPi = 3.14159265358979323846;

// The process-wide flight statics.
struct tFlight {
  // The nine channels of the current segment: x, height, y, pitch, yaw,
  // roll, camera pitch, camera yaw, speed.
  double c[9][4] = {};
  CRoutePoint p1, p2;
  int lastIndexWithMessage = -1;
  double lastDist = 0, deltaDist = 0, pauseTime = 0;
  // The playback copy of the waypoints, and the item it was made from.
  std::vector<CRoutePoint> route;
  const CRouteData* routeOwner = nullptr;
  int circleBoneTime = 0, circleMinus = 0, circleCounter = 0;
  int raceBoneTime = 0, raceMinus = 0, raceCounter = 0;
  int lineBoneTime = 0, lineMinus = 0;
  int arcLastFliped = 0;
  double arcSpeedFactor = 1.0;
};

tFlight& Flight() {
  static tFlight flight;
  return flight;
}

enum { kX, kH, kY, kPitch, kYaw, kRoll, kCamPitch, kCamYaw, kSpeed };

// Catmull-Rom value at t with the factor 0.5.
double Eval(const double* c, double t) { return 0.5 * (((c[0] * t + c[1]) * t + c[2]) * t + c[3]); }

double NormaliseDegrees(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

double GroundDistance(double x1, double y1, double x2, double y2) { return Distance3(x1, 0, y1, x2, 0, y2, 0); }

double PointDistance(const CRoutePoint& a, const CRoutePoint& b) {
  return Distance3(a.m_dX, a.m_dHeight, a.m_dY, b.m_dX, b.m_dHeight, b.m_dY, 0);
}

// Pitch and heading from a to b by the engine's geodesy.
void Aim(const CRoutePoint& a, const CRoutePoint& b, double& pitch, double& yaw) {
  const double first[3] = {a.m_dX, a.m_dHeight, a.m_dY}, second[3] = {b.m_dX, b.m_dHeight, b.m_dY};
  pitch = yaw = 0;
  LomixGeoAim(first, second, &pitch, &yaw);
}

// The point moved forward by distance along pitch and yaw.
CRoutePoint Moved(const CRoutePoint& from, double pitch, double yaw, double distance) {
  CRoutePoint out = from;
  LomixGeoMove(&out.m_dX, &out.m_dHeight, &out.m_dY, pitch, &yaw, 0, 0, 0, distance);
  return out;
}

// The five angles of a point, for mirroring and continuity.
double* Angle(CRoutePoint& p, int i) {
  double* angles[5] = {&p.m_dYaw, &p.m_dPitch, &p.m_dRoll, &p.m_dCameraYaw, &p.m_dCameraPitch};
  return angles[i];
}

}  // namespace

void CRoute::ResetStaticsForTests() { Flight() = tFlight{}; }

double& CRoute::ArcSpeedFactor() { return Flight().arcSpeedFactor; }

bool CRoute::IsPlaybackCopy(const CRoutePoint* points, const CRouteData* item) {
  const tFlight& f = Flight();
  return points && item && !f.route.empty() && points == f.route.data() && f.routeOwner == item;
}

void CRoute::DropPlaybackCopy(const CRouteData* item) {
  tFlight& f = Flight();
  if (!item || f.routeOwner != item) return;
  f.route.clear();
  f.routeOwner = nullptr;
}

// --- Small functions ---

double CRoute::GetDeltaCircle(const double& a, const double& b) {
  double d = b - a;
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

void CRoute::SetAngInRange(double ref, double& a) {
  if (ref - a > 180)
    a += 360;
  else if (ref - a < -180)
    a -= 360;
}

void CRoute::CalcCRSpline(double* out, double p0, double p1, double p2, double p3) {
  out[0] = -p0 + 3 * p1 - 3 * p2 + p3;
  out[1] = 2 * p0 - 5 * p1 + 4 * p2 - p3;
  out[2] = p2 - p0;
  out[3] = 2 * p1;
}

// The camera's fold of an angle (CPlane::CutAngle): the camera library is
// built on this one, so it cannot be called from here and the fold is the
// same code.
void CRoute::CutAngle(double* angle) {
  if (!angle) return;
  if (!std::isfinite(*angle)) {
    *angle = 0;
    return;
  }
  double folded = std::fmod(*angle, 360.0);
  if (folded < 0) folded += 360.0;
  // A tiny negative angle folds to exactly 360 in double arithmetic.
  if (folded >= 360.0) folded = 0;
  *angle = folded;
}

void CRoute::PointToMetric(double* p) const {
  if (!IsGlobe()) return;
  double m[3] = {p[0], p[1], p[2]};
  LomixGeoLatLong2Metric(p[0], p[1], p[2], &m[0], &m[1], &m[2]);
  p[0] = m[0], p[1] = m[1], p[2] = m[2];
}

void CRoute::PointToLatLong(double* p) const {
  if (!IsGlobe()) return;
  double g[3] = {p[0], p[1], p[2]};
  LomixGeoMetric2LatLong(p[0], p[1], p[2], &g[0], &g[1], &g[2]);
  p[0] = g[0], p[1] = g[1], p[2] = g[2];
}

void CRoute::LatLong2XYZ(CRoutePoint* point) const {
  double p[3] = {point->m_dX, point->m_dHeight, point->m_dY};
  PointToMetric(p);
  point->m_dX = p[0], point->m_dHeight = p[1], point->m_dY = p[2];
}

void CRoute::XYZ2LatLong(CRoutePoint* point) const {
  double p[3] = {point->m_dX, point->m_dHeight, point->m_dY};
  PointToLatLong(p);
  point->m_dX = p[0], point->m_dHeight = p[1], point->m_dY = p[2];
}

// --- Play state ---

int CRoute::Play() {
  CRouteData* item = Current();
  if (item && item->GetType() == CRouteData::kTypeWaypoints && !m_bTemporaryRoute && m_pPoints) {
    tFlight& f = Flight();
    std::vector<CRoutePoint> copy;
    const int last = m_nLastPoint;
    for (int i = 0; i <= last; ++i) {
      if (i > 0) {
        const CRoutePoint& a = m_pPoints[i - 1];
        const CRoutePoint& b = m_pPoints[i];
        CRoutePoint mid = a;
        double pa[3] = {a.m_dX, a.m_dHeight, a.m_dY}, pb[3] = {b.m_dX, b.m_dHeight, b.m_dY};
        PointToMetric(pa);
        PointToMetric(pb);
        double pm[3] = {(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
        PointToLatLong(pm);
        mid.m_dX = pm[0], mid.m_dHeight = pm[1], mid.m_dY = pm[2];
        const double d = GroundDistance(a.m_dX, a.m_dY, b.m_dX, b.m_dY);
        const bool buried =
            !item->m_bRelativeHeight && Ground(mid.m_dX, mid.m_dY, 1.0, 0, mid.m_dHeight) > mid.m_dHeight;
        if (buried || d > kLongSegment) {
          mid.m_dHeight = std::max(d / kPi * 3, (a.m_dHeight + b.m_dHeight) / 2);
          // The speed grows with the height; a waypoint at or below height
          // 0 gives no ratio, and the midpoint keeps its speed.
          mid.m_dSpeed = a.m_dHeight > 0 ? mid.m_dHeight * a.m_dSpeed / a.m_dHeight : a.m_dSpeed;
          copy.push_back(mid);
          ++m_nLastPoint;
        }
      }
      copy.push_back(m_pPoints[i]);
    }
    f.route = std::move(copy);
    f.routeOwner = item;
    m_pPoints = f.route.data();
  }
  m_bPlaying = 1;
  m_bPause = 0;
  m_dPlayTime = 0;
  m_nCurrentPoint = 1;
  m_bSegmentStart = 1;
  return 1;
}

void CRoute::Stop() {
  m_dPlayTime = 0;
  m_bInterrupt = 1;
  m_bPlaying = m_bPause = m_bRecording = 0;
  if (!m_bJump) m_nModeIndex = kMotionNone;
  m_dSpeed = 0;
  m_nCurrentRound = 0;
  if (m_pPlane) m_pPlane->AlignPlane(1, 1);
}

int CRoute::Pause() { return m_bPause = !m_bPause; }

int CRoute::IsPlayRouteFinished() {
  if (m_nCurrentPoint <= m_nLastPoint) return m_nCurrentPoint <= 0 ? 1 : 0;
  if (!RoundTrip(m_nCurrentRoute)) return 1;
  m_nCurrentPoint = 1;
  return 0;
}

double CRoute::SetSpeed(double minSpeed, double maxSpeed, double speed) {
  const CRouteData* item = Current();
  if (item && item->m_bUseRouteSpeed && !m_bTemporaryRoute) return m_dSpeed;
  if (m_nModeIndex < 0 || m_nModeIndex > kMotionRoute)
    m_dSpeed = 0;
  else if (!std::isnan(speed))  // a NaN would pass the clamp and reach the camera
    // A project may give "Min Speed" above "Max Speed": the speed is held
    // between the two, whichever way round (std::clamp with reversed bounds
    // is undefined).
    m_dSpeed = std::clamp(speed, std::min(minSpeed, maxSpeed), std::max(minSpeed, maxSpeed));
  return m_dSpeed;
}

void CRoute::StopFlight(double& a, double& b, double& c) {
  const CRouteData* item = Current();
  if (!item || !item->m_bUseRouteSpeed || m_bTemporaryRoute) m_dSpeed = a = b = c = 0;
}

double CRoute::GetCurrentPointSpeed() const {
  const CRouteData* item = Current();
  if (item && item->GetType() == CRouteData::kTypePattern && item->m_bUseRouteSpeed) return item->m_dSpeed;
  return m_dSpeed;
}

int CRoute::GetFirstPoint(double& x, double& y, double& height, double& yaw) {
  const CRouteData* selected = GetRouteData(m_nSelectedRoute);
  const CRouteData* current = Current();
  if (!m_bRoutesShown || !selected || selected->GetType() != CRouteData::kTypeWaypoints || selected->IsEmpty() ||
      !current || current->IsEmpty() || m_nModeIndex != kMotionRoute)
    return 0;
  const CRoutePoint& p0 = selected->m_Points[0];
  m_dX = p0.m_dX, m_dY = p0.m_dY, m_dHeight = p0.m_dHeight;
  double pitch = 0;
  m_dYaw = 0;
  if (selected->m_nLastPoint >= 1) Aim(p0, selected->m_Points[1], pitch, m_dYaw);
  x = m_dX, y = m_dY, height = m_dHeight, yaw = m_dYaw;
  return 1;
}

// --- The frame ---

int CRoute::PlayNextPoint(_MPTVIEWPOINT& vp, double& cameraDeltaYaw, double& cameraDeltaPitch, int& jump) {
  const auto output = [&](bool deltas) {
    CutAngle(&m_dYaw);
    CutAngle(&m_dPitch);
    CutAngle(&m_dRoll);
    vp.x = m_dX, vp.height = m_dHeight, vp.y = m_dY;
    vp.yaw = m_dYaw, vp.pitch = m_dPitch, vp.roll = m_dRoll;
    if (deltas) {
      cameraDeltaYaw = m_dCameraDeltaYaw;
      cameraDeltaPitch = m_dCameraDeltaPitch;
    }
  };
  const int kind = m_nModeIndex;
  if (kind >= kMotionCircle && kind <= kMotionArc) {
    const int moved = kind == kMotionCircle      ? CalculateMotionCircle()
                      : kind == kMotionRaceTrack ? CalculateMotionRaceTrack()
                      : kind == kMotionLine      ? CalculateMotionLine()
                                                 : CalculateMotionArc();
    if (moved) {
      output(true);
      return 1;
    }
    Stop();
  } else if (kind == kMotionRoute) {
    if (m_bJump || CalculateMotionRoute()) {
      const CRouteData* item = Current();
      output(item && item->m_bUseRouteCameraOffset);
      jump = m_bJump;
      return 1;
    }
    Stop();
  }
  if (m_bPlaying || m_bTemporaryRoute || m_bJump) return 0;
  m_nModeIndex = kMotionNone;
  if (m_nCurrentRouteType != CRouteData::kTypePattern) m_nCurrentPoint = m_nLastPoint + 1;
  return 0;
}

// --- Waypoint flight ---

void CRoute::ShowWaypointMessage(int w, bool check) {
  tFlight& f = Flight();
  if (!m_pPoints || w < 0 || w > m_nLastPoint) return;
  const int msg = m_pPoints[w].m_nMsg;
  if (msg == -1 || (w == f.lastIndexWithMessage && w != 0)) return;
  f.lastIndexWithMessage = w;
  m_bInterrupt = 0;
  CRouteData* item = Current();
  if (m_pMessages)
    m_pMessages->DisplayMessage(item ? item->m_nInstance : 0, static_cast<unsigned long>(msg),
                           item ? item->GetUniqSerial() : CString());
  if (check && m_bInterrupt) throw "ImmediateTermination";
}

double CRoute::CalcCoefficient() {
  tFlight& f = Flight();
  CRouteData* item = Current();
  const bool relative = item && item->m_bRelativeHeight;
  const bool globe = IsGlobe();
  const auto take = [&](int i) {
    CRoutePoint p = m_pPoints[i];
    if (relative) p.m_dHeight += Ground(p.m_dX, p.m_dY, 1.0, 1, p.m_dHeight);
    return p;
  };
  CRoutePoint p1 = take(m_nCurrentPoint - 1), p2 = take(m_nCurrentPoint);
  const double d12 = PointDistance(p1, p2);
  if (d12 == 0) OvWarningMessage(kWarnZeroSegment);

  // The phantom or neighbour beyond an end: mirror, the neighbour, or a
  // point 1.5 segment lengths towards a far neighbour.
  const auto beyond = [&](const CRoutePoint& near, const CRoutePoint& far, int neighbour) {
    if (neighbour < 0 || neighbour > m_nLastPoint) {
      double pitch = 0, yaw = 0;
      Aim(near, far, pitch, yaw);
      CRoutePoint out = Moved(near, pitch, yaw, -d12);
      for (int a = 0; a < 5; ++a) {
        double other = *Angle(const_cast<CRoutePoint&>(far), a);
        SetAngInRange(*Angle(const_cast<CRoutePoint&>(near), a), other);
        *Angle(out, a) = 2 * *Angle(const_cast<CRoutePoint&>(near), a) - other;
      }
      out.m_dSpeed = 2 * near.m_dSpeed - far.m_dSpeed;
      return out;
    }
    CRoutePoint w = take(neighbour);
    const double d = PointDistance(near, w);
    if (d <= 1.5 * d12) return w;
    double pitch = 0, yaw = 0;
    Aim(near, w, pitch, yaw);
    CRoutePoint out = Moved(near, pitch, yaw, 1.5 * d12);
    if (globe) {
      for (int a = 0; a < 5; ++a) *Angle(out, a) = *Angle(w, a);
      out.m_dSpeed = near.m_dSpeed;
    } else {
      const double k = d > 0 ? d12 / d : 0;
      double wyaw = w.m_dYaw;
      SetAngInRange(near.m_dYaw, wyaw);
      out.m_dYaw = near.m_dYaw + (wyaw - near.m_dYaw) * k;
      out.m_dPitch = near.m_dPitch + (w.m_dPitch - near.m_dPitch) * k;
      out.m_dSpeed = near.m_dSpeed + (w.m_dSpeed - near.m_dSpeed) * k;
      out.m_dRoll = w.m_dRoll;
      out.m_dCameraYaw = w.m_dCameraYaw;
      out.m_dCameraPitch = w.m_dCameraPitch;
    }
    return out;
  };
  CRoutePoint p0 = beyond(p1, p2, m_nCurrentPoint == 1 ? -1 : m_nCurrentPoint - 2);
  CRoutePoint p3 = beyond(p2, p1, m_nCurrentPoint == m_nLastPoint ? m_nLastPoint + 1 : m_nCurrentPoint + 1);

  f.p1 = p1;
  f.p2 = p2;
  LatLong2XYZ(&p0);
  LatLong2XYZ(&p1);
  LatLong2XYZ(&p2);
  LatLong2XYZ(&p3);
  for (int a = 0; a < 5; ++a) {
    SetAngInRange(*Angle(p1, a), *Angle(p0, a));
    SetAngInRange(*Angle(p1, a), *Angle(p2, a));
    SetAngInRange(*Angle(p2, a), *Angle(p3, a));
  }
  const auto channel = [](const CRoutePoint& p, int k) {
    const double v[9] = {p.m_dX, p.m_dHeight, p.m_dY, p.m_dPitch, p.m_dYaw, p.m_dRoll,
                         p.m_dCameraPitch, p.m_dCameraYaw, p.m_dSpeed};
    return v[k];
  };
  for (int k = 0; k < 9; ++k) CalcCRSpline(f.c[k], channel(p0, k), channel(p1, k), channel(p2, k), channel(p3, k));

  m_MidPoints.clear();
  double length = 0;
  for (int i = 0; i < 100; ++i) {
    const double t = i / 100.0;
    double p[3] = {Eval(f.c[kX], t), Eval(f.c[kH], t), Eval(f.c[kY], t)};
    PointToLatLong(p);
    CMidPoint mid;
    mid.x = p[0], mid.height = p[1], mid.y = p[2];
    if (i > 0) {
      const CMidPoint& prev = m_MidPoints.back();
      length += Distance3(prev.x, prev.height, prev.y, mid.x, mid.height, mid.y, 0);
    }
    m_MidPoints.push_back(mid);
  }
  // The stretch from the last sample to the segment's end belongs to its
  // length too: the flight maps the distance flown onto the parameter 0
  // to 1, and without it the camera flies 1 % too fast.
  double end[3] = {Eval(f.c[kX], 1), Eval(f.c[kH], 1), Eval(f.c[kY], 1)};
  PointToLatLong(end);
  const CMidPoint& last = m_MidPoints.back();
  length += Distance3(last.x, last.height, last.y, end[0], end[1], end[2], 0);
  return length;
}

int CRoute::CalculateMotionRoute() {
  tFlight& f = Flight();
  if (!m_bPlaying || m_nLastPoint <= 0 || !m_pPoints) return 0;
  CRouteData* item = Current();
  const bool round = item && item->m_bRoundTrip;
  const auto finish = [&]() {
    if (!(item && item->m_bUseRouteSpeed)) m_dSpeed = 0;
    return 0;
  };
  if (m_nCurrentPoint == m_nLastPoint + 1 && !round) {
    Stop();
    f.lastIndexWithMessage = -1;
    return finish();
  }
  const double dt = g_nCycleCount;
  m_dPlayTime += dt;
  if (m_bSegmentStart) {
    f.lastIndexWithMessage = -1;
    m_dPlayTime = 0;
    m_dPlaySpeedFactor = 1.0;
    m_bSegmentStart = 0;
    f.lastDist = 0;
    f.pauseTime = 0;
    if (m_nCurrentPoint > m_nLastPoint) {
      if (!round) return finish();
      m_nCurrentPoint = 1;
    }
    f.deltaDist = CalcCoefficient();
    // A segment of no length ends at once: the next frame advances.
    if (!(f.deltaDist > 0)) return 1;
    ShowWaypointMessage(m_nCurrentPoint - 1, true);
  } else if (f.pauseTime > 0) {
    f.pauseTime -= dt;
    return 1;
  }
  if (m_nCurrentPoint > m_nLastPoint) {
    if (!round) return finish();
    m_nCurrentPoint = 1;
  }
  if (m_nCurrentPoint < 1) return finish();

  if (f.lastDist >= f.deltaDist) {
    // One frame passes one lap at most: a distance beyond that (a two-point
    // round trip over a segment of a few millimetres goes round millions of
    // times a frame, one of a huge speed for ever) ends at the end of the
    // segment reached.
    for (int passed = 0;; ++passed) {
      if (passed > m_nLastPoint) {
        f.lastDist = f.deltaDist;
        break;
      }
      if (item) AppServices().NotifyObjectAction(item->GetUniqSerial(), 22);
      ++m_nCurrentPoint;
      if (m_nCurrentPoint > m_nLastPoint) {
        if (!round) {
          ShowWaypointMessage(m_nCurrentPoint - 1, true);
          return finish();
        }
        // Wrapped round to the first segment: the next frame starts it over.
        m_nCurrentPoint = 1;
        m_bSegmentStart = 1;
        return 1;
      }
      ShowWaypointMessage(m_nCurrentPoint - 1, true);
      const double previous = f.deltaDist;
      f.lastDist -= previous;
      f.deltaDist = CalcCoefficient();
      if (f.deltaDist == 0) {
        ++m_nCurrentPoint;
        return 1;
      }
      if (f.deltaDist < 0) return 1;
      // Compared with the new segment's length, not the one just left: a
      // distance past the new segment's end would otherwise be flown as a
      // point beyond that end, off the route, for a frame.
      if (!(f.lastDist > f.deltaDist)) break;
    }
  } else if (f.lastDist < 0) {
    while (f.lastDist < 0) {
      if (item) AppServices().NotifyObjectAction(item->GetUniqSerial(), 22);
      if (m_nCurrentPoint == 1) return finish();
      --m_nCurrentPoint;
      ShowWaypointMessage(m_nCurrentPoint - 1, false);
      const double length = CalcCoefficient();
      if (length == 0) {
        ++m_nCurrentPoint;
        return 1;
      }
      // The segment flown now is the earlier one: its length is what the
      // distance along it is measured against, or the point would be taken
      // at the wrong place of the curve.
      f.deltaDist = length;
      f.lastDist += length;
    }
  }

  double t = f.deltaDist > 0 ? f.lastDist / f.deltaDist : 0;
  if (t > 2) t = 1;
  double p[3] = {Eval(f.c[kX], t), Eval(f.c[kH], t), Eval(f.c[kY], t)};
  PointToLatLong(p);
  m_dX = p[0], m_dHeight = p[1], m_dY = p[2];
  m_dYaw = std::clamp(Eval(f.c[kYaw], t), -10000.0, 10000.0);
  m_dPitch = Eval(f.c[kPitch], t);
  m_dRoll = Eval(f.c[kRoll], t);
  m_dCameraDeltaYaw = Eval(f.c[kCamYaw], t);
  m_dCameraDeltaPitch = Eval(f.c[kCamPitch], t);
  const double s = Eval(f.c[kSpeed], t);
  if (std::fabs(s) < 0.1) {
    f.lastDist = f.deltaDist;
    return 1;
  }
  if (item && item->m_bUseRouteSpeed)
    m_dSpeed = s;
  else if (m_dSpeed < 0 && m_dPlaySpeedFactor > 0)
    m_dPlaySpeedFactor = -m_dPlaySpeedFactor;
  f.lastDist += std::fabs(m_dSpeed * dt) * m_dPlaySpeedFactor;
  return 1;
}

// --- Motion patterns ---

int CRoute::SetTemporaryRoute(int on, int followObject) {
  m_bTemporaryRoute = on;
  m_bFollowObject = followObject;
  if (!on) {
    m_nModeIndex = kMotionNone;
    m_bFollowObject = 0;
    m_nTempObjectID = -1;
    if (m_pPlane) {
      m_pPlane->AlignPlaneToCamera(1);
      m_pPlane->AlignPlane(1, 1);
    }
  }
  m_bPlaying = on;
  return on;
}

double CRoute::CalculatePatternDefSpeed(int kind) {
  if (kind == kMotionCircle)
    m_dSpeed = 2 * kPi * m_dRadius / 15;
  else if (kind >= kMotionRaceTrack && kind <= kMotionArc)
    m_dSpeed = 2 * m_dRadius / 15;
  if (m_pPlane) m_dSpeed = std::min(m_dSpeed, m_pPlane->GetMaxSpeed());
  return m_dSpeed;
}

double CRoute::CalculatePatternNewSpeed(int kind, double newRadius) const {
  double speed = m_dSpeed;
  if (kind == kMotionCircle)
    speed = newRadius * 2 * kPi / (m_dRadius * 2 * kPi / m_dSpeed);
  else if (kind >= kMotionRaceTrack && kind <= kMotionArc)
    speed = 2 * newRadius / (2 * m_dRadius / m_dSpeed);
  // A pattern of radius 0 has no lap time to keep (0/0 or x/0): keep the speed.
  return std::isfinite(speed) ? speed : m_dSpeed;
}

unsigned CRoute::SetMotionMode(double x, double y, double cameraX, double cameraY, double cameraHeight, int kind) {
  if (m_nModeIndex == kMotionRoute || (m_nModeIndex == kMotionNone && kind != kMotionRoute)) {
    m_dRefX = x;
    m_dRefY = y;
    m_dRefHeight = Ground(x, y, 10.0, 1, 0);
    m_dX = cameraX, m_dY = cameraY, m_dHeight = cameraHeight;
    m_dRadius = Distance3(m_dRefX, m_dRefHeight, m_dRefY, cameraX, cameraHeight, cameraY, 0);
    double pitch = 0, heading = 0;
    OvLomixGeoAim(cameraX, cameraHeight, cameraY, m_dRefX, m_dRefHeight, m_dRefY, &pitch, &heading, 1);
    m_dCameraDeltaPitch = pitch;
    // The pattern is laid out round the reference, so its heading towards
    // the camera is taken there. The camera's aim, turned about, holds in
    // the camera's frame: on a globe that is turned against the
    // reference's by the arc between them (a degree or more from 100 km),
    // and the pattern would start off to one side of the camera.
    double rise = 0, fromReference = heading - 180;
    if (cameraX != m_dRefX || cameraY != m_dRefY)
      OvLomixGeoAim(m_dRefX, m_dRefHeight, m_dRefY, cameraX, cameraHeight, cameraY, &rise, &fromReference, nullptr);
    m_dPatternHeading = fromReference;
    m_dPatternAngle = std::atan2(cameraHeight - m_dRefHeight, m_dRadius) * kDegrees;
    if (kind == kMotionCircle)
      m_dStartAngle = m_dPatternHeading;
    else if (kind == kMotionRaceTrack || kind == kMotionLine)
      m_dStartAngle = m_dPatternAngle;
    CRouteData* item = Current();
    if (item && item->GetType() == CRouteData::kTypePattern) {
      if (m_bTemporaryRoute)
        CalculatePatternDefSpeed(kind);
      else
        m_dSpeed = item->m_dSpeed;
    } else if (m_bTemporaryRoute) {
      CalculatePatternDefSpeed(kind);
    }
    if (m_bNewRoute && item) {
      item->m_dRefX = x, item->m_dRefY = y;
      item->m_dStartX = cameraX, item->m_dStartY = cameraY, item->m_dElevation = cameraHeight;
      item->m_dSpeed = CalculatePatternDefSpeed(kind);
      item->SetType(CRouteData::kTypePattern);
      item->m_nKind = kind;
      m_nCurrentRouteType = CRouteData::kTypePattern;
      // The route holds its pattern now: it waits no longer (starting it
      // sets the pattern up again from the stored numbers).
      m_bNewRoute = 0;
      StartRoute(static_cast<unsigned>(m_nCurrentRoute));
      m_bMotionSelection = 0;
    }
  }
  m_nModeIndex = kind;
  return static_cast<unsigned>(kind);
}

namespace {
double ViewYaw(const IRouteCamera* camera) { return camera ? camera->GetViewYaw() : 0; }

// The heading at the reference (x, height, y) of the line from it away from
// the camera's view: 180 plus the view yaw, the view's heading carried to the
// reference along the line between them. A pattern is laid out round its
// reference; on a globe the camera's frame is turned against the
// reference's by the arc between them (a degree or more from 100 km), and
// the pattern would start off to one side. On a flat map, or with the
// camera over the reference, the view yaw as it is.
double HeadingAtReference(const IRouteCamera* camera, double x, double height, double y) {
  const double heading = 180 + ViewYaw(camera);
  double place[3] = {0, 0, 0};
  if (!camera || !camera->GetPosition(place)) return heading;
  return heading + OvHeadingTurnAlong(place[0], place[1], place[2], x, height, y);
}
}  // namespace

void CRoute::SetReference(unsigned kind, double x, double heightAboveGround, double y, double radius, double angle) {
  m_dArcDirection = -1.0;
  if (kind == kMotionNone || !m_bTemporaryRoute) return;
  m_dRefX = x;
  m_dRefY = y;
  m_dRefHeight = Ground(x, y, 0, 1, 0) + heightAboveGround;
  m_dRadius = radius;
  m_dCameraDeltaPitch = -angle;
  m_dPatternAngle = angle;
  m_dPatternHeading = HeadingAtReference(m_pPlane, m_dRefX, m_dRefHeight, m_dRefY);
  m_nModeIndex = static_cast<int>(kind);
  CalculatePatternDefSpeed(m_nModeIndex);
  m_bFollowObject = 0;
}

namespace {
// The attach-point kind of the viewpoint an attached camera takes.
constexpr int kAttachViewpoint = 5;

// The reference point of an object: its position and absolute height, or,
// with attachPoint, the point an attachable object gives the camera to aim
// at (its attach point of the viewpoint kind).
bool ObjectReference(CArmy2* army, int id, double& x, double& height, double& y, double* radius,
                     bool attachPoint = false) {
  if (!army || id == -1) return false;
  CSerialNum* found = army->GetObject(static_cast<unsigned long>(id));
  auto* object = dynamic_cast<CMoveable2*>(found);
  if (!object) return false;
  x = object->m_dX;
  y = object->m_dY;
  height = object->GetHeight(3, 0);
  if (auto* attachable = attachPoint ? dynamic_cast<CAttachmentMoveable*>(found) : nullptr) {
    _MPTVIEWPOINT point{};
    attachable->GetAttachPoint(point, kAttachViewpoint);
    x = point.x;
    height = point.height;
    y = point.y;
  }
  if (radius) {
    auto* attachable = dynamic_cast<CAttachmentMoveable*>(found);
    *radius = attachable ? attachable->m_dRadius : 0;
  }
  return true;
}
}  // namespace

int CRoute::SetReference(unsigned kind, unsigned objectId) {
  m_dArcDirection = -1.0;
  if (kind == kMotionNone) return 1;
  if (objectId != static_cast<unsigned>(-1)) m_nTempObjectID = static_cast<int>(objectId);
  if (m_nTempObjectID == -1) return 1;
  double x = 0, height = 0, y = 0, radius = 0;
  if (!ObjectReference(Army(), m_nTempObjectID, x, height, y, &radius)) return 1;
  if (!m_bTemporaryRoute) return 1;
  m_dRefX = x, m_dRefY = y, m_dRefHeight = height;
  m_dRadius = radius;
  m_dCameraDeltaPitch = -50.0;
  m_dPatternAngle = 50.0;
  m_dPatternHeading = HeadingAtReference(m_pPlane, m_dRefX, m_dRefHeight, m_dRefY);
  m_nModeIndex = static_cast<int>(kind);
  CalculatePatternDefSpeed(m_nModeIndex);
  return 0;
}

int CRoute::PatternStart(int kind) {
  tFlight& f = Flight();
  const CRouteData* item = Current();
  const bool counted = !m_bTemporaryRoute && m_bPlaying && item && item->GetType() == CRouteData::kTypePattern;
  if (counted && m_nCurrentRound >= item->m_nRounds) {
    Stop();
    if (kind == kMotionCircle) f.circleCounter = f.circleBoneTime = 0;
    if (kind == kMotionRaceTrack) f.raceCounter = f.raceBoneTime = 0;
    if (kind == kMotionLine) f.lineBoneTime = 0;
    if (kind == kMotionArc) f.arcLastFliped = 0;
    return 0;
  }
  if (m_bTemporaryRoute && m_bFollowObject) {
    double x = 0, height = 0, y = 0;
    if (!ObjectReference(Army(), m_nTempObjectID, x, height, y, nullptr, true)) {
      SetTemporaryRoute(0, 0);
      return 0;
    }
    m_dRefX = x, m_dRefY = y, m_dRefHeight = height;
  }
  return 1;
}

void CRoute::CountRound(double c, int kind) {
  const CRouteData* item = Current();
  if (m_bTemporaryRoute || !m_bPlaying || !item || item->GetType() != CRouteData::kTypePattern) return;
  tFlight& f = Flight();
  int* boneTime = kind == kMotionCircle ? &f.circleBoneTime : kind == kMotionRaceTrack ? &f.raceBoneTime : &f.lineBoneTime;
  int* minus = kind == kMotionCircle ? &f.circleMinus : kind == kMotionRaceTrack ? &f.raceMinus : &f.lineMinus;
  int* counter = kind == kMotionCircle ? &f.circleCounter : kind == kMotionRaceTrack ? &f.raceCounter : nullptr;
  const double d = std::sin(c * kRadians) - std::sin(m_dStartAngle * kRadians);
  if (!*boneTime) {
    *minus = d < 0;
    *boneTime = 1;
    return;
  }
  if ((d < 0) == (*minus != 0)) return;
  *minus = !*minus;
  if (!counter) {
    ++m_nCurrentRound;
    return;
  }
  if (++*counter >= 2) {
    *counter = 0;
    ++m_nCurrentRound;
  }
}

int CRoute::CalculateMotionCircle() {
  if (!PatternStart(kMotionCircle)) return 0;
  CountRound(m_dPatternHeading, kMotionCircle);
  const double dt = g_nCycleCount;
  m_dPatternHeading = NormaliseDegrees(m_dPatternHeading + std::atan2(m_dSpeed * dt, m_dRadius) * kDegrees);
  // On a globe the circle stands in the tangent plane at the reference; on
  // a flat terrain (also one in longitudes and latitudes) it is moved in the
  // terrain's own coordinates, the units its radius was measured in.
  void* system = nullptr;
  if (IsGlobe()) {
    const double base[3] = {m_dRefX, m_dRefHeight, m_dRefY};
    LomixGeoCreateCoordSys(&system, "", "LatLongTangLocal", "", "", base);
  }
  double x = m_dRefX, height = m_dRefHeight, y = m_dRefY, yaw = m_dPatternHeading;
  LomixGeoMove(&x, &height, &y, m_dPatternAngle, &yaw, 0, 0, 0, m_dRadius, system);
  LomixGeoReleaseCoordSys(system);
  m_dX = x, m_dHeight = height, m_dY = y;
  double pitch = 0, heading = 0;
  OvLomixGeoAim(m_dX, m_dHeight, m_dY, m_dRefX, m_dRefHeight, m_dRefY, &pitch, &heading, 1);
  m_dCameraDeltaPitch = pitch;
  m_dYaw = heading - 90;
  m_dCameraDeltaYaw = 90;
  m_dPitch = m_dRoll = 0;
  return 1;
}

int CRoute::LineOrRaceTrack(double width) {
  const double dt = g_nCycleCount;
  m_dPatternAngle = NormaliseDegrees(m_dPatternAngle + std::atan2(m_dSpeed * dt, m_dRadius) * kDegrees);
  const double a = width * m_dRadius * CUnits::DSIN(m_dPatternAngle);
  const double b = m_dRadius * CUnits::DCOS(m_dPatternAngle);
  const double h = m_dPatternHeading;
  const double u = a * CUnits::DCOS(h) + b * CUnits::DSIN(h);
  const double v = b * CUnits::DCOS(h) - a * CUnits::DSIN(h);
  const double px = m_dSpeed == 0 ? 0 : m_dX, py = m_dSpeed == 0 ? 0 : m_dY;
  double x = m_dRefX, height = m_dHeight, y = m_dRefY;
  LomixGeoMove(&x, &height, &y, 0, nullptr, 0, -u, 0, -v);
  m_dX = x, m_dY = y;
  CRoutePoint from, to;
  from.m_dX = px, from.m_dY = py, to.m_dX = m_dX, to.m_dY = m_dY;
  double pitch = 0;
  Aim(from, to, pitch, m_dYaw);
  m_dPitch = m_dRoll = 0;
  double heading = 0;
  OvLomixGeoAim(m_dX, m_dHeight, m_dY, m_dRefX, m_dRefHeight, m_dRefY, &m_dCameraDeltaPitch, &heading, 1);
  m_dCameraDeltaYaw = heading - m_dYaw;
  return 1;
}

int CRoute::CalculateMotionRaceTrack() {
  if (!PatternStart(kMotionRaceTrack)) return 0;
  CountRound(m_dPatternAngle, kMotionRaceTrack);
  return LineOrRaceTrack(0.5);
}

int CRoute::CalculateMotionLine() {
  if (!PatternStart(kMotionLine)) return 0;
  CountRound(m_dPatternAngle, kMotionLine);
  return LineOrRaceTrack(0.1);
}

int CRoute::CalculateMotionArc() {
  if (!PatternStart(kMotionArc)) return 0;
  tFlight& f = Flight();
  const double dt = g_nCycleCount;
  const double k = m_dSpeed * f.arcSpeedFactor;
  const double s = std::pow(m_dRadius, -0.4);
  // Radius 0 gives an infinite s (times a speed of 0: NaN), a negative radius
  // a NaN s: such an arc has no extent and does not turn.
  const double d = std::isnan(s * k) ? 0.0 : std::clamp(s * k, -60.0, 60.0);
  m_dPatternAngle = NormaliseDegrees(m_dPatternAngle + d * m_dArcDirection * dt);
  m_dHeight = m_dRefHeight + m_dRadius * CUnits::DSIN(m_dPatternAngle);
  double x = m_dRefX, height = m_dHeight, y = m_dRefY, yaw = m_dPatternHeading;
  LomixGeoMove(&x, &height, &y, 0, &yaw, 0, 0, 0, m_dRadius * CUnits::DCOS(m_dPatternAngle));
  m_dX = x, m_dY = y;
  const double g = Ground(m_dX, m_dY, 1, 0, 0);
  double factor = m_dRadius != 0 ? (m_dHeight - g) / m_dRadius : 1.0;
  factor = std::sqrt(std::max(factor, 0.1));
  double scale = 1;
  if (m_pPlane) scale = m_pPlane->GetSpeedScale();
  factor *= std::max(1 / std::max(scale, 1.0), 0.01);
  f.arcSpeedFactor = factor;
  const double minAltitude = m_pPlane ? m_pPlane->GetMinAltitude() : 0;
  if (m_dHeight < g + minAltitude) {
    if (!f.arcLastFliped) {
      m_dArcDirection = -m_dArcDirection;
      f.arcLastFliped = 1;
      ++m_nCurrentRound;
    }
    m_dHeight = g + minAltitude;
  } else {
    f.arcLastFliped = 0;
  }
  const double dist = GroundDistance(m_dX, m_dY, m_dRefX, m_dRefY);
  const double shift = m_dRadius != 0 ? 150 * (1 - dist / m_dRadius) : 1;
  double sx = m_dX, sh = m_dHeight, sy = m_dY;
  LomixGeoMove(&sx, &sh, &sy, 0, nullptr, 0, shift * m_dArcDirection, 0, shift * m_dArcDirection);
  m_dX = sx, m_dY = sy;
  m_dCameraDeltaYaw = m_dCameraDeltaPitch = 0;
  OvLomixGeoAim(m_dX, m_dHeight, m_dY, m_dRefX, m_dRefHeight, m_dRefY, &m_dPitch, &m_dYaw, 1);
  m_dRoll = 0;
  return 1;
}
