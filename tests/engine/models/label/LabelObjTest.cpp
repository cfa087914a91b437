// The label layer's frame: which of two equal labels is drawn, the draw order
// of the two passes, the near plane while drawing, the filing of labels in
// object tiles (by box, on a globe in degrees, with the lists' visibility
// distances), the collection of a tile's labels and the pick of a label
// standing in the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/models/types/Anim3DType.h"
#include "tests/engine/models/label/LabelFixture.h"
#include "tests/support/render/TestFrame.h"

namespace {

using orvtest::LabelFixture;

class LabelLayer : public LabelFixture {
 protected:
  // The label whose quad starts at the drawn vertex's x; null when none.
  CLabel* DrawnLabel(const orvtest::CRecordingRenderDevice::tCall& draw, const std::vector<CLabel*>& labels) {
    for (CLabel* l : labels)
      if (std::abs(draw.vertices.at(0).x - float(l->m_rcScreen.left)) < 1) return l;
    return nullptr;
  }
};

// Two labels of the same picture with bit 0x400: the visible flags of the
// previous frame decide which one stays.
TEST_F(LabelLayer, OfTwoEqualLabelsOneIsDrawn) {
  Anim3DType picture;
  CLomixTexture* texture = Texture(32, 16);
  CLabel* first = Add(texture, -20, 0, -100);
  CLabel* later = Add(texture, 20, 0, -100);
  for (CLabel* l : {first, later}) {
    l->m_pAnimType = &picture;
    l->SetParam(kLabelParamUnique);
  }
  struct tCase {
    const char* what;
    int firstBefore, laterBefore;
    int firstAfter, laterAfter;
  } cases[] = {
      {"neither shown before: the first met", 0, 0, 1, 0},
      {"only the first shown before: the first", 1, 0, 1, 0},
      {"only the later shown before: the later", 0, 1, 0, 1},
      {"both shown before: the later met", 1, 1, 0, 1},
  };
  for (const tCase& c : cases) {
    first->m_bVisible = c.firstBefore;
    later->m_bVisible = c.laterBefore;
    layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
    EXPECT_EQ(first->m_bVisible, c.firstAfter) << c.what;
    EXPECT_EQ(later->m_bVisible, c.laterAfter) << c.what;
  }
  // Without the bit both are drawn.
  first->SetParam(0);
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  EXPECT_EQ(first->m_bVisible + later->m_bVisible, 2);
}

// Pass 1 draws the opaque labels and the first one put into the list; pass 2
// the fading ones, farthest first.
TEST_F(LabelLayer, OpaqueInPassOneFadingInPassTwoFarthestFirst) {
  CLomixTexture* solid = Texture(32, 16, 0, 1.0);
  CLomixTexture* glass = Texture(32, 16, 0, 0.5);
  CLabel* firstFading = Add(glass, -40, 0, -150);
  CLabel* opaque = Add(solid, -20, 0, -120);
  CLabel* nearFading = Add(glass, 10, 0, -100);
  CLabel* farFading = Add(glass, 60, 0, -300);
  for (CLabel* l : {firstFading, nearFading, farFading}) {
    l->m_nShowState = kLabelFadingIn;
    l->m_dFade = 0.2;
  }
  const std::vector<CLabel*> all = {firstFading, opaque, nearFading, farFading};
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  for (CLabel* l : all) ASSERT_EQ(l->m_bVisible, 1);

  struct tPass {
    int pass;
    std::vector<CLabel*> drawn;
  } passes[] = {{1, {opaque, firstFading}}, {2, {farFading, nearFading}}, {0, {opaque, firstFading, farFading, nearFading}}};
  for (const tPass& p : passes) {
    SCOPED_TRACE(p.pass);
    gm.m_RenderPass = tRenderPass(p.pass);
    device.calls.clear();
    layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
    std::vector<CLabel*> drawn;
    for (const auto& d : device.Draws()) drawn.push_back(DrawnLabel(d, all));
    EXPECT_EQ(drawn, p.drawn);
    // Depth writes: off while the transparent pass draws, on again after it.
    const auto names = device.Names();
    const bool off = std::find(names.begin(), names.end(), "DisableZWrite") != names.end();
    EXPECT_EQ(off, p.pass == 2);
    EXPECT_EQ(names.back() == "EnableZWrite", p.pass == 2);
  }
}

// The draw list is built label by label as the tiles are walked: the first
// label put into it holds the head and the boundary even when a later equal
// label takes its place, so the fading labels met after it still go to the
// transparent pass, farthest first.
TEST_F(LabelLayer, TheFirstLabelPlacedKeepsTheBoundaryWhenADuplicateHidesIt) {
  Anim3DType picture;
  CLomixTexture* glass = Texture(32, 16, 0, 0.5);
  CLabel* first = Add(glass, -40, 0, -150);
  CLabel* other = Add(glass, 10, 0, -100);
  CLabel* later = Add(glass, 60, 0, -300);
  for (CLabel* l : {first, later}) {
    l->m_pAnimType = &picture;
    l->SetParam(kLabelParamUnique);
  }
  first->m_bVisible = 0;
  later->m_bVisible = 1;  // shown before: it takes the place of the first
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  ASSERT_EQ(first->m_bVisible, 0);
  ASSERT_EQ(other->m_bVisible, 1);
  ASSERT_EQ(later->m_bVisible, 1);
  EXPECT_EQ(layer->DrawHead(), first);

  const std::vector<CLabel*> all = {first, other, later};
  struct tPass {
    int pass;
    std::vector<CLabel*> drawn;
  } passes[] = {{1, {}}, {2, {later, other}}};
  for (const tPass& p : passes) {
    SCOPED_TRACE(p.pass);
    gm.m_RenderPass = tRenderPass(p.pass);
    device.calls.clear();
    layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
    std::vector<CLabel*> drawn;
    for (const auto& d : device.Draws()) drawn.push_back(DrawnLabel(d, all));
    EXPECT_EQ(drawn, p.drawn);
  }
}

// The near plane moves out by 1.05 while labels draw and comes back to the
// very value it had, which multiplying and dividing again would not give.
TEST_F(LabelLayer, AnEmptyLayerLeavesTheNearClipAsItWas) {
  const double nearPlane = 7.882022474553885;
  ASSERT_NE(nearPlane * 1.05 / 1.05, nearPlane);
  gm.m_NearPlane = nearPlane;
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  EXPECT_EQ(layer->DrawHead(), nullptr);
  device.calls.clear();
  layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
  EXPECT_TRUE(device.Draws().empty());
  EXPECT_EQ(gm.m_NearPlane, nearPlane);
  ASSERT_EQ(gm.nearPlanes.size(), 2u);
  EXPECT_DOUBLE_EQ(gm.nearPlanes[0], nearPlane * 1.05);
  EXPECT_EQ(gm.nearPlanes[1], nearPlane);
}

// Highlighting grows a label by a fifth and lets it grow a fifth beyond the
// growth limit; switching it off takes both back.
TEST_F(LabelLayer, HighlightGrowsTheLabelByAFifthAndBack) {
  CLabel* label = Add(Texture(32, 16), 0, 0, -100, 2.0);
  EXPECT_EQ(label->Highlight(1), 0);
  EXPECT_DOUBLE_EQ(label->m_dLabelScale, 2.4);
  EXPECT_DOUBLE_EQ(label->m_dLimitGrowScale, 1.2);
  EXPECT_EQ(label->Highlight(0), 0);
  EXPECT_DOUBLE_EQ(label->m_dLabelScale, 2.0);
  EXPECT_DOUBLE_EQ(label->m_dLimitGrowScale, 1.0);
}

// A label's memory size: 580, its quad object's own size, 24 for its anchor
// vertex and 8 for its height slot (no exposure array, no timer).
TEST_F(LabelLayer, MemorySizeTakesTheQuadObjectsOwnSize) {
  CLabel* label = Add(Texture(32, 16), 0, 0, -100);
  ASSERT_NE(label->m_p3DObject, nullptr);
  ASSERT_EQ(label->m_nVertices, 1);
  ASSERT_NE(label->m_pGroundOffsets, nullptr);
  EXPECT_EQ(label->GetSizeOf(), 580 + label->m_p3DObject->GetSizeOf() + 24 + 8);
}

// A label's size is its picture at its own scale, times its animated type's
// scale once that is set; a type whose scale was never set (0) leaves the
// label its own size, as the screen box does, instead of size 0.
TEST_F(LabelLayer, AnAnimatedLabelReportsItsSizeByTheTypesScaleOnlyOnceSet) {
  Anim3DType picture;
  CLabel* label = Add(Texture(32, 16), 0, 0, -100, 2.0);
  label->m_pAnimType = &picture;
  double w = 0, h = 0;
  label->GetSize(&w, &h);
  EXPECT_DOUBLE_EQ(w, 64);
  EXPECT_DOUBLE_EQ(h, 32);
  picture.SetScale(1.5, 1, 1);
  label->GetSize(&w, &h);
  EXPECT_DOUBLE_EQ(w, 96);
  EXPECT_DOUBLE_EQ(h, 48);
  label->m_pAnimType = nullptr;
}

// A render state that fails ends the drawing, but the near plane comes back:
// frame after frame it would otherwise move out by five per cent.
TEST_F(LabelLayer, AFailingRenderStateLeavesTheNearPlaneAsItWas) {
  Add(Texture(32, 16), 0, 0, -100);
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  gm.m_NearPlane = 2.0;
  device.failing.insert("EnableColorKey");
  for (int frame = 0; frame < 3; ++frame) layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
  EXPECT_TRUE(device.Draws().empty());
  EXPECT_EQ(gm.m_NearPlane, 2.0);
}

// A device error left earlier in the frame is the caller's to read: drawing
// the labels keeps it, and it does not stop them.
TEST_F(LabelLayer, ADeviceErrorLeftEarlierInTheFrameStaysAfterTheLabels) {
  Add(Texture(32, 16), -20, 0, -100);
  Add(Texture(32, 16), 20, 0, -100);
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  gm.m_RenderPass = tRenderPass::kOnePass;
  layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
  const size_t draws = device.Draws().size();
  ASSERT_GE(draws, 2u);
  device.calls.clear();
  g_LomixD3DErrorCode = 0x40;
  layer->DrawPrimitives(orvtest::FrameFor(gm, *layer));
  EXPECT_EQ(device.Draws().size(), draws);
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 0x40);
  g_LomixD3DErrorCode = 0;
}

