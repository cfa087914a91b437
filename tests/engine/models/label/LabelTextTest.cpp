// Text labels drawn glyph by glyph from a font atlas into the recording
// device: lock mode -1 draws background and text but no image, a long text
// goes in batches of 49 glyphs with the pen running on, parameter bit 0x80
// puts the text on pixel centres, and text standing in the world lies in
// front of its background. Glyph sizes come from the font the
// toolkit has, so the checks hold for any font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/label/LabelFixture.h"
#include "tests/engine/models/label/TextLabel.h"
#include "tests/support/render/TestFrame.h"

namespace {

constexpr int kTriangleList = 4;
constexpr int kTriangleFan = 6;

class LabelText : public orvtest::LabelFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
  }
  void TearDown() override {
    layer.reset();
    WxImplUninitialize();
  }
  // A list-form label of the text at (x, y, -100) on an opaque blue
  // background.
  CLabel* AddText(const std::string& text, double x = 0, double y = 0) {
    return orvtest::AddWhiteOnBlueText(*layer, &m_text, text, x, y, -100);
  }
  std::vector<orvtest::CRecordingRenderDevice::tCall> DrawOnce() {
    layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
    device.calls.clear();
    gm.m_RenderPass = tRenderPass::kOnePass;
    layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
    return device.Draws();
  }
  std::string m_text;
};

// The image is drawn only in lock mode 0.
TEST_F(LabelText, LockModeMinusOneDrawsBackgroundAndTextButNoImage) {
  CLabel* label = AddText("Harbour");
  CLomixTexture* image = Texture(16, 16);
  label->m_pTexture = image;
  for (int mode : {0, -1}) {
    SCOPED_TRACE(mode);
    label->SetLockMode(mode);
    const auto draws = DrawOnce();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, kTriangleFan);
    EXPECT_EQ(draws[0].vertices[0].colour, label->m_pFontType->BackgroundArgb());
    EXPECT_EQ(draws.back().type, kTriangleList);
    EXPECT_EQ(draws.back().count, 6 * 7);
    const auto bound = device.CallsNamed("SetTexture");
    const bool imageBound = std::any_of(bound.begin(), bound.end(),
                                        [&](const auto& c) { return TextureName(c.value) == image->Surface(0); });
    EXPECT_EQ(imageBound, mode == 0);
    EXPECT_EQ(draws.size(), mode == 0 ? 3u : 2u);
  }
}

// 60 glyphs: a batch of 49 (294 vertices) and one of 11 (66); the second
// batch's first glyph starts where the 49th ended, less the 5-pixel overlap.
TEST_F(LabelText, SixtyGlyphsDrawAsTwoBatchesWithThePenRunningOn) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += char('a' + i % 26);
  CLabel* label = AddText(text);
  const auto draws = DrawOnce();
  std::vector<orvtest::CRecordingRenderDevice::tCall> batches;
  for (const auto& d : draws)
    if (d.type == kTriangleList) batches.push_back(d);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].count, 294);
  EXPECT_EQ(batches[1].count, 66);
  const double s = label->m_dScreenScale;
  const auto& last = batches[0].vertices;
  const float lastRight = last[6 * 48 + 2].x;  // the 49th glyph's right edge
  EXPECT_NEAR(batches[1].vertices[0].x, lastRight - 5 * s, 1e-3);
  EXPECT_EQ(batches[1].vertices[0].y, last[0].y);
  // Every glyph is a cell of the atlas at the screen scale.
  const CFontType* font = label->m_pFontType;
  const tFontGlyph g = font->Glyph('a');
  EXPECT_NEAR(last[2].x - last[0].x, (g.right - g.left) * s * font->AtlasWidth(), 1e-3);
  EXPECT_NEAR(last[1].y - last[0].y, (g.lower - g.upper) * s * font->AtlasHeight(), 1e-3);
}

// The anchor projects to (100.3, 100.7); the text's line starts a pixel
// inside the box, on a pixel centre with bit 0x80; glyph corners sit half a
// pixel before the pen across, and the cell's padding above it down.
TEST_F(LabelText, BitEightyPutsScreenTextOnPixelCentres) {
  CLabel* label = AddText("Quay", 0.15, -0.35);
  constexpr float kPad = float(CFontType::kCellPadAbove);  // at scale 1
  struct tCase {
    uint32_t param;
    float x, y;
  } cases[] = {{0, 100.8f, 101.2f - kPad}, {kLabelParamPixelCentres, 101.0f, 101.0f - kPad}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.param);
    label->SetParam(c.param);
    const auto draws = DrawOnce();
    ASSERT_FALSE(draws.empty());
    const auto& text = draws.back();
    ASSERT_EQ(text.type, kTriangleList);
    EXPECT_NEAR(text.vertices[0].x, c.x, 1e-4);
    EXPECT_NEAR(text.vertices[0].y, c.y, 1e-4);
  }
}

// Standing upright in the world 100 m ahead at a metre to a pixel, the text
// lies a quarter metre in front of the image plane and the background a
// quarter metre behind it; glyph cells run along the right (+x) and down
// (-y) axes from the anchor, each starting its padding above the line.
TEST_F(LabelText, TextStandingInTheWorldLiesInFrontOfItsBackground) {
  CLabel* label = AddText("Dock");
  label->m_bLimitedGrowing = 0;
  label->SetLockMode(1);
  label->SetOrientation(90, 0, 0);
  const auto draws = DrawOnce();
  ASSERT_EQ(draws.size(), 2u);
  const auto& background = draws[0];
  const auto& text = draws[1];
  EXPECT_TRUE(background.fromL && text.fromL);
  EXPECT_EQ(background.type, kTriangleFan);
  ASSERT_EQ(text.type, kTriangleList);
  ASSERT_EQ(text.count, 6 * 4);
  for (const auto& v : background.vertices) EXPECT_NEAR(v.z, 100.25, 1e-3);
  for (const auto& v : text.vertices) EXPECT_NEAR(v.z, 99.75, 1e-3);
  const CFontType* font = label->m_pFontType;
  const tFontGlyph g = font->Glyph('D');
  EXPECT_NEAR(text.vertices[0].x, 0, 1e-3);
  EXPECT_NEAR(text.vertices[0].y, CFontType::kCellPadAbove, 1e-3);
  EXPECT_NEAR(text.vertices[2].x, (g.right - g.left) * font->AtlasWidth(), 1e-3);
  EXPECT_NEAR(text.vertices[1].y, CFontType::kCellPadAbove - (g.lower - g.upper) * font->AtlasHeight(), 1e-3);
}

}  // namespace
