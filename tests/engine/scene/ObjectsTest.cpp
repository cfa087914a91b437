// Objects across managers: moving primitives between 3D drawing and painting,
// removing primitives and labels (with their pictures), reloads.
#include <gtest/gtest.h>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/texture/LomixTexture.h"
#include "tests/engine/scene/SceneDoubles.h"

namespace scenetest {
namespace {

using DrawingMode = SceneTest;

// Who lists the primitive now: the visual type of its manager, 0 for none.
int ListedIn(CPrimitive* p) {
  return p->m_pObjManager ? p->m_pObjManager->m_nVisualType : 0;
}

// The primitive starts in manager `from` with oldMode, is asked to take newMode, and must end up
// listed in manager `to`.
struct tModeRow {
  const char* name;
  int kind;
  tVisualType from;
  int oldMode, newMode;
  tVisualType to;
};

// A building going from mode 0 to 3 leaves manager 8 for 10, while a vector going from 1 to 2
// stays in 7 and just changes its mode. The lists of both managers are checked after each move,
// since a primitive has to be unlinked from one and linked into the other.
TEST_F(DrawingMode, PrimitivesMoveBetweenTheirDrawingAndPaintingManagers) {
  const tModeRow rows[] = {
      {"building to painted", kPrimBuilding, 8, 0, 3, 10},
      {"building back to 3D", kPrimBuilding, 10, 3, 0, 8},
      {"primitive to painted", kPrimVector, 6, 0, 1, 7},
      {"primitive back to 3D", kPrimVector, 7, 2, 0, 6},
      {"building mesh to painted", kPrimBuildingMesh, 9, 0, 1, 10},
      {"building mesh back to 3D", kPrimBuildingMesh, 10, 1, 0, 9},
      {"between painted modes nothing moves", kPrimVector, 7, 1, 2, 7},
  };
  for (const tModeRow& row : rows) {
    CPrimitive* p = new CPrimitive;
    p->m_nKind = row.kind;
    p->m_nDrawingMode = row.oldMode;
    static_cast<PrimObj*>(manager().CreateVisualObject(row.from))->AddPrimitive(p, 1);
    EXPECT_EQ(manager().PrimitiveSetDrawingMode(p, row.newMode), 0);
    EXPECT_EQ(ListedIn(p), row.to) << row.name;
    EXPECT_EQ(p->m_nDrawingMode, row.newMode) << row.name;
    EXPECT_TRUE(Slot<PrimObj>(row.from)->CheckLists()) << row.name;
    EXPECT_TRUE(Slot<PrimObj>(row.to)->CheckLists()) << row.name;
  }
}

// A refused change also answers 0, so the return value cannot tell it from a change that was made.
// The test therefore looks at the mode and the listing manager.
TEST_F(DrawingMode, RefusedChangesLeaveThePrimitiveAlone) {
  CPrimitive* building = new CPrimitive;
  building->m_nKind = kPrimBuilding;
  static_cast<PrimObj*>(manager().CreateVisualObject(8))->AddPrimitive(building, 1);
  EXPECT_EQ(manager().PrimitiveSetDrawingMode(building, 0), 0);  // unchanged mode
  EXPECT_EQ(manager().PrimitiveSetDrawingMode(building, 1), 0);  // not 3 under the polygonal engine
  EXPECT_EQ(building->m_nDrawingMode, 0);
  EXPECT_EQ(ListedIn(building), 8);
  // The refusal must come before the painting manager is made, so slot 10 is still empty.
  EXPECT_EQ(manager().GetObject(10, 0), nullptr);
  // With the polygonal engine off, the same request for mode 1 is accepted, and manager 10 is made
  // on demand to take the building.
  gm.m_PolygonalEngine = 0;
  manager().PrimitiveSetDrawingMode(building, 1);
  EXPECT_EQ(ListedIn(building), 10);
}

using Removal = SceneTest;

// Answers that it may not be unloaded, which makes PrimitiveRemove return an error instead of
// deleting it.
class CKept : public CPrimitive {
 public:
  int CanUnload() override { return 0; }
};

TEST_F(Removal, PrimitiveRemoveDeletesWhatMayBeUnloaded) {
  PrimObj* prims = static_cast<PrimObj*>(manager().CreateVisualObject(6));
  CPrimitive* gone = new CPrimitive;
  CKept* kept = new CKept;
  prims->AddPrimitive(gone, 1);
  prims->AddPrimitive(kept, 1);
  EXPECT_EQ(manager().PrimitiveRemove(gone), 0);
  // The error concerns the deletion alone: the primitive is still taken off the list, as the count
  // of 0 shows. It then belongs to the test, which deletes it below.
  EXPECT_EQ(manager().PrimitiveRemove(kept), LOMIX_ERR_NOT_UNLOADABLE);
  EXPECT_EQ(prims->Count(), 0);
  EXPECT_TRUE(prims->CheckLists());
  delete kept;
}

// A loadable whose deletion the test sees.
class CPicture : public CLomixLoadable {
 public:
  // Holds a pointer to the caller's flag and writes through it on destruction, so the flag must
  // outlive the picture.
  explicit CPicture(bool* deleted) : CLomixLoadable(5), m_pDeleted(deleted) {}
  ~CPicture() override { *m_pDeleted = true; }
  int Refresh() override { return 0; }

