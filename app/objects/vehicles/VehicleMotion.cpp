// The per-frame motion of vehicles: waypoint following with speed, turn,
// climb and bank rules, the terrain's slope for ground vehicles, and the
// stepping of ground communication vehicles along their timed points.
#include <algorithm>
#include <cmath>

#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/vehicles/Vehicle3.h"

namespace {

constexpr double kRadToDeg = 57.29578778556;
constexpr double kClimbRate = 100.0;
constexpr double kTerrainRate = 10.0;
constexpr double kTerrainLimit = 30.0;
constexpr int kArrivalAction = 22;

double Ground(double x, double y) {
  double height = 0;
  return ViewServices().GetGroundHeight(x, y, &height) ? height : 0.0;
}

double GroundDistance(double x1, double y1, double x2, double y2) { return Distance3(x1, 0, y1, x2, 0, y2, 0); }

// A height above the ground at (x, y) made absolute, and back, through the
// engine's terrain height (unchanged where the engine has none).
double ToAbsolute(double x, double y, double height) {
  OvConvertHeight(1, x, y, &height, 0);
  return height;
}
double ToAboveGround(double x, double y, double height) {
  OvConvertHeight(0, x, y, &height, 0);
  return height;
}

// +1 when the terrain's axis grows from its first corner to its second.
void AxisSigns(double* sx, double* sy) {
  const _MPTGEOCOORD extent = ViewServices().GetTerrainExtent();
  *sx = extent.x2 >= extent.x1 ? 1.0 : -1.0;
  *sy = extent.y2 >= extent.y1 ? 1.0 : -1.0;
}

}  // namespace

double CVehicle3::FrameDuration() { return ViewServices().GetFrameDuration(); }

double CVehicle3::AbsolutePointHeight(int i) const {
  return m_nHeightType == kHeightAbsolute ? m_arrHeight[i] : ToAbsolute(m_arrX[i], m_arrY[i], m_arrHeight[i]);
}

double CVehicle3::AbsoluteHeight() const {
  return m_nHeightType == kHeightAbsolute ? m_dAbsHeight : ToAbsolute(m_dX, m_dY, m_dHeight);
}

void CVehicle3::SetDestination(int i) {
  m_dDestX = m_arrX[i];
  m_dDestY = m_arrY[i];
  m_dDestHeight = m_arrHeight[i];
  m_dDestSpeed = m_arrSpeed[i];
}

double CVehicle3::DestinationAbsoluteHeight() const {
  return m_nHeightType == kHeightAbsolute ? m_dDestHeight : ToAbsolute(m_dDestX, m_dDestY, m_dDestHeight);
}

int CVehicle3::Move() {
  if (m_bAttached) {
    CArmy2* store = dynamic_cast<CArmy2*>(ObjectStore());
    CMoveable2* parent = store ? store->GetObject(m_nAttachedObjectID) : nullptr;
    if (!parent) return 1;
    RecalculateAttachPosition(parent);
  } else if (m_bCommObject) {
    if (m_nMotionStyle != kMotionGround) return 1;
    SetNextFileObjectPoint();
  } else if (!m_bPathEnded) {
    if (!FollowWaypoints()) return 1;
  }
  SetPosition(m_dX, m_dY, GetHeight(kHeightOwn), m_dYaw, m_dPitch, m_dRoll);
  return 1;
}

