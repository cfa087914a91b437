/*
 * Copies the blocks' depth during drawing once CopyAllZBuffer sets the flag.
 */
#include "engine/scene/FirstObj.h"

#include "engine/render/gfx/GraphicsManager.h"

int CFirstObj::Render(const tFrameContext& /*frame*/) {
  if (!m_bCopyZBuffer || !m_pGraphicsManager) return 1;
  return m_pGraphicsManager->CopyZBufferAllBlocks() == 0 ? 1 : 0;
}

int CFirstObj::CalculateScreenBox(const tFrameContext& /*frame*/) {
  // Echoes the running minimum, so CheckAllVisible's near distance stays unchanged.
  if (m_pGraphicsManager) m_dNearest = m_pGraphicsManager->m_NearestDist;
  return 0;
}
