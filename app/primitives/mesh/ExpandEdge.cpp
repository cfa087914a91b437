#include "app/primitives/mesh/ExpandEdge.h"

#include "app/primitives/mesh/MakeTriangles.h"

int CPrimitive2ExpandEdge::MakeExpand(int n, double* v, int& triangleCount, unsigned short*& triangles,
                                      int& lineCount, unsigned short*& lines, double height) {
  using Index = unsigned short;
  // Outside these bounds the 16-bit index lists cannot hold the solid:
  // nothing is made. A single vertex neither: its 6n - 6 = 0 entries leave
  // no room for the side written below, and the turn test reads vertex 2.
  if (n < 2 || n > 10923) {
    triangleCount = lineCount = 0;
    triangles = lines = nullptr;
    return 1;
  }
  v[3 * n] = 0;
  v[3 * n + 1] = height;
  v[3 * n + 2] = 0;
  triangleCount = 6 * n - 6;
  triangles = new Index[triangleCount];
  int turn = CPrimitive2MakeTriangles::TriArea(v, 0, 1, 2);
  if (height < 0) turn = -turn;
  int at = 0;
  auto put = [&](int a, int b, int c) {
    triangles[at++] = static_cast<Index>(a);
    triangles[at++] = static_cast<Index>(b);
    triangles[at++] = static_cast<Index>(c);
  };
  for (int i = 0; i + 2 < n; ++i) {
    if (turn > 0)
      put(0, i + 1, i + 2);
    else
      put(i + 2, i + 1, 0);
  }
  for (int k = 0; k < n; ++k) {
    if (turn > 0)
      put(k, n, (k + 1) % n);
    else
      put((k + 1) % n, n, k);
  }
  lineCount = 4 * n;
  lines = new Index[lineCount];
  at = 0;
  for (int k = 0; k < n; ++k) {
    lines[at++] = static_cast<Index>(k);
    lines[at++] = static_cast<Index>((k + 1) % n);
    lines[at++] = static_cast<Index>(k);
    lines[at++] = static_cast<Index>(n);
  }
  return 1;
}
