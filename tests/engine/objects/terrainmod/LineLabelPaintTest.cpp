// Line labels moved by the terrain painter: a line's label that waits off
// screen goes to the middle of the segment drawn into the block, one metre
// above the ground, turned along the segment, faded out and filed again into
// its layer's global tile. Expectations come from the block's pixel mapping
// worked out by hand (flat world) and from the lat-long formulas of the
// painter's contract (lat-long surface world).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/models/label/LabelObj.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

constexpr uint32_t kGround = 0x12808080u;
constexpr double kDegree = M_PI / 180.0;

struct tLinePaint {
  orvtest::CNullGraphicsManager gm;
  PrimObj prims{0};
  LabelObj layer;
  CLabel* label = new CLabel();
  CLabel* other = new CLabel();  // filed before the moved label
  CPrimitive* line = nullptr;
  std::vector<uint32_t> colours = std::vector<uint32_t>(kBlockPixels, kGround);
  std::vector<uint16_t> heights = std::vector<uint16_t>(kBlockPixels, 0);
  tJPEGCacheBlock block{};
  tTerrainPaintParams params;

  tLinePaint() {
    g_pGraphicsManager = &gm;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
    params.levels = 4;
    block.heights = reinterpret_cast<float*>(heights.data());
    layer.AddLabel(label);
    layer.AddLabel(other);
    label->SetPosition(500, 0, 500);
  }
  ~tLinePaint() {
    prims.RemoveAllPrimitives();
    layer.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }
  // An outlined polyline through the (x, z) corners, labelled.
  void Line(std::vector<double> xz) {
    std::vector<double> v;
    for (size_t i = 0; i < xz.size(); i += 2) v.insert(v.end(), {xz[i], 0.0, xz[i + 1]});
    line = new CPrimitive(int(xz.size() / 2), v.data(), 0);
    line->m_dwOutlineColor = 0xFFFF0000u;
    line->m_nFillMode = kFillOutline;
    line->m_nDrawingMode = 1;
    line->CalcMinMax();
    line->m_pLabel = label;
    prims.AddPrimitive(line, 1);
  }
  // The world's kind as the interface hands it from the graphics manager.
  void Paint() {
    params.latLong = gm.m_LatLongEngine != 0, params.floatHeights = gm.m_PolygonalEngine != 0;
    prims.DrawPrimitivesOnTerrain(params, &block, 0, 0, colours.data(), nullptr);
  }
  // Moved: at (x, z), 1 m above the ground, heading yaw, faded out, filed
  // again at the tail of the layer's global list.
  void ExpectMovedTo(double x, double z, double yaw, double tolerance) const {
    EXPECT_NEAR(label->m_dPosition[0], x, tolerance);
    EXPECT_NEAR(label->m_dPosition[2], z, tolerance);
    EXPECT_EQ(label->m_dPositionGroundOffset, 1.0);
    EXPECT_NEAR(label->m_dYaw, yaw, 1e-6);
    EXPECT_EQ(label->m_dFade, 0.0);
    EXPECT_EQ(label->m_nShowState, kLabelHidden);
    EXPECT_EQ(label->m_pObjManager, &layer);
    EXPECT_EQ(label->m_nTileFiling, 0);
    ASSERT_NE(layer.m_pObjList, nullptr);
    EXPECT_EQ(layer.m_pObjList->last, label);
    EXPECT_TRUE(layer.CheckLists());
  }
  void ExpectNotMoved() const {
    EXPECT_EQ(label->m_dPosition[0], 500.0);
    EXPECT_EQ(label->m_dPosition[2], 500.0);
    EXPECT_EQ(layer.m_pObjList->last, other);
  }
};

struct tLabelCase {
  std::string name;
  std::function<void(tLinePaint&)> run;
};

class LineLabelPaint : public testing::TestWithParam<tLabelCase> {};

TEST_P(LineLabelPaint, MovesTheLabelAsItsRulesSay) {
  tLinePaint t;
  GetParam().run(t);
}

INSTANTIATE_TEST_SUITE_P(
    Block, LineLabelPaint,
    testing::Values(
        // Flat world, one world unit a block pixel: the middle of the segment,
        // turned so that a line running along x has heading 0 and one running
        // along z heading 90.
        tLabelCase{"AlongXGoesToTheMiddleWithHeadingZero",
                   [](tLinePaint& t) {
                     t.Line({10, 20, 50, 20});
                     t.Paint();
                     t.ExpectMovedTo(30, 20, 0, 1e-9);
                   }},
        tLabelCase{"AlongZTurnsNinetyDegrees",
                   [](tLinePaint& t) {
                     t.Line({12, 8, 12, 40});
                     t.Paint();
                     t.ExpectMovedTo(12, 24, 90, 1e-9);
                   }},
        tLabelCase{"ASegmentLeavingTheBlockTakesTheMiddleOfItsDrawnPart",
                   [](tLinePaint& t) {
                     // Drawn from x 40 to the block's east edge (64).
                     t.Line({40, 30, 100, 30});
                     t.Paint();
                     t.ExpectMovedTo((40 + 64) / 2.0, 30, 0, 1e-9);
                   }},
        tLabelCase{"TheLastSegmentDrawnWins",
                   [](tLinePaint& t) {
                     t.Line({10, 10, 50, 10, 50, 50});
                     t.Paint();
                     t.ExpectMovedTo(50, 30, 90, 1e-9);
                   }},
        tLabelCase{"ALabelOnScreenStays",
                   [](tLinePaint& t) {
                     t.label->m_bVisible = 1;
                     t.Line({10, 20, 50, 20});
                     t.Paint();
                     t.ExpectNotMoved();
                   }},
        tLabelCase{"AHiddenLabelStays",
                   [](tLinePaint& t) {
                     t.label->m_bShow = 0;
                     t.Line({10, 20, 50, 20});
                     t.Paint();
                     t.ExpectNotMoved();
                   }},
        tLabelCase{"ALineOutsideTheBlockLeavesItsLabel",
                   [](tLinePaint& t) {
                     t.Line({200, 20, 300, 20});
                     t.Paint();
                     t.ExpectNotMoved();
                   }},
        // Lat-long surface world: block (16, 2) of level 0 with 4 levels spans
        // 11.25 degrees from longitude 0 and latitude 67.5 southwards.
        tLabelCase{"LatLongTakesLongitudeLatitudeAndTheShrunkenEastWest",
                   [](tLinePaint& t) {
                     t.gm.m_LatLongEngine = 1;
                     t.block.x = 16;
                     t.block.y = 2;
                     const double w = 11.25, west = 0, north = -67.5;
                     t.Line({2, 62, 8, 60});
                     t.Paint();
                     // The two ends in block pixels.
                     const double colA = (2 - west) * 64 / w, rowA = (-62 - north) * 64 / w;
                     const double colB = (8 - west) * 64 / w, rowB = (-60 - north) * 64 / w;
                     const double lat = -((rowA + rowB) / 2 * w / 64 + north);
                     const double lon = (colA + colB) / 2 * w / 64 + west;
                     const double yaw = std::atan2((colA - colB) * std::cos(lat * kDegree), rowA - rowB) / kDegree + 90;
                     t.ExpectMovedTo(lon, lat, yaw, 1e-9);
                   }}),
    [](const testing::TestParamInfo<tLabelCase>& info) { return info.param.name; });

}  // namespace
