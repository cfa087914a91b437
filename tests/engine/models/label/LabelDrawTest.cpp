// One screen-space label drawn into the recording device: the background by
// its colour, and an image cut into 2 x 2 surfaces drawn as four quads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/models/label/LabelFixture.h"

namespace {

using orvtest::LabelFixture;

constexpr int kTriangleFan = 6;

class LabelDraw : public LabelFixture {
 protected:
  std::vector<orvtest::CRecordingRenderDevice::tCall> DrawOnce() {
    layer->CalculateScreenBox();
    device.calls.clear();
    gm.m_RenderPass = 0;
    layer->DrawPrimitives();
    return device.Draws();
  }
};

// Only red, green and blue decide whether a background is drawn.
TEST_F(LabelDraw, TheBackgroundIsDrawnByItsColour) {
  struct tCase {
    const char* what;
    uint32_t colour;
    bool drawn;
  } cases[] = {
      {"opaque black: none", 0xFF000000u, false},
      {"translucent blue", 0x800000FFu, true},
      {"opaque red", 0xFFFF0000u, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    CLabel* label = Add(Texture(32, 16, 12, 0.5, c.colour), 0, 0, -100);
    const auto draws = DrawOnce();
    ASSERT_EQ(draws.size(), c.drawn ? 2u : 1u);
    if (c.drawn) {
      // The background first, as a fan over the label's box in its colour.
      EXPECT_EQ(draws[0].type, kTriangleFan);
      ASSERT_EQ(draws[0].vertices.size(), 4u);
      for (const auto& v : draws[0].vertices) EXPECT_EQ(v.colour, c.colour);
      EXPECT_FLOAT_EQ(draws[0].vertices[0].x, float(label->m_rcScreen.left) + 0.0f);
    }
    // The image last, opaque white.
    EXPECT_EQ(draws.back().vertices[0].colour, 0xFFFFFFFFu);
    layer->RemoveLabel(label);
  }
}

// Surfaces of at most 64 pixels: a 100 x 90 image is 2 x 2 surfaces, drawn
// as four quads placed edge to edge, each the size of its surface times the
// screen scale; a sub-image is ignored for them.
TEST_F(LabelDraw, ATwoByTwoSurfaceTextureDrawsFourQuadsSizedByTheirSurfaces) {
  gm.m_MaxTexWidth = gm.m_MaxTexHeight = 64;
  CLomixTexture* texture = Texture(100, 90);
  ASSERT_EQ(texture->GetSurfacesX(), 2);
  ASSERT_EQ(texture->GetSurfacesY(), 2);
  CLabel* label = Add(texture, 0, 0, -100);
  label->SetSubImage(1, 1, 10, 10);
  const auto draws = DrawOnce();
  ASSERT_EQ(draws.size(), 4u);
  const double s = label->m_dScreenScale;
  ASSERT_DOUBLE_EQ(s, 2.0);
  const float x0 = draws[0].vertices[0].x, y0 = draws[0].vertices[0].y;
  double x = x0, y = y0;
  for (int r = 0; r < 2; ++r) {
    x = x0;
    double h = 0;
    for (int c = 0; c < 2; ++c) {
      SCOPED_TRACE(testing::Message() << "surface " << r << "," << c);
      double uS, uE, vS, vE, w;
      texture->GetUV(c, r, &uS, &uE, &vS, &vE, &w, &h);
      const auto& q = draws[size_t(2 * r + c)].vertices;
      ASSERT_EQ(q.size(), 4u);
      EXPECT_NEAR(q[0].x, x, 1e-3);
      EXPECT_NEAR(q[0].y, y, 1e-3);
      EXPECT_NEAR(q[2].x - q[0].x, w * s, 1e-3);
      EXPECT_NEAR(q[2].y - q[0].y, h * s, 1e-3);
      EXPECT_FLOAT_EQ(q[0].u, float(uS));
      EXPECT_FLOAT_EQ(q[2].v, float(vE));
      x += w * s;
    }
    y += h * s;
  }
  // The four surfaces cover the image.
  EXPECT_NEAR(draws[3].vertices[2].x - x0, 100 * s, 2 * s);
  EXPECT_NEAR(draws[3].vertices[2].y - y0, 90 * s, 2 * s);
}

}  // namespace
