// PolyLine2D: a growable list of 2D points with an optional parallel list of
// integer codes, used as an open polyline or as a closed polygon (the edge from
// the last point back to the first is implied). A code travels with its point;
// the clipper marks each point with the code of the edge that starts at it.
//
// Storage: m_nSize slots, m_nCount of them in use (0 <= m_nCount <= m_nSize).
// The block rasteriser reads m_nSize as the point count, so a polygon handed to
// it must be exactly sized (count equal to capacity). The polyline owns both
// arrays; copies are deep.
//
// Thread rules: none; a polyline is used by one thread at a time.
#pragma once

#include "engine/core/geometry/Geometry2D.h"

class PolyLine2D {
 public:
  PolyLine2D();
  // Room for n points and, when withCodes is non-zero, n codes; no storage
  // when n <= 0.
  PolyLine2D(int n, int withCodes);
  PolyLine2D(const PolyLine2D& other);
  PolyLine2D& operator=(const PolyLine2D& other);
  ~PolyLine2D();

  // Releases both arrays; count, capacity and flags 0.
  void Free();
  // Releases the old storage, then as the sized constructor. 1, or 0 when the
  // storage cannot be had (the polyline is then empty).
  int SetData(int n, int withCodes);
  // Adds k slots, keeping the points and (only when there were codes) the
  // codes. 1 on success (also for k <= 0); 0 without storage or memory.
  int EnlargeSize(int k);
  // Appends the point, doubling the capacity when full; the code is stored
  // (also -1) when the polyline has a code array. 0 without storage.
  int AddPoint(double x, double y, int code);
  // 0 when i is out of range; else the point and, when asked and present, the code.
  int GetPoint(int i, double* x, double* y, int* code) const;
  // Writes point i; i = count appends. Code -1 keeps the stored code. 0 when
  // i is beyond the count or the capacity.
  int SetPoint(int i, double x, double y, int code);
  // Inserts the point after point i (i = -1: at the front), growing when
  // full; with code -1 the new slot keeps the code of the point shifted out of
  // it. 0 when i is outside -1 .. count - 1 or there is no room.
  int InsertPoint(int i, double x, double y, int code);
  // Removes point i with its code; the new count (unchanged for an i out of range).
  int RemovePoint(int i);
  // Removes point i; its code, which belongs to the edge that starts at it,
  // passes to its predecessor (the last point for i = 0), whose own code is
  // dropped: the merged edge keeps the code of the edge out of i. The new count.
  int DelPoint(int i);
  // The first point within 1e-10 of (x0, y0) in both coordinates becomes
  // (x1, y1): 1; none: 0.
  int MovePoint(double x0, double y0, double x1, double y1);
  // Bounding box of the used points; 0 for an empty polyline.
  int GetMinMax(dPoint2D* min, dPoint2D* max) const;
  // A new code array with every used point's code 1 (no codes without points).
  void SetOriginal();
  // Every used point's code becomes code (nothing without codes).
  void SetOriginal(int code);
  // Rotates the codes one place: to the next higher index (the last to 0)
  // when up is set, else to the next lower. 0 for under two points or no codes.
  int MoveOriginals(int up);
  // Reverses the order of the points and their codes; 1.
  int ChangeDirection();

  // Results of IsPointInsidePolygon.
  enum : int { kOutside = 0, kInside = 1, kOnEdge = -1, kOnCorner = -2 };
  // Where (x, y) lies: kOnCorner or kOnEdge within the tolerance (at least
  // 1e-10), else kInside or kOutside by the crossings of the vertical line
  // through x (a corner the line passes counts once, or not at all when it is
  // an extreme of the outline in x; a vertical edge on the line moves the line
  // by a relative 1e-10 and the count starts again).
  int IsPointInsidePolygon(double x, double y, double tolerance) const;
  // The signed area (positive clockwise with y up), summed over the fan of a
  // convex polygon or the ears of another; -1 for under three points, a
  // degenerate polygon or one the ear clipping cannot finish.
  double Area() const;
  // Simplifies the ring (tol a squared distance): spikes whose neighbour lies
  // within the tolerance of the other leg go, and points within the tolerance
  // of their neighbours' line that carry their predecessor's code, then
  // points closer than the tolerance to their predecessor. 1 when at least
  // minCount points remain.
  int MinimizePoints(double tol, int minCount);
  // Simplifies outward: only points almost on their neighbours' line go
  // first; then points close to their predecessor go only where the outline
  // grows, and the remaining close ones move away from their predecessor to
  // the tolerance distance where that is outside the polygon. 1 or 0 (too few
  // points).
  int MinimizeOut(double tol);

  // Results of IsConvex.
  enum : int { kNotConvex = 0, kConvex = 1, kDegenerate = 2 };
  // The polygon's turning direction (1 clockwise, -1 counter-clockwise, with
  // y up), taken at a corner where it is surely convex: the first point of
  // smallest x, then of smallest y, of largest y, of largest x; 0 when all
  // four lie in line with their neighbours or the polygon is empty.
  int GetDirection() const;
  // kConvex when no corner turns against the direction (corners in line
  // allowed), kNotConvex, or kDegenerate for under three points or no
  // direction; *dir receives the direction (0 when degenerate).
  int IsConvex(int* dir) const;
  // Triangulates the polygon into index triples of its points (triangles
  // holds 3 x (count - 2) ints): a fan from point 0 when convex, else ear
  // clipping. 1 with *count triangles, or 0 with *count 0.
  int MakeTriangles(int* triangles, int* count) const;

  dPoint2D* m_pPoints;
  int* m_pCodes;
  int m_nCount;
  int m_nSize;
  unsigned char m_bFlag0;
  unsigned char m_bFlag1;
};
