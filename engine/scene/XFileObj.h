// CXFileObj: the manager of 3D models (visual type 4). The models themselves
// belong to the graphics manager, which draws them in its RenderObjects; the
// OpenGL world makes none, so nothing is drawn there.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/render/visual/UvisObj.h"

class CXFileObj : public UvisObj {
 public:
  CXFileObj() : UvisObj(1) {}

  // 1 when the graphics manager draws through visual objects itself, else
  // the negated result of its RenderObjects.
  int Render(const tFrameContext& frame) override;
};
