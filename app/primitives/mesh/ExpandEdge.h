// CPrimitive2ExpandEdge: a convex outline expanded into a pyramid whose
// apex stands above (or, for a negative height, below) the pivot.
// Threads: any; no state.
#pragma once

class CPrimitive2ExpandEdge {
 public:
  virtual ~CPrimitive2ExpandEdge() = default;

  // vertices holds n + 1 vertices; this writes the apex (0, height, 0) as
  // vertex n. Allocates (new[]) and hands over the triangle list, 6n - 6
  // indices (the base fanned from vertex 0, then one triangle per side),
  // wound by the turn of the first three vertices and the height's sign,
  // and the line list, 4n indices. Always 1. n is at most 10923.
  int MakeExpand(int n, double* vertices, int& triangleCount, unsigned short*& triangles, int& lineCount,
                 unsigned short*& lines, double height);
};