bool CVehicle3::FollowWaypoints() {
  const double dt = FrameDuration();
  if (m_nTargetPoint == -1) {
    if (m_nPointCount < 2) return false;
    m_dX = m_arrX[0];
    m_dY = m_arrY[0];
    m_dRoll = 0;
    if (m_nMotionStyle != kMotionGround) {
      const double absolute = AbsolutePointHeight(0);
      if (m_nHeightType == kHeightAbsolute) {
        m_dAbsHeight = absolute;
      } else {
        m_dAbsHeight = absolute;
        m_dHeight = std::max(0.0, ToAboveGround(m_dX, m_dY, absolute));
      }
    } else {
      m_dHeight = m_arrHeight[0];
      m_dPitch = 0;
      double sx = 1, sy = 1;
      AxisSigns(&sx, &sy);
      m_dYaw = std::atan2(sx * (m_arrX[0] - m_arrX[1]), sy * (m_arrY[0] - m_arrY[1])) * kRadToDeg;
    }
    m_nTargetPoint = 1;
    m_dPrevDistance = kNewDestinationDistance;
    m_bApproaching = 0;
  }
  const int t = m_nTargetPoint;
  SetDestination(t);
  SetSpeed(dt);
  SetDirection(dt);
  SetLocation(dt, AbsoluteHeight());
  // A ground vehicle's height rule and its arrival test both ask how far the
  // destination lies on the ground: one distance serves the two.
  const double toDestination =
      m_nMotionStyle == kMotionGround ? GroundDistance(m_dX, m_dY, m_dDestX, m_dDestY) : 0.0;
  SetAirHeight(toDestination);
  if (InTargetPoint(dt, toDestination)) {
    OnArrival();
    // A one-way path ends here: the vehicle stays at its last waypoint and
    // keeps the speed it arrived with; only a helicopter that goes on to a
    // next waypoint stops at this one.
    if (!m_bRoundTrip && t + 1 >= m_nPointCount) {
      m_bPathEnded = 1;
      return false;
    }
    m_nTargetPoint = m_bRoundTrip ? (t + 1) % m_nPointCount : t + 1;
    if (m_nMotionStyle == kMotionHelicopter) m_dSpeed = 0;
    m_dPrevDistance = kNewDestinationDistance;
    m_bApproaching = 0;
    SetDestination(m_nTargetPoint);
    InTargetPoint(dt);
  }
  // A ground vehicle's pitch comes from the terrain alone.
  if (m_nMotionStyle != kMotionGround) SetAirPitch(dt);
  if (m_nMotionStyle == kMotionAirplane || m_nMotionStyle == kMotionHelicopter) SetAirRoll(dt);
  if (m_nMotionStyle == kMotionHelicopter) m_dPitch = -15;
  if (m_nMotionStyle == kMotionHover) m_dPitch = 0;
  if (m_nMotionStyle == kMotionGround) {
    double pitchProbe = 10, rollProbe = 5;
    if (m_nObjectType == kLookModel && m_Model.GetInstance()) {
      _LomixVec min{0, 0, 0}, max{0, 0, 0};
      GetMinMaxBox(min, max);
      const double a[3] = {min.x, 0, 0}, b[3] = {max.x, 0, 0}, c[3] = {0, 0, min.z}, d[3] = {0, 0, max.z};
      pitchProbe = Distance3(a[0], a[1], a[2], b[0], b[1], b[2], 0);
      rollProbe = Distance3(c[0], c[1], c[2], d[0], d[1], d[2], 0);
    }
    SetGroundPitch(pitchProbe, dt);
    SetGroundRoll(rollProbe, dt);
  }
  return true;
}

void CVehicle3::OnArrival() { AppServices().NotifyObjectAction(GetUniqSerial(), kArrivalAction); }

void CVehicle3::SetSpeed(double dt) {
  const double step = m_dAcceleration * dt;
  if (m_dSpeed < m_dDestSpeed)
    m_dSpeed = std::min(m_dDestSpeed, m_dSpeed + step);
  else if (m_dSpeed > m_dDestSpeed)
    m_dSpeed = std::max(m_dDestSpeed, m_dSpeed - step);
}

void CVehicle3::SetDirection(double dt) {
  // The heading between two places does not depend on their heights (only
  // the aim's pitch does, which the turn does not use): the aim goes from
  // ground to ground without converting the destination's height.
  double pitch = 0, yaw = 0;
  OvLomixGeoAim(m_dX, 0, m_dY, m_dDestX, 0, m_dDestY, &pitch, &yaw, 0);
  m_dDestYaw = yaw;
  if (m_dYaw < 0) m_dYaw += 360;
  if (m_dDestYaw < 0) m_dDestYaw += 360;
  const auto decreasing = [](double d) { return d > 180 || (d > -180 && d < 0); };
  double d = m_dDestYaw - m_dYaw;
  if (std::fabs(d) < 1) {
    m_nTurnState = 0;
    return;
  }
  const double step = m_dTurnRate * dt;
  if (decreasing(d)) {
    m_dYaw -= step;
    if (m_dYaw < 0) m_dYaw += 360;
    m_nTurnState = 2;
    d = m_dDestYaw - m_dYaw;
    if (!decreasing(d)) m_dYaw = m_dDestYaw;
  } else {
    m_dYaw += step;
    if (m_dYaw > 360) m_dYaw -= 360;
    m_nTurnState = 1;
    d = m_dDestYaw - m_dYaw;
    if (!((d >= 0 && d <= 180) || d <= -180)) m_dYaw = m_dDestYaw;
  }
}

void CVehicle3::SetLocation(double dt, double own) {
  double x = m_dX, height = own, y = m_dY, yaw = m_dYaw;
  OvLomixGeoMove(&x, &height, &y, 0, &yaw, 0, 0, 0, m_dSpeed * dt, 0);
  m_dX = x;
  m_dY = y;
  m_dYaw = yaw;
}

