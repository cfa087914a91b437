// The measurements of polylines and polygons and the segment tests.
//
// CheckIntersection answers exactly as the loop over all pairs of
// non-adjacent segments would (the same pair decides, so the degenerate
// output agrees too), without testing every pair: the points are turned
// into plane coordinates once, each segment gets the box within which a
// segment it could touch must reach (its own box, widened across by the
// collinearity tolerance, since a point may count as lying on a segment a
// little off its line), the boxes are entered into a uniform grid, and the
// pairs are tested in the loop's order among those that share a cell.
//
// On a geographic terrain the plane of the crossing test follows the
// outline across the date line (longitudes taken continuously along it), and
// an outline that runs round a pole is laid out round that pole; the area is
// the area on the engine's sphere bounded by the great-circle edges, exact
// wherever the outline lies.
#include "app/primitives/poly/PolyMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "app/primitives/base/SignedDist.h"
#include "app/primitives/poly/Primitive2Poly.h"

double Area2(const C3Point& a, const C3Point& b, const C3Point& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

bool Collinear(const C3Point& a, const C3Point& b, const C3Point& c) {
  return std::fabs(Area2(a, b, c)) < kCollinearArea2;
}

int Between(const C3Point& a, const C3Point& b, const C3Point& c) {
  if (!Collinear(a, b, c)) return 0;
  if (a.x != b.x) return ((a.x <= c.x && c.x <= b.x) || (a.x >= c.x && c.x >= b.x)) ? 1 : 0;
  return ((a.y <= c.y && c.y <= b.y) || (a.y >= c.y && c.y >= b.y)) ? 1 : 0;
}

int IntersectProp(const C3Point& a, const C3Point& b, const C3Point& c, const C3Point& d) {
  if (Collinear(a, b, c) || Collinear(a, b, d) || Collinear(c, d, a) || Collinear(c, d, b)) return 0;
  const bool cdOpposite = (Area2(a, b, c) > 0) != (Area2(a, b, d) > 0);
  const bool abOpposite = (Area2(c, d, a) > 0) != (Area2(c, d, b) > 0);
  return cdOpposite && abOpposite ? 1 : 0;
}

int Intersect(const C3Point& a, const C3Point& b, const C3Point& c, const C3Point& d) {
  if (IntersectProp(a, b, c, d)) return 1;
  return (Between(a, b, c) || Between(a, b, d) || Between(c, d, a) || Between(c, d, b)) ? 1 : 0;
}

namespace {

// The raw x and y of vertex k (the exact comparisons use them).
struct tRaw {
  const double* v;
  double x(int k) const { return v[3 * k]; }
  double y(int k) const { return v[3 * k + 2]; }
  bool Same(int a, int b) const { return x(a) == x(b) && y(a) == y(b); }
};

// The box within which another segment must reach to touch a segment.
struct tBox {
  double x0, y0, x1, y1;
  bool wide;     // unbounded, not finite, or too large for the grid
  bool bounded;  // finite: a pair whose boxes miss each other cannot touch
};

tBox Reach(const C3Point& a, const C3Point& b, double margin, double scale) {
  tBox box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), false, true};
  const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
  if (a.x != b.x) {
    // Between: a point within the x span counts while |twice the area| is
    // below the tolerance, that is within tolerance / |dx| of the line
    // across (with room for rounding).
    const double across = (2 * kCollinearArea2 + 1e-12 * scale * (1 + dy)) / dx;
    box.y0 -= across;
    box.y1 += across;
  } else if (a.y != b.y) {
    const double across = (2 * kCollinearArea2 + 1e-12 * scale) / dy;
    box.x0 -= across;
    box.x1 += across;
  } else {
    // A zero-length segment: any point at its y counts, whatever its x.
    box.wide = true;
  }
  box.x0 -= margin, box.y0 -= margin, box.x1 += margin, box.y1 += margin;
  if (!std::isfinite(box.x0) || !std::isfinite(box.x1) || !std::isfinite(box.y0) || !std::isfinite(box.y1))
    box.wide = true;
  box.bounded = !box.wide;
  return box;
}

constexpr double kPiValue = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPiValue / 180;
// The radius of the engine's sphere, in metres.
constexpr double kSphereRadius = 6378137.0;

// A longitude difference brought into [-180, 180).
double Wrap180(double degrees) {
  if (degrees >= -180 && degrees < 180) return degrees;
  const double r = std::fmod(degrees + 180, 360.0);
  return (r < 0 ? r + 360 : r) - 180;
}

