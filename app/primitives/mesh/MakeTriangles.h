// CPrimitive2MakeTriangles: the planar tests the solid shapes mesh with and
// the ear-clipping triangulation of a simple outline.
//
// An outline is n vertices of three doubles each (x, y, z) in metres around
// the shape's pivot; y is the height and every test here reads x and z
// only. Turns and orientations are +1, -1 or 0 (collinear, or a value that
// is not a number). Vertex arguments are vertex numbers into the array.
// Threads: any; the operations keep no state and are re-entrant.
#pragma once

class CPrimitive2MakeTriangles {
 public:
  virtual ~CPrimitive2MakeTriangles() = default;

  // The turn of b, c, d: the sign of half of
  // (xd - xb)(zc - zb) - (xc - xb)(zd - zb).
  static int TriArea(const double* vertices, int b, int c, int d);
  // That signed value itself.
  static double TriAreaSize(const double* vertices, int b, int c, int d);
  // The same turn on points of two doubles (x, y), y in place of z.
  static int TriArea2DVec(const double* points, int b, int c, int d);
  // The orientation of the polygon: the turn at its extreme vertices (the
  // smallest x, then the smallest z, the largest z, the largest x; the
  // first non-zero one); 0 when all four are 0.
  static int TriPoly(int n, const double* vertices);
  // 1 when no turn of three consecutive vertices runs against the
  // orientation (collinear runs and an orientation of 0 count as convex);
  // the orientation is stored in *orientation.
  static int IsConvex(int* orientation, int n, const double* vertices);
  // 1 when p and q lie on the same side of the line a-b or one lies on it.
  static int SameSide(const double* vertices, int p, int q, int a, int b);
  // 1 when p lies inside the triangle a, b, c or on its boundary.
  static int InsideTri(const double* vertices, int p, int a, int b, int c);
  // Ear clipping: writes at most n - 2 triangles (three input vertex
  // numbers each, every one with the polygon's turn) to triangles when it
  // is given and 3 * their number to *count when count is given; 1 on
  // success. 0 for fewer than 3 vertices, when no remaining corner turns
  // the polygon's way, or when more than m + 1 candidates in a row are
  // rejected (triangles already written stay). The vertices are not
  // changed.
  static int MakeTriangles(unsigned short* triangles, int n, const double* vertices, int* count);
  // 1 when one of the m points lies inside the polygon of n vertices (or on
  // its boundary); only the triangles the clipping made are tested.
  static int InsidePoly(int n, const double* polygon, int m, const double* points);
};
