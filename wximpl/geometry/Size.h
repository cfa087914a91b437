// CSize: a width and a height in pixels.
#pragma once

#include "wximpl/base/Win32Types.h"

class CSize : public tagSIZE {
 public:
  CSize() : tagSIZE{0, 0} {}
  CSize(int cx0, int cy0) : tagSIZE{cx0, cy0} {}
};
