// Labels drawn through the OpenGL world offscreen and read back, in screen
// space and standing in the world. The expected boxes come from projecting
// the anchor (and, for labels standing in the world, the quad's corners) by
// hand with the matrices the world hands to OpenGL (model-view, perspective,
// viewport) and laying the box out from the label's size and alignment, not
// from the label's own screen box. Every frame is written as PNG to the working directory, for a
// look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "tests/engine/models/label/TextLabel.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/render/WorldPictureTest.h"
#include "wximpl/util/LayerInit.h"
#include "tests/support/render/TestFrame.h"

namespace {

using orvtest::Near;
using orvtest::tPixel;

constexpr int kWidth = 200, kHeight = 160;
const Rgba kGrey{0x80, 0x80, 0x80, 0xFF};
const Rgba kBlue{0, 0, 0xFF, 0xFF};
constexpr int kQuadrantSide = 100;
const uint8_t kQuadrants[4][3] = {{255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 0, 255}};  // r, g, b

class LabelPicture : public orvtest::WorldPictureTest<> {
 protected:
  LabelPicture() : WorldPictureTest(kWidth, kHeight) {}
  void SetUp() override {
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
    ASSERT_NO_FATAL_FAILURE(StartPicture());
    // A level camera 10 m up, looking along the engine's -z.
    const double level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    _MPTVIEWPOINT vp{};
    vp.height = 10;
    gl.world.MoveInWorld(&vp, level);
    layer.m_pRenderDevice = gl.world.m_pRenderDevice;
    layer.m_pLines = &lines;
    lines.m_pRenderDevice = gl.world.m_pRenderDevice;
    ResetPrimitiveDrawState();
  }
  void TearDown() override {
    layer.RemoveAllPrimitives();
    lines.RemoveAllPrimitives();
    texture.reset();
    EndPicture();
    WxImplUninitialize();
  }

  // Screen boxes, then the two passes of both layers; the frame (written as
  // PNG, no OpenGL error pending).
  SwappedFrame Frame(const std::string& name) {
    gl.Begin();
    layer.CalculateScreenBox(orvtest::FrameFor(gl.world, layer));
    lines.CalculateScreenBox(orvtest::FrameFor(gl.world, lines));
    for (int pass : {1, 2}) {
      gl.world.m_RenderPass = tRenderPass(pass);
      lines.DrawPrimitives(orvtest::FrameFor(gl.world, lines));
      layer.DrawPrimitives(orvtest::FrameFor(gl.world, layer));
    }
    SwappedFrame frame = gl.End();
    frame.WritePng(name + ".png");
    return frame;
  }

  // A text label at (x, y, z) of white text on an opaque blue background.
  CLabel* AddText(const char* text, double x, double y, double z) {
    return orvtest::AddWhiteOnBlueText(layer, &m_text, text, x, y, z);
  }

  // A 100 x 100 picture of four quadrants (kQuadrants, row by row) as a
  // texture of 2 x 2 surfaces of at most 64 pixels.
  void MakeQuadrants() {
    CLomixBitmap bitmap(kQuadrantSide, kQuadrantSide, 24);
    ASSERT_EQ(bitmap.CreateSurface(), 1);
    for (int y = 0; y < kQuadrantSide; ++y)
      for (int x = 0; x < kQuadrantSide; ++x) {
        const uint8_t* c = kQuadrants[(y >= kQuadrantSide / 2) * 2 + (x >= kQuadrantSide / 2)];
        uint8_t* p = bitmap.m_data + size_t(y) * size_t(bitmap.m_pitch) + 3 * size_t(x);
        p[0] = c[2], p[1] = c[1], p[2] = c[0];  // blue, green, red
      }
    gl.world.m_MaxTexWidth = gl.world.m_MaxTexHeight = 64;
    texture = std::make_unique<CLomixTexture>(&bitmap);
    ASSERT_EQ(texture->GetSurfacesX(), 2);
    ASSERT_EQ(texture->GetSurfacesY(), 2);
  }

  // A label made to stand upright in the world facing the camera, k metres
  // to a pixel of its picture: its image's rows run down the world's y axis
  // from the anchor, its columns along x.
  void StandUpright(CLabel* label, double k) {
    label->m_bLimitedGrowing = 0;
    label->m_dLabelScale = k;
    label->SetLockMode(1);
    label->SetOrientation(90, 0, 0);
  }

  // The metres to a picture pixel that make one screen pixel of it at the
  // depth of a point straight ahead at z (camera at 0).
  double MetresPerPixel(double y, double z) const { return 1 / (Project(1, y, z).x - Project(0, y, z).x); }

