// The passes of a frame: which layer each pass draws, the states the shape
// managers start and end a pass with, and the frame record made from the
// graphics manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/gfx/RenderPass.h"
#include "engine/render/visual/FrameContext.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"

namespace render_pass_test {
namespace {

TEST(RenderPass, EachLayerIsDrawnInItsOwnPassAndEverythingInTheOnePassFrame) {
  struct tCase {
    tRenderPass pass;
    bool terrainLayerDrawn, objectsLayerDrawn;
  } cases[] = {
      {tRenderPass::kOnePass, true, true},
      {tRenderPass::kTerrainLayer, true, false},
      {tRenderPass::kObjectsLayer, false, true},
  };
  for (const tCase& c : cases) {
    // The second argument picks the layer: true asks about the terrain layer, false about the
    // objects layer. Between them the three cases cover both answers for each layer.
    EXPECT_EQ(DrawnInPass(c.pass, true), c.terrainLayerDrawn) << int(c.pass);
    EXPECT_EQ(DrawnInPass(c.pass, false), c.objectsLayerDrawn) << int(c.pass);
  }
}

TEST(RenderPass, OnlyTheObjectsLayerLeavesTheDepthBufferAloneAndPutsItsWritesBack) {
  struct tCase {
    tRenderPass pass;
    std::vector<std::string> begin, end;
  } cases[] = {
      {tRenderPass::kOnePass,
       {"SetShadeModeFlat", "EnableBlend", "SetBlendModeAlpha", "DisableCullMode", "EnableZTest", "EnableZWrite",
        "EnableColorKey"},
       {"SetCullModeCCW"}},
      {tRenderPass::kTerrainLayer,
       {"SetShadeModeFlat", "EnableBlend", "SetBlendModeAlpha", "DisableCullMode", "EnableZTest", "EnableZWrite",
        "EnableColorKey"},
       {"SetCullModeCCW"}},
      {tRenderPass::kObjectsLayer,
       {"SetShadeModeFlat", "EnableBlend", "SetBlendModeAlpha", "DisableCullMode", "EnableZTest", "DisableZWrite",
        "EnableColorKey"},
       {"SetCullModeCCW", "EnableZWrite"}},
  };
  for (const tCase& c : cases) {
    // A new device for each case, so the recorded names belong to one pass only.
    orvtest::CRecordingRenderDevice device;
    EXPECT_EQ(BeginShapePass(device, c.pass), 0);
    // Whole lists are compared, so the order of the calls counts as well as their presence. The
    // objects layer differs from the other two in one entry, DisableZWrite in place of
    // EnableZWrite.
    EXPECT_EQ(device.Names(), c.begin) << int(c.pass);
    // Emptied here so that the next comparison sees the calls of EndShapePass alone.
    device.calls.clear();
    EXPECT_EQ(EndShapePass(device, c.pass), 0);
    EXPECT_EQ(device.Names(), c.end) << int(c.pass);
  }
}

TEST(RenderPass, AFailingStateIsReportedAndTheOthersAreStillSet) {
  orvtest::CRecordingRenderDevice device;
  device.failing = {"DisableCullMode"};
  EXPECT_NE(BeginShapePass(device, tRenderPass::kOnePass), 0);
  // Seven is the full length of the one-pass begin list. The failing call stands fourth in it, so
  // a pass that stopped at the failure would leave at most four names.
  EXPECT_EQ(device.Names().size(), 7u);
}

TEST(FrameContext, TheRecordIsTheGraphicsManagersDevicePassAndViewport) {
  orvtest::CNullGraphicsManager gm;
  orvtest::CRecordingRenderDevice device;
  gm.m_pRenderDevice = &device;
  gm.m_RenderPass = tRenderPass::kObjectsLayer;
  gm.m_ViewportX = 3, gm.m_ViewportY = 4, gm.m_ViewportWidth = 640, gm.m_ViewportHeight = 480;
  const tFrameContext frame = MakeFrameContext(&gm);
  // The device is declared after the manager and so is destroyed first; with the pointer taken
  // out, the manager's destruction cannot meet a dead device. The record was made before this and
  // keeps its own pointer, which the device check below relies on.
  gm.m_pRenderDevice = nullptr;  // the test's own
  EXPECT_EQ(frame.graphics, &gm);
  EXPECT_EQ(frame.device, &device);
  EXPECT_EQ(frame.pass, tRenderPass::kObjectsLayer);
  EXPECT_EQ(frame.viewport.x, 3);
  EXPECT_EQ(frame.viewport.y, 4);
  EXPECT_EQ(frame.viewport.width, 640);
  EXPECT_EQ(frame.viewport.height, 480);
  EXPECT_EQ(frame.terrain, nullptr);
}

// A null manager is accepted. The pass falls back to kOnePass, the value for which DrawnInPass
// says yes to both layers.
TEST(FrameContext, WithoutAGraphicsManagerTheRecordNamesNothingToDrawWith) {
  const tFrameContext frame = MakeFrameContext(nullptr);
  EXPECT_EQ(frame.graphics, nullptr);
  EXPECT_EQ(frame.device, nullptr);
  EXPECT_EQ(frame.pass, tRenderPass::kOnePass);
}

}  // namespace
}  // namespace render_pass_test
