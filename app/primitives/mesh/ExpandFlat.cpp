/*
 * Builds a prism from a base outline in one pass: top ring, orientation, two caps, walls, then the
 * edge list. The inherited planar tests choose how the caps are made, a fan from vertex 0 for a
 * convex outline and ear clipping for others. All parts append to one triangle list through a
 * shared write position, and its size is fixed beforehand.
 */
#include "app/primitives/mesh/ExpandFlat.h"

namespace {

using Index = unsigned short;

inline void Put(Index* list, int& at, int a, int b, int c) {
  list[at++] = static_cast<Index>(a);
  list[at++] = static_cast<Index>(b);
  list[at++] = static_cast<Index>(c);
}

// The two wall triangles of side k to k1, wound by the sign.
inline void Walls(Index* list, int& at, int n, int k, int k1, int sign) {
  // The quad is split along the diagonal from n + k to k1; swapping the first and last corner of
  // both triangles reverses their winding.
  if (sign > 0) {
    Put(list, at, k, n + k, k1);
    Put(list, at, k1, n + k, n + k1);
  } else {
    Put(list, at, k1, n + k, k);
    Put(list, at, n + k1, n + k, k1);
  }
}

}  // namespace

int CPrimitive2ExpandFlat::MakeExpand(int n, double* v, int& triangleCount, Index*& triangles, int& lineCount,
                                      Index*& lines, double height) {
  // Outside these bounds the 16-bit index lists cannot hold the solid; a
  // single vertex has no side, and its 12n - 12 = 0 entries would leave no
  // room for the walls written below.
  if (n < 2 || n > 5462) {
    triangleCount = lineCount = 0;
    triangles = lines = nullptr;
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    v[3 * (n + i)] = v[3 * i];
    v[3 * (n + i) + 1] = v[3 * i + 1] + height;
    v[3 * (n + i) + 2] = v[3 * i + 2];
  }
  int o = 0;
  const bool convex = IsConvex(&o, n, v) != 0;
  // A negative height puts the second ring below the first, which turns the solid inside out, so
  // the winding flips with it.
  const int sign = height < 0 ? -o : o;
  // Two caps take 3(n - 2) indices each and the walls 6n. A square needs 36; the largest n, 5462,
  // needs 65532, which still fits 16 bits.
  triangleCount = 12 * n - 12;
  triangles = new Index[triangleCount];
  int at = 0;
  if (convex) {
    for (int i = 0; i + 2 < n; ++i) {
      if (sign > 0) {
        Put(triangles, at, 0, i + 1, i + 2);
        Put(triangles, at, n + i + 2, n + i + 1, n);
      } else {
        Put(triangles, at, i + 2, i + 1, 0);
        Put(triangles, at, n, n + i + 1, n + i + 2);
      }
    }
  } else {
    int capCount = 0;
    if (!MakeTriangles(triangles, n, v, &capCount)) return 0;
    // Fewer triangles would leave a hole in the cap and unfilled entries at the list's end.
    if (capCount != 3 * (n - 2)) return 0;
    // Clipped triangles follow the outline's own order, as the fan does for a positive sign, so
    // only a negative sign needs the swap.
    if (sign < 0)
      for (int i = 0; i < capCount; i += 3) {
        const Index first = triangles[i];
        triangles[i] = triangles[i + 2];
        triangles[i + 2] = first;
      }
    at = capCount;
    // The top cap repeats the bottom one, shifted by n and in reverse corner order so that it
    // faces the other way.
    for (int i = 0; i < capCount; i += 3) Put(triangles, at, n + triangles[i + 2], n + triangles[i + 1], n + triangles[i]);
  }
  for (int k = 0; k < n; ++k) Walls(triangles, at, n, k, (k + 1) % n, sign);
  if (at != triangleCount) return 0;
  lineCount = 6 * n;
  lines = new Index[lineCount];
  at = 0;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    lines[at++] = static_cast<Index>(k);
    lines[at++] = static_cast<Index>(k1);
    lines[at++] = static_cast<Index>(n + k);
    lines[at++] = static_cast<Index>(n + k1);
    lines[at++] = static_cast<Index>(k);
    lines[at++] = static_cast<Index>(n + k);
  }
  return 1;
}
