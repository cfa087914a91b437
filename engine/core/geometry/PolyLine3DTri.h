// PolyLine3DTri: a 3D polyline with its triangulation, three point indices per
// triangle. The block tree frees these with the object chunks of kind 243.
//
// Thread rules: none; used by one thread at a time.
#pragma once

#include "engine/core/geometry/PolyLine3D.h"

class PolyLine3DTri : public PolyLine3D {
 public:
  // An empty polyline with n point slots and no codes, and index room for
  // n - 2 triangles; triangle count 0.
  explicit PolyLine3DTri(int n);
  ~PolyLine3DTri();
  PolyLine3DTri(const PolyLine3DTri&) = delete;
  PolyLine3DTri& operator=(const PolyLine3DTri&) = delete;

  int* m_pTriangles;
  int m_nTriangles;
};
