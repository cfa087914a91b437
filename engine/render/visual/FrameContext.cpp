/*
 * Snapshots the graphics manager's pass and viewport by value; the scene stays null.
 */
#include "engine/render/visual/FrameContext.h"

#include "engine/render/gfx/GraphicsManager.h"

tFrameContext MakeFrameContext(CGraphicsManager* graphics, CMPTEngine* terrain) {
  tFrameContext frame;
  frame.graphics = graphics;
  frame.terrain = terrain;
  // Terrain is already set; device stays null and the viewport 0 by 0.
  if (graphics == nullptr) return frame;
  frame.device = graphics->m_pRenderDevice;
  frame.pass = graphics->m_RenderPass;
  frame.viewport = {graphics->m_ViewportX, graphics->m_ViewportY, graphics->m_ViewportWidth,
                    graphics->m_ViewportHeight};
  return frame;
}
