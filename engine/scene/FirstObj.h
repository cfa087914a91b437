// CFirstObj: the first-object manager (visual type 3), which has the graphics
// manager copy the depth buffer of the terrain blocks before the objects are
// drawn. Under the polygonal engine it is not needed and the objects manager
// deletes it on the first frame.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/render/visual/UvisObj.h"

class CFirstObj : public UvisObj {
 public:
  CFirstObj() : UvisObj(1) {}

  // 1; with the copy flag on, 0 when the depth copy fails.
  int Render(const tFrameContext& frame) override;
  // Takes the graphics manager's nearest object distance; 0.
  int CalculateScreenBox(const tFrameContext& frame) override;

  int32_t m_bCopyZBuffer = 0;
};
