// The label layer's frame: which of two equal labels is drawn, the draw order
// of the two passes, the near plane while drawing, the collection of a
// tile's labels and the pick of a label standing in the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/models/types/Anim3DType.h"
#include "tests/engine/models/label/LabelFixture.h"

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
    layer->CalculateScreenBox();
    EXPECT_EQ(first->m_bVisible, c.firstAfter) << c.what;
    EXPECT_EQ(later->m_bVisible, c.laterAfter) << c.what;
  }
  // Without the bit both are drawn.
  first->SetParam(0);
  layer->CalculateScreenBox();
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
  layer->CalculateScreenBox();
  for (CLabel* l : all) ASSERT_EQ(l->m_bVisible, 1);

  struct tPass {
    int pass;
    std::vector<CLabel*> drawn;
  } passes[] = {{1, {opaque, firstFading}}, {2, {farFading, nearFading}}, {0, {opaque, firstFading, farFading, nearFading}}};
  for (const tPass& p : passes) {
    SCOPED_TRACE(p.pass);
    gm.m_RenderPass = p.pass;
    device.calls.clear();
    layer->DrawPrimitives();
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

// The near plane moves out by 1.05 while labels draw and comes back to the
// very value it had, which multiplying and dividing again would not give.
TEST_F(LabelLayer, AnEmptyLayerLeavesTheNearClipAsItWas) {
  const double nearPlane = 7.882022474553885;
  ASSERT_NE(nearPlane * 1.05 / 1.05, nearPlane);
  gm.m_NearPlane = nearPlane;
  layer->CalculateScreenBox();
  EXPECT_EQ(layer->DrawHead(), nullptr);
  device.calls.clear();
  layer->DrawPrimitives();
  EXPECT_TRUE(device.Draws().empty());
  EXPECT_EQ(gm.m_NearPlane, nearPlane);
  ASSERT_EQ(gm.nearPlanes.size(), 2u);
  EXPECT_DOUBLE_EQ(gm.nearPlanes[0], nearPlane * 1.05);
  EXPECT_EQ(gm.nearPlanes[1], nearPlane);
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

// A label standing in the world, facing the camera, is picked through the
// ray-parallelogram test where its quad lies; a screen-space one by its box.
TEST_F(LabelLayer, PicksAWorldSpaceLabelWhereItsQuadLies) {
  CLabel* standing = Add(Texture(20, 10), 0, 0, -100);  // 20 x 10 m at scale 1
  standing->m_bLimitedGrowing = 0;
  standing->SetLockMode(1);
  standing->SetOrientation(90, 0, 0);  // stands upright
  standing->SetParam(kLabelParamPickable);
  layer->CalculateScreenBox();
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
