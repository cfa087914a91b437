/*
 * Answers planar questions about outlines and cuts them into triangles, all from signed areas in x
 * and z. TriPoly finds the orientation, and IsConvex and MakeTriangles then compare single corners
 * with it. InsidePoly joins these: it triangulates by fan or by clipping, then tests points
 * against the triangles. Comparisons are with exact zero, without a tolerance, so a nearly
 * straight corner still counts as a turn.
 */
#include "app/primitives/mesh/MakeTriangles.h"

#include <cstring>
#include <vector>

namespace {

// (xd - xb)(zc - zb) - (xc - xb)(zd - zb): twice the signed area of b, c, d.
inline double Turn2(double xb, double zb, double xc, double zc, double xd, double zd) {
  // Positive for a clockwise turn seen with x east and z north: b (0, 0), c (0, 1), d (1, 0) gives
  // 1 * 1 - 0 * 0 = 1.
  return (xd - xb) * (zc - zb) - (xc - xb) * (zd - zb);
}

inline int Sign(double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Which side of the line a-b the point p lies on (the sign of the value).
inline double Side(double xp, double zp, double xa, double za, double xb, double zb) {
  // Callers use only the product of two such values for the same line, so the direction of a-b
  // does not matter.
  return (xp - xa) * (zb - za) - (zp - za) * (xb - xa);
}

inline double X(const double* v, int i) { return v[3 * i]; }
inline double Z(const double* v, int i) { return v[3 * i + 2]; }

// The turn at vertex i between its neighbours.
int TurnAt(int n, const double* v, int i) {
  // Adding n - 1 instead of subtracting 1 keeps the index from going negative at vertex 0.
  return CPrimitive2MakeTriangles::TriArea(v, (i + n - 1) % n, i, (i + 1) % n);
}

// A triangle whose three side tests are prepared once: the side of each
// corner against the opposite edge, which every tested point is compared
// with.
struct tEar {
  double ax, az, bx, bz, cx, cz;
  double sideA, sideB, sideC;  // a against b-c, b against a-c, c against a-b

  tEar(double ax_, double az_, double bx_, double bz_, double cx_, double cz_)
      : ax(ax_), az(az_), bx(bx_), bz(bz_), cx(cx_), cz(cz_) {
    sideA = Side(ax, az, bx, bz, cx, cz);
    sideB = Side(bx, bz, ax, az, cx, cz);
    sideC = Side(cx, cz, ax, az, bx, bz);
  }
  // Inside or on the boundary, the three tests in the order of InsideTri.
  bool Holds(double px, double pz) const {
    // A point on an edge makes that product 0 and so counts as held.
    return Side(px, pz, bx, bz, cx, cz) * sideA >= 0 && Side(px, pz, ax, az, cx, cz) * sideB >= 0 &&
           Side(px, pz, ax, az, bx, bz) * sideC >= 0;
  }
};

}  // namespace

int CPrimitive2MakeTriangles::TriArea(const double* v, int b, int c, int d) {
  return Sign(TriAreaSize(v, b, c, d));
}

double CPrimitive2MakeTriangles::TriAreaSize(const double* v, int b, int c, int d) {
  return 0.5 * Turn2(X(v, b), Z(v, b), X(v, c), Z(v, c), X(v, d), Z(v, d));
}

int CPrimitive2MakeTriangles::TriArea2DVec(const double* p, int b, int c, int d) {
  return Sign(Turn2(p[2 * b], p[2 * b + 1], p[2 * c], p[2 * c + 1], p[2 * d], p[2 * d + 1]));
}

int CPrimitive2MakeTriangles::TriPoly(int n, const double* v) {
  if (n < 3) return 0;
  int minX = 0, minZ = 0, maxZ = 0, maxX = 0;
  for (int i = 1; i < n; ++i) {
    if (X(v, i) < X(v, minX)) minX = i;
    if (Z(v, i) < Z(v, minZ)) minZ = i;
    if (Z(v, i) > Z(v, maxZ)) maxZ = i;
    if (X(v, i) > X(v, maxX)) maxX = i;
  }
  // In a simple outline an extreme vertex cannot be a reflex corner, so its turn is that of the
  // whole outline. It is 0 where the vertex lies on a straight run, and then the next extreme is
  // tried.
  for (int extreme : {minX, minZ, maxZ, maxX})
    if (int turn = TurnAt(n, v, extreme)) return turn;
  return 0;
}

int CPrimitive2MakeTriangles::IsConvex(int* orientation, int n, const double* v) {
  const int o = TriPoly(n, v);
  if (orientation) *orientation = o;
  // Callers can thus get "convex" together with orientation 0 and must allow for both.
  if (o == 0) return 1;
  for (int i = 0; i < n; ++i) {
    const int turn = TriArea(v, i, (i + 1) % n, (i + 2) % n);
    if (turn != 0 && turn != o) return 0;
  }
  return 1;
}

int CPrimitive2MakeTriangles::SameSide(const double* v, int p, int q, int a, int b) {
  const double cp = Side(X(v, p), Z(v, p), X(v, a), Z(v, a), X(v, b), Z(v, b));
  const double cq = Side(X(v, q), Z(v, q), X(v, a), Z(v, a), X(v, b), Z(v, b));
  return cp * cq >= 0 ? 1 : 0;
}

int CPrimitive2MakeTriangles::InsideTri(const double* v, int p, int a, int b, int c) {
  return SameSide(v, p, a, b, c) && SameSide(v, p, b, a, c) && SameSide(v, p, c, a, b) ? 1 : 0;
}

// The output needs room for 3(n - 2) indices, and vertex numbers are cut to 16 bits.
int CPrimitive2MakeTriangles::MakeTriangles(unsigned short* out, int n, const double* v, int* count) {
  if (n < 3) return 0;
  const int o = TriPoly(n, v);
  // The remaining vertices: their x, z and input numbers, kept in order.
  std::vector<double> xs(n), zs(n);
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = X(v, i);
    zs[i] = Z(v, i);
    ids[i] = i;
  }
  auto turn = [&](int b, int c, int d) { return Sign(Turn2(xs[b], zs[b], xs[c], zs[c], xs[d], zs[d])); };
  int m = n, s = 0, t = 0, rejected = 0;
  while (m > 3) {
    bool found = false;
    for (int tries = 0; tries < m && !found; ++tries) {
      // The search walks forward for orientation 1 and backward for -1; adding m keeps the value
      // from going negative, as s = 0, o = -1, m = 5 gives 4.
      s = (s + o + m) % m;
      found = turn(s, (s + 1) % m, (s + 2) % m) == o;
    }
    if (!found) return 0;
    const int a = s, b = (s + 1) % m, c = (s + 2) % m;
    const tEar ear(xs[a], zs[a], xs[b], zs[b], xs[c], zs[c]);
    bool blocked = false;
    // Tests the m - 3 remaining vertices that are not corners of the ear; one on its boundary
    // blocks it too.
    for (int k = 1; k <= m - 3 && !blocked; ++k) {
      const int p = (c + k) % m;
      blocked = ear.Holds(xs[p], zs[p]);
    }
    if (blocked) {
      // Nothing changes between rejections, so after more than a full round no further candidate
      // could succeed.
      if (rejected > m) return 0;
      ++rejected;
      continue;
    }
    if (o != 0) {
      if (out) {
        // Positions shift as vertices are removed, so ids translates them back to input numbers.
        out[3 * t] = static_cast<unsigned short>(ids[a]);
        out[3 * t + 1] = static_cast<unsigned short>(ids[b]);
        out[3 * t + 2] = static_cast<unsigned short>(ids[c]);
      }
      ++t;
    }
    // Closes the gap left by b, the ear's tip. The three arrays must shift together or coordinates
    // and numbers no longer match.
    const size_t tail = static_cast<size_t>(m - b - 1);
    std::memmove(&xs[b], &xs[b + 1], tail * sizeof(double));
    std::memmove(&zs[b], &zs[b + 1], tail * sizeof(double));
    std::memmove(&ids[b], &ids[b + 1], tail * sizeof(int));
    --m;
    // Removing a vertex can free corners that were refused before, so the count starts again.
    rejected = 0;
    // If b had wrapped to 0, this equals the new m; the modulo in the next search brings it back
    // into range.
    s = a;
  }
  // A last triple that does not turn the outline's way adds no triangle, yet the call succeeds.
  // MakeExpand therefore checks the count itself.
  if (turn(0, 1, 2) == o) {
    if (out) {
      out[3 * t] = static_cast<unsigned short>(ids[0]);
      out[3 * t + 1] = static_cast<unsigned short>(ids[1]);
      out[3 * t + 2] = static_cast<unsigned short>(ids[2]);
    }
    ++t;
  }
  if (count) *count = 3 * t;
  return 1;
}

int CPrimitive2MakeTriangles::InsidePoly(int n, const double* polygon, int m, const double* points) {
  if (n < 3) return 0;
  std::vector<unsigned short> triangles(3 * static_cast<size_t>(n - 2));
  int indexCount = 0;
  int o = 0;
  if (IsConvex(&o, n, polygon)) {
    for (int i = 0; i + 2 < n; ++i) {
      triangles[3 * i] = 0;
      triangles[3 * i + 1] = static_cast<unsigned short>(i + 1);
      triangles[3 * i + 2] = static_cast<unsigned short>(i + 2);
    }
    indexCount = 3 * (n - 2);
  } else if (!MakeTriangles(triangles.data(), n, polygon, &indexCount)) {
    // A failed clipping gives the same answer as no point inside.
    return 0;
  }
  for (int p = 0; p < m; ++p) {
    const double px = points[3 * p], pz = points[3 * p + 2];
    for (int i = 0; i < indexCount; i += 3) {
      const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      const tEar tri(X(polygon, a), Z(polygon, a), X(polygon, b), Z(polygon, b), X(polygon, c), Z(polygon, c));
      // The first hit ends the search, so the result does not tell which point it was.
      if (tri.Holds(px, pz)) return 1;
    }
  }
  return 0;
}
