// The extra-data manager: its parameters and layer manager, the per-block
// callback that files a decoded block and has the terrain-drawn primitives
// painted into it, block removal, and the terrain pick through the block
// tree; the label style a layer gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/terrain/blocks/BlocksTree.h"
#include "engine/streaming/extradata/ExtraDataLayer.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

class ExtraData : public testing::Test {
 protected:
  ExtraData() {
    g_pGraphicsManager = &gm;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
    manager.SetExtraDataParams(1, 0, 1, 0, 1, 1, 0, 1, 4, false, false);  // a flat world, as gm says
    block.x = 0, block.y = 0, block.level = 0;
    block.heights = heights.data();
    record.block = &block;
    record.colour = colours.data();
    record.hasData = 1;
    record.status = -1;
  }
  ~ExtraData() override {
    manager.ClearExtraData();
    prims.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }
  CPrimitive* RedSquare() {
    const double v[] = {10, 0, 10, 30, 0, 10, 30, 0, 30, 10, 0, 30};
    auto* p = new CPrimitive(4, v, 1);
    p->m_dwFillColor = 0xFFFF0000u;
    p->m_nFillMode = kFillSolid;
    p->m_nDrawingMode = 1;
    p->CalcMinMax();
    p->CheckConvex(0);  // the triangles the pick tests
    prims.AddPrimitive(p, 1);
    return p;
  }
  orvtest::CNullGraphicsManager gm;
  PrimObj prims{0};
  CExtraDataManager manager;
  std::vector<uint32_t> colours = std::vector<uint32_t>(64 * 64, 0x00808080u);
  std::vector<float> heights = std::vector<float>(32 * 32, 0.0f);
  tJPEGCacheBlock block{};
  _ExtraDataCBStruct record{};
};

TEST_F(ExtraData, ParametersRoundTripAndCreateMakesALayerManager) {
  manager.SetExtraDataParams(0, 1, 2, 3, 4, 5, 6, 7, 8, true, true);
  double v[7];
  int levels = 0;
  manager.GetExtraDataParams(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &levels);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], i + 1);
  EXPECT_EQ(levels, 8);
  EXPECT_EQ(GetTerrainPaintParams().xScale, 2);  // the painter reads them
  // and the world's kind with them: it paints outside any frame.
  EXPECT_TRUE(GetTerrainPaintParams().latLong);
  EXPECT_TRUE(GetTerrainPaintParams().floatHeights);
  ASSERT_NE(manager.GetLayerManager(), nullptr);
  manager.ClearExtraData();
  EXPECT_EQ(manager.GetLayerManager(), nullptr);
  EXPECT_EQ(manager.UsesBlockTree(), 1);
  manager.RefreshCache(1);
  EXPECT_EQ(manager.GetRefreshCache(), 1);
}

// Given without the world's kind, the parameters take it from the graphics
// manager: a globe paints in degrees into float heights.
TEST_F(ExtraData, ParametersWithoutTheWorldsKindTakeTheGraphicsManagers) {
  const struct {
    int latLong, polygonal;
  } rows[] = {{1, 1}, {0, 0}, {1, 0}};
  for (const auto& row : rows) {
    gm.m_LatLongEngine = row.latLong;
    gm.m_PolygonalEngine = row.polygonal;
    manager.SetExtraDataParams(0, 1, 2, 3, 4, 5, 6, 7, 8);
    double v[7];
    int levels = 0;
    manager.GetExtraDataParams(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &levels);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], i + 1);
    EXPECT_EQ(levels, 8);
    EXPECT_EQ(GetTerrainPaintParams().latLong, row.latLong != 0);
    EXPECT_EQ(GetTerrainPaintParams().floatHeights, row.polygonal != 0);
  }
}

TEST_F(ExtraData, EachDecodedBlockIsFiledAndPainted) {
  RedSquare();
  EXPECT_EQ(manager.AddExtraDataCB(&record), 0);  // no painter yet: filed only
  EXPECT_NE(CBlocksTree::m_Head, nullptr);
  EXPECT_EQ(colours[20 * 64 + 20], 0x00808080u);
  manager.SetPainterLookup([this] { return &prims; });
  manager.AddExtraDataCB(&record);
  EXPECT_EQ(colours[20 * 64 + 20], 0x00FF0000u);
  EXPECT_EQ(colours[50 * 64 + 50], 0x00808080u);
  EXPECT_TRUE(block.state & 0x10000);
  manager.RemoveExtraDataCB(&block);
  EXPECT_TRUE(CBlocksTree::m_Head == nullptr || CBlocksTree::m_Head->m_nRealBelow == 0);
}

TEST_F(ExtraData, APendingQueryIsNeitherFiledNorPainted) {
  RedSquare();
  manager.SetPainterLookup([this] { return &prims; });
  record.status = 1;
  EXPECT_EQ(manager.AddExtraDataCB(&record), 0);
  EXPECT_EQ(CBlocksTree::m_Head, nullptr);
  EXPECT_EQ(colours[20 * 64 + 20], 0x00808080u);
}