 private:
  bool* m_pDeleted;
};

// Label() hands each new label to manager 11, which is made on the first call and reused
// afterwards. Picture() puts its picture in the type registry, and `deleted` then tells whether a
// removal released it.
class LabelRemove : public SceneTest {
 protected:
  CLabel* Label() {
    CLabel* label = new CLabel;
    static_cast<LabelObj*>(manager().CreateVisualObject(11))->AddLabel(label);
    return label;
  }
  CPicture* Picture() {
    CPicture* picture = new CPicture(&deleted);
    types.AddType(picture);
    return picture;
  }
  bool deleted = false;
};

TEST_F(LabelRemove, ARegistryPictureIsReleasedThroughTheRegistry) {
  CLabel* label = Label();
  CPicture* picture = Picture();
  label->m_pAnimType = picture;
  // The second argument asks for the picture to be released with the label. It is needed here
  // because the label does not own its picture.
  EXPECT_EQ(manager().LabelRemove(label, 1), 0);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(Slot<LabelObj>(11)->Count(), 0);
}

TEST_F(LabelRemove, AnOwnedPictureIsReleasedWithoutTheCallerAsking) {
  CLabel* label = Label();
  label->m_pAnimType = Picture();
  // Ownership alone is enough for a picture in m_pAnimType: the release happens although the
  // caller passes 0.
  label->m_bOwnsPicture = 1;
  EXPECT_EQ(manager().LabelRemove(label, 0), 0);
  EXPECT_TRUE(deleted);
}

TEST_F(LabelRemove, ARegistryTypeInThePrivateSlotIsReleasedOnlyOnRequest) {
  CPicture* picture = Picture();
  CLabel* label = Label();
  label->m_pTextureType = picture;
  label->m_bTextureIsType = 1;
  // Ownership has no effect on a registry type held in m_pTextureType. Removing with 0 leaves the
  // picture alive, so a second label can use it and release it by passing 1.
  label->m_bOwnsPicture = 1;
  EXPECT_EQ(manager().LabelRemove(label, 0), 0);
  EXPECT_FALSE(deleted);
  label = Label();
  label->m_pTextureType = picture;
  label->m_bTextureIsType = 1;
  EXPECT_EQ(manager().LabelRemove(label, 1), 0);
  EXPECT_TRUE(deleted);
}

// The leak checker sees the private texture deleted.
TEST_F(LabelRemove, APrivateTextureIsReleasedDirectly) {
  CLabel* label = Label();
  CLomixBitmap bitmap(4, 4, 24);
  label->m_pTexture = new CLomixTexture(&bitmap);
  EXPECT_EQ(manager().LabelRemove(label, 1), 0);
}

// A leader line is a primitive drawn in 3D; clearing the scene takes it out
// with its label before the primitives' manager deletes what it holds.
TEST_F(LabelRemove, ALeaderLineLivesWithThePrimitivesAndGoesWithItsLabel) {
  CLabel* label = Label();
  // Nothing in this test has made manager 6 yet, so setting the line has to make it and add the
  // leader line there.
  label->SetLine(0xFFFF0000u, nullptr, 0);
  PrimObj* prims = Slot<PrimObj>(6);
  ASSERT_NE(prims, nullptr);
  EXPECT_EQ(prims->Count(), 1);
  manager().ClearTiles();
  EXPECT_EQ(prims->Count(), 0);
  EXPECT_EQ(Slot<LabelObj>(11)->Count(), 0);
}

TEST_F(LabelRemove, ADueReleaseWithoutAPictureIsReported) {
  // A release was asked for but the label has no picture, which gives the error. The same label
  // removed without the request gives 0.
  EXPECT_EQ(manager().LabelRemove(Label(), 1), LOMIX_ERR_LOAD_FAILED);
  EXPECT_EQ(manager().LabelRemove(Label(), 0), 0);
}

using Reload = SceneTest;

// Logs its type number and gives a fixed answer, so the log shows which managers were asked and in
// what order. It can be put in any slot, including the label slot 11.
class CRefreshing : public PrimObj {
 public:
  CRefreshing(Log* log, int answer) : PrimObj(1), m_pLog(log), m_Answer(answer) {}
  int Refresh(CLomixLoadable*) override {
    m_pLog->push_back("Refresh " + std::to_string(m_nVisualType));
    return m_Answer;
  }

