// A text rectangle drawn through the real OpenGL path over the flat grey
// database seen straight down from 400 m, in each height type: its label
// (dark text on white, made with the toolkit's fonts) covers the rectangle,
// the text across its middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

  // The frame's label over the outline of a 200 m by 100 m rectangle
  // centred on (x, y) at height: no pixel outside it but ground, inside a
  // white ground with dark text across its middle.
  void ExpectLabel(double x, double y, double height) {
    std::vector<tPixel> outline;
    for (const auto& [dx, dy] : {std::pair{-100.0, -50.0}, {100.0, -50.0}, {100.0, 50.0}, {-100.0, 50.0}}) {
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x + dx, height, y + dy);
      outline.push_back({p.x, p.y});
    }
    const SwappedFrame f = session->Frame();
    int white = 0, dark = 0, other = 0, outside = 0;
    double darkX0 = kW, darkX1 = 0;
    for (int py = 0; py < kH; ++py)
      for (int px = 0; px < kW; ++px) {
        const double by = InsideBy(outline, tPixel{px + 0.5, py + 0.5});
        const Rgba c = f.At(px, py);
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
          darkX0 = std::min(darkX0, px + 0.5), darkX1 = std::max(darkX1, px + 0.5);
        } else {
          ++other;  // the text's smoothed edges
        }
      }
    EXPECT_EQ(outside, 0) << "pixels outside the rectangle that are not ground";
    EXPECT_GT(white, dark) << "a white ground";
    EXPECT_GT(white, 1000) << "the label's white ground covers the rectangle";
    EXPECT_GT(dark, 20) << "the text in dark grey";
    // The text stands across the middle of the rectangle.
    const orvtest::tScreenPixel middle = orvtest::ProjectToPixel(x, height, y);
    EXPECT_LT(darkX0, middle.x);
    EXPECT_GT(darkX1, middle.x);
  }
  // A text rectangle "HELLO", 200 m by 100 m, at (x, y) in the height type.
  static void Place(CPrimitive2Rect& rect, int heightType, double x, double y, double height) {
    rect.SetRedraw(0);
    rect.SetHeightType(heightType, 0, 0);
    rect.SetFillOpacity(1, 0);
    rect.m_TextureFileName = "&&HELLO";
    rect.m_dWidth = 200;
    rect.m_dLength = 100;
    rect.SetPosition(x, y, height, 0, 0, 0);
    rect.SetRedraw(1);
  }
  static _MPTVIEWPOINT Camera() {
    _MPTVIEWPOINT camera = orvtest::GreyNadir();
    camera.height = 400;
    return camera;
  }
  double cx = 0, cy = 0;
};

// Every height type: above the terrain (0 and 1) and absolute (3) the
// rectangle is drawn at its height, on the terrain (2, the usual case) it is
// painted into the terrain's picture; each shows the same label.
TEST_F(RectTextPicture, ATextRectangleShowsItsTextOnWhiteInEveryHeightType) {
  struct tRow {
    int heightType;
    double height;  // the height given, and where the label lies over the 0 m ground
  } rows[] = {{CMoveable2::kHeightAboveTerrain, 1},
              {CMoveable2::kHeightFlat, 1},
              {CMoveable2::kHeightOnTerrain, 0},
              {CMoveable2::kHeightAbsolute, 1}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "height type " << row.heightType);
    CPrimitive2Rect rect;
    Place(rect, row.heightType, cx, cy, row.height);
    ASSERT_TRUE(rect.IsValid());
    Draw(Camera());
    Save(("type" + std::to_string(row.heightType)).c_str());
    ExpectLabel(cx, cy, row.height);
  }
  EXPECT_TRUE(shown.empty());
}

// A text rectangle on the terrain moved 40 m east and 30 m south: its label
// is painted where it now lies.
TEST_F(RectTextPicture, AMovedTextRectangleOnTheTerrainTakesItsLabelAlong) {
  CPrimitive2Rect rect;
  Place(rect, CMoveable2::kHeightOnTerrain, cx, cy, 0);
  ASSERT_TRUE(rect.IsValid());
  Draw(Camera());
  rect.SetPosition(cx + 40, cy - 30, 0, 0, 0, 0);
  Draw(Camera());
  Save("moved");
  ExpectLabel(cx + 40, cy - 30, 0);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