void CVehicle3::SetAirHeight(double toDestination) {
  const int t = m_nTargetPoint;
  const int j = t == 0 ? m_nPointCount - 1 : t - 1;
  if (m_nMotionStyle == kMotionGround) {
    // The height follows the straight line between the two waypoints'
    // heights by the share of the leg still to go, and that line goes on
    // beyond the previous waypoint: a vehicle behind it (turning towards
    // the leg) takes the line's height there, never below the ground. Two
    // waypoints at one place: the vehicle takes the destination's height
    // rather than 0/0. Waypoints of one height need no leg length: any
    // fraction of no difference is none.
    const double ht = m_arrHeight[t], hj = m_arrHeight[j];
    double f = 0;
    if (ht != hj) {
      const double legGround = GroundDistance(m_arrX[j], m_arrY[j], m_dDestX, m_dDestY);
      if (legGround > 0) f = toDestination / legGround;
    }
    m_dHeight = std::max(0.0, ht - (ht - hj) * f);
    return;
  }
  const double legGround = GroundDistance(m_arrX[j], m_arrY[j], m_dDestX, m_dDestY);
  const double from = AbsolutePointHeight(j);
  const double to = DestinationAbsoluteHeight();
  double absolute = to;
  // Waypoints that share their ground position would give an elevation of
  // 90 degrees; the vehicle then takes the destination's height.
  if (legGround > 0) {
    double elevation = 0, yaw = 0;
    OvLomixGeoAim(m_arrX[j], from, m_arrY[j], m_dDestX, to, m_dDestY, &elevation, &yaw, 0);
    // The height climbs or sinks with the ground distance from the previous
    // waypoint, along the leg's slope, also past the destination before the
    // arrival is seen (at most one frame's way).
    const double flown = GroundDistance(m_dX, m_dY, m_arrX[j], m_arrY[j]);
    absolute = from + std::tan(elevation / kRadToDeg) * flown;
    if (!std::isfinite(absolute)) absolute = to;
  }
  m_dAbsHeight = absolute;
  if (m_nHeightType != kHeightAbsolute) m_dHeight = std::max(0.0, ToAboveGround(m_dX, m_dY, absolute));
}

int CVehicle3::InTargetPoint(double dt) {
  return InTargetPoint(dt, m_nMotionStyle == kMotionGround ? GroundDistance(m_dX, m_dY, m_dDestX, m_dDestY) : 0.0);
}

int CVehicle3::InTargetPoint(double dt, double toDestination) {
  int reached = 0;
  double d = 0;
  if (m_nMotionStyle == kMotionGround) {
    d = toDestination;
    double x = m_dX, height = 0, y = m_dY, yaw = 0;
    const double probe = 2 * m_dSpeed * dt;
    OvLomixGeoMove(&x, &height, &y, 0, &yaw, 0, probe, 0, probe, 0);
    const bool inside = std::fabs(x - m_dX) >= std::fabs(m_dX - m_dDestX) &&
                        std::fabs(y - m_dY) >= std::fabs(m_dY - m_dDestY);
    reached = inside || (m_bApproaching && d > m_dPrevDistance);
  } else {
    const double own = AbsoluteHeight();
    d = Distance3(m_dX, own, m_dY, m_dDestX, DestinationAbsoluteHeight(), m_dDestY, 0);
    int j = (m_nTargetPoint - 1) % m_nPointCount;
    if (j < 0) j = m_nPointCount - 1;
    const double e = Distance3(m_arrX[j], AbsolutePointHeight(j), m_arrY[j], m_dX, own, m_dY, 0);
    reached = m_dSpeed * dt > d || (m_bApproaching && d > m_dPrevDistance && d < e);
  }
  if (!reached && d < m_dPrevDistance) m_bApproaching = 1;
  m_dPrevDistance = d;
  return reached;
}

void CVehicle3::SetAirPitch(double dt) {
  double elevation = 0, yaw = 0;
  OvLomixGeoAim(m_dX, AbsoluteHeight(), m_dY, m_dDestX, DestinationAbsoluteHeight(), m_dDestY, &elevation, &yaw, 0);
  const double moved = m_dPitch - elevation >= 0 ? m_dPitch - kClimbRate * dt : m_dPitch + kClimbRate * dt;
  m_dPitch = std::fabs(moved - elevation) > std::fabs(m_dPitch - elevation) ? elevation : moved;
}