// The longitudes of the n vertices taken continuously along the outline
// from the first one: no step between neighbours is larger than half the
// globe. The net turn of the closed outline (the closing step included) in
// *turn: about 0 for an outline that leaves both poles outside, about +-360
// for one that runs round a pole.
std::vector<double> ContinuousLongitudes(const double* v, int n, double* turn) {
  std::vector<double> lon(static_cast<std::size_t>(std::max(n, 0)));
  *turn = 0;
  if (n <= 0) return lon;
  // Whole turns are added to a vertex's own longitude, so that an outline
  // clear of the date line keeps its longitudes to the last bit.
  double shift = 0;
  lon[0] = v[0];
  for (int k = 1; k < n; ++k) {
    lon[k] = v[3 * k] + shift;
    const double step = lon[k] - lon[k - 1];
    if (step >= 180 || step < -180) {
      shift += (lon[k - 1] + Wrap180(step)) - lon[k];
      shift = 360 * std::round(shift / 360);
      lon[k] = v[3 * k] + shift;
    }
  }
  *turn = lon[n - 1] + Wrap180(v[0] - v[3 * (n - 1)]) - lon[0];
  return lon;
}

bool RoundAPole(double turn) { return std::fabs(turn) > 180; }

// The area on a sphere of the given radius of the simple outline whose n
// vertices (longitude, height, latitude in degrees; heights unused) are
// joined by great circles. Each edge adds the signed area between it and
// the equator, tan(E / 2) = tan(dlon / 2) (t1 + t2) / (1 + t1 t2) with
// t = tan(lat / 2), dlon the edge's step in longitude, never across the long
// way round. For an outline round a pole the sum counts the band between it
// and the equator: the side holding that pole is the hemisphere less that
// band. Of the two sides the smaller is the outline's area.
double SphereArea(const double* v, int n, double radius) {
  if (n < 3) return 0;
  double sum = 0, turn = 0;
  double lonPrev = v[3 * (n - 1)];
  double tPrev = std::tan(v[3 * (n - 1) + 2] * kRadiansPerDegree / 2);
  for (int k = 0; k < n; ++k) {
    const double lon = v[3 * k], t = std::tan(v[3 * k + 2] * kRadiansPerDegree / 2);
    const double dlon = Wrap180(lon - lonPrev);
    turn += dlon;
    sum += 2 * std::atan2(std::tan(dlon * kRadiansPerDegree / 2) * (tPrev + t), 1 + tPrev * t);
    lonPrev = lon;
    tPrev = t;
  }
  const double sphere = 4 * kPiValue;
  double side = std::fabs(sum);
  if (RoundAPole(turn)) side = 2 * kPiValue - (turn > 0 ? sum : -sum);
  side = std::clamp(side, 0.0, sphere);
  return std::min(side, sphere - side) * radius * radius;
}

}  // namespace

std::vector<double> CPrimitive2Poly::PlanarVertices(const double* v, int n) {
  std::vector<double> out(2 * static_cast<std::size_t>(std::max(n, 0)));
  // Offsets (height type 1) are metres already.
  const bool convert = ViewServices().IsGeographic() && m_nHeightType != kHeightFlat;
  if (!convert) {
    for (int k = 0; k < n; ++k) {
      out[2 * k] = v[3 * k];
      out[2 * k + 1] = v[3 * k + 2];
    }
    return out;
  }
  double turn = 0;
  const std::vector<double> lon = ContinuousLongitudes(v, n, &turn);
  if (RoundAPole(turn)) {
    // Round a pole the offsets from a pivot fold over; the outline is laid
    // out round the pole on its side instead, at its true distance from the
    // pole and in its direction (an azimuthal equidistant plane).
    double latitudes = 0;
    for (int k = 0; k < n; ++k) latitudes += v[3 * k + 2];
    const double pole = latitudes >= 0 ? 1 : -1;
    for (int k = 0; k < n; ++k) {
      const double rho = kSphereRadius * (90 - pole * v[3 * k + 2]) * kRadiansPerDegree;
      const double a = v[3 * k] * kRadiansPerDegree;
      out[2 * k] = rho * std::sin(a);
      out[2 * k + 1] = -pole * rho * std::cos(a);
    }
    return out;
  }
  // The offsets east and north of the pivot. East or west is told by the
  // continuous longitudes, so that points either side of the date line lie
  // either side in the plane; a pivot outside the outline's span of
  // longitudes (the plain mean of longitudes either side of the date line
  // lies half the globe away) gives way to the middle of that span.
  double west = 0, east = 0;
  if (n > 0) west = east = lon[0];
  for (int k = 1; k < n; ++k) west = std::min(west, lon[k]), east = std::max(east, lon[k]);
  const double middle = (west + east) / 2;
  double ref = m_dX + 360 * std::round((middle - m_dX) / 360);
  double refRaw = m_dX;
  if (!(ref >= west && ref <= east)) ref = middle, refRaw = Wrap180(middle);
  for (int k = 0; k < n; ++k) {
    const double x = v[3 * k], y = v[3 * k + 2];
    const double along = std::fabs(SignedDist(x, y, refRaw, y));
    out[2 * k] = lon[k] < ref ? -along : along;
    out[2 * k + 1] = SignedDist(x, y, x, m_dY);
  }
  return out;
}

