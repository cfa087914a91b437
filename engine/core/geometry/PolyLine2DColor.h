// PolyLine2DColor: a polygon with the three values the block tree hands, with
// it, to the block rasteriser's colour-and-height filler (DrawClippedPoly):
// the colour (0xAARRGGBB) and the fill mode (0 colour, 1 heights, 2 heights
// relative to the ground), both passed by value, and the height value or
// delta, passed by reference (a relative fill writes the height it gave the
// first pixel back into it). The code that creates the record sets the
// three values.
//
// Thread rules: none; used by one thread at a time.
#pragma once

#include <cstdint>

#include "engine/core/geometry/PolyLine2D.h"

class PolyLine2DColor : public PolyLine2D {
 public:
  // An empty polyline; colour, mode and height 0.
  PolyLine2DColor() = default;

  uint32_t m_dwColor = 0;
  int32_t m_nMode = 0;
  int32_t m_nHeight = 0;
};
