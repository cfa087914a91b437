// What the objects manager asks of the sky and terrain managers beyond the
// UvisObj operations. The sky manager (visual type 1) and the terrain manager
// (type 2) implement these next to UvisObj; the objects manager finds them in
// its slots and their owners install the makers that create them
// (CLomixObjectsManager::SetVisualMaker).
//
// Threads: the browser's thread only.
#pragma once

#include <functional>

#include "engine/render/visual/FrameContext.h"

class UvisObj;

class ISkyVisual {
 public:
  virtual ~ISkyVisual() = default;
  // Hands the clear colour of the moment to the graphics manager.
  virtual void CalculateBackgroundColor() = 0;
  virtual void DrawLensFlare() = 0;
};

class ITerrainVisual {
 public:
  virtual ~ITerrainVisual() = default;
  // Runs a non-polygonal terrain engine's frame; negative fails the frame.
  virtual int RenderVoxelTerrain(const tFrameContext& frame) = 0;
  // How the terrain asks its objects manager for the first-object manager
  // (visual type 3), which engine type 1 needs; installed by the objects
  // manager when it makes the terrain.
  virtual void SetFirstObjectMaker(std::function<UvisObj*()> /*make*/) {}
};
