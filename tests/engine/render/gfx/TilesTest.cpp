// The object tiles: where objects are filed (a table of the edge cases),
// freeing of emptied deep tiles, the pixel-size cut of the visibility pass
// and the order of the tile list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/render/NullGraphicsManager.h"

namespace tiles_test {
namespace {

using orvtest::CNullGraphicsManager;

constexpr double kMap = 1024;  // flat map side in metres

struct tBox {
  double min[3];
  double max[3];
};

// A small box (ground x, height, ground y) around a ground point.
tBox Around(double x, double y, double half = 0.5, double lo = 0, double hi = 0) {
  return {{x - half, lo, y - half}, {x + half, hi, y + half}};
}

class GraphicsTiles : public testing::Test {
 protected:
  void Flat(double side = kMap) {
    gm.m_PolygonalEngine = 1;
    gm.m_LatLongEngine = 0;
    gm.InitTiles(0, side, side, 0, 0, 0);
  }
  void Globe() {
    gm.m_PolygonalEngine = gm.m_LatLongEngine = 1;
    gm.InitTiles(0, 0, 0, 0, 0, 0);
  }
  tTile* Add(tBox& b) { return gm.AddPrimitiveToTile(b.min, b.max, nullptr, 0); }
  tTile* AddAt(double x, double y) {
    tBox b = Around(x, y);
    return Add(b);
  }
  // Walks the tile list: every tile once, links consistent both ways.
  int CheckList() const {
    int n = 0;
    const tTile* prev = nullptr;
    for (const tTile* t = gm.m_pTileHead; t; prev = t, t = t->next, ++n) EXPECT_EQ(t->prev, prev);
    EXPECT_EQ(gm.m_pTileTail, prev);
    return n;
  }
  CNullGraphicsManager gm;
};

TEST_F(GraphicsTiles, PlacementEdgeCases) {
  {
    SCOPED_TRACE("no root");
    tBox b = Around(10, 10);
    EXPECT_EQ(Add(b), nullptr);
  }
  {
    SCOPED_TRACE("missing box goes to the root");
    Flat();
    EXPECT_EQ(gm.AddPrimitiveToTile(nullptr, nullptr, nullptr, 0), gm.m_pTileRoot);
    EXPECT_EQ(gm.m_pTileRoot->count, 1);
  }
  {
    SCOPED_TRACE("flat: fits no root child: root, marked");
    Flat();
    tBox b = {{500, 0, 100}, {600, 0, 110}};  // straddles x = 512
    EXPECT_EQ(Add(b), gm.m_pTileRoot);
    EXPECT_EQ(b.min[0], kTileStayMark);
  }
  {
    SCOPED_TRACE("flat: fits a depth-1 child only: root, unmarked");
    Flat();
    tBox b = {{200, 0, 100}, {300, 0, 110}};  // straddles x = 256 inside child 0
    EXPECT_EQ(Add(b), gm.m_pTileRoot);
    EXPECT_EQ(b.min[0], 200);
    ASSERT_NE(gm.m_pTileRoot->child[0], nullptr);
    EXPECT_EQ(gm.m_pTileRoot->child[0]->count, 0);  // depth 1 holds nothing
  }
  {
    SCOPED_TRACE("flat: a small object settles in a depth-3 leaf");
    Flat();
    tTile* t = AddAt(100, 900);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, 3);
    EXPECT_EQ(t->x, 0);
    EXPECT_EQ(t->y, 7);
    EXPECT_EQ(CheckList(), 4);
  }
  {
    SCOPED_TRACE("globe: the root's lower children are never made; root objects unmarked");
    Globe();
    for (double lat : {80.0, 10.0, -10.0, -85.0})
      for (double lon : {-170.0, -1.0, 1.0, 170.0}) AddAt(lon, lat);
    EXPECT_EQ(gm.m_pTileRoot->child[2], nullptr);
    EXPECT_EQ(gm.m_pTileRoot->child[3], nullptr);
    tBox b = {{-10, 0, 0}, {10, 0, 5}};  // straddles longitude 0
    EXPECT_EQ(Add(b), gm.m_pTileRoot);
    EXPECT_EQ(b.min[0], -10);
  }
  {
    SCOPED_TRACE("at the maximum depth: always marked");
    Flat();
    gm.m_MaxTileDepth = 3;
    tBox b = Around(100, 100);
    tTile* t = Add(b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, 3);
    EXPECT_EQ(b.min[0], kTileStayMark);
  }
  {
    SCOPED_TRACE("too tall for a deep tile: stays there, marked");
    Flat();
    AddAt(100, 100);
    tBox b = Around(100, 100, 0.5, 10, 5000);  // above S = 2000 at depth >= 2
    tTile* t = Add(b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, 2);
    EXPECT_EQ(b.min[0], kTileStayMark);
  }
  EXPECT_EQ(gm.IsTileVisible(nullptr), 1);
}

// Globe tiles are built in the camera's world: the tile under a camera
// looking down is seen, the one on the far side of the earth is not.
TEST_F(GraphicsTiles, GlobeTileUnderTheCameraIsSeen) {
  for (int leftHanded : {0, 1}) {
    SCOPED_TRACE(leftHanded);
    Globe();
    gm.m_LeftHanded = leftHanded;
    tTile* below = AddAt(25.3, 47.2);
    tTile* opposite = AddAt(25.3 - 180, -47.2);
    ASSERT_NE(below, nullptr);
    ASSERT_NE(opposite, nullptr);
    ASSERT_GE(below->depth, 5);
    gm.SetView(800, 600, 1.0);
    const _MPTVIEWPOINT vp = {25.3, 1e6, 47.2, -90, 0, 0};
    gm.MoveInWorld(&vp, nullptr);
    gm.MoveFrustum();
    gm.CheckTileVisible(nullptr, 2);
    EXPECT_EQ(below->visible, 2);  // partly: its box is taller than the view is deep
    EXPECT_EQ(opposite->visible, 0);
  }
}

TEST_F(GraphicsTiles, LeafKeepsAHundredObjectsThenSplits) {
  Flat();
  tTile* leaf = nullptr;
  for (int i = 0; i < 99; ++i) leaf = AddAt(100, 100);
  ASSERT_EQ(leaf->count, 99);
  EXPECT_EQ(AddAt(100, 100), leaf);  // the hundredth stays
  EXPECT_EQ(leaf->count, 100);
  tTile* next = AddAt(100, 100);  // the hundred-and-first starts a child
  ASSERT_NE(next, leaf);
  EXPECT_EQ(next->parent, leaf);
  EXPECT_EQ(next->depth, leaf->depth + 1);
  EXPECT_EQ(gm.TilePrimitiveCount(gm.m_pTileRoot), 101);
}

// Objects piled at one place make a chain of tiles down to depth 3 + levels.
std::vector<tTile*> Chain(CNullGraphicsManager& gm, double x, double y, int levels) {
  std::vector<tTile*> chain;
  for (int level = 0; level < levels; ++level) {
    tTile* t = nullptr;
    for (int i = 0; i < 100; ++i) {
      double min[3] = {x - 0.01, 0, y - 0.01}, max[3] = {x + 0.01, 0, y + 0.01};
      t = gm.AddPrimitiveToTile(min, max, nullptr, 0);
    }
    chain.push_back(t);
  }
  return chain;
}

TEST_F(GraphicsTiles, EmptiedDeepTilesAreFreedUpToDepthFour) {
  Flat();
  std::vector<tTile*> chain = Chain(gm, 300, 300, 5);  // depths 3 to 7
  ASSERT_EQ(chain.back()->depth, 7);
  const int before = CheckList();
  auto empty = [&](tTile* t) {
    tTile* result = t;
    for (int n = t->count; n > 0; --n) {
      double min[3] = {299.99, 0, 299.99}, max[3] = {300.01, 0, 300.01};
      result = gm.RemovePrimitiveFromTile(min, max, t);
    }
    return result;
  };
  EXPECT_NE(empty(chain[3]), nullptr);  // depth 6 has a child: stays
  EXPECT_EQ(CheckList(), before);
  EXPECT_EQ(empty(chain[4]), nullptr);  // depth 7 freed, then the empty depth 6
  EXPECT_EQ(CheckList(), before - 2);
  EXPECT_EQ(chain[2]->child[0] || chain[2]->child[1] || chain[2]->child[2] || chain[2]->child[3],
            false);
  empty(chain[0]);
  empty(chain[1]);
  EXPECT_EQ(empty(chain[2]), nullptr);  // depth 5 freed; depth 4 and 3 stay though empty
  EXPECT_EQ(CheckList(), before - 3);
  EXPECT_EQ(chain[1]->count, 0);
  EXPECT_EQ(chain[1]->depth, 4);
}

TEST_F(GraphicsTiles, RemoveWithoutTileFindsItAndNeverGoesNegative) {
  Flat();
  tTile* t = AddAt(700, 700);
  double min[3] = {699.5, 0, 699.5}, max[3] = {700.5, 0, 700.5};
  EXPECT_EQ(gm.RemovePrimitiveFromTile(min, max, nullptr), t);
  EXPECT_EQ(t->count, 0);
  EXPECT_EQ(gm.RemovePrimitiveFromTile(min, max, t), t);  // depth 3: kept
  EXPECT_EQ(t->count, 0);
}

// A depth-10 tile seen from the side at a distance where its diagonal spans
// 9 or 11 pixels.
TEST_F(GraphicsTiles, TilesBelowTenPixelsAreCut) {
  const double side = 65536;  // depth-10 tiles are 64 m
  for (double pixels : {9.0, 11.0}) {
    SCOPED_TRACE(pixels);
    Flat(side);
    std::vector<tTile*> chain = Chain(gm, 1000.5, 2000.5, 9);  // depths 3 to 11
    tTile* tile = chain[7];
    ASSERT_EQ(tile->depth, 10);
    const double x0 = tile->corner[0][0], yc = (tile->corner[0][2] + tile->corner[7][2]) / 2;
    const double half = (tile->corner[7][2] - tile->corner[0][2]) / 2;
    gm.SetView(800, 600, 1.0);
    const double distance = 800 * tile->diagonal / pixels;
    const double L = std::sqrt(distance * distance - half * half);
    const _MPTVIEWPOINT vp = {x0 - L, 2000, yc, 0, -90, 0};  // looking along +x
    gm.MoveInWorld(&vp, nullptr);
    gm.MoveFrustum();
    gm.CheckTileVisible(nullptr, 2);
    EXPECT_NEAR(tile->distance, distance, 1e-2);
    if (pixels < 10) {
      EXPECT_EQ(tile->visible, 0);
      EXPECT_EQ(chain[8]->visible, 0);  // and its subtree
      EXPECT_NE(chain[6]->visible, 0);
    } else {
      EXPECT_NE(tile->visible, 0);
    }
  }
}

TEST_F(GraphicsTiles, HeadHoldsTheTileOutOfViewLongest) {
  Flat();
  const double spots[4][2] = {{64, 64}, {960, 64}, {64, 960}, {960, 960}};
  tTile* tiles[4];
  for (int i = 0; i < 4; ++i) tiles[i] = AddAt(spots[i][0], spots[i][1]);
  gm.SetView(800, 600, 0.05);
  auto lookAt = [&](int i) {
    const _MPTVIEWPOINT vp = {spots[i][0], 5000, spots[i][1], -90, 0, 0};
    gm.MoveInWorld(&vp, nullptr);
    gm.MoveFrustum();
    gm.CheckTileVisible(nullptr, 2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(tiles[k]->visible != 0, k == i) << "pass over " << i;
  };
  for (int i = 0; i < 4; ++i) lookAt(i);
  EXPECT_EQ(gm.GetFreeHeadTile(), tiles[0]);
  lookAt(0);
  EXPECT_EQ(gm.GetFreeHeadTile(), tiles[1]);
  EXPECT_EQ(gm.m_VisitedObjects, 2);  // the tile leaving the view is visited to clear it
  lookAt(0);
  EXPECT_EQ(gm.m_VisitedObjects, 1);
  CheckList();
}

}  // namespace
}  // namespace tiles_test