void CVehicle3::SetAirRoll(double dt) {
  const double step = m_dRollRate * dt;
  if (m_nTurnState == 1) {
    m_dRoll = std::min(m_dMaxRoll, m_dRoll + step);
  } else if (m_nTurnState == 2) {
    m_dRoll = std::max(-m_dMaxRoll, m_dRoll - step);
  } else {
    if (m_dRoll > 0) m_dRoll = std::max(0.0, m_dRoll - step);
    if (m_dRoll < 0) m_dRoll = std::min(0.0, m_dRoll + step);
  }
}

double CVehicle3::SlopeAngle(double sideways, double forward) const {
  double xf = m_dX, hf = 0, yf = m_dY, yawf = m_dYaw;
  OvLomixGeoMove(&xf, &hf, &yf, m_dPitch, &yawf, 0, sideways, 0, forward, 0);
  double xb = m_dX, hb = 0, yb = m_dY, yawb = m_dYaw;
  OvLomixGeoMove(&xb, &hb, &yb, m_dPitch, &yawb, 0, -sideways, 0, -forward, 0);
  const double difference = Ground(xf, yf) - Ground(xb, yb);
  if (std::fabs(difference) < 0.1) return 0;
  return std::atan2(difference, 2 * std::fabs(sideways + forward)) * kRadToDeg;
}

namespace {
double TowardClamped(double value, double target, double step) {
  const double moved = std::max(value - step, std::min(value + step, target));
  return std::max(-kTerrainLimit, std::min(kTerrainLimit, moved));
}
}  // namespace

void CVehicle3::SetGroundPitch(double distance, double dt) {
  m_dPitch = TowardClamped(m_dPitch, SlopeAngle(0, distance), kTerrainRate * dt);
}

void CVehicle3::SetGroundRoll(double distance, double dt) {
  m_dRoll = TowardClamped(m_dRoll, SlopeAngle(distance, 0), kTerrainRate * dt);
}

void CVehicle3::SetNextFileObjectPoint() {
  const double dt = FrameDuration();
  if (m_nTargetPoint == -1) {
    if (m_nPointCount < 3) return;
    double sx = 1, sy = 1;
    AxisSigns(&sx, &sy);
    m_dX = m_arrX[0];
    m_dY = m_arrY[0];
    m_dHeight = m_arrHeight[0];
    m_dYaw = std::atan2(sx * (m_arrX[0] - m_arrX[1]), sy * (m_arrY[0] - m_arrY[1])) * kRadToDeg;
    m_dPitch = m_dRoll = 0;
    m_dPrevDistance = kNewDestinationDistance;
    m_bApproaching = 0;
    m_nTargetPoint = 1;
    const double span = m_arrTime[1] - m_arrTime[0];
    m_dSpeed = span != 0 ? GroundDistance(m_arrX[0], m_arrY[0], m_arrX[1], m_arrY[1]) / span : 0;
    return;
  }
  if (m_nTargetPoint >= m_nPointCount) {
    m_nTargetPoint = -1;
    m_nPointCount = 0;
    m_dSpeed = 0;
    return;
  }
  int t = m_nTargetPoint;
  m_dDestX = m_arrX[t];
  m_dDestY = m_arrY[t];
  // Kept above the ground, the vehicle's own height type, as every reader
  // of it expects: the ground under the vehicle added here would be added
  // again when the turn makes the destination absolute.
  m_dDestHeight = m_arrHeight[t];
  m_dDestSpeed = m_dSpeed;
  if (InTargetPoint(dt)) {
    if (t < m_nPointCount - 1) {
      t = ++m_nTargetPoint;
      const double span = m_arrTime[t] - m_arrTime[t - 1];
      if (span != 0) {
        m_dSpeed = t == m_nPointCount - 2 ? GroundDistance(m_arrX[t], m_arrY[t], m_dX, m_dY) / span
                                          : GroundDistance(m_arrX[t], m_arrY[t], m_arrX[t - 1], m_arrY[t - 1]) / span;
      } else {
        m_dSpeed = 0;
      }
      m_dPrevDistance = kNewDestinationDistance;
      m_bApproaching = 0;
      m_dDestX = m_arrX[t];
      m_dDestY = m_arrY[t];
      m_dDestHeight = m_arrHeight[t];
      m_dDestSpeed = m_dSpeed;
      InTargetPoint(dt);
      m_dLastPointDistance = m_dPrevDistance;
    } else {
      const double d = GroundDistance(m_arrX[t], m_arrY[t], m_dX, m_dY);
      if (d > m_dLastPointDistance && m_nLastPointIndex == t) m_dSpeed = 0;
      m_dLastPointDistance = d;
    }
    m_nLastPointIndex = t;
  }
  SetDirection(dt);
  SetLocation(dt, AbsoluteHeight());
  SetGroundPitch(10, dt);
  SetGroundRoll(5, dt);
}
