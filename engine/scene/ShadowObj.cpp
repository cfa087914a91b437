/*
 * Draws shadows in passes, repeated while the graphics manager asks for another and the last one
 * returned 0. In each pass the graphics manager prepares and draws its own models first, then the
 * caster managers' lists are walked tile by tile, and PostRenderShadow closes the pass and gives
 * its result.
 */
#include "engine/scene/ShadowObj.h"

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/visual/FrameContext.h"

namespace {

// The managers whose objects cast shadows, in drawing order.
constexpr tVisualType kShadowCasters[] = {kVisualBuildingMeshes, kVisualMeshes, kVisualPrimitives};

// The handle test comes first; DrawMeshShadows turns the handle into a pointer only after it
// passes.
bool CastsShadow(CPrimitive* p) { return p->m_hShadow > kNoShadowMesh && p->m_bCastShadow && p->GetVisible(); }

}  // namespace

int CShadowObj::Render(const tFrameContext& frame) {
  if (!m_pGraphicsManager) return 1;
  if (m_pGraphicsManager->IsUsingUvis()) return 1;
  bool again = true;
  int rc = 0;
  while (again && rc == 0) rc = Pass(frame.scene, &again);
  return rc;
}

// One pass; *again when the graphics manager asked for another.
int CShadowObj::Pass(IFrameScene* scene, bool* again) {
  CGraphicsManager* gm = m_pGraphicsManager;
  const int begun = gm->PreRenderShadow();
  *again = begun == LOMIX_SHADOW_ANOTHER_PASS;
  // The code for another pass is not zero but is no failure; other nonzero codes end the pass
  // before PostRenderShadow.
  if (begun != 0 && !*again) return begun;
  gm->RenderXFilesShadow();
  for (tVisualType type : kShadowCasters)
    if (PrimObj* manager = scene ? dynamic_cast<PrimObj*>(scene->GetObject(type, 1)) : nullptr) DrawMeshShadows(manager);
  return gm->PostRenderShadow();
}

void CShadowObj::DrawMeshShadows(PrimObj* manager) {
  CGraphicsManager* gm = m_pGraphicsManager;
  for (tTileList* list = manager->m_pObjList; list; list = list->next) {
    if (!gm->IsTileVisible(list->tile)) continue;
    for (CWorldObject* o = list->first; o; o = o->m_pNext) {
      CPrimitive* p = static_cast<CPrimitive*>(o);
      if (CastsShadow(p)) gm->RenderMeshShadow(reinterpret_cast<void*>(p->m_hShadow), p->m_dWorldMatrix);
    }
  }
}
