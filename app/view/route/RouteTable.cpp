// The second segment flight: a cubic Hermite curve per segment whose end
// tangents are one second of each waypoint's own flight, a table from the
// distance along the segment to the curve parameter and the speed, a
// play-speed factor, and pauses at repeated waypoints.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/base/geometry/Geometry.h"
#include "app/base/units/Units.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "engine/api/geo/LomixGeo.h"

namespace {
// The cubic a t^3 + b t^2 + c t + d.
double Cubic(const double* c, double t) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; }
}  // namespace

// Works on the segment that ends at m_nCurrentPoint, which must be at least 1 because the point
// before it is read unchecked. The ground height is added to copies, so p0 and p1 receive adjusted
// heights while the stored waypoints stay as they are.
int CRoute::CalcCoefficient(double* x, double* height, double* y, CRoutePoint& p0, CRoutePoint& p1, int samples) {
  m_MidPoints.clear();
  const CRouteData* item = Current();
  CRoutePoint a = m_pPoints[m_nCurrentPoint - 1], b = m_pPoints[m_nCurrentPoint];
  if (item && item->m_bRelativeHeight) {
    a.m_dHeight += Ground(a.m_dX, a.m_dY, 1, 1, a.m_dHeight);
    b.m_dHeight += Ground(b.m_dX, b.m_dY, 1, 1, b.m_dHeight);
  }
  p0 = a;
  p1 = b;
  const auto tangentEnd = [](const CRoutePoint& p) {
    double q[3] = {p.m_dX, p.m_dHeight, p.m_dY};
    double yaw = p.m_dYaw;
    LomixGeoMove(&q[0], &q[1], &q[2], p.m_dPitch, &yaw, 0, 0, 0, p.m_dSpeed);
    return std::vector<double>{q[0], q[1], q[2]};
  };
  std::vector<double> ta = tangentEnd(a), tb = tangentEnd(b);
  double pa[3] = {a.m_dX, a.m_dHeight, a.m_dY}, pb[3] = {b.m_dX, b.m_dHeight, b.m_dY};
  // All four points must be metric before the subtraction below, since the tangents are
  // differences of positions.
  PointToMetric(pa);
  PointToMetric(pb);
  PointToMetric(ta.data());
  PointToMetric(tb.data());
  double* out[3] = {x, height, y};
  for (int k = 0; k < 3; ++k) {
    const double t0 = ta[static_cast<std::size_t>(k)] - pa[k], t1 = tb[static_cast<std::size_t>(k)] - pb[k];
    // Coefficients run from the highest power down, as Cubic reads them. At t = 0 the curve gives
    // pa; at t = 1 the four sum to pb and the slope is t1.
    out[k][0] = 2 * pa[k] - 2 * pb[k] + t0 + t1;
    out[k][1] = -3 * pa[k] + 3 * pb[k] - 2 * t0 - t1;
    out[k][2] = t0;
    out[k][3] = pa[k];
  }
  BuildTable(x, height, y);
  if (samples) {
    double dyaw = b.m_dCameraYaw - a.m_dCameraYaw;
    dyaw = GetDeltaCircle(0, dyaw);
    double dpitch = GetDeltaCircle(0, b.m_dCameraPitch - a.m_dCameraPitch);
    // The samples stop at t = 34/35, so the end waypoint itself is not in m_MidPoints.
    for (int i = 0; i < 35; ++i) {
      const double t = i / 35.0;
      double p[3] = {Cubic(x, t), Cubic(height, t), Cubic(y, t)};
      PointToLatLong(p);
      CMidPoint mid;
      mid.x = p[0], mid.height = p[1], mid.y = p[2];
      mid.cameraYaw = a.m_dCameraYaw + dyaw * t;
      mid.cameraPitch = a.m_dCameraPitch + dpitch * t;
      m_MidPoints.push_back(mid);
    }
  }
  return 1;
}

// Row r describes t = r / 100: column 0 sums the straight chords up to there, column 1 holds the
// speed. Rows must be filled in ascending order, as each adds to the one before.
void CRoute::BuildTable(const double* x, const double* height, const double* y) {
  const double s0 = m_pPoints[m_nCurrentPoint - 1].m_dSpeed, s1 = m_pPoints[m_nCurrentPoint].m_dSpeed;
  double prev[3] = {};
  for (int i = 0; i < kTableRows; ++i) {
    const double t = i / 100.0;
    double p[3] = {Cubic(x, t), Cubic(height, t), Cubic(y, t)};
    PointToLatLong(p);
    if (i == 0) {
      m_DistanceTable[0][0] = 0;
      m_DistanceTable[0][1] = s0;
    } else {
      // The small addend guards the truncation: 0.29 * 100 comes out just below 29 and would
      // otherwise land in row 28.
      const int r = std::clamp(static_cast<int>(t * 100 + 0.0000001), 1, kTableRows - 1);
      m_DistanceTable[r][0] =
          m_DistanceTable[r - 1][0] + Distance3(prev[0], prev[1], prev[2], p[0], p[1], p[2], 0);
      m_DistanceTable[r][1] = std::fabs(s0 + (s1 - s0) * t);
    }
    prev[0] = p[0], prev[1] = p[1], prev[2] = p[2];
  }
}

