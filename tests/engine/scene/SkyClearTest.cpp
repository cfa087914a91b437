// The frame clears the view to the sky colour of the moment, read back from an
// offscreen frame: with no managers at all through the OpenGL world itself,
// and with a sky manager that sets the colour first through a graphics manager
// that clears as the world's frame start does.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/engine/scene/SceneDoubles.h"
#include "tests/support/gl/OffscreenContext.h"

namespace scenetest {
namespace {

constexpr int kSize = 32;

// Clears colour and depth to the sky colour (0xAARRGGBB) at the frame start.
class CClearingGraphicsManager : public CSceneGraphicsManager {
 public:
  using CSceneGraphicsManager::CSceneGraphicsManager;
  int BeforeRender(void* context, int flag) override {
    const int rc = CSceneGraphicsManager::BeforeRender(context, flag);
    glClearColor(Channel(16), Channel(8), Channel(0), Channel(24));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return rc;
  }

 private:
  float Channel(int shift) const { return ((m_SkyColor >> shift) & 0xFF) / 255.0f; }
};

class SkyClear : public testing::Test {
 protected:
  SkyClear() : gl(kSize, kSize), gm(&log) { g_pGraphicsManager = &gm; }
  ~SkyClear() override {
    CLomixObjectsManager::ResetVisualMakers();
    ResetGraphicsManagerGlobals();
  }
  void Frame(CLomixObjectsManager& objects) {
    gl.Clear(Rgba{0, 0, 0, 0});
    EXPECT_EQ(objects.RenderScene(nullptr), 0);
    gl.Swap();
  }
  OffscreenContext gl;
  Log log;
  CClearingGraphicsManager gm;
};

TEST(SkyClearWorld, AFrameWithoutManagersClearsToTheSkyColour) {
  orvtest::OpenGLWorldFixture fixture(kSize, kSize);
  ASSERT_EQ(fixture.Start(), 0);
  g_pGraphicsManager = &fixture.world;
  fixture.world.SetSkyColor(0xff4080c0u);
  {
    CLomixObjectsManager objects;
    EXPECT_EQ(objects.RenderScene(nullptr), 0);
  }
  fixture.world.ViewRender();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const SwappedFrame frame(fixture.window.Port());
  EXPECT_TRUE(frame.RectNear(2, 2, kSize - 2, kSize - 2, Rgba{0x40, 0x80, 0xc0, 0xff}, 1));
  frame.SaveIfTestFailed();
  ResetGraphicsManagerGlobals();
}

TEST_F(SkyClear, TheSkysColourOfTheMomentIsTheClearColour) {
  ASSERT_TRUE(gl.Ready()) << gl.Error();
  CLomixObjectsManager::SetVisualMaker(kVisualSky, [this] { return new CRecordingSky(&log); });
  CLomixObjectsManager objects;
  static_cast<CRecordingSky*>(objects.CreateVisualObject(kVisualSky))->colour = 0xff205090u;
  Frame(objects);
  EXPECT_TRUE(gl.Frame().RectNear(2, 2, kSize - 2, kSize - 2, Rgba{0x20, 0x50, 0x90, 0xff}, 1));
  gl.Frame().SaveIfTestFailed();
}

}  // namespace
}  // namespace scenetest
