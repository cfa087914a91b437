// CTerrainGMDrawer: the polygonal engine's view (IEngineTerrainDrawer) of the
// graphics manager's terrain drawer (the globe drawer of the OpenGL world).
// The drawer is looked up on the graphics manager at every call, since the
// manager makes it anew (CreateTerrainGM) after the engine may exist; without
// one the calls do nothing.
//
// Threads: browser thread only, with the world's context current for drawing.
#pragma once

#include "engine/render/terrain/engine/EngineTerrainParts.h"

class CGraphicManager;
class CGraphicsManager;

class CTerrainGMDrawer : public IEngineTerrainDrawer {
 public:
  explicit CTerrainGMDrawer(CGraphicsManager* manager) : m_pManager(manager) {}

  void GetViewportSize(int* width, int* height) override;
  void SetTriangleList(int flag) override;
  void SetLight(double r, double g, double b, int kind) override;
  void SetLightPosition(double x, double y, double z) override;
  void SetCameraLookAt(float ex, float ey, float ez, float cx, float cy, float cz) override;
  // The earth model's description and the camera offset go to the drawer,
  // which then draws the boxes.
  void DrawModel(double* camera, IEngineTerrainModel* model) override;

 private:
  CGraphicManager* Drawer() const;

  CGraphicsManager* m_pManager;
};
