// The objects manager's own managers: the first object's depth copy and
// distance, and the model manager's hand-over to the graphics manager.
#include <gtest/gtest.h>

#include "engine/scene/FirstObj.h"
#include "engine/scene/XFileObj.h"
#include "tests/engine/scene/SceneDoubles.h"
#include "tests/support/render/TestFrame.h"

namespace scenetest {
namespace {

class CCopying : public CSceneGraphicsManager {
 public:
  using CSceneGraphicsManager::CSceneGraphicsManager;
  // The attempt is counted before the set result is returned, so failed copies are counted too.
  int CopyZBufferAllBlocks() override { return ++copies, copyFails; }
  int RenderObjects() override { return modelResult; }
  int copies = 0, copyFails = 0, modelResult = 0;
};

class OwnManagers : public testing::Test {
 protected:
  OwnManagers() : gm(&log) { g_pGraphicsManager = &gm; }
  ~OwnManagers() override { ResetGraphicsManagerGlobals(); }
  Log log;
  CCopying gm;
};

// Without the flag, Render answers 1 and copies nothing. With it, the first copy succeeds and
// Render answers 1, then the copy fails with 20 and Render answers 0. The count is 2 because the
// failed attempt is included.
TEST_F(OwnManagers, TheFirstObjectCopiesDepthOnlyWithItsFlag) {
  CFirstObj first;
  EXPECT_EQ(first.Render(orvtest::FrameFor(gm, first)), 1);
  EXPECT_EQ(gm.copies, 0);
  first.m_bCopyZBuffer = 1;
  EXPECT_EQ(first.Render(orvtest::FrameFor(gm, first)), 1);
  gm.copyFails = 20;
  EXPECT_EQ(first.Render(orvtest::FrameFor(gm, first)), 0);
  EXPECT_EQ(gm.copies, 2);
}

TEST_F(OwnManagers, TheFirstObjectsNearestIsTheGraphicsManagers) {
  CFirstObj first;
  gm.m_NearestDist = 42;
  // The return value is 0 although a distance was found. The distance is handed over through
  // m_dNearest.
  EXPECT_EQ(first.CalculateScreenBox(orvtest::FrameFor(gm, first)), 0);
  EXPECT_EQ(first.m_dNearest, 42);
}

TEST_F(OwnManagers, ModelsAreDrawnByTheGraphicsManager) {
  CXFileObj models;
  // While usingUvis is set, Render answers 1 and the 5 set for RenderObjects does not show. Once
  // it is cleared, that 5 comes back negated as -5.
  gm.usingUvis = 1;
  gm.modelResult = 5;
  EXPECT_EQ(models.Render(orvtest::FrameFor(gm, models)), 1);
  gm.usingUvis = 0;
  EXPECT_EQ(models.Render(orvtest::FrameFor(gm, models)), -5);
}

}  // namespace
}  // namespace scenetest