TEST_F(LabelLayer, ObjectsInTileStopAtTheLimit) {
  CLomixTexture* texture = Texture(8, 8);
  for (int i = 0; i < 30; ++i) Add(texture, i, 0, -100)->SetParam(i == 3 ? 0 : kParamRefresh);
  struct tCase {
    const char* what;
    int* limit;
    int expected;
  };
  int five = 5, all = 100;
  const tCase cases[] = {{"no limit: 20", nullptr, 20}, {"limit 5", &five, 5}, {"only labels with 0x100", &all, 29}};
  for (const tCase& c : cases) {
    tWorldObjectArray out;
    EXPECT_EQ(layer->GetObjectsInTile(nullptr, nullptr, 0, c.limit, &out), 1);
    EXPECT_EQ(out.GetCount(), c.expected) << c.what;
  }
}

// Labels filed in the object tiles of a flat grid 1024 m wide centred on the
// origin, or of a globe.
class LabelFiling : public LabelLayer {
 protected:
  void Grid(bool globe) {
    gm.m_LatLongEngine = globe ? 1 : 0;
    gm.InitTiles(-512, 512, -512, 512, 0, 0);
  }
  // The list that holds the label.
  tTileList* ListOf(const CLabel* label) {
    for (tTileList* l = layer->m_pObjList; l; l = l->next)
      for (CWorldObject* o = l->first; o; o = o->m_pNext)
        if (o == label) return l;
    return nullptr;
  }
  // Files the label again, into the global tile or by its box.
  void Refile(CLabel* label, int toGlobal) {
    layer->RemoveLabelFromList(label);
    layer->AddLabelToList(label, toGlobal);
  }
};

