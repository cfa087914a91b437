// What the primitive family's interface tests share: the engine started
// through its interface on a small offscreen window (no database), the
// terrain refreshes recorded, the batch state and refresh requests cleared,
// and the number of primitives the objects manager holds.
#pragma once

#include <gtest/gtest.h>

#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/RefreshPolyRecorder.h"

namespace primapi {

inline orvtest::tLomixOptions SmallWindow() {
  orvtest::tLomixOptions o;
  o.width = o.height = 64;
  return o;
}

class PrimitiveApi : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ResetLomixPrimitiveBatch();
    g_Refresh = g_Refresh2 = 0;
  }
  void TearDown() override { ResetLomixPrimitiveBatch(); }

  // Primitives, meshes and buildings in every manager the family fills.
  static int Count() {
    int n = 0;
    CLomixObjectsManager* objects = LomixObjects();
    for (tVisualType t : {kVisualMeshes, kVisualPrimitives, kVisualPaintedPrimitives, kVisualBuildings,
                          kVisualBuildingMeshes, kVisualPaintedBuildings})
      if (auto* prims = objects ? dynamic_cast<PrimObj*>(objects->GetObject(t, 0)) : nullptr) n += prims->Count();
    return n;
  }

  orvtest::LomixSession session{SmallWindow()};
  orvtest::RefreshPolyRecorder refreshes;
};

}  // namespace primapi
