// The shadow pass: passes, which objects cast a shadow, which tiles are
// visited, and the pass's result.
#include <gtest/gtest.h>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/scene/ShadowObj.h"
#include "tests/engine/scene/SceneDoubles.h"

namespace scenetest {
namespace {

// Runs the shadow object alone: the constructor creates it, Caster files objects for it to find,
// and Run calls its Render directly, without the rest of the frame. Run empties the log first, so
// each returned log covers one call.
class ShadowPass : public SceneTest {
 protected:
  ShadowPass() { shadow = manager().CreateVisualObject(kVisualShadow); }
  // A shadow caster filed in the tile of a small box around (x, y).
  CPrimitive* Caster(tVisualType type, uintptr_t handle, double x = 0, double y = 0) {
    CPrimitive* p = new CPrimitive;
    p->m_hShadow = handle;
    p->m_bCastShadow = 1;
    p->m_bVisible = 1;
    // Called for every caster, so a second one of the same type joins the first in the same
    // manager. The cast holds only for types whose manager derives from PrimObj.
    PrimObj* prims = static_cast<PrimObj*>(manager().CreateVisualObject(type));
    // The origin stands for "no position", so a caster cannot be placed at (0, 0) by its outline.
    if (x == 0 && y == 0) {
      prims->AddPrimitive(p, 1);
    } else {
      // The outline the filing takes its box from.
      const double v[] = {x - 1, 0, y - 1, x + 1, 0, y + 1};
      // The outline must be set before the object is filed. For (100, 100) it runs from (99, 0,
      // 99) to (101, 0, 101).
      p->SetVertices(2, v, 0);
      prims->AddPrimitive(p, 0);
    }
    return p;
  }
  // The pass over the frame's scene (none: null).
  Log Run(bool withScene = true) {
    log.clear();
    tFrameContext frame = CLomixObjectsManager::CurrentFrame();
    frame.scene = withScene ? &manager() : nullptr;
    result = shadow->Render(frame);
    return log;
  }
  UvisObj* shadow;
  int result = -1;
};

TEST_F(ShadowPass, CastersDrawInManagerOrderBuildingMeshesMeshesPrimitives) {
  Caster(6, 60);
  Caster(5, 50);
  Caster(9, 90);
  Caster(9, 91);
  // The casters were created in the order 6, 5, 9, so the order drawn comes from the pass itself;
  // within type 9 it is the order of filing.
  EXPECT_EQ(Run(), (Log{"PreRenderShadow", "RenderXFilesShadow", "mesh 90", "mesh 91", "mesh 50", "mesh 60",
                        "PostRenderShadow"}));
  EXPECT_EQ(result, 0);
  // A frame that names no scene: the graphics manager's own shadows only.
  EXPECT_EQ(Run(false), (Log{"PreRenderShadow", "RenderXFilesShadow", "PostRenderShadow"}));
}

TEST_F(ShadowPass, AnotherPassWhenTheGraphicsManagerAsks) {
  Caster(5, 50);
  // Only the first answer asks for another pass. The emptied queue then answers 0, which makes the
  // second pass the last.
  gm.preShadow = {LOMIX_SHADOW_ANOTHER_PASS};
  const Log once = {"PreRenderShadow", "RenderXFilesShadow", "mesh 50", "PostRenderShadow"};
  Log twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Run(), twice);
  EXPECT_EQ(result, 0);
}

TEST_F(ShadowPass, OnlyVisibleObjectsWithAShadowMeshAndTheFlagCast) {
  Caster(5, 0);
  // Handle 1 counts as no shadow mesh, just like 0.
  Caster(5, 1);
  Caster(5, 50)->m_bCastShadow = 0;
  Caster(5, 51)->m_bVisible = 0;
  Caster(5, 52);
  EXPECT_EQ(Run(), (Log{"PreRenderShadow", "RenderXFilesShadow", "mesh 52", "PostRenderShadow"}));
}

TEST_F(ShadowPass, TilesOutOfViewAreNotVisited) {
  CPrimitive* seen = Caster(5, 50, 100, 100);
  CPrimitive* hidden = Caster(5, 51, 900, 900);
  for (tTileList* l = Slot<PrimObj>(5)->m_pObjList; l; l = l->next) {
    ASSERT_NE(l->tile, nullptr);
    // Both objects keep m_bVisible at 1, so only the tile's flag can keep mesh 51 out.
    l->tile->visible = l->first == hidden ? 0 : 1;
  }
  (void)seen;
  EXPECT_EQ(Run(), (Log{"PreRenderShadow", "RenderXFilesShadow", "mesh 50", "PostRenderShadow"}));
}

TEST_F(ShadowPass, FailuresEndThePass) {
  Caster(5, 50);
  gm.preShadow = {40025};
  EXPECT_EQ(Run(), (Log{"PreRenderShadow"}));
  EXPECT_EQ(result, 40025);
  gm.postShadow = 40066;
  // The first run used up the queue, so it is filled again. Another pass is asked for, but the
  // failure of PostRenderShadow wins and PreRenderShadow is logged once.
  gm.preShadow = {LOMIX_SHADOW_ANOTHER_PASS};
  Run();
  EXPECT_EQ(result, 40066);
  EXPECT_EQ(std::count(log.begin(), log.end(), "PreRenderShadow"), 1);
}

TEST_F(ShadowPass, AGraphicsManagerDrawingThroughItsObjectsIsLeftToIt) {
  Caster(5, 50);
  gm.usingUvis = 1;
  EXPECT_TRUE(Run().empty());
  // The result is 1 here, not the 0 of a pass that was drawn.
  EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace scenetest
