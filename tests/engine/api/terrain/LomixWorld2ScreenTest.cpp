// World to screen on real frames drawn with LomixRender and LomixViewRender:
// a point projected by LomixWorld2Screen lands on the pixel where the
// frame shows it (a cell edge of the cell image falls between the pixels
// of its two cells), a point behind the camera is marked so, and after the
// window grows the projections grow with it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/api/terrain/LomixFrame.h"
#include "engine/api/terrain/LomixParams.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/terrain/engine/RenderTimings.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

using lomixdb::tCell;
using orvtest::LomixSession;

constexpr int kTolerance = 2;
constexpr int kFrameBound = 400;

// Frames through the interface until the view is complete.
void DrawComplete(const _MPTVIEWPOINT& camera) {
  GetRenderTimings().dataFromDiskCapMs = 120000;
  LomixMPTGetDataFromDisk(1);
  double resolution = 0;
  for (int frame = 0; frame < kFrameBound && resolution < 100; ++frame) {
    _MPTVIEWPOINT vp = camera;
    ASSERT_EQ(LomixRender(&vp, nullptr, 2), 0);
    ASSERT_EQ(LomixViewRender(), 0);
    ASSERT_EQ(LomixGetParam(kMptParamResolutionPercent, &resolution), 0);
  }
  ASSERT_GE(resolution, 100) << "the view was not complete";
}

double Ground(double u) {
  return viewdbs::kRampLow + (viewdbs::kRampHigh - viewdbs::kRampLow) * (u - 0.5) / (viewdbs::kFlatSide - 1);
}

// Image pixel (u, v) of the flat map on its ground, projected.
_Vec4D ProjectFlat(double u, double v) {
  // The flat map's world z runs with its y on a left-handed map, else against it.
  const double z = g_pGraphicsManager->m_LeftHanded ? -v : v;
  _Vec4D in{u, Ground(u), z, 0}, out{};
  EXPECT_EQ(LomixWorld2Screen(&in, &out), 0);
  return out;
}

Rgba CellRgba(int i, int j, Rgba at) {
  uint8_t rgb[3];
  orvtest::CellColour(i * viewdbs::kCell + 1, j * viewdbs::kCell + 1, viewdbs::kCell, rgb);
  return Rgba{rgb[0], rgb[1], rgb[2], at.a};
}

// The projection of (u, v) lies in front and inside the frame, away from
// its border.
bool Inside(double u, double v) {
  const _Vec4D p = ProjectFlat(u, v);
  constexpr double kMargin = 8;
  return p.z > 0 && p.x > kMargin && p.y > kMargin && p.x < lomixdb::kWidth - kMargin &&
         p.y < lomixdb::kHeight - kMargin;
}

// The frame shows cell (i, j) at the projection of (u, v).
void ExpectCellAt(const SwappedFrame& frame, double u, double v, int i, int j) {
  const _Vec4D p = ProjectFlat(u, v);
  ASSERT_GT(p.z, 0) << "in front of the camera";
  const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
  ASSERT_TRUE(x >= 0 && y >= 0 && x < frame.Width() && y < frame.Height()) << x << "," << y;
  EXPECT_TRUE(frame.PixelNear(x, y, CellRgba(i, j, frame.At(x, y)), kTolerance)) << "cell " << i << "," << j;
}

