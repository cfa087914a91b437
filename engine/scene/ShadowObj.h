// CShadowObj: the shadow manager (visual type 14), rendered after the other
// managers. Its Render runs the graphics manager's shadow pass: the graphics
// manager prepares it and draws its models' shadows, and this manager adds
// the shadow meshes of the visible building meshes, meshes and 3D primitives
// (visual types 9, 5, 6) of the frame's scene in the tiles the graphics
// manager reports visible. The graphics manager may ask for one more pass
// (40069 from PreRenderShadow). It holds no state.
//
// Threads: the browser's thread only, inside the frame.
#pragma once

#include "engine/render/visual/UvisObj.h"

class PrimObj;

class CShadowObj : public UvisObj {
 public:
  CShadowObj() : UvisObj(1) {}

  // 1 without drawing when the graphics manager draws through visual objects
  // itself; else the pass's result (0 on success). The casters are taken
  // from frame.scene (none without one).
  int Render(const tFrameContext& frame) override;

 private:
  int Pass(IFrameScene* scene, bool* again);
  void DrawMeshShadows(PrimObj* manager);
};
