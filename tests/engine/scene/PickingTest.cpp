// Picking across kinds with managers holding one object at a set distance,
// the terrain's occlusion of a hit, and the hit vertex.
#include <gtest/gtest.h>

#include "tests/engine/scene/SceneDoubles.h"

namespace scenetest {
namespace {

// Replaces the makers of five types with doubles that report one set object at one set distance.
// The makers are set in the constructor because a slot keeps its first object, and a maker set
// later would not change it.
class Picking : public SceneTest {
 protected:
  Picking() {
    CLomixObjectsManager::SetVisualMaker(5, [this] { return new CPrimsAt(&log); });
    CLomixObjectsManager::SetVisualMaker(6, [this] { return new CPrimsAt(&log); });
    CLomixObjectsManager::SetVisualMaker(9, [this] { return new CPrimsAt(&log); });
    CLomixObjectsManager::SetVisualMaker(8, [this] { return new CBuildingsAt(&log); });
    CLomixObjectsManager::SetVisualMaker(11, [] { return new CLabelsAt; });
  }
  // Puts the manager's object at the distance.
  void At(tVisualType type, CPrimitive* object, double distance) {
    // An existing manager is handed back, so a second call for the same type moves its object. At
    // most one of the casts below matches.
    UvisObj* m = manager().CreateVisualObject(type);
    if (auto* p = dynamic_cast<CPrimsAt*>(m)) p->hit = object, p->distance = distance;
    if (auto* b = dynamic_cast<CBuildingsAt*>(m)) b->hit = object, b->distance = distance;
    // The cast to CLabel is unchecked, so a caller using type 11 must pass a label.
    if (auto* l = dynamic_cast<CLabelsAt*>(m)) l->hit = static_cast<CLabel*>(object), l->distance = distance;
  }
  struct tAnswer {
    void* object;
    int kind;
    double distance;
  };
  // Kind and distance go both ways: the mask and the caller's distance go in, and the kind and
  // distance of the hit come back in the same fields. A distance of -1 turns the terrain test off.
  tAnswer Pick(int mask = 0, double distance = 0, int flags = 0) {
    tAnswer a = {nullptr, mask, distance};
    manager().GetObjectAtScreenCoord(10, 20, point, &a.kind, &a.object, &a.distance, flags);
    return a;
  }
  double point[3] = {1, 2, 3};
  CPrimitive mesh, primitive, buildingMesh, building;
  CLabel label;
};

TEST_F(Picking, NothingFoundGivesNoKindAndTheFarthestDistance) {
  const tAnswer a = Pick();
  EXPECT_EQ(a.object, nullptr);
  EXPECT_EQ(a.kind, 0);
  EXPECT_EQ(a.distance, 1e300);
}

// The four distances place one object per kind, and a negative one leaves that kind's manager
// unmade.
struct tPickRow {
  const char* name;
  double meshAt, labelAt, primitiveAt, buildingAt;  // < 0: absent
  const char* winner;
  int kind;
};

TEST_F(Picking, TheNearestWinsAndTiesFollowTheOrderOfTests) {
  const tPickRow rows[] = {
      {"mesh against label at equal distance: the mesh", 100, 100, -1, -1, "mesh", kPickModels},
      {"label strictly nearer than the mesh", 100, 99, -1, -1, "label", kPickLabels},
      {"label against primitive at equal distance: the primitive", -1, 100, 100, -1, "primitive", kPickPrimitives},
      {"primitive against building at equal distance: the building", -1, -1, 100, 100, "building", kPickBuildings},
      {"nearest of all", 40, 30, 20, 50, "primitive", kPickPrimitives},
  };
  for (const tPickRow& row : rows) {
    // Drops the managers of the previous row, so that a kind absent from this row cannot still
    // answer with its old object.
    objects.reset();
    if (row.meshAt >= 0) At(5, &mesh, row.meshAt);
    if (row.labelAt >= 0) At(11, &label, row.labelAt);
    if (row.primitiveAt >= 0) At(6, &primitive, row.primitiveAt);
    if (row.buildingAt >= 0) At(8, &building, row.buildingAt);
    const tAnswer a = Pick(0, -1.0);
    const std::string winner = a.object == &mesh ? "mesh" : a.object == &label ? "label"
                               : a.object == &primitive ? "primitive" : a.object == &building ? "building" : "none";
    EXPECT_EQ(winner, row.winner) << row.name;
    EXPECT_EQ(a.kind, row.kind) << row.name;
  }
}

TEST_F(Picking, AModelMeshAnswersKind256) {
  // The manager is the same type 5 as for other meshes. It is the primitive's own kind that
  // changes the answer from kPickModels to kPickModelMesh.
  mesh.m_nKind = kPrimModelMesh;
  At(5, &mesh, 10);
  EXPECT_EQ(Pick(0, -1.0).kind, kPickModelMesh);
}

TEST_F(Picking, TheMaskSelectsTheKindsTried) {
  At(5, &mesh, 10);
  // The building mesh is the nearer of the two, 5 against 10, so the first pick finds the mesh
  // just because the mask leaves buildings out. Type 9 answers to the same mask bit as the
  // buildings of type 8.
  At(9, &buildingMesh, 5);
  EXPECT_EQ(Pick(kPickModels, -1.0).object, &mesh);
  const tAnswer b = Pick(kPickBuildings, -1.0);
  EXPECT_EQ(b.object, &buildingMesh);
  EXPECT_EQ(b.kind, kPickBuildings);
}

struct tOcclusionRow {
  const char* name;
  double terrainDepth;
  double callerDistance;
  int flags;
  bool kept;
};

// With the hit at 100, terrain at 97 hides it and terrain at 99 does not, so a small margin is
// allowed before a hit counts as hidden. Terrain at 50 would hide it too, but either a caller
// distance of -1 or the flag value 4 skips the comparison.
TEST_F(Picking, TheTerrainHidesAHitWellBehindIt) {
  At(6, &primitive, 100);
  const tOcclusionRow rows[] = {
      {"terrain 3 per cent nearer", 97, 0, 0, false},
      {"terrain 1 per cent nearer", 99, 0, 0, true},
      {"caller distance -1 skips the test", 50, -1.0, 0, true},
      {"flag bit 2 skips the test", 50, 0, 4, true},
  };
  for (const tOcclusionRow& row : rows) {
    gm.terrainDepth = row.terrainDepth;
    const tAnswer a = Pick(0, row.callerDistance, row.flags);
    EXPECT_EQ(a.object == &primitive, row.kept) << row.name;
    EXPECT_EQ(a.distance, row.kept ? 100 : 1e300) << row.name;
  }
}

// A hit the terrain hides is no hit: no kind, no distance, and its vertex
// does not overwrite the terrain point the caller handed in.
TEST_F(Picking, AHitTheTerrainHidesReportsNothing) {
  At(6, &primitive, 100);
  gm.terrainDepth = 50;
  // The caller's distance of 0 keeps the terrain test on, and the vertex is asked for as well, so
  // an unchanged point shows that the vertex is written after the test.
  const tAnswer a = Pick(kPickPrimitives | kPickWantVertex, 0);
  EXPECT_EQ(a.object, nullptr);
  EXPECT_EQ(a.kind, 0);
  EXPECT_EQ(a.distance, 1e300);
  EXPECT_EQ(point[0], 1);
  EXPECT_EQ(point[1], 2);
  EXPECT_EQ(point[2], 3);
}

TEST_F(Picking, Bit30AsksForTheHitVertex) {
  At(6, &primitive, 100);
  Pick(kPickPrimitives, -1.0);
  EXPECT_EQ(point[0], 1);  // no vertex asked for: the point stays
  // The same pick with the extra bit set replaces the fixture's point (1, 2, 3) with the hit
  // vertex (7, 8, 100).
  Pick(kPickPrimitives | kPickWantVertex, -1.0);
  EXPECT_EQ(point[0], 7);
  EXPECT_EQ(point[1], 8);
  EXPECT_EQ(point[2], 100);
}

TEST_F(Picking, HeightsAskTheManagersInOrderAndNameTheKindOfTheLastHit) {
  struct tRow {
    const char* name;
    tVisualType type;  // 0: the graphics manager
    int kind;
  };
  const tRow rows[] = {{"3D primitives", 6, 4}, {"building meshes", 9, 16}, {"meshes", 5, 1},
                       {"buildings", 8, 16},    {"graphics manager", 0, 1}};
  for (const tRow& row : rows) {
    objects.reset();
    gm.heightHit = nullptr;
    // All four managers are made in each row, but just the one under test holds an object.
    for (tVisualType t : {5, 6, 8, 9}) At(t, t == row.type ? &primitive : nullptr, 0);
    if (row.type == 0) gm.heightHit = &primitive;
    // Cleared after the setup so that the log holds only the calls made by GetHeight.
    log.clear();
    double height = 0;
    int kind = -1;
    void* object = nullptr;
    manager().GetHeight(1, 2, 3, 0, 0, &height, &kind, &object);
    EXPECT_EQ(kind, row.kind) << row.name;
    EXPECT_EQ(object, &primitive) << row.name;
    // The full list is expected in each row, so a hit in an early manager does not stop the later
    // ones from being asked.
    EXPECT_EQ(log, (Log{"GetHeight 6", "GetHeight 9", "GetHeight 5", "GetHeight 8", "gm.GetHeight"})) << row.name;
  }
}

TEST_F(Picking, NoHeightHitLeavesKindAndObjectEmpty) {
  double height = 0;
  // Kind and object start with values that are not the empty ones, so the checks show that
  // GetHeight wrote both.
  int kind = -1;
  void* object = &height;
  manager().GetHeight(1, 2, 3, 0, 0, &height, &kind, &object);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(object, nullptr);
}

// The fixture has set makers but made no managers. The distance still gets a value, and it is 1e39
// here, not the 1e300 of an empty pick.
TEST_F(Picking, ClosestLoadableWithoutManagersIsNone) {
  double distance = 0;
  EXPECT_EQ(manager().GetClosestObj(&distance), nullptr);
  EXPECT_EQ(distance, 1e39);
}

class ObjectsInTile : public SceneTest {
 protected:
  // Tiles out of view, made in this order in the tile list.
  tTile* Tile(double x, double y) {
    // The box reaches 1 to each side of the centre, and y goes into the third coordinate.
    double min[3] = {x - 1, 0, y - 1}, max[3] = {x + 1, 0, y + 1};
    tTile* t = gm.AddPrimitiveToTile(min, max, nullptr, 0);
    t->visible = 0;
    return t;
  }
  // The count goes in as the most objects wanted and comes back as the number found.
  int Collect(int count, int flags = kPickPrimitives) {
    CWorldObject** found = nullptr;
    manager().GetObjectsInTile(nullptr, nullptr, flags, &found, &count);
    return count;
  }
};

// The tile offers 30 objects, more than any limit tried, so the result equals the limit in use: 0
// and 500 both fall back to 20, while 7 is taken as given.
TEST_F(ObjectsInTile, CountsOutsideOneToHundredUseTwenty) {
  Tile(100, 100);
  CLomixObjectsManager::SetVisualMaker(6, [this] { return new CPrimsAt(&log); });
  static_cast<CPrimsAt*>(manager().CreateVisualObject(6))->perTile = 30;
  EXPECT_EQ(Collect(0), 20);
  EXPECT_EQ(Collect(500), 20);
  EXPECT_EQ(Collect(7), 7);
}

TEST_F(ObjectsInTile, StopsAtTheFirstVisibleTile) {
  Tile(100, 100);
  Tile(300, 300);
  Tile(500, 500)->visible = 1;
  Tile(700, 700);
  CLomixObjectsManager::SetVisualMaker(6, [this] { return new CPrimsAt(&log); });
  static_cast<CPrimsAt*>(manager().CreateVisualObject(6))->perTile = 3;
  // The first two tiles give 3 each. The visible third ends the walk, so the fourth is not reached
  // although it is out of view and the limit of 100 leaves room.
  EXPECT_EQ(Collect(100), 6);
}

TEST_F(ObjectsInTile, NoneOutOfViewGivesNothing) {
  EXPECT_EQ(Collect(10), 0);
}

}  // namespace
}  // namespace scenetest
