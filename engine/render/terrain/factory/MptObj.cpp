/*
 * Connects the terrain engine to the frame's passes. The visibility pass runs the engine's frame
 * and takes the clip distances from it, and the drawing pass, for engine type 2, draws the model.
 * Other engine types render through the graphics manager's work surface instead.
 */
#include "engine/render/terrain/factory/MptObj.h"

#include <algorithm>

#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/render/visual/FrameContext.h"

// Uses the graphics manager unchecked, so callers must rule out null first.
int CMptObj::RenderEngineFrame(CMPTEngine* engine) {
  CGraphicsManager* gm = m_pGraphicsManager;
  const int* size = gm->GetMPTWorkSurface();
  _MPTWORKSURFACE surface{0, 0, size[0], size[1]};
  return engine != nullptr ? engine->Render(&gm->m_LastViewpoint, &surface) : MPT_ERR_NO_ENGINE;
}

int CMptObj::CalculateScreenBox(const tFrameContext& frame) {
  CGraphicsManager* gm = m_pGraphicsManager;
  if (gm == nullptr || !gm->m_PolygonalEngine) return 0;
  const bool globe = gm->IsGlobe();
  CMPTEngine* engine = frame.terrain;
  // A flat map's engine needs the manager's clip planes before its frame runs; a globe's engine
  // keeps its own here.
  if (!globe && engine != nullptr) engine->SetFrontBackClip(gm->m_NearPlane, gm->m_FarPlane);
  const int result = RenderEngineFrame(engine);
  double nearest = 0, farthest = 0;
  if (engine != nullptr) engine->GetFrontBackClip(&nearest, &farthest);
  // Both distances must be non-zero to count. Without an engine they stay 0 and the manager's
  // defaults apply.
  if (nearest != 0 && farthest != 0) {
    m_dNearest = nearest;
    m_dFarthest = farthest;
  } else {
    m_dNearest = gm->m_DefaultNear;
    m_dFarthest = gm->m_DefaultFar;
  }
  // These are lower bounds: a flat map reporting 300 gets 1024, while one reporting 5000 keeps it.
  m_dFarthest = std::max(m_dFarthest, globe ? kGlobeFarthest : kFlatFarthest);
  m_dNearest = std::max(m_dNearest, gm->m_MinNear);
  return result;
}

void CMptObj::DrawPrimitives(const tFrameContext& frame) {
  CGraphicsManager* gm = m_pGraphicsManager;
  if (m_nEngineType != 2 || gm == nullptr) return;
  if (m_pRenderDevice != nullptr) m_pRenderDevice->EnableZTest();
  CMPTEngine* engine = frame.terrain;
  if (engine == nullptr) return;
  engine->SetFrontBackClip(gm->m_NearPlane, gm->m_FarPlane);
  engine->DrawPrimitive();
}

void CMptObj::SetEngineType(int type) {
  m_nEngineType = type;
  if (type != 1 || !m_MakeFirst) return;
  UvisObj* first = m_MakeFirst();
  if (first != nullptr && m_pGraphicsManager != nullptr) m_pGraphicsManager->SetFirstObjFrame(first->m_pObjList);
}

int CMptObj::LoadIntersectBBox(int, tBBoxReturn* box) {
  if (box != nullptr) box->loaded = 1;
  return 0;
}

int CMptObj::RenderVoxelTerrain(const tFrameContext& frame) {
  CGraphicsManager* gm = m_pGraphicsManager;
  if (m_nEngineType == 2 || gm == nullptr) return 0;
  const int prepared = gm->PrepareWorkSurface();
  const int rendered = RenderEngineFrame(frame.terrain);
  const int copied = gm->CopyTerrainImage();
  // All three steps have run by now, even after a failure; the earliest non-zero code wins, so 0,
  // 5, 7 returns 5.
  for (int rc : {prepared, rendered, copied})
    if (rc != 0) return rc;
  return 0;
}
