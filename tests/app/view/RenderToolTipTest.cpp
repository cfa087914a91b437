// The tooltip with the toolkit's GUI up: its text is laid out with the
// extents of the drawing context's font, not the fixed cell that stands in
// without a GUI.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/view/window/RenderToolTip.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/util/LayerInit.h"

namespace {

class RenderToolTipGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  }
  void TearDown() override { WxImplUninitialize(); }
};

TEST_F(RenderToolTipGui, TheFontsExtentsLayTheTextOut) {
  CRenderToolTip tip;
  tip.m_strText = "Wide WWWWWWWWWW\r\nii\r\nmiddle";
  tip.InitTooltip();
  const CDC dc;
  const CSize whole = dc.GetTextExtent("Wide WWWWWWWWWWiimiddle");
  ASSERT_GT(whole.cy, 0);
  EXPECT_EQ(tip.m_nLineHeight, whole.cy);
  EXPECT_EQ(tip.m_nHeight, 3 * whole.cy + 10);
  const CSize wide = dc.GetTextExtent("Wide WWWWWWWWWW");
  EXPECT_GT(wide.cx, dc.GetTextExtent("middle").cx);
  EXPECT_NE(wide.cx, 15 * 7) << "measured, not counted";
  EXPECT_EQ(tip.m_WindowSize.cx, wide.cx + 6);
  EXPECT_EQ(tip.m_WindowSize.cy, 3 * whole.cy + 6);
}

}  // namespace