  LabelObj layer;
  PrimObj lines{1};
  std::unique_ptr<CLomixTexture> texture;
  std::string m_text;
};

// The box hangs right and down from the anchor (alignments 0), the text block
// (widest line + 6 by line height + 2) at the on-screen scale.
// The text is put on pixel centres (bit 0x80), where the atlas's texels meet
// the screen's one to one.
TEST_F(LabelPicture, ATextLabelShowsItsBlueBackgroundInItsBox) {
  CLabel* label = AddText("Harbour Gate", -10, 12, -60);
  label->SetParam(kLabelParamPixelCentres);
  const SwappedFrame frame = Frame("LabelPicture.Text");
  ASSERT_EQ(label->m_bVisible, 1);
  const tPixel a = Project(-10, 12, -60);
  const CTextType* t = label->m_pTextType;
  const double s = label->m_dScreenScale;
  const double right = a.x + (t->WidestLine() + 6) * s, bottom = a.y + (t->LineHeight() * t->LineCount() + 2) * s;
  int blue = 0, glyph = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const Rgba got = frame.At(x, y);
      const bool in = cx > a.x + 1 && cx < right - 1 && cy > a.y + 1 && cy < bottom - 1;
      const bool out = cx < a.x - 1 || cx > right + 1 || cy < a.y - 1 || cy > bottom + 1;
      if (in) {
        if (Near(got, kBlue, 2)) ++blue;
        else ++glyph;
      } else if (out && !Near(got, kGrey, 2)) {
        ++outside;
        if (outside < 5) ADD_FAILURE() << "outside pixel (" << x << ", " << y << ")";
      }
    }
  // The column just inside the box's right edge is background: the text
  // block is 6 pixels wider than its widest line.
  for (double y = a.y + 1.5; y < bottom - 1; y += 1) {
    EXPECT_TRUE(Near(frame.At(int(right - 1.5), int(y)), kBlue, 2)) << "right edge at y " << y;
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(glyph, 20) << "the glyphs differ from the background";
  EXPECT_GT(blue, glyph) << "most of the box is background";
}

// A 100 x 100 picture of four quadrants cut into 2 x 2 surfaces of at most 64
// pixels: each quadrant's colour where its part of the box projects.
TEST_F(LabelPicture, ATwoByTwoSurfacePictureShowsEachQuadrantAtItsPlace) {
  ASSERT_NO_FATAL_FAILURE(MakeQuadrants());
  // Centred on its anchor; 100 pixels drawn at scale 0.01 per metre at 60 m.
  double p[3] = {0, 10, -60};
  CLabel* label = nullptr;
  layer.AddLabel(&label, texture.get(), kLabelFormTexture, p, 2, 2, 0.5);
  const SwappedFrame frame = Frame("LabelPicture.Quadrants");
  ASSERT_EQ(label->m_bVisible, 1);
  const tPixel a = Project(0, 10, -60);
  const double s = label->m_dScreenScale;
  const double half = kQuadrantSide / 2 * s;
  for (int q = 0; q < 4; ++q) {
    const uint8_t* c = kQuadrants[q];
    const double x0 = a.x - half + (q % 2) * half, y0 = a.y - half + (q / 2) * half;
    // Away from the quadrants' edges, where the filter blends them.
    EXPECT_TRUE(frame.RectNear(int(x0 + 4), int(y0 + 4), int(x0 + half - 4), int(y0 + half - 4),
                               Rgba{c[0], c[1], c[2], 0xFF}, 2))
        << "quadrant " << q;
  }
  EXPECT_TRUE(Near(frame.At(int(a.x - half - 3), int(a.y)), kGrey, 2));
  EXPECT_TRUE(Near(frame.At(int(a.x + half + 3), int(a.y)), kGrey, 2));
}

// The leader line from the label's anchor down to a ground point shows the
// line's colour along the projected segment.
TEST_F(LabelPicture, ALeaderLineRunsFromTheLabelToTheGround) {
  CLabel* label = AddText("Mast", 4, 14, -50);
  const double ground[3] = {4, 0, -50};
  label->SetLine(0xFF00FF00u, ground, 0);
  const SwappedFrame frame = Frame("LabelPicture.LeaderLine");
  ASSERT_EQ(label->m_bVisible, 1);
  const tPixel top = Project(4, 14, -50), foot = Project(4, 0, -50);
  ASSERT_GT(foot.y - top.y, 20);
  int green = 0, samples = 0;
  // Below the label's box, where nothing else is drawn.
  const double boxBottom = top.y + (label->m_pTextType->LineHeight() + 2) * label->m_dScreenScale;
  for (double y = boxBottom + 2; y < foot.y - 1; y += 1) {
    ++samples;
    const double x = top.x + (foot.x - top.x) * (y - top.y) / (foot.y - top.y);
    bool found = false;
    for (int dx = -1; dx <= 1 && !found; ++dx) found = Near(frame.At(int(x) + dx, int(y)), Rgba{0, 255, 0, 255}, 2);
    green += found;
  }
  ASSERT_GT(samples, 10);
  EXPECT_EQ(green, samples);
  // Beside the line the sky shows.
  EXPECT_TRUE(Near(frame.At(int(top.x) + 6, int((boxBottom + foot.y) / 2)), kGrey, 2));
}

// The quadrant picture standing in the world (lock mode 1, upright, facing
// the camera), a screen pixel to a picture pixel: each quadrant's
// colour inside the quad its corners project to, predicted from the anchor
// and the picture's axes in the world; the sky around it.
TEST_F(LabelPicture, APictureStandingInTheWorldShowsEachQuadrantWhereItsCornersProject) {
  ASSERT_NO_FATAL_FAILURE(MakeQuadrants());
  const double anchor[3] = {-20, 22, -60};
  double p[3] = {anchor[0], anchor[1], anchor[2]};
  CLabel* label = nullptr;
  layer.AddLabel(&label, texture.get(), kLabelFormTexture, p, 0, 0, 1.0);
  const double k = MetresPerPixel(anchor[1], anchor[2]);
  StandUpright(label, k);
  const SwappedFrame frame = Frame("LabelPicture.WorldQuadrants");
  ASSERT_EQ(label->m_bVisible, 1);
  // Picture pixel (u, v) lies at the anchor + (u k, -v k, 0).
  auto at = [&](double u, double v) { return Project(anchor[0] + u * k, anchor[1] - v * k, anchor[2]); };
  const double half = kQuadrantSide / 2;
  for (int q = 0; q < 4; ++q) {
    const uint8_t* c = kQuadrants[q];
    const tPixel from = at((q % 2) * half, (q / 2) * half), to = at((q % 2 + 1) * half, (q / 2 + 1) * half);
    ASSERT_NEAR(to.x - from.x, 50, 0.5) << "quadrant " << q;
    EXPECT_TRUE(frame.RectNear(int(from.x + 3), int(from.y + 3), int(to.x - 3), int(to.y - 3),
                               Rgba{c[0], c[1], c[2], 0xFF}, 2))
        << "quadrant " << q;
  }
  const tPixel topLeft = at(0, 0), bottomRight = at(kQuadrantSide, kQuadrantSide);
  const double midY = (topLeft.y + bottomRight.y) / 2, midX = (topLeft.x + bottomRight.x) / 2;
  for (const tPixel& sky : {tPixel{topLeft.x - 3, midY}, tPixel{bottomRight.x + 3, midY},
                            tPixel{midX, topLeft.y - 3}, tPixel{midX, bottomRight.y + 3}})
    EXPECT_TRUE(Near(frame.At(int(sky.x), int(sky.y)), kGrey, 2)) << "sky at " << sky.x << ", " << sky.y;
}

// A text label standing in the world: its blue background fills the quad
// of its text block (widest line + 6 by line height + 2 picture pixels)
// where the corners project, its glyphs drawn over it, and the sky around.
TEST_F(LabelPicture, ATextLabelStandingInTheWorldShowsItsBackgroundAndGlyphs) {
  const double anchor[3] = {-12, 13, -50};
  CLabel* label = AddText("Pier", anchor[0], anchor[1], anchor[2]);
  const double k = MetresPerPixel(anchor[1], anchor[2]);
  StandUpright(label, k);
  const SwappedFrame frame = Frame("LabelPicture.WorldText");
  ASSERT_EQ(label->m_bVisible, 1);
  const CTextType* t = label->m_pTextType;
  const double w = t->WidestLine() + 6, h = t->LineHeight() * t->LineCount() + 2;
  const tPixel a = Project(anchor[0], anchor[1], anchor[2]);
  const tPixel b = Project(anchor[0] + w * k, anchor[1] - h * k, anchor[2]);
  int blue = 0, glyph = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const Rgba got = frame.At(x, y);
      const bool in = cx > a.x + 1 && cx < b.x - 1 && cy > a.y + 1 && cy < b.y - 1;
      const bool out = cx < a.x - 1 || cx > b.x + 1 || cy < a.y - 1 || cy > b.y + 1;
      if (in) {
        if (Near(got, kBlue, 2)) ++blue;
        else ++glyph;
      } else if (out && !Near(got, kGrey, 2)) {
        if (++outside < 5) ADD_FAILURE() << "outside pixel (" << x << ", " << y << ")";
      }
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(glyph, 20) << "the glyphs differ from the background";
  EXPECT_GT(blue, glyph) << "most of the quad is background";
  // The glyphs lie on the text's first row, from a pixel inside the quad.
  EXPECT_TRUE(Near(frame.At(int(a.x + 2), int(b.y - 2)), kBlue, 2));
}

}  // namespace
