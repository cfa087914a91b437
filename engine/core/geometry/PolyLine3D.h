// PolyLine3D: the 3D form of PolyLine2D (see there for storage and codes): x, y
// and z per point. Polygon operations work on the (x, y) projection and carry z
// along. Unlike the 2D form, AddPoint leaves the stored code alone for code -1.
//
// Thread rules: none; a polyline is used by one thread at a time.
#pragma once

#include "engine/core/geometry/Geometry2D.h"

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

  dPoint3D* m_pPoints;
  int* m_pCodes;
  int m_nCount;
  int m_nSize;
  unsigned char m_bFlag0;
  unsigned char m_bFlag1;
};
