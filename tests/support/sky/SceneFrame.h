// The frame the objects manager draws on a graphics manager, read back:
// the scene rendered, the view shown and the frame swapped into the
// offscreen window's port, for the sky's tests on the OpenGL world.
// Threads: the test's thread; the manager's OpenGL context current.
#pragma once

#include "tests/support/gl/OffscreenWindow.h"
#include "tests/support/gl/SwappedFrame.h"

class CGraphicsManager;
class CLomixObjectsManager;

namespace orvtest {

// Renders the scene, shows it and returns the swapped frame; the render
// must succeed and no OpenGL error may be pending (test failures otherwise).
SwappedFrame SceneFrame(CLomixObjectsManager& objects, CGraphicsManager& manager, OffscreenWindow& window);

}  // namespace orvtest
