// An OpenGL world initialised on an offscreen window record, for the world's
// tests: the initialisation record points at the window, frames are begun and
// swapped as the engine does, and camera-space quads are drawn through the
// render device's vertex objects. Every frame must leave no OpenGL error.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"

namespace orvtest {

class OpenGLWorldFixture {
 public:
  OpenGLWorldFixture(int width, int height, int renderWidth = 0, int renderHeight = 0)
      : window(width, height) {
    init.window = window.Info();
    init.renderWidth = renderWidth;
    init.renderHeight = renderHeight;
    init.stretchX = init.stretchY = 1;
  }

  // Initialises the world; the result of Initialize.
  int Start() { return world.Initialize(&init, 0, 0, 0, 0, 0); }

  void Begin() { world.BeforeRender(nullptr, 0); }
  // Swaps and returns the frame; no OpenGL error may be pending.
  SwappedFrame End() {
    world.AfterRender();
    world.ViewRender();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return SwappedFrame(window.Port());
  }

  // A square of half-side half around the camera-relative point centre,
  // facing the camera (spanned by its right and up axes), of one colour.
  void DrawFacingQuad(const double centre[3], double half, uint32_t colour);
  // A quad with the four camera-relative corners, in order around it.
  void DrawQuad(const float corners[4][3], uint32_t colour);

  OffscreenWindow window;
  _LomixInit init;
  COpenGLWorld world;
};

// The mean position of the pixels that are not black, in pixel units from
// the frame's top left (pixel centres at + 0.5); false when there is none.
bool LitCentroid(const SwappedFrame& frame, double* x, double* y);

}  // namespace orvtest
