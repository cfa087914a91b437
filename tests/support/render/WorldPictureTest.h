// The set-up the picture tests of the drawing layers share: an OpenGL world
// offscreen, made the graphics manager and readied for a picture with a grey
// sky, the world put back afterwards, and the camera and projection helpers.
// A test's fixture derives from it (over testing::Test or a fixture of its
// own), calls StartPicture in SetUp and EndPicture in TearDown, and adds its
// own layers and frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"

namespace orvtest {

inline constexpr uint32_t kPictureGreySky = 0xFF808080u;

template <class Base = testing::Test>
class WorldPictureTest : public Base {
 protected:
  WorldPictureTest(int width, int height) : gl(width, height) {}

  // Starts the world and readies it for a picture (wrap in
  // ASSERT_NO_FATAL_FAILURE: a world that does not start ends the set-up).
  void StartPicture() {
    ASSERT_EQ(gl.Start(), 0);
    ReadyPictureWorld(gl.world, kPictureGreySky);
  }
  // The primitives' shared drawing state starts afresh, so that no test
  // inherits the blending or texture another one left.
  static void ResetPrimitiveDrawState() {
    CPrimitive::m_BlendState = -1;
    CPrimitive::m_TextureWasSet = 0;
  }
  // The graphics manager's globals put back once the layers are emptied.
  static void EndPicture() { ResetGraphicsManagerGlobals(); }

  // A camera at height h over the origin, looking down by the given angle
  // towards the engine's -z (90: straight down).
  void LookDown(double h, double degrees) { orvtest::LookDown(gl.world, h, degrees); }

  // The pixel (from the top left) where an engine point lands, by the
  // matrices OpenGL draws with.
  tPixel Project(double x, double y, double z) const { return WorldPixel(gl.world, x, y, z); }

  OpenGLWorldFixture gl;
};

}  // namespace orvtest
