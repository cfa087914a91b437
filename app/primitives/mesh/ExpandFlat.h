// CPrimitive2ExpandFlat: a closed outline extruded into a prism by a
// height: the bottom cap, the top cap and two triangles on each side.
// Threads: any; no state.
#pragma once

#include "app/primitives/mesh/MakeTriangles.h"

class CPrimitive2ExpandFlat : public CPrimitive2MakeTriangles {
 public:
  // vertices holds 2n vertices; the first n are the base outline and this
  // writes the top ring (each raised by height) as vertices n to 2n - 1.
  // Allocates (new[]) and hands over the triangle list, 12n - 12 indices
  // wound so that every triangle's (B - A) x (C - A) points into the solid,
  // and the line list, 6n indices (the base, the top and the vertical
  // edges). 1 on success; 0 when the outline is not convex and cannot be
  // clipped into n - 2 triangles (the triangle list is already the
  // caller's then, no line list is made). n is at most 5462.
  int MakeExpand(int n, double* vertices, int& triangleCount, unsigned short*& triangles, int& lineCount,
                 unsigned short*& lines, double height);
};
