// One label drawn into the recording device: in screen space the background
// by its colour and an image cut into 2 x 2 surfaces drawn as four quads;
// standing in the world its selection frame, background and image along its
// axes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/engine/models/label/LabelFixture.h"
#include "tests/support/render/TestFrame.h"

namespace {

using orvtest::LabelFixture;

constexpr int kLineStrip = 3;
constexpr int kTriangleFan = 6;

class LabelDraw : public LabelFixture {
 protected:
  std::vector<orvtest::CRecordingRenderDevice::tCall> DrawOnce() {
    layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
    device.calls.clear();
    gm.m_RenderPass = tRenderPass::kOnePass;
    layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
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

// A label standing upright in the world 100 m ahead (lock mode 1, a metre to
// a picture pixel), drawn from the camera-relative lit vertices: the yellow
// selection frame two screen pixels (a metre at 100 m) around the quad, the
// background a quarter metre behind the image plane, the image along the
// label's right (+x) and down (-y) axes.
TEST_F(LabelDraw, ALabelStandingInTheWorldDrawsFrameBackgroundAndImageAlongItsAxes) {
  CLabel* label = Add(Texture(32, 16, 0, 0.5, 0x800000FFu), 0, 0, -100);
  label->m_bLimitedGrowing = 0;
  label->SetLockMode(1);
  label->SetOrientation(90, 0, 0);
  label->SetSelection(0xFF00FF00u);
  const auto draws = DrawOnce();
  ASSERT_EQ(draws.size(), 3u);
  for (const auto& d : draws) EXPECT_TRUE(d.fromL);
  struct tQuad {
    const char* what;
    size_t draw;
    int type;
    uint32_t colour;
    std::vector<std::array<float, 3>> corners;
  } quads[] = {
      {"selection frame", 0, kLineStrip, 0xFFFFFF00u, {{-1, 1, 100}, {33, 1, 100}, {33, -17, 100}, {-1, -17, 100}, {-1, 1, 100}}},
      {"background", 1, kTriangleFan, 0x800000FFu, {{0, 0, 100.25f}, {32, 0, 100.25f}, {32, -16, 100.25f}, {0, -16, 100.25f}}},
      {"image", 2, kTriangleFan, 0xFFFFFFFFu, {{0, 0, 100}, {32, 0, 100}, {32, -16, 100}, {0, -16, 100}}},
  };
  for (const tQuad& q : quads) {
    SCOPED_TRACE(q.what);
    const auto& d = draws[q.draw];
    EXPECT_EQ(d.type, q.type);
    ASSERT_EQ(d.vertices.size(), q.corners.size());
    for (size_t i = 0; i < q.corners.size(); ++i) {
      EXPECT_NEAR(d.vertices[i].x, q.corners[i][0], 1e-3) << "corner " << i;
      EXPECT_NEAR(d.vertices[i].y, q.corners[i][1], 1e-3) << "corner " << i;
      EXPECT_NEAR(d.vertices[i].z, q.corners[i][2], 1e-3) << "corner " << i;
      EXPECT_EQ(d.vertices[i].colour, q.colour) << "corner " << i;
    }
  }
  // The image's texture coordinates run from the anchor's corner.
  double uS, uE, vS, vE, w, h;
  label->m_pTexture->GetUV(0, 0, &uS, &uE, &vS, &vE, &w, &h);
  EXPECT_FLOAT_EQ(draws[2].vertices[0].u, float(uS));
  EXPECT_FLOAT_EQ(draws[2].vertices[0].v, float(vS));
  EXPECT_FLOAT_EQ(draws[2].vertices[2].u, float(uE));
  EXPECT_FLOAT_EQ(draws[2].vertices[2].v, float(vE));
}

}  // namespace
