/*
 * Pairs registration at construction with withdrawal at destruction, and routes Render to the
 * derived DrawPrimitives.
 */
#include "engine/render/visual/UvisObj.h"

#include "engine/render/gfx/GraphicsManager.h"

UvisObj::UvisObj(int registered) : m_bRegistered(registered) {
  if (!registered) return;
  m_dNearest = kNoNearestDistance;
  m_dFarthest = 0;
  m_pGraphicsManager = g_pGraphicsManager;
  if (!m_pGraphicsManager) return;
  // Derived members do not exist yet: virtual calls on this object here reach UvisObj's own
  // versions.
  m_pGraphicsManager->CreateUserVisual(this);
  m_pRenderDevice = m_pGraphicsManager->m_pRenderDevice;
}

UvisObj::~UvisObj() {
  if (m_bRegistered && m_pGraphicsManager) m_pGraphicsManager->RemoveUserVisual(this);
}

int UvisObj::CheckVisible() {
  m_bVisible = 1;
  return 0;
}

int UvisObj::Render(const tFrameContext& frame) {
  DrawPrimitives(frame);
  return 1;
}
