/*
 * Passes the engine's calls on unchanged to whichever terrain drawer the graphics manager
 * currently holds; only DrawModel adds work, unwrapping the globe model and checking it before
 * drawing.
 */
#include "engine/render/terrain/factory/TerrainGMDrawer.h"

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/globe/GlbEarthModel.h"
#include "engine/render/terrain/factory/GlbEngineTerrainModel.h"

CGraphicManager* CTerrainGMDrawer::Drawer() const { return m_pManager != nullptr ? m_pManager->m_pTerrainGM : nullptr; }

// Both sizes are written before the drawer is looked up, so neither pointer may be null, and
// without a drawer the caller reads 0 x 0.
void CTerrainGMDrawer::GetViewportSize(int* width, int* height) {
  *width = *height = 0;
  if (CGraphicManager* d = Drawer()) d->GetViewportSize(width, height);
}

void CTerrainGMDrawer::SetTriangleList(int flag) {
  if (CGraphicManager* d = Drawer()) d->SetTriangleList(flag);
}

void CTerrainGMDrawer::SetLight(double r, double g, double b, int kind) {
  if (CGraphicManager* d = Drawer()) d->SetLight(r, g, b, kind);
}

void CTerrainGMDrawer::SetLightPosition(double x, double y, double z) {
  if (CGraphicManager* d = Drawer()) d->SetLightPosition(x, y, z);
}

void CTerrainGMDrawer::SetCameraLookAt(float ex, float ey, float ez, float cx, float cy, float cz) {
  if (CGraphicManager* d = Drawer()) d->SetCameraLookAt(ex, ey, ez, cx, cy, cz);
}

void CTerrainGMDrawer::DrawModel(double* camera, IEngineTerrainModel* model) {
  CGraphicManager* d = Drawer();
  // The cast gives null for a null model as well as for one of another kind, so the test below
  // covers both.
  auto* glb = dynamic_cast<CGlbEngineTerrainModel*>(model);
  if (d == nullptr || glb == nullptr || camera == nullptr || !glb->Model()->HasCache()) return;
  // Must come first: DrawPrimitive takes no arguments and relies on the model and camera handed
  // over here.
  d->CreateModel(camera, glb->Model()->GetGlbInfo());
  d->DrawPrimitive();
}
