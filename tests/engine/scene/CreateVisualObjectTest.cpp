// Which visual types make a manager, which count an attempt, and which are
// refused; painting managers are made unregistered and never report distances.
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/scene/FirstObj.h"
#include "engine/scene/ShadowObj.h"
#include "engine/scene/XFileObj.h"
#include "tests/engine/scene/SceneDoubles.h"

namespace scenetest {
namespace {

using CreateVisualObject = SceneTest;

// These numbers lie within the slots but have no class behind them. Unlike numbers outside the
// slots, each one still counts, hence 3 attempts.
TEST_F(CreateVisualObject, EmptyTypesGiveNullAndCountAnAttempt) {
  for (tVisualType t : {0, 12, 13}) {
    EXPECT_EQ(manager().CreateVisualObject(t), nullptr) << t;
  }
  EXPECT_EQ(manager().CreationAttempts(), 3);
}

// A negative type would index before the slots; it is refused like a type
// beyond them.
TEST_F(CreateVisualObject, TypesOutsideTheSlotsAreRefusedWithoutCounting) {
  // Both edges are tried, -1 just below the first slot and 15 just above the last used type, 14,
  // along with values far outside.
  for (tVisualType t : {-1, 15, -1000, 1000}) {
    EXPECT_EQ(manager().CreateVisualObject(t), nullptr) << t;
    EXPECT_EQ(manager().GetObject(t, 0), nullptr) << t;
  }
  EXPECT_EQ(manager().CreationAttempts(), 0);
}

// One row gives a type, the exact class expected for it and the expected value of m_bRegistered.
struct tMade {
  tVisualType type;
  const std::type_info* made;
  int registered;
};

TEST_F(CreateVisualObject, EachTypeMakesItsClassOnceAndHandsItBackAfterwards) {
  CLomixObjectsManager::SetVisualMaker(1, [this] { return new CRecordingSky(&log); });
  CLomixObjectsManager::SetVisualMaker(2, [this] { return new CRecordingTerrain(&log); });
  const tMade rows[] = {{1, &typeid(CRecordingSky), 1},  {2, &typeid(CRecordingTerrain), 1},
                        {3, &typeid(CFirstObj), 1},      {4, &typeid(CXFileObj), 1},
                        {5, &typeid(PrimObj), 1},        {6, &typeid(PrimObj), 1},
                        {7, &typeid(PrimObj), 0},        {8, &typeid(BuildObj), 1},
                        {9, &typeid(PrimObj), 1},        {10, &typeid(BuildObj), 0},
                        {11, &typeid(LabelObj), 1},      {14, &typeid(CShadowObj), 1}};
  // Counts one attempt per row although CreateVisualObject is called twice in it. The second call
  // hands back the existing object and must not count, so the twelve rows end at 12.
  int attempts = 0;
  for (const tMade& row : rows) {
    UvisObj* made = manager().CreateVisualObject(row.type);
    ++attempts;
    ASSERT_NE(made, nullptr) << row.type;
    // typeid on the object compares its exact class. A dynamic_cast would also accept a class
    // derived from the expected one.
    EXPECT_EQ(typeid(*made), *row.made) << row.type;
    EXPECT_EQ(made->m_nVisualType, row.type);
    EXPECT_EQ(made->m_bRegistered, row.registered) << row.type;
    EXPECT_EQ(made->m_pRenderDevice, gm.m_pRenderDevice);
    EXPECT_EQ(manager().CreateVisualObject(row.type), made) << row.type;
    EXPECT_EQ(manager().GetObject(row.type, 0), made) << row.type;
  }
  EXPECT_EQ(manager().CreationAttempts(), attempts);
}

// Types 1 and 2 depend on a maker set from outside. With none set the result is null, yet the
// attempt is counted as for the empty types.
TEST_F(CreateVisualObject, SkyAndTerrainWithoutTheirMakersMakeNothing) {
  EXPECT_EQ(manager().CreateVisualObject(1), nullptr);
  EXPECT_EQ(manager().CreateVisualObject(2), nullptr);
  EXPECT_EQ(manager().CreationAttempts(), 2);
}

TEST_F(CreateVisualObject, PaintingManagersAreNeverAskedForDistances) {
  RecordAll();
  manager().CheckAllVisible();
  // Types 7 and 10 are the painting managers, so neither may appear among the box calls.
  for (const std::string& call : log) {
    EXPECT_NE(call, "Box 7");
    EXPECT_NE(call, "Box 10");
  }
  EXPECT_EQ(log.front(), "Box 1");
}

TEST_F(CreateVisualObject, RegisteredManagersWithdrawFromTheGraphicsManager) {
  struct tCounting : CSceneGraphicsManager {
    using CSceneGraphicsManager::CSceneGraphicsManager;
    // The comma expression changes the balance first and then answers 0, so live holds
    // registrations minus withdrawals.
    int CreateUserVisual(void*) override { return ++live, 0; }
    int RemoveUserVisual(void*) override { return --live, 0; }
    int live = 0;
  } counting(&log);
  g_pGraphicsManager = &counting;
  {
    // The inner scope destroys the manager before the last check, so that the withdrawals made by
    // its destruction are counted.
    CLomixObjectsManager objects;
    // The loop passes through the empty types and through 1 and 2, which have no makers here. They
    // give null and add nothing to the count.
    for (tVisualType t = 0; t < kVisualSlots; ++t) objects.CreateVisualObject(t);
    EXPECT_EQ(counting.live, 8);  // 3 4 5 6 8 9 11 14; not the painting 7 and 10
  }
  EXPECT_EQ(counting.live, 0);
  // The counting manager is a local of this test, so the global must point back to the fixture's
  // own before it goes out of scope.
  g_pGraphicsManager = &gm;
}

}  // namespace
}  // namespace scenetest
