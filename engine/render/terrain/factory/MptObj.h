// CMptObj: the terrain's visual object, visual type 2 of the objects manager.
// In the frame's visibility pass CalculateScreenBox runs the terrain engine's
// frame (MPTRender) and reports the terrain's nearest and farthest distances;
// in the drawing pass DrawPrimitives draws the engine's model
// (MPTDrawPrimitive). The graphics manager is the one it was made on; the
// terrain engine is the frame's (tFrameContext::terrain).
//
// The graphics manager keeps its work surface as width and height
// (GetMPTWorkSurface); the engine's record has them as its third and fourth
// fields, so the frame hands the engine a record made from the two.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/render/visual/UvisObj.h"
#include "engine/render/visual/VisualRoles.h"

class CMPTEngine;

class CMptObj : public UvisObj, public ITerrainVisual {
 public:
  // The distances a globe's and a flat map's terrain reach at least.
  static constexpr double kGlobeFarthest = 150000.0;
  static constexpr double kFlatFarthest = 1024.0;

  CMptObj() : UvisObj(1) {}

  int CheckVisible() override { return 0; }
  // Engine type 2 only: depth test on, the manager's clip distances to the
  // engine, and the engine draws its model.
  void DrawPrimitives(const tFrameContext& frame) override;
  // The engine's frame; its result (a disk error once, else 0).
  int CalculateScreenBox(const tFrameContext& frame) override;
  int SaveIntersect() override { return 0; }
  int LoadIntersectBBox(int, tBBoxReturn* box) override;
  // 0 for engine type 2; another type's frame goes through the work surface.
  int RenderVoxelTerrain(const tFrameContext& frame) override;

  // The terrain engine's type (from the interface when it is set). Type 1
  // also makes the first-object manager (through the objects manager) and
  // hands its object list to the graphics manager's SetFirstObjFrame.
  void SetEngineType(int type);
  void SetFirstObjectMaker(std::function<UvisObj*()> make) override { m_MakeFirst = std::move(make); }
  int GetEngineType() const { return m_nEngineType; }

 private:
  // The engine's frame on the graphics manager's work surface; without an
  // engine, MPT_ERR_NO_ENGINE.
  int RenderEngineFrame(CMPTEngine* engine);

  int m_nEngineType = 0;
  std::function<UvisObj*()> m_MakeFirst;
};
