#include "app/primitives/building/BuildingRoof.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/base/bridge/LomixEntries.h"
#include "app/primitives/base/SignedDist.h"
#include "app/primitives/mesh/MakeTriangles.h"
#include "app/primitives/reg/RegHelpers.h"

namespace BuildingRoof {
namespace {

// The inset is tried at most this many times, halving it each time.
constexpr int kInsetAttempts = 10;
// A direction's length below this counts as this (a repeated point).
constexpr double kShortest = 1e-8;
// Outline points closer than this (metres) are merged.
constexpr double kMergeDistance = 0.5;

// The unit direction from point 1 to point 2 in metres.
void Direction(double x1, double z1, double x2, double z2, double& u, double& v) {
  Offsets(x1, z1, x2, z2, u, v);
  const double length = std::max(std::sqrt(u * u + v * v), kShortest);
  u /= length;
  v /= length;
}

// One attempt: every outline point at distance d from the walls meeting at
// its corner (d along the outgoing wall's right-hand normal, then along the
// wall to meet the incoming wall's parallel).
void Inset(const double* xz, int n, double d, std::vector<double>& outline) {
  double pu = 0, pv = 0;
  Direction(xz[2 * (n - 1)], xz[2 * (n - 1) + 1], xz[0], xz[1], pu, pv);
  for (int i = 0; i < n; ++i) {
    const int q = (i + 1) % n;
    double u = 0, v = 0;
    Direction(xz[2 * i], xz[2 * i + 1], xz[2 * q], xz[2 * q + 1], u, v);
    double s = pu * v - pv * u;
    if (s == 0) s = 1e-9;
    const double t = d * ((u - pu) * pu - (pv - v) * pv) / s;
    outline[2 * i] = xz[2 * i];
    outline[2 * i + 1] = xz[2 * i + 1];
    GeoMove(outline[2 * i], outline[2 * i + 1], u * t + d * v, v * t - d * u);
    pu = u;
    pv = v;
  }
}

// Whether segments ab and cd of the points (x, z) meet: they cross, or one
// touches the other; collinear segments meet where they overlap.
bool SegmentsMeet(const double* a, const double* b, const double* c, const double* d) {
  const double p[8] = {a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]};
  const int o1 = CPrimitive2MakeTriangles::TriArea2DVec(p, 0, 1, 2),
            o2 = CPrimitive2MakeTriangles::TriArea2DVec(p, 0, 1, 3);
  const int o3 = CPrimitive2MakeTriangles::TriArea2DVec(p, 2, 3, 0),
            o4 = CPrimitive2MakeTriangles::TriArea2DVec(p, 2, 3, 1);
  if (o1 == 0 && o2 == 0)
    return std::max(a[0], b[0]) >= std::min(c[0], d[0]) && std::max(c[0], d[0]) >= std::min(a[0], b[0]) &&
           std::max(a[1], b[1]) >= std::min(c[1], d[1]) && std::max(c[1], d[1]) >= std::min(a[1], b[1]);
  return o1 * o2 <= 0 && o3 * o4 <= 0;
}

// Whether the outline lies inside the footprint: no outline edge meets a
// wall, and one outline point lies inside (so all do).
bool InsideFootprint(const double* xz, int n, const std::vector<double>& outline) {
  const double* o = outline.data();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (SegmentsMeet(o + 2 * i, o + 2 * ((i + 1) % n), xz + 2 * j, xz + 2 * ((j + 1) % n))) return false;
  // A ray from outline point 0 towards +x crosses the walls an odd number
  // of times when it starts inside.
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xz[2 * i], zi = xz[2 * i + 1], xj = xz[2 * j], zj = xz[2 * j + 1];
    if ((zi > o[1]) != (zj > o[1]) && o[0] < (xj - xi) * (o[1] - zi) / (zj - zi) + xi) inside = !inside;
  }
  return inside;
}

// The sum of the offsets from point 1 to points 2 and 0: the way the
// corner at point 1 opens.
void CornerOpening(const double* p, double& x, double& z) {
  double ax = 0, az = 0, bx = 0, bz = 0;
  Offsets(p[2], p[3], p[4], p[5], ax, az);
  Offsets(p[2], p[3], p[0], p[1], bx, bz);
  x = ax + bx;
  z = az + bz;
}