// Returns 0 with t and speed set, or 1 past the table's end and -1 before its start, leaving both
// untouched. The search runs only in the direction of play from startT's row.
int CRoute::ConvertDistanceToSplineParameter(double dist, double startT, double& t, double& speed) const {
  int r = std::clamp(static_cast<int>(startT * 100), 0, kTableRows - 1);
  const auto interpolate = [&](int q, int next) {
    const double span = m_DistanceTable[next][0] - m_DistanceTable[q][0];
    // Rows with equal distances would divide by zero, so the lower row is taken. With rows 4 and 5
    // at 80 and 100, a dist of 85 gives f = 0.25 and t = 0.0425.
    const double f = span != 0 ? (dist - m_DistanceTable[q][0]) / span : 0;
    t = (q + f) / 100;
    speed = m_DistanceTable[q][1] + f * (m_DistanceTable[next][1] - m_DistanceTable[q][1]);
  };
  if (m_dPlaySpeedFactor >= 0) {
    while (r < kTableRows && !(m_DistanceTable[r][0] > dist)) ++r;
    if (r >= kTableRows) return 1;
    if (r == 0) {
      t = 0;
      speed = m_DistanceTable[0][1];
      return 0;
    }
    interpolate(r - 1, r);
    return 0;
  }
  if (dist < 0) return -1;
  while (r > 0 && !(m_DistanceTable[r][0] < dist)) --r;
  // A dist of exactly 0 also ends here, because no row lies below it.
  if (r == 0) return -1;
  if (r == kTableRows - 1) {
    // The table ends at row 99: nothing lies beyond it to interpolate with.
    t = 0.99;
    speed = m_DistanceTable[r][1];
    return 0;
  }
  interpolate(r, r + 1);
  return 0;
}

// Moves m_nCurrentPoint past repeated waypoints and sums their times. If points 3 and 4 repeat
// point 2 with times 5 and 10, starting at 3 gives pause 15 and current point 5.
int CRoute::CheckPauseTime(double& pause, int backward) {
  pause = 0;
  const bool round = RoundTrip(m_nCurrentRoute) != 0;
  // Every waypoint may repeat the one before it: after one pass over the
  // route the search gives up instead of stepping round for ever.
  for (int steps = 0; steps <= m_nLastPoint + 1; ++steps) {
    if (m_nCurrentPoint > m_nLastPoint && round) m_nCurrentPoint = 1;
    if (m_nCurrentPoint > m_nLastPoint || m_nCurrentPoint < 1 || !m_pPoints) {
      pause = 0;
      return 0;
    }
    const CRoutePoint& p = m_pPoints[m_nCurrentPoint];
    const CRoutePoint& before = m_pPoints[m_nCurrentPoint - 1];
    if (p.m_dX != before.m_dX || p.m_dY != before.m_dY) {
      // The waypoints stay skipped, but the wait counts only in forward play at normal speed.
      if (backward || m_dPlaySpeedFactor != 1.0) pause = 0;
      return 1;
    }
    pause += p.m_dTimeFromPrev;
    m_nCurrentPoint += backward ? -1 : 1;
  }
  pause = 0;
  return 0;
}

void CRoute::SetRouteSpeed() {
  if (!m_pPoints || m_nCurrentPoint < 1 || m_nCurrentPoint > m_nLastPoint) return;
  const CRoutePoint& p = m_pPoints[m_nCurrentPoint - 1];
  const double s = p.m_dSpeed, a = p.m_dSpeedAccel, dt = g_nCycleCount;
  if (s > m_dSpeed)
    m_dSpeed = std::min(s, m_dSpeed + a * dt);
  else if (s < m_dSpeed)
    m_dSpeed = std::max(s, m_dSpeed - a * dt);
  m_dSpeed *= CUnits::DCOS(m_dPitch);
}

// The sign of limit sets the direction and its size the cap; each call grows the factor by 1.2.
// From 1, a limit of 4 gives 1.2, then 1.44; a limit of -4 then gives -1.728.
int CRoute::SetPlaySpeedFactor(int limit) {
  if (limit == 0) {
    m_dPlaySpeedFactor = 1.0;
    return 0;
  }
  const double f = std::fabs(m_dPlaySpeedFactor) * 1.2;
  m_dPlaySpeedFactor = limit > 0 ? std::min(f, static_cast<double>(limit)) : std::max(-f, static_cast<double>(limit));
  return limit;
}

// The floor of 100 holds up to 105 above ground; at 505 the result is 420.
double CRoute::SpeedAtHeight(double x, double height, double y) const {
  return std::max(100.0, (height - Ground(x, y, 0, 1, 0) + 20) * 0.8);
}