TEST_F(ExtraData, PicksTheTerrainDrawnPrimitiveUnderAWorldPoint) {
  CPrimitive* square = RedSquare();
  gm.m_pTileRoot->visible = 1;  // picks look at visible tiles only
  manager.SetPainterLookup([this] { return &prims; });
  manager.AddExtraDataCB(&record);
  const double inside[3] = {20, 0, 20}, outside[3] = {50, 0, 50};
  int kinds = 4;
  void* object = nullptr;
  double distance = 0;
  EXPECT_EQ(manager.GetObjectAtScreenCoord(0, 0, inside, &kinds, &object, &distance), 0);
  EXPECT_EQ(kinds, 4);
  EXPECT_EQ(object, square);
  kinds = 4;
  manager.GetObjectAtScreenCoord(0, 0, outside, &kinds, &object, &distance);
  EXPECT_EQ(kinds, 0);
  EXPECT_EQ(object, nullptr);
}

// A label styled from a layer: text colour from tag 129, else 80, else white;
// pure black lifted to 15/255; a background only when a colour is present
// (130, else 129, else 80) with its alpha, each channel c / 255 in double;
// the font chosen by the layer's face name among the fonts given, and the
// text size over that font's height.
struct tLabelCase {
  const char* name;
  std::function<void(CExtraDataLayer&)> style;
  double text[3];
  bool background;
  double back[4];
  double scale;
};

TEST(ExtraDataLabel, InitLabelTakesColoursFontAndScaleFromTheLayer) {
  const double k = 15.0 / 255.0;
  const tLabelCase cases[] = {
      {"a new layer's colour -1 is white text on opaque white", [](CExtraDataLayer&) {}, {1, 1, 1}, true,
       {1, 1, 1, 1}, 1.0 / 10},
      {"no colour at all leaves white text and no background",
       [](CExtraDataLayer& l) { l.SetPresent(EDL_TAG_COLOR, false); }, {1, 1, 1}, false, {0, 0, 0, 0}, 1.0 / 10},
      {"the text colour wins over the layer colour",
       [](CExtraDataLayer& l) {
         l.SetInt(EDL_TAG_COLOR, 0x00FF0000);
         l.SetInt(EDL_TAG_TEXT_COLOR, 0x40336699);
       },
       {0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0}, true, {0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 0x40 / 255.0},
       1.0 / 10},
      {"pure black text is lifted and the background colour is its own",
       [](CExtraDataLayer& l) {
         l.SetInt(EDL_TAG_COLOR, 0);
         l.SetInt(EDL_TAG_TEXT_BGCOLOR, int32_t(0x80FF8000u));
       },
       {k, k, k}, true, {1, 0x80 / 255.0, 0, 0x80 / 255.0}, 1.0 / 10},
      {"the face name picks the font whose height divides the size",
       [](CExtraDataLayer& l) {
         l.SetString(EDL_TAG_FONT_FACE, "Serif");
         l.SetDouble(EDL_TAG_FONT_SCALE, 3.0);
       },
       {1, 1, 1}, true, {1, 1, 1, 1}, 3.0 / 20},
      {"an unknown face name keeps the first font",
       [](CExtraDataLayer& l) {
         l.SetString(EDL_TAG_FONT_FACE, "Nowhere");
         l.SetDouble(EDL_TAG_FONT_SCALE, 2.0);
       },
       {1, 1, 1}, true, {1, 1, 1, 1}, 2.0 / 10},
  };
  tLabelFont sans, serif;
  sans.height = 10, serif.height = 20;
  std::strcpy(sans.faceName, "Sans");
  std::strcpy(serif.faceName, "Serif");
  tLabelFont* fonts[] = {&sans, &serif};
  for (const tLabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    CExtraDataLayer layer(1, nullptr);
    c.style(layer);
    _LomixLabel label;
    label.fixedWidth = 77;  // the description starts from zero
    const double scale = InitLabel(&label, &layer, fonts, 2);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    EXPECT_DOUBLE_EQ(label.textRed, c.text[0]);
    EXPECT_DOUBLE_EQ(label.textGreen, c.text[1]);
    EXPECT_DOUBLE_EQ(label.textBlue, c.text[2]);
    EXPECT_DOUBLE_EQ(label.backRed, c.back[0]);
    EXPECT_DOUBLE_EQ(label.backGreen, c.back[1]);
    EXPECT_DOUBLE_EQ(label.backBlue, c.back[2]);
    EXPECT_DOUBLE_EQ(label.backOpacity, c.back[3]);
    EXPECT_EQ(label.fixedWidth, 0);
    EXPECT_EQ(label.text, nullptr);
  }
}

TEST(ExtraDataLabel, PureBlackTextIsExactlyFifteenOverTwoFiftyFive) {
  CExtraDataLayer layer(1, nullptr);
  layer.SetInt(EDL_TAG_TEXT_COLOR, 0x7F000000);  // alpha does not count
  tLabelFont font;
  font.height = 4;
  tLabelFont* fonts[] = {&font};
  _LomixLabel label;
  EXPECT_DOUBLE_EQ(InitLabel(&label, &layer, fonts, 1), 0.25);
  EXPECT_EQ(label.textRed, 0.058823529411764705);
  EXPECT_EQ(label.textGreen, 0.058823529411764705);
  EXPECT_EQ(label.textBlue, 0.058823529411764705);
}

}  // namespace