// An attempt holds when the outline keeps the footprint's orientation, does
// not cross itself and its corner at point 1 opens as the footprint's does.
bool InsetHolds(const double* xz, int n, const std::vector<double>& outline, const tCrossTest& crosses) {
  std::vector<double> vertices(3 * size_t(n));
  for (int i = 0; i < n; ++i) {
    vertices[3 * size_t(i)] = outline[2 * size_t(i)];
    vertices[3 * size_t(i) + 2] = outline[2 * size_t(i) + 1];
  }
  if (CPrimitive2MakeTriangles::TriPoly(n, vertices.data()) < 0) return false;
  if (crosses && crosses(n, vertices.data())) return false;
  // A sharp corner can push its inset point through the far side of the
  // building without the outline crossing itself: such an outline fails too.
  if (!InsideFootprint(xz, n, outline)) return false;
  double ax = 0, az = 0, bx = 0, bz = 0;
  CornerOpening(outline.data(), ax, az);
  CornerOpening(xz, bx, bz);
  return ax * bx + az * bz >= 0;
}

bool SamePoint(const double* outline, int a, int b) {
  return outline[2 * a] == outline[2 * b] && outline[2 * a + 1] == outline[2 * b + 1];
}

}  // namespace

void GeoMove(double& x, double& z, double a, double b) {
  double h = 0;
  Lx().GeoMove(&x, &h, &z, 0, nullptr, 0, a, 0, b, nullptr);
}

void Offsets(double x1, double z1, double x2, double z2, double& dx, double& dz) {
  dx = SignedDist(x2, z1, x1, z1);
  dz = SignedDist(x1, z2, x1, z1);
}

bool InitAngularTop(const double* xz, int n, const tCrossTest& crosses, std::vector<double>& outline) {
  if (!xz || n < 3) return false;
  double minX = xz[0], maxX = xz[0], minZ = xz[1], maxZ = xz[1];
  for (int i = 1; i < n; ++i) {
    minX = std::min(minX, xz[2 * i]);
    maxX = std::max(maxX, xz[2 * i]);
    minZ = std::min(minZ, xz[2 * i + 1]);
    maxZ = std::max(maxZ, xz[2 * i + 1]);
  }
  double d = Distance(maxX, maxZ, minX, minZ) / 20;
  outline.assign(2 * size_t(n), 0.0);
  for (int attempt = 0; attempt < kInsetAttempts; ++attempt, d /= 2) {
    Inset(xz, n, d, outline);
    if (InsetHolds(xz, n, outline, crosses)) break;
  }
  return true;
}

void CreateTopVers(const double* vertices, int n, const double* xz, const double* outline, double top,
                   std::vector<double>& out) {
  out.assign(vertices, vertices + 6 * size_t(n));
  const double ox = SignedDist(vertices[0], vertices[2], xz[0], vertices[2]);
  const double oz = SignedDist(vertices[0], vertices[2], vertices[0], xz[1]);
  const bool moved = ox != 0 || oz != 0;
  for (int i = 0; i < n; ++i) {
    double x = outline[2 * i], z = outline[2 * i + 1];
    if (moved) GeoMove(x, z, ox, oz);
    out.insert(out.end(), {x, top, z});
  }
}

