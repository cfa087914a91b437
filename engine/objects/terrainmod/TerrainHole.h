// CTerrainHole: a polygon that cuts the terrain away where it lies. Painted
// into a block it ANDs the type byte of every pixel inside with the hole's
// value (the low byte of its alpha, 0 unless changed), after the painter has
// set the type bytes of the whole block to 0xFF once.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/objects/primitive/Primitive.h"

class CTerrainHole : public CPrimitive {
 public:
  // A polygon of n x, y, z triples; alpha 0.
  CTerrainHole(int n, const double* vertices);

  void* SetDrawParam(tdTodaySetting* setting, int which) override;
  void* GetDrawParam(int which) override;
  tPixelFiller GetDrawFunc(bool) override { return FillPixel_Alpha; }
  int IsSolid() override { return 0; }
  void Init() {}
  void Destroy() {}

 private:
  tHoleDrawParam m_record;
};
