/*
 * Forwards the frame to the graphics manager's RenderObjects, or returns 1 without one.
 */
#include "engine/scene/XFileObj.h"

#include "engine/render/gfx/GraphicsManager.h"

int CXFileObj::Render(const tFrameContext& /*frame*/) {
  if (!m_pGraphicsManager) return 1;
  if (m_pGraphicsManager->IsUsingUvis()) return 1;
  return -m_pGraphicsManager->RenderObjects();
}
