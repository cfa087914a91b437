// PolyLine3D: the 3D form of PolyLine2D (see there for storage and codes): x, y
// and z per point. Polygon operations work on the (x, y) projection and carry z
// along. Unlike the 2D form, AddPoint leaves the stored code alone for code -1.
//
// Thread rules: none; a polyline is used by one thread at a time.
#pragma once

#include "engine/core/geometry/Geometry2D.h"

class PolyLine2D;

class PolyLine3D {
 public:
  PolyLine3D();
  PolyLine3D(int n, int withCodes);
  PolyLine3D(const PolyLine3D& other);
  PolyLine3D& operator=(const PolyLine3D& other);
  ~PolyLine3D();

  void Free();
  int SetData(int n, int withCodes);
  int EnlargeSize(int k);
  // Appends the point, doubling the capacity when full; the code is stored when
  // the polyline has a code array and the code is not -1. 0 without storage.
  int AddPoint(double x, double y, double z, int code);
  int GetPoint(int i, double* x, double* y, double* z, int* code) const;
  // Point editing as in PolyLine2D (SetPoint, InsertPoint, RemovePoint,
  // DelPoint, GetMinMax, SetOriginal, MoveOriginals), with z carried along.
  int SetPoint(int i, double x, double y, double z, int code);
  int InsertPoint(int i, double x, double y, double z, int code);
  int RemovePoint(int i);
  int DelPoint(int i);
  int GetMinMax(dPoint3D* min, dPoint3D* max) const;
  void SetOriginal();
  void SetOriginal(int code);
  int MoveOriginals(int up);

  // PolyLine2D::IsPointInsidePolygon on the (x, y) projection.
  int IsPointInsideProjectedPolygon(double x, double y, double tolerance) const;
  // Triangulates the (x, y) projection, else the (x, z) one, else the (y, z)
  // one (an upright polygon); the triangles index this polyline's points.
  // 1 with *count triangles, or 0 with *count 0.
  int MakeTriangles(int* triangles, int* count) const;
  // PolyLine2D::Area of the (x, y) projection; -1 for under three points.
  double ProjectedArea() const;
  // PolyLine2D::MinimizePoints and MinimizeOut with distances in all three
  // coordinates and insideness on (x, y); spikes go only when a neighbour
  // lies strictly within the tolerance. A point MinimizeOut moves takes the
  // height of the plane through the first three points (its own where they
  // make no plane, or an upright one).
  int MinimizePoints(double tol, int minCount);
  int MinimizeOut(double tol);

  // Copies x and y, the codes and the flags into dst (which keeps its storage
  // when it has room).
  int ExportToPolyline2D(PolyLine2D* dst) const;
  // The same with coordinate a (0 x, 1 y, 2 z) as x and coordinate b as y; 0
  // and dst unchanged unless both are in 0..2 and differ.
  int ExportToPolyline2DSelective(PolyLine2D* dst, int a, int b) const;
  // Becomes a copy of the 2D polyline with every z set to z.
  PolyLine3D& ImportFromPolyline2D(const PolyLine2D* src, double z);
  // Every point's z becomes z; 1.
  int SetFixZ(double z);
  // Puts every point on the plane through the three points (z from x and y),
  // keeping the codes; 0 and nothing changed when they make no plane or an
  // upright one.
  int SetZ(const dPoint3D* p1, const dPoint3D* p2, const dPoint3D* p3);

  dPoint3D* m_pPoints;
  int* m_pCodes;
  int m_nCount;
  int m_nSize;
  unsigned char m_bFlag0;
  unsigned char m_bFlag1;
};