void MinimizeRoof(double* outline, int n, tRoofPieces& pieces) {
  // The ground offsets of every point from point 0 make a local frame whose
  // distances stay within a few percent of the ground's for any building
  // (the frame bends only with the earth's curvature), so only the pairs
  // nearer than twice the merge distance there are measured on the ground.
  std::vector<double> frame(2 * size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    Offsets(outline[0], outline[1], outline[2 * i], outline[2 * i + 1], frame[2 * i], frame[2 * i + 1]);
  constexpr double kNear = 4 * kMergeDistance * kMergeDistance;
  for (int j = 1; j < n; ++j)
    for (int l = 0; l < j; ++l) {
      const double dx = frame[2 * j] - frame[2 * l], dz = frame[2 * j + 1] - frame[2 * l + 1];
      if (dx * dx + dz * dz >= kNear) continue;
      if (Distance(outline[2 * j], outline[2 * j + 1], outline[2 * l], outline[2 * l + 1]) < kMergeDistance) {
        outline[2 * j] = outline[2 * l];
        outline[2 * j + 1] = outline[2 * l + 1];
        frame[2 * j] = frame[2 * l];
        frame[2 * j + 1] = frame[2 * l + 1];
      }
    }
  // Ring 0: every point by the number of the first point standing where it
  // stands.
  std::vector<int> order(size_t(std::max(n, 0)));
  for (int k = 0; k < n; ++k) order[size_t(k)] = k;
  const auto before = [outline](int a, int b) {
    return std::make_tuple(outline[2 * a], outline[2 * a + 1], a) <
           std::make_tuple(outline[2 * b], outline[2 * b + 1], b);
  };
  std::sort(order.begin(), order.end(), before);
  pieces.rings.assign(1, std::vector<int>(size_t(std::max(n, 0))));
  std::vector<int>& ring = pieces.rings[0];
  for (size_t k = 0; k < order.size(); ++k)
    ring[size_t(order[k])] =
        k > 0 && SamePoint(outline, order[k], order[k - 1]) ? ring[size_t(order[k - 1])] : order[k];
  DivideRoofIsland(0, pieces);
}

void DivideRoofIsland(int k, tRoofPieces& pieces) {
  std::vector<int>& ring = pieces.rings[size_t(k)];
  const int c = int(ring.size());
  if (c < 3) return;
  // The first position j repeating a number, and its first position i.
  std::vector<int> seen(size_t(*std::max_element(ring.begin(), ring.end())) + 1, -1);
  int i = -1, j = 0;
  for (; j < c && i < 0; ++j) {
    int& at = seen[size_t(ring[size_t(j)])];
    if (at >= 0) i = at;
    at = j;
  }
  if (i < 0) return;
  --j;
  // A: positions i+1 to j; B: positions j+1 to c-1, then 0 to i.
  std::vector<int> a(ring.begin() + i + 1, ring.begin() + j + 1);
  std::vector<int> b(ring.begin() + j + 1, ring.end());
  b.insert(b.end(), ring.begin(), ring.begin() + i + 1);
  int added = -1;
  if (a.size() >= 3 && b.size() >= 3) {
    ring = std::move(a);
    added = int(pieces.rings.size());
    pieces.rings.push_back(std::move(b));  // ring is not used past this point
  } else if (a.size() >= 3) {
    ring = std::move(a);
  } else if (b.size() >= 3) {
    ring = std::move(b);
  } else {
    ring.clear();
    return;
  }
  DivideRoofIsland(k, pieces);
  if (added >= 0) DivideRoofIsland(added, pieces);
}

void MinimizeRooftopLines(const double* outline, std::vector<int>& ring) {
  for (size_t j = 0; j < ring.size();) {
    const size_t c = ring.size();
    const int prev = ring[(j + c - 1) % c], next = ring[(j + 1) % c];
    if (CPrimitive2MakeTriangles::TriArea2DVec(outline, prev, ring[j], next) == 0)
      ring.erase(ring.begin() + long(j));
    else
      ++j;
  }
}

std::vector<tSlope> SlopeTriangles(const double* xz, const double* outline, int n) {
  std::vector<tSlope> slopes;
  slopes.reserve(2 * size_t(n));
  for (int j = 0; j < n; ++j) {
    const int i = (j + 1) % n;
    const int rj = 2 * n + j, ri = 2 * n + i;
    if (SamePoint(outline, j, i)) {
      slopes.push_back({j, i, rj});
      continue;
    }
    const double turn[6] = {xz[2 * i],          xz[2 * i + 1],  outline[2 * i],
                            outline[2 * i + 1], outline[2 * j], outline[2 * j + 1]};
    if (CPrimitive2MakeTriangles::TriArea2DVec(turn, 0, 1, 2) < 0) {
      slopes.push_back({j, i, ri});
      slopes.push_back({j, ri, rj});
    } else {
      slopes.push_back({j, i, rj});
      slopes.push_back({i, ri, rj});
    }
  }
  return slopes;
}

}  // namespace BuildingRoof