int CPrimitive2Poly::CheckIntersection(int& degenerate, int last, double* vertices) {
  degenerate = 0;
  if (last < 0) last = m_nNumOfVertices;
  if (!vertices) {
    // The shape's own vertices: never more than it has.
    vertices = GetVretices();
    last = std::min(last, m_nNumOfVertices);
  }
  if (last <= 3 || !vertices) return 0;
  const int L = last;
  const tRaw raw{vertices};
  const std::vector<double> plane = PlanarVertices(vertices, L);
  auto point = [&](int k) { return C3Point{plane[2 * k], plane[2 * k + 1], 0}; };
  auto end = [&](int s) { return s + 1 == L ? 0 : s + 1; };
  auto degenerateOf = [&](int i, int j) { return (raw.Same(i, end(i)) || raw.Same(j, end(j))) ? 1 : 0; };
  // One pair of the loop: skipped when the segments share an end point,
  // else whether they touch.
  auto crosses = [&](int i, int j) {
    const int a0 = i, a1 = end(i), b0 = j, b1 = end(j);
    if (raw.Same(a0, b1) || raw.Same(a1, b0) || raw.Same(a0, b0) || raw.Same(a1, b1)) return false;
    return Intersect(point(a0), point(a1), point(b0), point(b1)) != 0;
  };

  // The reach of every segment, and the grid over the bounded ones.
  double scale = 1;
  for (double c : plane)
    if (std::isfinite(c)) scale = std::max(scale, std::fabs(c));
  const double margin = 1e-6 * scale;
  std::vector<tBox> boxes(static_cast<std::size_t>(L));
  double gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  bool any = false;
  for (int s = 0; s < L; ++s) {
    boxes[s] = Reach(point(s), point(end(s)), margin, scale);
    if (boxes[s].wide) continue;
    if (!any) {
      gx0 = boxes[s].x0, gy0 = boxes[s].y0, gx1 = boxes[s].x1, gy1 = boxes[s].y1;
      any = true;
    } else {
      gx0 = std::min(gx0, boxes[s].x0), gy0 = std::min(gy0, boxes[s].y0);
      gx1 = std::max(gx1, boxes[s].x1), gy1 = std::max(gy1, boxes[s].y1);
    }
  }
  const int G = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(L)))), 1, 1024);
  const double cw = gx1 > gx0 ? (gx1 - gx0) / G : 1.0, ch = gy1 > gy0 ? (gy1 - gy0) / G : 1.0;
  auto cellX = [&](double x) { return std::clamp(static_cast<int>(std::floor((x - gx0) / cw)), 0, G - 1); };
  auto cellY = [&](double y) { return std::clamp(static_cast<int>(std::floor((y - gy0) / ch)), 0, G - 1); };
  // A segment over more than half the grid is tested against every other.
  const long long bigCells = std::max<long long>(4, static_cast<long long>(G) * G / 2);
  std::vector<std::vector<int>> cells(static_cast<std::size_t>(G) * G);
  std::vector<int> wide;
  for (int s = 0; s < L; ++s) {
    tBox& b = boxes[s];
    if (!b.wide) {
      const long long count = static_cast<long long>(cellX(b.x1) - cellX(b.x0) + 1) * (cellY(b.y1) - cellY(b.y0) + 1);
      if (count > bigCells) b.wide = true;
    }
    if (b.wide) {
      wide.push_back(s);
      continue;
    }
    for (int cy = cellY(b.y0); cy <= cellY(b.y1); ++cy)
      for (int cx = cellX(b.x0); cx <= cellX(b.x1); ++cx) cells[static_cast<std::size_t>(cy) * G + cx].push_back(s);
  }

  // The loop's order: segment i from 0 to L - 3, its partners j from i + 2
  // to L - 1 (the pair of the first and the closing segment excepted);
  // among the candidates of i the smallest j comes first.
  std::vector<int> seen(static_cast<std::size_t>(L), -1);
  std::vector<int> candidates;
  for (int i = 0; i <= L - 3; ++i) {
    const int jLast = i == 0 ? L - 2 : L - 1;
    candidates.clear();
    auto take = [&](int j) {
      if (j < i + 2 || j > jLast || seen[j] == i) return;
      seen[j] = i;
      candidates.push_back(j);
    };
    const tBox& a = boxes[i];
    if (a.wide) {
      for (int j = i + 2; j <= jLast; ++j) take(j);
    } else {
      for (int j : wide) take(j);
      for (int cy = cellY(a.y0); cy <= cellY(a.y1); ++cy)
        for (int cx = cellX(a.x0); cx <= cellX(a.x1); ++cx)
          for (int j : cells[static_cast<std::size_t>(cy) * G + cx]) take(j);
      std::sort(candidates.begin(), candidates.end());
    }
    for (int j : candidates) {
      const tBox& b = boxes[j];
      if (a.bounded && b.bounded && (a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0)) continue;
      if (crosses(i, j)) {
        degenerate = degenerateOf(i, j);
        return 1;
      }
    }
  }
  // No crossing: the last pair of the loop decides.
  degenerate = degenerateOf(L - 3, L - 1);
  return 0;
}