// On a globe the filing box is in degrees: the label lands in a tile of the
// quadtree whose square holds its longitude and latitude, and a tile query
// finds it there.
TEST_F(LabelFiling, AGlobeLabelIsFiledByItsLongitudeAndLatitude) {
  Grid(true);
  CLabel* label = Add(Texture(32, 16), 10.3, 500, 45.2);
  label->SetParam(kParamRefresh);
  tTileList* list = ListOf(label);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->tile, nullptr);
  EXPECT_GE(list->tile->depth, 4);
  EXPECT_TRUE(layer->ZXInTile(10.3, 45.2, list->tile));
  EXPECT_EQ(label->m_nTileFiling, PrimObj::kFiledByBox);

  // Filed in the global tile, a tile query takes it by its box in degrees.
  Refile(label, 1);
  tTile east{};
  east.depth = 4;  // 22.5 degrees a side: x 8 from 0 east, y 1 from 67.5 south
  east.x = 8, east.y = 1;
  tTile west = east;
  west.x = 7;
  for (tTile* t : {&east, &west}) {
    tWorldObjectArray out;
    layer->GetObjectsInTile(t, nullptr, 0, nullptr, &out);
    EXPECT_EQ(out.GetCount(), t == &east ? 1 : 0) << "tile x " << t->x;
  }
}

// A label filed by its place and then moved (as a vehicle's label is, every
// frame) is filed again where it stands, by SetPosition and by MovePosition:
// left in the list of its old place it would be culled with that tile.
TEST_F(LabelFiling, AMovedLabelIsFiledWhereItNowStands) {
  Grid(false);
  CLabel* label = Add(Texture(32, 16), -400, 0, -400);
  Refile(label, 0);
  tTileList* before = ListOf(label);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(before->tile, nullptr);
  ASSERT_TRUE(layer->ZXInTile(-400, -400, before->tile));
  label->SetPosition(400, 0, 400);
  tTileList* after = ListOf(label);
  ASSERT_NE(after, nullptr);
  ASSERT_NE(after->tile, nullptr);
  EXPECT_TRUE(layer->ZXInTile(400, 400, after->tile)) << "SetPosition left the label in the tile of its old place";
  EXPECT_FALSE(layer->ZXInTile(-400, -400, after->tile));
  label->MovePosition(-800, 0, 0);
  after = ListOf(label);
  ASSERT_NE(after, nullptr);
  ASSERT_NE(after->tile, nullptr);
  EXPECT_TRUE(layer->ZXInTile(-400, 400, after->tile)) << "MovePosition left the label in the tile of its old place";
}

