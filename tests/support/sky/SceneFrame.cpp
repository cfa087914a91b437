/*
 * Draws, shows and reads back one frame, in that order.
 */
#include "tests/support/sky/SceneFrame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"

namespace orvtest {

SwappedFrame SceneFrame(CLomixObjectsManager& objects, CGraphicsManager& manager, OffscreenWindow& window) {
  // EXPECT, since ASSERT's bare return would not compile in a function returning a frame.
  EXPECT_EQ(objects.RenderScene(nullptr), 0);
  manager.ViewRender();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  return SwappedFrame(window.Port());
}

}  // namespace orvtest