double CPrimitive2Poly::GetArea() {
  const int n = m_nNumOfVertices;
  if (n < 3 || !m_bPolygon) return -1;
  int degenerate = 0;
  if (CheckIntersection(degenerate, -1, nullptr)) return -1;
  double area = 0;
  if (ViewServices().IsGeographic() && m_nHeightType != kHeightFlat) {
    area = SphereArea(m_Vertices.data(), n, kSphereRadius);
  } else {
    const std::vector<double> p = PlanarVertices(m_Vertices.data(), n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const int k = i + 1 == n ? 0 : i + 1;
      sum += p[2 * i] * p[2 * k + 1] - p[2 * k] * p[2 * i + 1];
    }
    area = std::fabs(sum / 2);
  }
  // A vertex that is not a number leaves no area to show ("NA").
  return std::isfinite(area) ? area : -1;
}

double CPrimitive2Poly::GetLength() {
  const int n = m_nNumOfVertices;
  if (n <= 0) return 0;
  // Offsets (height type 1) are measured at their world places.
  std::vector<double> w = m_Vertices;
  if (m_nHeightType == kHeightFlat)
    for (int i = 0; i < n; ++i) RelativeToAbsolute(i, w[3 * i], w[3 * i + 1], w[3 * i + 2]);
  auto d = [&](int a, int b) {
    return Distance3(w[3 * a], w[3 * a + 1], w[3 * a + 2], w[3 * b], w[3 * b + 1], w[3 * b + 2], 0);
  };
  double length = 0;
  for (int i = 0; i + 1 < n; ++i) length += d(i, i + 1);
  if (m_bPolygon && n > 1) length += d(0, n - 1);
  return length;
}

CString CPrimitive2Poly::GetAreaString() {
  double area = GetArea();
  if (area == -1) return CString("NA");
  const char* unit = "Meter";
  if (CUnits::m_AltitudeUnit != 0) {
    area *= 10.764;
    unit = "Foot";
    if (area > 1000000) {
      area /= 27878400;
      unit = "Mile";
    }
  } else if (area > 100000) {
    area /= 1000000;
    unit = "KM";
  }
  CString text;
  text.Format("%.4lf sq %s", area, unit);
  return text;
}

CString CPrimitive2Poly::GetGeneralInfoString() {
  CString length;
  length.Format("%.2lf %s", CUnits::OVHAltitudeToUserAltitude(GetLength(), true),
                static_cast<const char*>(CUnits::GetAltitudeString()));
  CString row1, row2;
  row1.Format("<p var=\"%s\">%s</p>", m_bPolygon ? "Perimeter" : "Length", static_cast<const char*>(length));
  if (m_bPolygon) {
    const CString area = GetAreaString();
    if (!area.IsEmpty())
      row2.Format("<p var=\"%s\" tooltip=\"%s\">%s</p>", "Area", "Area of the horizontal projection",
                  static_cast<const char*>(area));
  }
  CString text;
  text.Format("%s\n%s\n%s", static_cast<const char*>(CMoveable2::GetGeneralInfoString()),
              static_cast<const char*>(row1), static_cast<const char*>(row2));
  return text;
}
