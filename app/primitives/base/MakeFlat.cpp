#include "app/primitives/base/MakeFlat.h"

#include <cmath>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/geometry/Geometry.h"
#include "app/primitives/base/SignedDist.h"

namespace {

// The accuracy the conversions ask the terrain height with.
constexpr int kAccurate = 2;
// The residue (metres) below which an offset counts as exact, and the most
// refinements made for one vertex.
constexpr double kOffsetResidue = 1e-7;
constexpr int kMaxRefinements = 8;

// The pivot frame moved by offsets, as the conversion back to world points
// moves it: the world point's x and y.
void Move(double px, double ph, double py, double east, double north, double& x, double& y) {
  double h = ph;
  x = px;
  y = py;
  Lx().GeoMove(&x, &h, &y, 0, nullptr, 0, east, 0, north, nullptr);
}

// The east and north offsets of the world point (vx, vy) from the pivot:
// first the signed distances along the pivot's parallel and meridian; on a
// globe these are not quite what moving the pivot frame by them undoes (the
// frame moves north along the meridian, then east along a great circle), so
// the offsets are refined until moving the frame by them lands on the point.
// On a projected terrain the first estimate is exact.
void Offsets(double px, double ph, double py, double vx, double vy, double& east, double& north) {
  east = SignedDist(vx, py, px, py);
  north = SignedDist(px, vy, px, py);
  for (int i = 0; i < kMaxRefinements; ++i) {
    double x = 0, y = 0;
    Move(px, ph, py, east, north, x, y);
    const double de = SignedDist(vx, y, x, y);
    const double dn = SignedDist(x, vy, x, y);
    if (!(std::fabs(de) > kOffsetResidue || std::fabs(dn) > kOffsetResidue)) return;
    east += de;
    north += dn;
  }
}

}  // namespace

void CPrimitive2MakeFlat::CalcBasePivot(const double* v, int n) {
  // An empty list has no mean: the previous pivot stays rather than a NaN
  // reaching the engine.
  if (n <= 0) return;
  double sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    sx += v[3 * i];
    sy += v[3 * i + 2];
  }
  m_dPivotX = sx / n;
  m_dPivotY = sy / n;
}

void CPrimitive2MakeFlat::MakeCoordinatesRealtiveToPivot(double* v, int n, double& x, double& height, double& y,
                                                         _CONVERT_HEIGHT_ mode) {
  m_dPivotHeight = height;
  CalcBasePivot(v, n);
  double absolutePivot = m_dPivotHeight;
  if (mode == kHeightsRelative || mode == kHeightsAbsolute)
    OvConvertHeight(1, m_dPivotX, m_dPivotY, &absolutePivot, kAccurate);
  for (int i = 0; i < n; ++i) {
    double* p = v + 3 * i;
    switch (mode) {
      case kHeightsFlat:
        p[1] = 0;
        break;
      case kHeightsRelative:
        OvConvertHeight(1, p[0], p[2], &p[1], kAccurate);
        p[1] -= absolutePivot;
        break;
      case kHeightsAbsolute:
        p[1] -= absolutePivot;
        break;
      default:
        break;
    }
    double east = 0, north = 0;
    Offsets(m_dPivotX, m_dPivotHeight, m_dPivotY, p[0], p[2], east, north);
    p[0] = east;
    p[2] = north;
  }
  x = m_dPivotX;
  height = m_dPivotHeight;
  y = m_dPivotY;
}

int CPrimitive2MakeFlat::MakeAbsoluteCoordinates(double* v, int n, double x, double height, double y,
                                                 _CONVERT_HEIGHT_ mode) {
  m_dPivotX = x;
  m_dPivotY = y;
  m_dPivotHeight = height;
  double absolutePivot = height;
  if (mode == kHeightsRelative) OvConvertHeight(1, x, y, &absolutePivot, kAccurate);
  for (int i = 0; i < n; ++i) {
    double* p = v + 3 * i;
    double px = 0, py = 0;
    Move(x, height, y, p[0], p[2], px, py);
    p[0] = px;
    p[2] = py;
    switch (mode) {
      case kHeightsFlat:
        p[1] = height;
        break;
      case kHeightsRelative:
        p[1] += absolutePivot;
        OvConvertHeight(0, px, py, &p[1], kAccurate);
        break;
      case kHeightsAbsolute:
        p[1] += height;
        break;
      default:
        break;
    }
  }
  return n;
}
