// Winding, convexity and triangulation of polygons in block pixel
// coordinates. Each takes the polyline's capacity m_nSize as its number of
// points. Turns follow the engine's convention: +1 clockwise with x to the
// right and y upward, -1 counter-clockwise, 0 collinear (no tolerance).
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include "engine/core/geometry/PolyLine2D.h"

// The turn of points i, j, k.
int TriArea(const PolyLine2D* polygon, int i, int j, int k);
// 1 when points p and q lie on the same side of the line through a and b (on
// the line counts as the same side).
int SameSide(const PolyLine2D* polygon, int p, int q, int a, int b);
// 1 when point p lies in triangle a, b, c (edges and corners included).
int InsideTri(const PolyLine2D* polygon, int p, int a, int b, int c);
// The polygon's winding (PolyLine2D::GetDirection over its capacity).
int TriPoly(const PolyLine2D* polygon);
// *winding = TriPoly; 1 when no turn of consecutive points differs from it
// (also for a winding of 0), else 0.
int IsConvex(int* winding, const PolyLine2D* polygon);
// PolyLine2D::MakeTriangles over the capacity, except that a polygon of
// winding 0 counts as convex and gets the fan. 1 with *count index triples in
// triangles (3 x (n - 2) ints), or 0 with *count 0.
int MakeTriangles(const PolyLine2D* polygon, int* triangles, int* count);