 private:
  Log* m_pLog;
  int m_Answer;
};

TEST_F(Reload, AReloadedKindGoesToItsManagersUntilOneAnswers) {
  // Just the manager of type 7 answers 1. The reload asks 11 and 6, gets 0 from both, then stops
  // at 7, so 9 and 5 do not appear in the log.
  for (tVisualType t : {5, 6, 7, 9, 11})
    CLomixObjectsManager::SetVisualMaker(t, [this, t] { return new CRefreshing(&log, t == 7 ? 1 : 0); });
  for (tVisualType t : {5, 6, 7, 9, 11}) manager().CreateVisualObject(t);
  // Declared before the picture so that it is destroyed after it, since the picture's destructor
  // writes to it.
  bool deleted = false;
  CPicture picture(&deleted);
  EXPECT_EQ(manager().Refresh(&picture), 0);
  EXPECT_EQ(log, (Log{"Refresh 11", "Refresh 6", "Refresh 7"}));
}

TEST_F(Reload, TheRegistryTellsTheManagerOfAReload) {
  CLomixObjectsManager::SetVisualMaker(11, [this] { return new CRefreshing(&log, 0); });
  manager().CreateVisualObject(11);
  bool deleted = false;
  CPicture* picture = new CPicture(&deleted);
  types.AddType(picture);
  // The test calls the registry, not the manager, so the log entry shows that the registry passes
  // the reload on.
  EXPECT_EQ(types.Refresh(picture), 0);
  EXPECT_EQ(log, (Log{"Refresh 11"}));
  types.Release(picture);  // a clear of the registry no longer frees it
  EXPECT_TRUE(deleted);
}

using BlockObjects = SceneTest;

TEST_F(BlockObjects, TheBlockTreeShowsAndRemovesThroughTheManagerWhileItLives) {
  bool deleted = false;
  CPicture* picture = new CPicture(&deleted);
  types.AddType(picture);
  CLabel* label = new CLabel;
  label->m_pAnimType = picture;
  static_cast<LabelObj*>(manager().CreateVisualObject(11))->AddLabel(label);
  CPrimitive* primitive = new CPrimitive;
  static_cast<PrimObj*>(manager().CreateVisualObject(7))->AddPrimitive(primitive, 1);

  GetBlockObjects()->Show(primitive, 0);
  EXPECT_EQ(primitive->m_bShow, 0);
  // The label does not own its picture, yet the picture is deleted, so this route must ask for the
  // release itself.
  GetBlockObjects()->LabelRemove(label);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(Slot<LabelObj>(11)->Count(), 0);
  GetBlockObjects()->PrimitiveRemove(primitive);
  EXPECT_EQ(Slot<PrimObj>(7)->Count(), 0);

  CPrimitive kept;
  // With the manager gone, the block tree's interface can still be called but does nothing: the
  // primitive keeps its m_bShow of 1.
  objects.reset();
  GetBlockObjects()->Show(&kept, 0);
  EXPECT_EQ(kept.m_bShow, 1);
}

}  // namespace
}  // namespace scenetest
