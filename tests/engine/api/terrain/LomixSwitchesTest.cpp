// The switches the application sets on the graphics manager through the
// engine interface: lighting, single-sided drawing, the rendered image's
// ratio, and the render device's depth test, which also reaches the GL
// context. Before start-up and after shut-down there is no manager: each
// answers its own code and touches nothing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>

#include "engine/api/startup/LomixStartup.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/support/lomix/LomixSession.h"

namespace {

struct tSwitch {
  const char* what;
  std::function<int(int)> set;         // the interface call with a value
  int codeWithoutManager;
  std::function<double(const CGraphicsManager&)> stored;  // where the manager keeps it
};

const tSwitch kSwitches[] = {
    {"lighting", LomixEnableLighting, 0, [](const CGraphicsManager& gm) { return gm.m_Lighting; }},
    {"single side", LomixRenderSingleSide, 0, [](const CGraphicsManager& gm) { return gm.m_SingleSide; }},
    {"rendered image ratio", [](int v) { return LomixSetRenderedImageRatio(v / 4.0); }, 40046,
     [](const CGraphicsManager& gm) { return gm.m_RenderedImageRatio * 4.0; }},
    {"depth test", LomixSetZBufferTest, 20007,
     [](const CGraphicsManager& gm) { return gm.m_pRenderDevice->m_ZBufferTest; }},
};

TEST(LomixSwitches, WithoutAGraphicsManagerEachAnswersItsCode) {
  ResetLomixGlobals();
  ASSERT_EQ(g_pGraphicsManager, nullptr);
  for (const tSwitch& s : kSwitches) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.set(1), s.codeWithoutManager);
  }
  EXPECT_EQ(LomixCanRednerShadow(), 0) << "no manager, no shadows";
}

// Each switch is kept as given, off and on again, and the depth test is in
// force on the context the engine draws with. After shut-down the calls
// answer as before start-up.
TEST(LomixSwitches, ManagerKeepsEachSwitchAndTheDeviceAppliesTheDepthTest) {
  orvtest::LomixSession session(orvtest::tLomixOptions{.width = 64, .height = 48});
  ASSERT_EQ(session.Start(), 0) << session.Error();
  ASSERT_NE(g_pGraphicsManager, nullptr);
  ASSERT_NE(g_pGraphicsManager->m_pRenderDevice, nullptr);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the engine starts with the depth test on";
  EXPECT_EQ(g_pGraphicsManager->m_pRenderDevice->m_ZBufferTest, 1);
  for (const tSwitch& s : kSwitches) {
    for (int value : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << s.what << " set to " << value);
      EXPECT_EQ(s.set(value), 0);
      EXPECT_EQ(s.stored(*g_pGraphicsManager), value);
    }
  }
  EXPECT_EQ(LomixSetZBufferTest(0), 0);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(LomixSetZBufferTest(1), 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The shadow capability is the manager's answer: none from this one, and
  // whatever a manager that draws shadows would say.
  EXPECT_EQ(LomixCanRednerShadow(), 0);
  g_pGraphicsManager->m_CanRenderShadow = 1;
  EXPECT_EQ(LomixCanRednerShadow(), 1);
  g_pGraphicsManager->m_CanRenderShadow = 0;

  ASSERT_EQ(session.Stop(), 0) << session.Error();
  for (const tSwitch& s : kSwitches) {
    SCOPED_TRACE(testing::Message() << s.what << " after shut-down");
    EXPECT_EQ(s.set(0), s.codeWithoutManager);
  }
}

}  // namespace
