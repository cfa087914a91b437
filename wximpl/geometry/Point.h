// CPoint: a point in window coordinates (pixels, x to the right, y down),
// usable wherever a plain POINT record is taken.
#pragma once

#include "wximpl/base/Win32Types.h"

class CPoint : public tagPOINT {
 public:
  CPoint() : tagPOINT{0, 0} {}
  CPoint(int x0, int y0) : tagPOINT{x0, y0} {}

  // Moves the point by (dx, dy); returns it.
  CPoint& Offset(int dx, int dy) {
    x += dx;
    y += dy;
    return *this;
  }
  bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
};
