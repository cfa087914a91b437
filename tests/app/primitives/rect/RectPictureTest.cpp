// Rectangles and arrows drawn through the real OpenGL path over a flat grey
// database: seen straight down from 400 m, a yellow rectangle 200 m by
// 100 m yawed 30 degrees covers its turned outline and a closed arrow fills
// its outline with the tip at the head point; a 3D arrow 20 m high shows its
// side faces from an oblique camera. Over the cell database a contour map
// colours the ramp in bands that follow the height, crossed by its contour
// lines at the interval.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/rect/ContourMap.h"
#include "app/primitives/rect/Rect.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/primitives/base/ShapeCellPictureFixture.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/mpt/cli/ImageIO.h"

namespace {

using orvtest::InsideBy;
using orvtest::Near;
using orvtest::tPixel;

// Straight down over the map's centre, high enough to hold 200 m shapes.
_MPTVIEWPOINT HighNadir() {
  _MPTVIEWPOINT camera = orvtest::GreyNadir();
  camera.height = 400;
  return camera;
}

class RectPicture : public orvtest::ShapePictureFixture {
 protected:
  void SetUp() override {
    ShapePictureFixture::SetUp();
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0, orvtest::kGreySide / 2.0, &cx, &cy);
  }
  // World points (x, y) at height projected to pixels.
  static std::vector<tPixel> Project(const std::vector<std::pair<double, double>>& points, double height) {
    std::vector<tPixel> out;
    for (const auto& [x, y] : points) {
      const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, height, y);
      out.push_back({p.x, p.y});
    }
    return out;
  }
  void ExpectOutline(const std::vector<tPixel>& outline, Rgba inside, double margin, int tolerance) {
    ShapePictureFixture::ExpectOutline(outline, inside, margin, tolerance, 200);
  }

  double cx = 0, cy = 0;
};

