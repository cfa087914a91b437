// The frame: sky colour, frame start, tile visibility, terrain, the managers'
// screen boxes and distances, near and far planes, drawing in visual-type
// order with the lens flare, frame end.
#include <algorithm>
#include <cmath>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderPass.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/scene/FirstObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/visual/VisualRoles.h"
#include "engine/render/terrain/blocks/BlocksTree.h"

namespace {

constexpr double kNearestStart = 150000;
constexpr int kSeeThroughOpacity = 94;  // terrain opacity, per cent, at or below which it is seen through
constexpr int kFirstObjCopyThreshold = 3;

// The managers drawn each frame, in order; the shadow only in the one-pass frame.
constexpr tVisualType kDrawOrder[] = {kVisualSky,        kVisualTerrain,   kVisualFirst,
                                      kVisualModels,     kVisualMeshes,    kVisualPrimitives,
                                      kVisualBuildings,  kVisualBuildingMeshes, kVisualLabels,
                                      kVisualShadow};
constexpr int kDrawCount = sizeof(kDrawOrder) / sizeof(kDrawOrder[0]);

bool SeeThrough(const CGraphicsManager* gm) { return gm->m_Opacity <= kSeeThroughOpacity; }

// The painting managers and the empty type draw nothing in 3D.
bool DrawsIn3D(tVisualType type) {
  return type != kVisualPaintedPrimitives && type != kVisualPaintedBuildings && type != 12;
}

// The distance to the horizon of the underground surface, the far limit when
// the terrain is seen through.
double SeeThroughFarthest(const CGraphicsManager* gm) {
  const double* c = gm->m_CamPos;
  const double r = kEarthRadius;
  return std::sqrt(std::fabs(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - r * r + gm->m_UndergroundDepth));
}

}  // namespace

tFrameContext CLomixObjectsManager::CurrentFrame() {
  return MakeFrameContext(g_pGraphicsManager, CMPTEngine::Current());
}

int CLomixObjectsManager::CheckAllVisible() { return CheckAllVisible(CurrentFrame()); }

int CLomixObjectsManager::CheckAllVisible(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  if (!gm) return kObjNoGraphicsManager;
  ShowAndHideBlocks();
  gm->m_NearestDist = kNearestStart;
  gm->m_FarthestDist = 0;
  gm->PerformClipping();
  int warning = 0;
  for (tVisualType type = 1; type < kVisualSlots; ++type) {
    UvisObj* manager = m_pObjects[type];
    if (!manager || !DrawsIn3D(type)) continue;
    const int rc = manager->CalculateScreenBox(frame);
    if (rc < 0) return rc;
    if (rc > 0) warning = rc;
    gm->m_NearestDist = std::min(gm->m_NearestDist, manager->m_dNearest);
    gm->m_FarthestDist = std::max(gm->m_FarthestDist, manager->m_dFarthest);
    if (SeeThrough(gm)) gm->m_FarthestDist = SeeThroughFarthest(gm);
  }
  gm->SetFrontBackClip();
  return warning;
}

int CLomixObjectsManager::CopyAllZBuffer(const tFrameContext& frame) {
  CFirstObj* first = dynamic_cast<CFirstObj*>(m_pObjects[kVisualFirst]);
  CGraphicsManager* gm = frame.graphics;
  if (!first || !gm) return 0;
  if (gm->m_PolygonalEngine) {
    delete first;
    m_pObjects[kVisualFirst] = nullptr;
  } else if (gm->CopyAllZBuffer() + m_nCreateAttempts > kFirstObjCopyThreshold) {
    first->m_bCopyZBuffer = 1;
  }
  return 0;
}

void CLomixObjectsManager::RenderInOrder(const tFrameContext& frame, const tVisualType* types, int count) {
  for (int i = 0; i < count; ++i)
    if (UvisObj* manager = m_pObjects[types[i]]) manager->Render(frame);
  DrawLensFlare();
}

void CLomixObjectsManager::DrawLensFlare() {
  if (m_pSky) m_pSky->DrawLensFlare();
}

int CLomixObjectsManager::RenderObjects(tFrameContext frame) {
  frame.scene = this;
  CGraphicsManager* gm = frame.graphics;
  if (!gm) return kObjNoGraphicsManager;
  if (gm->IsUsingUvis()) return gm->RenderObjects();
  if (!SeeThrough(gm)) {
    RenderInOrder(frame, kDrawOrder, kDrawCount);
    return 0;
  }
  // Two layers, the terrain's and the objects', without the shadow. The
  // graphics manager holds the pass too, for the sky.
  for (tRenderPass pass : {tRenderPass::kTerrainLayer, tRenderPass::kObjectsLayer}) {
    gm->m_RenderPass = frame.pass = pass;
    RenderInOrder(frame, kDrawOrder, kDrawCount - 1);
  }
  gm->m_RenderPass = tRenderPass::kOnePass;
  return 0;
}

// The result: the first failure (set-up, terrain, visibility, rendering), else
// the frame end's, else the terrain's warning, else the visibility warning.
int CLomixObjectsManager::RenderScene(void* context) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (!gm) return kObjNoGraphicsManager;
  if (m_pSky) m_pSky->CalculateBackgroundColor();
  const int setUp = gm->BeforeRender(context, 1);
  if (setUp == 0) {
    OptimizeObjects();
    gm->CheckTileVisible(nullptr, 2);
  }
  // The frame record, once the frame has started (its viewport is set).
  tFrameContext frame = CurrentFrame();
  frame.scene = this;
  int terrain = 0;
  if (m_pTerrain) terrain = m_pTerrain->RenderVoxelTerrain(frame);
  int visibility = 0, rendering = 0;
  if (terrain >= 0) {
    visibility = CheckAllVisible(frame);
    if (visibility >= 0) CopyAllZBuffer(frame);
    rendering = RenderObjects(frame);
  }
  const int after = gm->AfterRender();
  for (int failure : {setUp, terrain < 0 ? terrain : 0, visibility < 0 ? visibility : 0, rendering})
    if (failure) return failure;
  for (int warning : {after, terrain, visibility})
    if (warning) return warning;
  return 0;
}
