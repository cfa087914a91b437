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

 private:
  int ClipEars(int dir, int* triangles, int* count) const;
};