// From 400 m the whole rectangle shows. Lower cameras, down to ones inside
// its bounding sphere where it is wider than the frame, show what of it the
// frame holds with the ground around it: the near plane must stay ahead of
// the camera, or the whole frame is lost.
TEST_F(RectPicture, AYawedYellowRectangleCoversItsTurnedOutline) {
  CPrimitive2Rect rect;
  rect.SetRedraw(0);
  rect.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  rect.SetFillOpacity(1, 0);
  rect.SetFillColor(0x00FFFF);  // yellow
  rect.SetOutlineColor(0x00FFFF);
  rect.m_dWidth = 200;
  rect.m_dLength = 100;
  rect.SetPosition(cx, cy, 1, 30, 0, 0);
  rect.SetRedraw(1);
  ASSERT_TRUE(rect.IsValid());
  // The outline turned by the yaw: the width along x, the length along y,
  // turned clockwise seen from above.
  const double a = 30 * M_PI / 180;
  std::vector<std::pair<double, double>> corners;
  for (const auto& [dx, dy] : {std::pair{-100.0, -50.0}, {100.0, -50.0}, {100.0, 50.0}, {-100.0, 50.0}})
    corners.push_back({cx + dx * std::cos(a) + dy * std::sin(a), cy - dx * std::sin(a) + dy * std::cos(a)});
  for (const double height : {400.0, 300.0, 200.0, 150.0, 100.0, 20.0}) {
    SCOPED_TRACE(testing::Message() << "from " << height << " m");
    _MPTVIEWPOINT camera = HighNadir();
    camera.height = height;
    Draw(camera);
    Save(height == 400 ? "rect" : ("h" + std::to_string(int(height))).c_str());
    ExpectOutline(Project(corners, 1), Rgba{255, 255, 0, 255}, 2, 3);
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(RectPicture, AClosedArrowPointsFromTailToHead) {
  CPrimitive2Arrow arrow;
  arrow.SetRedraw(0);
  arrow.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  arrow.SetFillOpacity(1, 0);
  arrow.SetFillColor(0x0000FF);  // red
  arrow.SetOutlineColor(0x0000FF);
  arrow.SetStyle(3);
  // Tail west, head east: 200 m long.
  arrow.m_dTailX = cx - 100, arrow.m_dTailY = cy;
  arrow.m_dHeadX = cx + 100, arrow.m_dHeadY = cy;
  arrow.m_dX = cx, arrow.m_dY = cy;
  arrow.m_dAbsHeight = 1;
  arrow.SetRedraw(1);
  ASSERT_TRUE(arrow.IsValid());
  Draw(HighNadir());
  Save("arrow");
  // The shaft (40 m wide) and the head's triangle, in world metres.
  const std::vector<std::pair<double, double>> shaft = {
      {cx - 100, cy - 20}, {cx + 43.44, cy - 20}, {cx + 43.44, cy + 20}, {cx - 100, cy + 20}};
  const std::vector<std::pair<double, double>> head = {
      {cx + 43.44, cy - 56.57}, {cx + 100, cy}, {cx + 43.44, cy + 56.57}};
  const SwappedFrame f = session->Frame();
  for (const auto& part : {shaft, head}) {
    const std::vector<tPixel> outline = Project(part, 1);
    int in = 0, wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (InsideBy(outline, tPixel{x + 0.5, y + 0.5}) > 2) ++in, wrong += !Near(f.At(x, y), Rgba{255, 0, 0, 255}, 3);
    EXPECT_GT(in, 20);
    EXPECT_EQ(wrong, 0) << "of " << in;
  }
  // Beyond the tip and behind the tail the ground shows.
  for (const double x : {cx + 110, cx - 110}) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, 1, cy);
    EXPECT_TRUE(Near(f.At(int(p.x), int(p.y)), kGreyRgba, 3)) << x - cx;
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(RectPicture, A3DArrowShowsItsSideFacesFromAnObliqueCamera) {
  CPrimitive2Arrow3D arrow;
  arrow.SetRedraw(0);
  arrow.SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  arrow.SetFillOpacity(1, 0);
  arrow.SetFillColor(0xFF0000);  // blue
  arrow.SetStyle(0);
  arrow.m_dObjectHeight = 20;
  arrow.m_dTailX = cx - 100, arrow.m_dTailY = cy;
  arrow.m_dHeadX = cx + 100, arrow.m_dHeadY = cy;
  arrow.m_dX = cx, arrow.m_dY = cy;
  arrow.m_dAbsHeight = 1;
  arrow.SetHeadX(cx + 100);  // the yaw from the end points
  arrow.SetRedraw(1);
  ASSERT_TRUE(arrow.IsValid());
  // From the south, low: the shaft's south side faces the camera.
  const _MPTVIEWPOINT side{cx, 60, cy - 250, -12, 0, 0};
  Draw(side);
  Save("side");
  const SwappedFrame f = session->Frame();
  const orvtest::tScreenPixel wall = orvtest::ProjectToPixel(cx - 40, 11, cy - 10);
  ASSERT_GE(wall.x, 0);
  ASSERT_LT(wall.x, kW);
  ASSERT_GE(wall.y, 0);
  ASSERT_LT(wall.y, kH);
  EXPECT_TRUE(Near(f.At(int(wall.x), int(wall.y)), Rgba{0, 0, 255, 255}, 60)) << "the shaft's south face";
  EXPECT_TRUE(shown.empty());
}

class RectCellPicture : public orvtest::ShapeCellPictureFixture {};

TEST_F(RectCellPicture, AContourMapOverTheRampShowsBandsInHeightOrder) {
  CPrimitiveContourMap contour;
  contour.SetRedraw(0);
  contour.m_nContourOption = 2;  // colour table and contour lines
  // Lines every 90 m lie inside blocks of every level: a cell on a block's
  // last column is judged against its own block's heights only (the next
  // block's are extrapolated), so on this ramp's whole-metre steps a line
  // falling exactly on a block border, as 100 and 200 m would, can be
  // missed there.
  contour.m_dContourInterval = 90;
  contour.SetFillOpacity(1, 0);
  contour.m_dWidth = 800;
  contour.m_dLength = 320;
  contour.SetPosition(512, -512, 0, 0, 0, 0);
  contour.SetRedraw(1);
  ASSERT_TRUE(contour.IsValid());
  ShapePictureFixture::Draw(NadirOver(512, -512, 1300));
  Save("contour");
  // Along the map's middle row, west (low) to east (high), pixel by pixel.
  const SwappedFrame f = session->Frame();
  struct tSample {
    double px;
    Rgba colour;
  };
  std::vector<tSample> row;
  int lastColumn = -1;
  for (double x = 120; x <= 904; x += 0.25) {
    const orvtest::tScreenPixel p = orvtest::ProjectToPixel(x, orvtest::CellRampHeight(x), -512);
    if (int(p.x) == lastColumn) continue;
    lastColumn = int(p.x);
    row.push_back({p.x, f.At(int(p.x), int(p.y))});
  }
  ASSERT_GT(row.size(), 100u);
  // Where the contour lines at 90, 180 and 270 m lie and cross the row:
  // where the database's heights (whole metres, one a metre) reach them.
  const std::vector<double> heights = {90.0, 180.0, 270.0};
  const mpt::CHeightGrid ramp = orvtest::MakeRampHeights(viewdbs::kFlatSide, 1, viewdbs::kRampLow, viewdbs::kRampHigh);
  std::vector<double> lineX, lines;
  for (double h : heights) {
    int x = 0;
    while (x < viewdbs::kFlatSide && ramp.samples[x] < h) ++x;
    lineX.push_back(x);
    lines.push_back(orvtest::ProjectToPixel(x, h, -512).x);
  }
  auto nearLine = [&](double px, double within) {
    for (double l : lines)
      if (std::fabs(px - l) <= within) return true;
    return false;
  };
  // The contour colour (yellow) shows only on the lines. Whether a line
  // shows at all from here is checked below from closer: the terrain
  // textures have no mipmaps, so from 1,300 m each pixel samples one texel
  // of about three, and a line two texels wide falls between the samples.
  auto lineColour = [](Rgba c) { return c.r > 90 && c.g > 200 && c.b < 120; };
  for (const tSample& s : row) {
    if (!lineColour(s.colour)) continue;
    EXPECT_TRUE(nearLine(s.px, 1.5)) << "a line pixel at " << s.px;
  }
  // Between the lines the colour table runs one way with height: blue
  // falls and red rises (never back, within the codec's step).
  int previous = 1000, first = 0, last = 0;
  bool started = false;
  for (const tSample& s : row) {
    if (nearLine(s.px, 2.5)) continue;
    const int key = int(s.colour.b) - int(s.colour.r);
    EXPECT_LE(key, previous + 3) << "at pixel " << s.px;
    previous = key;
    if (!started) first = key, started = true;
    last = key;
  }
  EXPECT_GT(first - last, 150) << "the bands span the table";
  // Around the map the cells keep their colours.
  const auto checked = ExpectCells(
      [](double x, double y) {
        const bool inside = std::fabs(x - 512) < 400 + 8 && std::fabs(y + 512) < 160 + 8;
        return inside ? -1 : 0;
      },
      Rgba{});
  EXPECT_GE(checked.second, 20);
  // Each line seen straight down from 200 m above it, where a texel covers
  // at least a pixel: along the frame's middle rows it shows in every row
  // within 1.5 pixels of where it lies, and the contour colour nowhere else.
  for (size_t k = 0; k < heights.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "the contour line at " << heights[k] << " m");
    ShapePictureFixture::Draw(NadirOver(lineX[k], -512, 200));
    const SwappedFrame near = session->Frame();
    const orvtest::tScreenPixel north = orvtest::ProjectToPixel(lineX[k], heights[k], -482);
    const orvtest::tScreenPixel south = orvtest::ProjectToPixel(lineX[k], heights[k], -542);
    int rows = 0, shows = 0;
    for (int y = kH / 4; y < 3 * kH / 4; ++y, ++rows) {
      const double at = north.x + (south.x - north.x) * (y + 0.5 - north.y) / (south.y - north.y);
      bool onLine = false;
      for (int x = 0; x < kW; ++x) {
        if (!lineColour(near.At(x, y))) continue;
        const bool close = std::fabs(x + 0.5 - at) <= 1.5;
        EXPECT_TRUE(close) << "a line pixel at " << x << "," << y << ", the line at " << at;
        onLine = onLine || close;
      }
      shows += onLine;
    }
    EXPECT_EQ(shows, rows) << "rows showing the line";
    Save(("line" + std::to_string(int(heights[k]))).c_str());
  }
  EXPECT_TRUE(shown.empty());
}

}  // namespace