// A list filed by box keeps the largest maximum visibility distance of its
// labels, and a tile farther from the camera than that is passed over.
TEST_F(LabelFiling, AListKeepsItsLabelsLargestVisibilityDistance) {
  Grid(false);
  CLomixTexture* texture = Texture(32, 16);
  CLabel* far = Add(texture, 0, 0, -100);
  CLabel* near = Add(texture, 5, 0, -100);
  far->m_fMaxVisibleDist = 500;
  near->m_fMaxVisibleDist = 300;
  Refile(far, 0);
  Refile(near, 0);
  tTileList* list = ListOf(far);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(ListOf(near), list);
  ASSERT_NE(list->tile, nullptr);
  EXPECT_EQ(list->maxVisibleDist, 500.0f);
  struct tCase {
    float tileDistance;
    int visible;
  } cases[] = {{0, 1}, {450, 1}, {550, 0}};
  list->tile->visible = 1;
  for (const tCase& c : cases) {
    list->tile->distance = c.tileDistance;
    layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
    EXPECT_EQ(far->m_bVisible, c.visible) << "tile at " << c.tileDistance;
  }
}

// A label of the global tile belongs to a tile when its filing box (the
// anchor grown by half the picture's diagonal, 22.6 m for 32 x 16 pixels)
// meets the tile's square, not only when its anchor lies inside.
TEST_F(LabelFiling, TileQueriesTakeGlobalLabelsByTheirFilingBoxes) {
  Grid(false);
  CLomixTexture* texture = Texture(32, 16);
  tTile tile{};
  tile.depth = 3;  // 128 m a side from the grid's corner: x and z 0 .. 128
  tile.x = tile.y = 4;
  gm.CalculateTileBoundBox(&tile, 0, 0, 128, 128, 0, 2000);
  struct tCase {
    const char* what;
    double x, z;
    int taken;
  } cases[] = {
      {"anchor inside", 50, 50, 1},
      {"anchor 10 m west, box inside", -10, 50, 1},
      {"anchor 10 m beyond the far edge, box inside", 50, 138, 1},
      {"anchor 40 m west, box outside", -40, 50, 0},
  };
  for (const tCase& c : cases) {
    CLabel* label = Add(texture, c.x, 0, c.z);
    label->SetParam(kParamRefresh);
    Refile(label, 1);
    tWorldObjectArray out;
    layer->GetObjectsInTile(&tile, nullptr, 0, nullptr, &out);
    EXPECT_EQ(out.GetCount(), c.taken) << c.what;
    EXPECT_EQ(layer->m_nLabels, 1) << "the layer counts the label it made";
    layer->RemoveLabel(label);
    EXPECT_EQ(layer->m_nLabels, 0) << "and no more once it is removed";
  }
}

// A label standing in the world, facing the camera, is picked through the
// ray-parallelogram test where its quad lies; a screen-space one by its box.
TEST_F(LabelLayer, PicksAWorldSpaceLabelWhereItsQuadLies) {
  CLabel* standing = Add(Texture(20, 10), 0, 0, -100);  // 20 x 10 m at scale 1
  standing->m_bLimitedGrowing = 0;
  standing->SetLockMode(1);
  standing->SetOrientation(90, 0, 0);  // stands upright
  standing->SetParam(kLabelParamPickable);
  layer->CalculateScreenBox(orvtest::FrameFor(gm, *layer));
  ASSERT_EQ(standing->m_bVisible, 1);
  // The quad spans x 0..20 and, from the anchor, 10 m along its up axis; at
  // 100 m a metre is 2 pixels.
  const float* up = standing->m_p3DInfo->up;
  const double upY = -up[1] * 2 * 5;  // the screen y of the quad's middle row
  struct tPick {
    const char* what;
    double x, y;
    bool hit;
  } picks[] = {
      {"inside the quad", 100 + 2 * 10, 100 + upY, true},
      {"left of the quad", 100 - 2 * 1, 100 + upY, false},
      {"right of the quad", 100 + 2 * 21, 100 + upY, false},
  };
  for (const tPick& p : picks) {
    double depth = 0;
    CLabel* hit = layer->PointOnLabel(p.x, p.y, &depth, 0);
    EXPECT_EQ(hit == standing, p.hit) << p.what;
    if (p.hit) {
      EXPECT_NEAR(depth, 100, 0.5) << p.what;
    }
  }
}

}  // namespace
