// A text rectangle drawn through the real OpenGL path over the flat grey
// database seen straight down from 400 m: its label (dark text on white,
// made with the toolkit's fonts) covers the rectangle, the text across its
// middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/primitives/rect/Rect.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "wximpl/util/LayerInit.h"

namespace {

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;

class RectTextPicture : public orvtest::ShapePictureFixture {
 protected:
  void SetUp() override {
    // Label texts are measured and drawn with the toolkit's fonts.
    ASSERT_EQ(WxImplInitialize(), 1);
    ASSERT_TRUE(WxImplHasGui()) << "needs an X display";
    ShapePictureFixture::SetUp();
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &cx, &cy);
  }
  void TearDown() override {
    ShapePictureFixture::TearDown();
    session.reset();
    WxImplUninitialize();
  }
  double cx = 0, cy = 0;
};

TEST_F(RectTextPicture, ATextRectangleShowsItsTextOnWhite) {
  CPrimitive2Rect rect;
  rect.SetRedraw(0);
  rect.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  rect.SetFillOpacity(1, 0);
  rect.m_TextureFileName = "&&HELLO";
  rect.m_dWidth = 200;
  rect.m_dLength = 100;
  rect.SetPosition(cx, cy, 1, 0, 0, 0);
  rect.SetRedraw(1);
  ASSERT_TRUE(rect.IsValid());
  _MPTVIEWPOINT camera = orvtest::GreyNadir();
  camera.height = 400;
  Draw(camera);
  Save("text");
  std::vector<tPixel> outline;
  for (const auto& [dx, dy] : {std::pair{-100.0, -50.0}, {100.0, -50.0}, {100.0, 50.0}, {-100.0, 50.0}}) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(cx + dx, 1, cy + dy);
    outline.push_back({p.x, p.y});
  }
  const SwappedFrame f = session->Frame();
  int white = 0, dark = 0, other = 0, outside = 0;
  double darkX0 = kW, darkX1 = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double by = InsideBy(outline, tPixel{x + 0.5, y + 0.5});
      const Rgba c = f.At(x, y);
      if (by < -2) {
        outside += !Near(c, kGreyRgba, 3);
        continue;
      }
      if (by < 2) continue;
      const int lightest = std::min({int(c.r), int(c.g), int(c.b)});
      const int darkest = std::max({int(c.r), int(c.g), int(c.b)});
      if (lightest > 230) {
        ++white;
      } else if (darkest < 120) {
        ++dark;
        darkX0 = std::min(darkX0, x + 0.5), darkX1 = std::max(darkX1, x + 0.5);
      } else {
        ++other;  // the text's smoothed edges
      }
    }
  EXPECT_EQ(outside, 0) << "pixels outside the rectangle that are not ground";
  EXPECT_GT(white, dark) << "a white ground";
  EXPECT_GT(dark, 20) << "the text in dark grey";
  // The text stands across the middle of the rectangle.
  const orvtest::tScreenPixel middle = orvtest::ProjectToPixel(cx, 1, cy);
  EXPECT_LT(darkX0, middle.x);
  EXPECT_GT(darkX1, middle.x);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
