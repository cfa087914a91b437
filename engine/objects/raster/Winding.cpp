// Winding, convexity and triangulation over the engine's polygon routines.
#include "engine/objects/raster/Winding.h"

#include "engine/core/geometry/PolygonShape.h"

int TriArea(const PolyLine2D* polygon, int i, int j, int k) {
  const dPoint2D* p = polygon->m_pPoints;
  return direction_of_triangle2D(p[i], p[j], p[k]);
}

int SameSide(const PolyLine2D* polygon, int p, int q, int a, int b) {
  const dPoint2D* v = polygon->m_pPoints;
  return is_on_same_side(v[p], v[q], v[a], v[b]);
}

int InsideTri(const PolyLine2D* polygon, int p, int a, int b, int c) {
  const dPoint2D* v = polygon->m_pPoints;
  // Any result of the engine routine other than 1 is folded to 0.
  return is_point_inside_triangle(v[p], v[a], v[b], v[c]) == 1 ? 1 : 0;
}

int TriPoly(const PolyLine2D* polygon) {
  if (!polygon || !polygon->m_pPoints) return 0;
  return polygon_direction(polygon->m_pPoints, polygon->m_nSize);
}

int IsConvex(int* winding, const PolyLine2D* polygon) {
  *winding = TriPoly(polygon);
  // This return also covers a null polygon, for which TriPoly gives 0, so the reads below need no
  // check of their own.
  if (*winding == 0) return 1;
  const int n = polygon->m_nSize;
  const dPoint2D* p = polygon->m_pPoints;
  for (int i = 0; i < n; ++i) {
    // The modulo closes the outline: with 4 points, i = 3 tests points 3, 0, 1.
    const int turn = direction_of_triangle2D(p[i], p[(i + 1) % n], p[(i + 2) % n]);
    if (turn != 0 && turn != *winding) return 0;
  }
  return 1;
}

int MakeTriangles(const PolyLine2D* polygon, int* triangles, int* count) {
  *count = 0;
  if (!polygon || !polygon->m_pPoints || polygon->m_nSize < 3) return 0;
  const int n = polygon->m_nSize;
  int winding = 0;
  // IsConvex also fills in winding, which the ear clipping below needs. The fan shares point 0:
  // four points give 0, 1, 2 and 0, 2, 3. The check for at least 3 points keeps n - 2 positive.
  if (IsConvex(&winding, polygon)) {
    for (int i = 0; i < n - 2; ++i) {
      triangles[3 * i] = 0;
      triangles[3 * i + 1] = i + 1;
      triangles[3 * i + 2] = i + 2;
    }
    *count = n - 2;
    return 1;
  }
  return polygon_clip_ears(polygon->m_pPoints, n, winding, triangles, count);
}
