/*
 * Drives the terrain engine in two ways. With engine type 2 the frame is rendered while the screen
 * box is calculated, which also settles the near and far distances, and its primitives are drawn
 * later; other types render into a work surface that is then copied as an image.
 */
#include "engine/render/terrain/MptObj.h"

#include <algorithm>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/render/gfx/GraphicsManager.h"

int CMptObj::RenderEngineFrame() {
  CGraphicsManager* gm = m_pGraphicsManager;
  const int* size = gm->GetMPTWorkSurface();
  _MPTWORKSURFACE surface{0, 0, size[0], size[1]};
  return MPTRender(&gm->m_LastViewpoint, &surface);
}

int CMptObj::CalculateScreenBox() {
  CGraphicsManager* gm = m_pGraphicsManager;
  if (gm == nullptr || !gm->m_PolygonalEngine) return 0;
  const bool globe = gm->IsGlobe();
  if (!globe) MPTSetFrontBackClip(gm->m_NearPlane, gm->m_FarPlane);
  const int result = RenderEngineFrame();
  double nearest = 0, farthest = 0;
  MPTGetFrontBackClip(&nearest, &farthest);
  // One zero distance is enough to discard both and take the manager's defaults.
  if (nearest != 0 && farthest != 0) {
    m_dNearest = nearest;
    m_dFarthest = farthest;
  } else {
    m_dNearest = gm->m_DefaultNear;
    m_dFarthest = gm->m_DefaultFar;
  }
  // These are lower bounds, applied to the defaults too.
  m_dFarthest = std::max(m_dFarthest, globe ? kGlobeFarthest : kFlatFarthest);
  m_dNearest = std::max(m_dNearest, gm->m_MinNear);
  return result;
}

void CMptObj::DrawPrimitives() {
  CGraphicsManager* gm = m_pGraphicsManager;
  if (m_nEngineType != 2 || gm == nullptr) return;
  if (m_pRenderDevice != nullptr) m_pRenderDevice->EnableZTest();
  MPTSetFrontBackClip(gm->m_NearPlane, gm->m_FarPlane);
  MPTDrawPrimitive();
}

int CMptObj::LoadIntersectBBox(int, tBBoxReturn* box) {
  if (box != nullptr) box->loaded = 1;
  return 0;
}

int CMptObj::RenderVoxelTerrain() {
  CGraphicsManager* gm = m_pGraphicsManager;
  if (m_nEngineType == 2 || gm == nullptr) return 0;
  const int prepared = gm->PrepareWorkSurface();
  const int rendered = RenderEngineFrame();
  const int copied = gm->CopyTerrainImage();
  // All three steps have already run; the earliest failure wins, so results 0, 5, 7 return 5.
  for (int rc : {prepared, rendered, copied})
    if (rc != 0) return rc;
  return 0;
}