// Where the frame's colour turns from cell a's to cell b's, scanning the
// pixel row (across a vertical edge) or column through the projection of
// edge point (u, v): within a pixel of where the edge's projected line
// crosses that row or column. The crossing is where the colour is half way
// between the two cells', so the edge's filtered blend does not move it.
void ExpectEdgeAt(const SwappedFrame& frame, double u, double v, bool vertical, tCell a, tCell b) {
  SCOPED_TRACE(testing::Message() << "edge between " << a.i << "," << a.j << " and " << b.i << "," << b.j);
  const _Vec4D at = ProjectFlat(u, v);
  const _Vec4D along = vertical ? ProjectFlat(u, v + 8) : ProjectFlat(u + 8, v);
  // The scan line through the projection and where the edge's line crosses it.
  const int line = static_cast<int>(std::lround(vertical ? at.y : at.x));
  const double edge = vertical ? at.x + (line - at.y) * (along.x - at.x) / (along.y - at.y)
                               : at.y + (line - at.x) * (along.y - at.y) / (along.x - at.x);
  const Rgba ca = CellRgba(a.i, a.j, Rgba{}), cb = CellRgba(b.i, b.j, Rgba{});
  // How far a pixel's colour has gone from a's to b's, 0 to 1.
  const auto part = [&](int k) {
    const Rgba p = vertical ? frame.At(k, line) : frame.At(line, k);
    const double d[3] = {double(cb.r) - ca.r, double(cb.g) - ca.g, double(cb.b) - ca.b};
    const double q[3] = {double(p.r) - ca.r, double(p.g) - ca.g, double(p.b) - ca.b};
    return (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  const int from = static_cast<int>(std::floor(edge)) - 8;
  ASSERT_LT(part(from), 0.5) << "cell a's colour before the edge";
  for (int k = from; k < from + 16; ++k) {
    const double p0 = part(k), p1 = part(k + 1);
    if (p0 < 0.5 && p1 >= 0.5) {
      EXPECT_NEAR(k + (0.5 - p0) / (p1 - p0), edge, 1.0);
      return;
    }
  }
  ADD_FAILURE() << "the colour does not turn to cell b's near the edge at " << edge;
}

// Looking obliquely down at the flat map from above cell (6, 9).
const _MPTVIEWPOINT kOblique{6.5 * viewdbs::kCell, Ground(6.5 * viewdbs::kCell) + 160, -9.5 * viewdbs::kCell,
                             -55, 0, 0};

// The cells whose right and lower edges the view shows, with room either
// side, in the nearer part of the view (farther up, coarser levels of detail
// blend the cells' edges over several pixels).
std::vector<tCell> CellsInView() {
  std::vector<tCell> cells;
  const double c = viewdbs::kCell;
  for (int j = 1; j < viewdbs::kFlatSide / viewdbs::kCell - 1; ++j)
    for (int i = 1; i < viewdbs::kFlatSide / viewdbs::kCell - 1; ++i)
      if (Inside((i + 0.5) * c, (j + 0.5) * c) && ProjectFlat((i + 0.5) * c, (j + 0.5) * c).y > lomixdb::kHeight / 3.0 && Inside((i + 1.5) * c, (j + 0.5) * c) &&
          Inside((i + 0.5) * c, (j + 1.5) * c) && Inside((i + 1) * c, (j + 1) * c))
        cells.push_back(tCell{i, j});
  return cells;
}

// The engine started on the test's window with a cell database loaded.
class WorldToScreen : public ::testing::Test {
 protected:
  static orvtest::tLomixOptions Options() {
    orvtest::tLomixOptions o;
    o.width = lomixdb::kWidth;
    o.height = lomixdb::kHeight;
    return o;
  }
  void StartWith(const char* db) {
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(lomixdb::Db(db)), 0) << session.Error();
  }
  LomixSession session{Options()};
};

TEST_F(WorldToScreen, ProjectionsLandOnTheCellsTheFrameShows) {
  ASSERT_NO_FATAL_FAILURE(StartWith(viewdbs::kFlatName));
  ASSERT_NO_FATAL_FAILURE(DrawComplete(kOblique));
  const SwappedFrame frame = session.Frame();
  const double c = viewdbs::kCell;
  const std::vector<tCell> cells = CellsInView();
  ASSERT_GE(cells.size(), 2u) << "the view shows too few whole cells";
  for (const tCell& cell : cells) {
    SCOPED_TRACE(testing::Message() << "edges of cell " << cell.i << "," << cell.j);
    const double right = (cell.i + 1) * c, middleV = (cell.j + 0.5) * c;
    ExpectCellAt(frame, (cell.i + 0.5) * c, middleV, cell.i, cell.j);
    ExpectEdgeAt(frame, right, middleV, true, cell, tCell{cell.i + 1, cell.j});
    const double below = (cell.j + 1) * c, middleU = (cell.i + 0.5) * c;
    ExpectEdgeAt(frame, middleU, below, false, cell, tCell{cell.i, cell.j + 1});
  }
  frame.SaveIfTestFailed();

  // Behind the camera: back along its forward axis.
  const CGraphicsManager& gm = *g_pGraphicsManager;
  _Vec4D back{}, behind{};
  for (int k = 0; k < 3; ++k) (&back.x)[k] = gm.m_CamPos[k] - 100 * gm.m_Rot[2][k];
  ASSERT_EQ(LomixWorld2Screen(&back, &behind), 0);
  EXPECT_LE(behind.z, 0);

  // Twice the window: every projection twice as far from the top left.
  std::vector<_Vec4D> before;
  for (const tCell& cell : cells) before.push_back(ProjectFlat((cell.i + 0.5) * c, (cell.j + 0.5) * c));
  session.Window().Resize(2 * lomixdb::kWidth, 2 * lomixdb::kHeight);
  _MPTVIEWPOINT vp = kOblique;
  ASSERT_EQ(LomixRender(&vp, nullptr, 2), 0);
  EXPECT_EQ(g_pGraphicsManager->m_ViewportWidth, 2 * lomixdb::kWidth);
  for (size_t k = 0; k < before.size(); ++k) {
    const _Vec4D after = ProjectFlat((cells[k].i + 0.5) * c, (cells[k].j + 0.5) * c);
    EXPECT_NEAR(after.x, 2 * before[k].x, 1.0);
    EXPECT_NEAR(after.y, 2 * before[k].y, 1.0);
  }
}

// On a globe the point is given as longitude, height, latitude: straight
// below the camera is the view's centre, showing the cell there.
TEST_F(WorldToScreen, GlobePointsAreGivenInDegrees) {
  ASSERT_NO_FATAL_FAILURE(StartWith(viewdbs::kGlobeName));
  const tCell cell{5, 9};
  const _MPTVIEWPOINT camera = lomixdb::GlobeNadir(cell);
  ASSERT_NO_FATAL_FAILURE(DrawComplete(camera));
  _Vec4D in{camera.x, 0, camera.y, 0}, out{};
  ASSERT_EQ(LomixWorld2Screen(&in, &out), 0);
  EXPECT_NEAR(out.x, lomixdb::kWidth / 2.0, 1.0);
  EXPECT_NEAR(out.y, lomixdb::kHeight / 2.0, 1.0);
  EXPECT_GT(out.z, 0);
  const SwappedFrame frame = session.Frame();
  const int x = static_cast<int>(std::lround(out.x)), y = static_cast<int>(std::lround(out.y));
  EXPECT_TRUE(frame.PixelNear(x, y, CellRgba(cell.i, cell.j, frame.At(x, y)), kTolerance));
  frame.SaveIfTestFailed();
}

}  // namespace
