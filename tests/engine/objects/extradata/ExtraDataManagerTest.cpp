// The extra-data manager: its parameters and layer manager, the per-block
// callback that files a decoded block and has the terrain-drawn primitives
// painted into it, block removal, and the terrain pick through the block
// tree.
#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/terrain/blocks/BlocksTree.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

class ExtraData : public testing::Test {
 protected:
  ExtraData() {
    g_pGraphicsManager = &gm;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
    manager.SetExtraDataParams(1, 0, 1, 0, 1, 1, 0, 1, 4);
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
  manager.SetExtraDataParams(0, 1, 2, 3, 4, 5, 6, 7, 8);
  double v[7];
  int levels = 0;
  manager.GetExtraDataParams(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &levels);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], i + 1);
  EXPECT_EQ(levels, 8);
  EXPECT_EQ(GetTerrainPaintParams().xScale, 2);  // the painter reads them
  ASSERT_NE(manager.GetLayerManager(), nullptr);
  manager.ClearExtraData();
  EXPECT_EQ(manager.GetLayerManager(), nullptr);
  EXPECT_EQ(manager.UsesBlockTree(), 1);
  manager.RefreshCache(1);
  EXPECT_EQ(manager.GetRefreshCache(), 1);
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

}  // namespace
