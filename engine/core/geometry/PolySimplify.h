// The outline simplification that PolyLine2D and PolyLine3D share
// (MinimizePoints and MinimizeOut). Distances use every coordinate of the
// point type; insideness is tested on (x, y). Tolerances are squared
// distances.
#pragma once

#include <cmath>

#include "engine/core/geometry/Geometry2D.h"
#include "engine/core/geometry/PolyEdit.h"
#include "engine/core/geometry/PolygonShape.h"

namespace polysimplify {

inline dPoint3D As3(const dPoint2D& p) { return {p.x, p.y, 0}; }
inline dPoint3D As3(const dPoint3D& p) { return p; }

template <class Point>
double Dist2(const Point& a, const Point& b) {
  const dPoint3D u = As3(a), v = As3(b);
  return (u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y) + (u.z - v.z) * (u.z - v.z);
}

// Distance of p from the line through a and b; -1 when a and b coincide.
template <class Point>
double LineDist(const Point& p, const Point& a, const Point& b) {
  const dPoint3D q = As3(p), u = As3(a), v = As3(b);
  return distance_point_line(u.x, u.y, u.z, v.x, v.y, v.z, q.x, q.y, q.z);
}

// The cosine of the angle at c between the legs to p and to n (NaN for a leg
// of no length).
template <class Point>
double CosineAt(const Point& c, const Point& p, const Point& n) {
  const dPoint3D q = As3(c), u = As3(p), v = As3(n);
  const double c3[3] = {q.x, q.y, q.z}, p3[3] = {u.x, u.y, u.z}, n3[3] = {v.x, v.y, v.z};
  return angle_between_2_lines(c3, p3, c3, n3);
}

template <class Poly>
bool SameCodes(const Poly& poly, int a, int b) {
  return !poly.m_pCodes || poly.m_pCodes[a] == poly.m_pCodes[b];
}

// True when the midpoint of points a and b lies strictly inside the polygon.
template <class Poly>
bool MidpointInside(const Poly& poly, int a, int b) {
  const double x = (poly.m_pPoints[a].x + poly.m_pPoints[b].x) / 2;
  const double y = (poly.m_pPoints[a].y + poly.m_pPoints[b].y) / 2;
  return point_in_ring(poly.m_pPoints, poly.m_nCount, x, y, kGeomEpsilon) == kInsidePolygon;
}

enum class Spike { kNone, kKept, kRemoveFar, kRemoveNear };

// A spike at C (the legs to P and N fold back on each other) goes when either
// neighbour lies within the tolerance of the other leg's line: with
// RemovePoint when C is farther from P than from N, else with DelPoint.
template <class Point>
Spike SpikeAt(const Point& p, const Point& c, const Point& n, double tol, bool strict) {
  const double cosine = CosineAt(c, p, n);
  if (!(cosine > 0.5 || cosine <= -1)) return Spike::kNone;
  const double dp = LineDist(p, c, n), dn = LineDist(n, c, p);
  const bool near = strict ? (tol > dp * dp || tol > dn * dn) : (tol >= dp * dp || tol >= dn * dn);
  if (!near) return Spike::kKept;
  return Dist2(c, p) > Dist2(c, n) ? Spike::kRemoveFar : Spike::kRemoveNear;
}

// The first pass over the ring: point i mod count for i = 1 .. count, with its
// predecessor and successor. Spikes go as above; another point goes (merging
// its code) when it lies near the line through its neighbours and carries its
// predecessor's code. Outward, "near" is within a thousandth of the tolerance
// distance; otherwise within the tolerance distance, or 1.3 times closer when
// the neighbours' midpoint lies inside. 0 when too few points remain.
template <class Poly>
int FirstPass(Poly& poly, double tol, int minCount, bool outward, bool strictSpike) {
  for (int i = 1; i <= poly.m_nCount;) {
    const int n = poly.m_nCount;
    const int ic = i % n, ip = i - 1, in = (i + 1) % n;
    const auto& P = poly.m_pPoints[ip];
    const auto& C = poly.m_pPoints[ic];
    const auto& N = poly.m_pPoints[in];
    bool removed = false;
    const Spike spike = SpikeAt(P, C, N, tol, strictSpike);
    if (spike == Spike::kRemoveFar) {
      polyedit::RemovePoint(poly, ic);
      removed = true;
    } else if (spike == Spike::kRemoveNear) {
      polyedit::DelPoint(poly, ic);
      removed = true;
    } else if (spike == Spike::kNone) {
      double d = LineDist(C, P, N);
      if (!outward && MidpointInside(poly, ip, in)) d *= 1.3;
      const bool nearLine = d >= 0 && (outward ? tol > d * d * 1e6 : tol > d * d);
      if (nearLine && SameCodes(poly, ic, ip)) {
        polyedit::DelPoint(poly, ic);
        removed = true;
      }
    }
    if (!removed) {
      ++i;
      continue;
    }
    if (outward ? poly.m_nCount <= 2 : poly.m_nCount < 2) return 0;
    if (poly.m_nCount < i || (!outward && poly.m_nCount < minCount)) break;
  }
  return 1;
}

template <class Poly>
int MinimizePoints(Poly& poly, double tol, int minCount, bool strictSpike) {
  if (poly.m_nCount < 2) return poly.m_nCount >= minCount ? 1 : 0;
  if (!FirstPass(poly, tol, minCount, false, strictSpike)) return 0;
  if (poly.m_nCount < minCount) return 0;
  // Second pass: points closer than the tolerance to their predecessor.
  for (int i = 1; i <= poly.m_nCount;) {
    const int ic = i % poly.m_nCount;
    if (Dist2(poly.m_pPoints[ic], poly.m_pPoints[i - 1]) < tol) {
      polyedit::DelPoint(poly, ic);
      if (poly.m_nCount < 2 || poly.m_nCount < minCount) return 0;
      if (poly.m_nCount < i) break;
      continue;
    }
    ++i;
  }
  return poly.m_nCount >= minCount ? 1 : 0;
}

// MinimizeOut after the strict first pass: close points go only where the
// outline grows, and the rest are moved away from their predecessors by
// moveOut(poly, predecessor, point, distance) to the tolerance distance,
// only to places outside the polygon.
template <class Poly, class MoveOut>
int MinimizeOut(Poly& poly, double tol, bool strictSpike, MoveOut moveOut) {
  if (poly.m_nCount <= 2) return 0;
  if (!FirstPass(poly, tol, 0, true, strictSpike)) return 0;
  if (poly.m_nCount <= 2) return 0;
  {
    Poly copy = poly;
    if (!MinimizePoints(copy, tol, 2, strictSpike)) return 0;
  }
  bool closePair = false;
  for (bool removedAny = true; removedAny;) {
    removedAny = false;
    for (int i = 1; i <= poly.m_nCount;) {
      const int n = poly.m_nCount;
      const int ic = i % n, ip = i - 1, in = (i + 1) % n;
      const double d2 = Dist2(poly.m_pPoints[ic], poly.m_pPoints[ip]);
      if (d2 < tol) {
        closePair = true;
        if (!MidpointInside(poly, ip, in) || std::sqrt(d2) < kGeomEpsilon) {
          polyedit::DelPoint(poly, ic);
          removedAny = true;
          if (poly.m_nCount < 2) return 0;
          if (poly.m_nCount < 3 || poly.m_nCount < i) break;
          continue;
        }
      }
      ++i;
    }
  }
  if (poly.m_nCount <= 2) return 0;
  if (!closePair) return 1;
  const double step = std::sqrt(tol);
  for (int i = 1; i <= poly.m_nCount; ++i) moveOut(poly, i - 1, i % poly.m_nCount, step);
  return 1;
}

}  // namespace polysimplify
