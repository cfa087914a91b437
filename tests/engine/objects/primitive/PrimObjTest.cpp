// The primitive manager's per-tile lists: filing into the global tile and by
// box, sending to the back, removal (lists freed, tiles told), clearing, and
// a first list whose tile the graphics manager freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/WorldObject.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

class PrimObjFiling : public testing::Test {
 protected:
  PrimObjFiling() {
    g_pGraphicsManager = &gm;
    gm.m_PolygonalEngine = 1;
    gm.InitTiles(0, 1024, 1024, 0, 0, 0);
  }
  ~PrimObjFiling() override {
    prims.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }
  // Gives a primitive an outline from (x0, 0, z0) to (x1, top, z1): the box
  // it is filed by, which filing computes from the vertices.
  static CPrimitive* Outline(CPrimitive* p, double x0, double z0, double x1, double z1, double top = 0) {
    const double v[] = {x0, 0, z0, x1, top, z1};
    p->SetVertices(2, v, 0);
    return p;
  }
  // A primitive with a small box around the ground point (x, y).
  static CPrimitive* At(double x, double y, double half = 1) {
    return Outline(new CPrimitive, x - half, y - half, x + half, y + half);
  }
  int Lists() const {
    int n = 0;
    for (const tTileList* l = prims.m_pObjList; l; l = l->next) ++n;
    return n;
  }

  orvtest::CNullGraphicsManager gm;
  PrimObj prims{1};
};

TEST_F(PrimObjFiling, GlobalFilingGoesToTheRootTileInOrder) {
  CPrimitive* a = new CPrimitive;
  CPrimitive* b = new CPrimitive;
  prims.AddPrimitive(a, 1);
  prims.AddPrimitive(b, 1);
  ASSERT_EQ(Lists(), 1);
  EXPECT_EQ(prims.m_pObjList->tile, gm.m_pTileRoot);
  EXPECT_EQ(prims.m_pObjList->first, a);
  EXPECT_EQ(prims.m_pObjList->last, b);
  EXPECT_EQ(gm.m_pTileRoot->count, 2);
  EXPECT_EQ(a->m_pObjManager, &prims);
  EXPECT_EQ(prims.m_bChanged, 1);
  EXPECT_TRUE(prims.CheckLists());
}

TEST_F(PrimObjFiling, FilingByBoxMakesAListPerTileAndLeavesTheBoxAlone) {
  CPrimitive* a = At(100, 100);
  CPrimitive* b = At(900, 900);
  prims.AddPrimitive(a, 0);
  prims.AddPrimitive(b, 0);
  EXPECT_EQ(Lists(), 2);
  EXPECT_NE(prims.m_pObjList->tile, prims.m_pObjList->next->tile);
  EXPECT_EQ(a->m_dBoxMin[0], 99);
  EXPECT_EQ(a->m_nTileFiling, 1);
  // The box is computed afresh from the outline: one left stale (here from
  // a's place) files nothing.
  CPrimitive* c = At(900, 900);
  std::copy(a->m_dBoxMin, a->m_dBoxMin + 3, c->m_dBoxMin);
  std::copy(a->m_dBoxMax, a->m_dBoxMax + 3, c->m_dBoxMax);
  prims.AddPrimitive(c, 0);
  EXPECT_EQ(c->m_pTileList, b->m_pTileList);
  EXPECT_EQ(c->m_dBoxMin[0], 899);
  EXPECT_TRUE(prims.CheckLists());
}

TEST_F(PrimObjFiling, RemovalFreesEmptiedListsButTheFirst) {
  CPrimitive* a = At(100, 100);
  CPrimitive* b = At(900, 900);
  CPrimitive* c = At(900, 902);
  prims.AddPrimitive(a, 0);
  prims.AddPrimitive(b, 0);
  prims.AddPrimitive(c, 0);
  tTile* far = prims.m_pObjList->next->tile;
  const int count = far->count;
  prims.RemovePrimitive(c);
  EXPECT_EQ(far->count, count - 1);
  prims.RemovePrimitive(b);
  EXPECT_EQ(Lists(), 1);
  prims.RemovePrimitive(a);
  EXPECT_EQ(Lists(), 1);  // the first list stays
  EXPECT_EQ(prims.Count(), 0);
  EXPECT_EQ(a->m_pObjManager, nullptr);
  EXPECT_TRUE(prims.CheckLists());
  delete a;
  delete b;
  delete c;
}

// A removal finds the primitive's list wherever the primitive stands in it
// (head, middle, tail; the global list or a list filed by box), after the
// primitive moved between lists of one manager (re-filed by box, sent to
// the back) and between managers; a manager never unlinks a primitive
// another manager holds, nor one already removed.
TEST_F(PrimObjFiling, RemovalFindsTheHoldingListFromAnyPlaceAndAfterMoves) {
  std::vector<CPrimitive*> global, far;
  for (int i = 0; i < 9; ++i) {
    global.push_back(new CPrimitive);
    prims.AddPrimitive(global.back(), 1);
  }
  for (int i = 0; i < 3; ++i) {
    far.push_back(At(900, 900 + i));
    prims.AddPrimitive(far.back(), 0);
  }
  ASSERT_EQ(Lists(), 2);
  tTileList* globalList = prims.m_pObjList;
  tTileList* farList = prims.m_pObjList->next;
  auto order = [](const tTileList* l) {
    std::vector<CWorldObject*> objects;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) objects.push_back(o);
    return objects;
  };
  auto without = [](std::vector<CPrimitive*> from, std::initializer_list<CPrimitive*> gone) {
    std::vector<CWorldObject*> rest;
    for (CPrimitive* p : from)
      if (std::find(gone.begin(), gone.end(), p) == gone.end()) rest.push_back(p);
    return rest;
  };
  const int farTileCount = farList->tile->count;

  // From the middle, the head and the tail of the global list, and the
  // middle of the list filed by box.
  const struct {
    CPrimitive* removed;
    tTileList* list;
  } removals[] = {{global[4], globalList}, {global[0], globalList}, {global[8], globalList}, {far[1], farList}};
  int count = prims.Count();
  for (const auto& r : removals) {
    const int tileCount = r.list->tile->count;
    prims.RemovePrimitive(r.removed);
    EXPECT_EQ(prims.Count(), --count);
    EXPECT_EQ(r.list->tile->count, tileCount - 1);
    EXPECT_EQ(r.removed->m_pObjManager, nullptr);
    EXPECT_EQ(r.removed->m_pNext, nullptr);
    EXPECT_EQ(r.removed->m_pPrev, nullptr);
    ASSERT_TRUE(prims.CheckLists());
  }
  EXPECT_EQ(order(globalList), without(global, {global[0], global[4], global[8]}));
  EXPECT_EQ(order(farList), without(far, {far[1]}));
  EXPECT_EQ(farList->tile->count, farTileCount - 1);

  // Removing again, or through a manager that does not hold it, changes
  // nothing.
  PrimObj painted(0);
  prims.RemovePrimitive(global[4]);
  painted.RemovePrimitive(global[5]);
  EXPECT_EQ(prims.Count(), count);
  EXPECT_EQ(painted.Count(), 0);
  EXPECT_EQ(global[5]->m_pObjManager, &prims);
  EXPECT_EQ(order(globalList), without(global, {global[0], global[4], global[8]}));
  ASSERT_TRUE(prims.CheckLists());

  // Moved to another manager (as a shape painted into the terrain is): the
  // new one removes it, the old one no longer can.
  prims.RemovePrimitive(global[5]);
  painted.AddPrimitive(global[5], 1);
  EXPECT_TRUE(painted.CheckLists());
  prims.RemovePrimitive(global[5]);
  EXPECT_EQ(painted.Count(), 1);
  EXPECT_EQ(global[5]->m_pObjManager, &painted);
  painted.RemovePrimitive(global[5]);
  EXPECT_EQ(painted.Count(), 0);
  EXPECT_TRUE(painted.CheckLists());
  --count;
  ASSERT_TRUE(prims.CheckLists());

  // Moved between this manager's lists: re-filed by box from the global
  // list into the far one, then sent to the back into the global one;
  // each removal leaves the list it last went to.
  CPrimitive* moved = global[2];
  prims.RemovePrimitive(moved);
  Outline(moved, 899, 899, 901, 901);
  prims.AddPrimitive(moved, 0);
  EXPECT_EQ(farList->last, moved);
  ASSERT_TRUE(prims.CheckLists());
  prims.SendToBack(far[2], 0);
  EXPECT_EQ(globalList->first, far[2]);
  ASSERT_TRUE(prims.CheckLists());
  const int farCount = farList->tile->count;
  prims.RemovePrimitive(moved);
  EXPECT_EQ(farList->tile->count, farCount - 1);
  EXPECT_EQ(order(farList), std::vector<CWorldObject*>{far[0]});
  prims.RemovePrimitive(far[2]);
  EXPECT_EQ(order(globalList), without(global, {global[0], global[2], global[4], global[5], global[8]}));
  EXPECT_EQ(prims.Count(), count - 2);
  EXPECT_TRUE(prims.CheckLists());
  for (CPrimitive* p : {global[0], global[2], global[4], global[5], global[8], far[1], far[2]}) delete p;
}

// The graphics manager frees a deep tile when its last object leaves; the
// kept first list must not go on pointing at it. Full tiles split: another
// manager's 200 objects fill two levels, so the next object is alone in a
// deep tile.
TEST_F(PrimObjFiling, AFirstListWhoseTileWasFreedTakesANewTile) {
  PrimObj crowd(1);
  for (int i = 0; i < 200; ++i) crowd.AddPrimitive(At(100.5, 100.5, 0.1), 0);
  CPrimitive* a = At(100.5, 100.5, 0.1);
  prims.AddPrimitive(a, 0);
  ASSERT_GT(prims.m_pObjList->tile->depth, 4);
  prims.RemovePrimitive(a);
  EXPECT_EQ(prims.m_pObjList->tile, nullptr);
  CPrimitive* b = At(500, 500);
  prims.AddPrimitive(b, 0);
  EXPECT_EQ(Lists(), 1);
  ASSERT_NE(prims.m_pObjList->tile, nullptr);
  EXPECT_EQ(prims.m_pObjList->tile->count, 1);
  delete a;
}

TEST_F(PrimObjFiling, SendToBackPutsThePrimitiveAtTheHeadOfTheGlobalList) {
  CPrimitive* a = new CPrimitive;
  CPrimitive* b = new CPrimitive;
  prims.AddPrimitive(a, 1);
  prims.AddPrimitive(b, 1);
  EXPECT_EQ(prims.SendToBack(b, 0), 1);
  EXPECT_EQ(prims.m_pObjList->first, b);
  EXPECT_EQ(b->m_nTileFiling, 2);
  EXPECT_TRUE(prims.CheckLists());
}

TEST_F(PrimObjFiling, ClearingDeletesEveryPrimitiveAndEmptiesTheTiles) {
  prims.AddPrimitive(At(100, 100), 0);
  prims.AddPrimitive(At(100, 101), 0);
  prims.AddPrimitive(new CPrimitive, 1);
  prims.ClearTiles();
  EXPECT_EQ(prims.m_pObjList, nullptr);
  EXPECT_EQ(prims.Count(), 0);
  EXPECT_EQ(gm.m_pTileRoot->count, 0);
}

TEST_F(PrimObjFiling, WithoutObjectTilesPrimitivesStillFile) {
  gm.DeleteTiles();
  CPrimitive* a = At(100, 100);
  prims.AddPrimitive(a, 0);
  prims.AddPrimitive(new CPrimitive, 1);
  EXPECT_EQ(Lists(), 1);
  EXPECT_EQ(prims.m_pObjList->tile, nullptr);
  prims.RemovePrimitive(a);
  EXPECT_TRUE(prims.CheckLists());
  delete a;
}

// What the graphics manager's change callback heard.
std::vector<std::pair<void*, int>> g_changes;
int RecordChange(void* object, int one, int kind, int a, int b) {
  if (one == 1 && a == 0 && b == 0) g_changes.emplace_back(object, kind);
  return 0;
}

TEST_F(PrimObjFiling, RefreshAsksForTheTerrainAndTellsTheChangeCallbackOfEveryPrimitive) {
  CPrimitive* global = At(0, 0);
  CPrimitive* boxed = At(900, 900);
  prims.AddPrimitive(global, 1);
  prims.AddPrimitive(boxed, 0);
  ASSERT_EQ(Lists(), 2);
  g_Refresh = 0;
  EXPECT_EQ(prims.Refresh(nullptr), 0);  // no callback: only the terrain refresh
  EXPECT_EQ(g_Refresh, 1);
  g_changes.clear();
  gm.m_ChangeCB = RecordChange;
  g_Refresh = 0;
  EXPECT_EQ(prims.Refresh(nullptr), 0);
  EXPECT_EQ(g_Refresh, 1);
  // Every primitive tells its family: 3.
  const std::vector<std::pair<void*, int>> expected = {{global, kObjectPrimitive}, {boxed, kObjectPrimitive}};
  EXPECT_EQ(g_changes, expected);
  g_Refresh = 0;
}

// A loadable that waits for another resource (or for none).
class CWaitingLoadable : public CLomixLoadable {
 public:
  CWaitingLoadable() : CLomixLoadable(LOADABLE_MODEL) {}
  int Refresh() override { return 0; }
  CLomixLoadable* FindWaitingResourse() const override { return waiting; }
  CLomixLoadable* waiting = nullptr;
};

// A loadable of the base's kind: it names no resource of its own.
class CPlainLoadable : public CLomixLoadable {
 public:
  CPlainLoadable() : CLomixLoadable(LOADABLE_MODEL) {}
  int Refresh() override { return 0; }
};

// A primitive showing a loadable, at a set camera distance.
class CLoadingPrimitive : public CPrimitive {
 public:
  CLomixLoadable* GetLoadable() override { return loadable; }
  CLomixLoadable* loadable = nullptr;
};

TEST_F(PrimObjFiling, TheClosestWaitingDownloadIsThatOfTheNearestQueuedPrimitive) {
  struct tPrim {
    double distance;
    int state;     // the loadable's load state
    bool waits;    // whether it names a waiting resource
    bool boxed;    // filed by box (another list) rather than globally
  };
  struct tCase {
    const char* name;
    std::vector<tPrim> prims;
    double given;
    int answer;  // index of the primitive whose resource is the answer, -1 none
    double distance;
  } cases[] = {
      {"the nearest of three queued", {{300, 1, true, false}, {100, 1, true, true}, {200, 1, true, false}}, 1e9, 1, 100},
      {"a loaded loadable is not waiting", {{100, 2, true, false}, {200, 1, true, false}}, 1e9, 1, 200},
      {"a downloading loadable is not waiting", {{100, 3, true, false}}, 1e9, -1, 1e9},
      {"a queued loadable naming no resource", {{100, 1, false, false}, {150, 1, true, false}}, 1e9, 1, 150},
      {"nothing nearer than the given distance", {{100, 1, true, false}}, 100, -1, 100},
      {"just nearer than the given distance", {{100, 1, true, false}}, 100.5, 0, 100},
      {"a negative distance counts ten times", {{-5, 1, true, false}, {40, 1, true, false}}, 1e9, 1, 40},
      {"a small negative distance still wins", {{-3, 1, true, false}, {40, 1, true, false}}, 1e9, 0, 30},
      {"of equal distances the first found", {{70, 1, true, false}, {70, 1, true, false}}, 1e9, 0, 70},
      {"no primitive shows a loadable", {}, 1e9, -1, 1e9},
  };
  for (const tCase& c : cases) {
    std::vector<std::unique_ptr<CWaitingLoadable>> loadables;
    std::vector<std::unique_ptr<CPlainLoadable>> resources;
    for (const tPrim& t : c.prims) {
      auto* p = new CLoadingPrimitive;
      p->m_dDistFromCamera = t.distance;
      Outline(p, 899, 899, 901, 901);
      loadables.push_back(std::make_unique<CWaitingLoadable>());
      loadables.back()->SetLoadState(t.state);
      resources.push_back(std::make_unique<CPlainLoadable>());
      if (t.waits) loadables.back()->waiting = resources.back().get();
      p->loadable = loadables.back().get();
      prims.AddPrimitive(p, t.boxed ? 0 : 1);
    }
    // A primitive without a loadable is passed over.
    prims.AddPrimitive(At(0, 0), 1);
    double distance = c.given;
    CLomixLoadable* answer = prims.GetClosestObj(&distance);
    EXPECT_EQ(answer, c.answer < 0 ? nullptr : resources[size_t(c.answer)].get()) << c.name;
    EXPECT_EQ(distance, c.distance) << c.name;
    prims.RemoveAllPrimitives();
  }
  EXPECT_EQ(prims.GetClosestObj(nullptr), nullptr);
  // A queued plain loadable waits for nothing it could name.
  CPlainLoadable plain;
  plain.SetLoadState(LOAD_STATE_QUEUED);
  EXPECT_EQ(plain.FindWaitingResourse(), nullptr);
}

TEST_F(PrimObjFiling, AddersFileTheirPrimitivesGloballyAndGiveTheCallersPointsBack) {
  // A world offset whose sums and differences are exact in doubles.
  gm.m_WorldOffsetX = 1000.5, gm.m_WorldOffsetZ = -250.25;
  struct tCase {
    const char* name;
    std::vector<double> points;
    std::function<int(PrimObj&, CPrimitive**, double*)> add;
    int result;   // expected result
    int kind;     // kind of the primitive made (ignored when none is made)
    int fill;     // its fill mode
  } cases[] = {
      {"a polyline of 2 points", {0, 1, 0, 2.5, 1, 4}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddVector(out, 2, v, 0); }, 0, kPrimVector, kFillOutline},
      {"2 points cannot close", {0, 1, 0, 2.5, 1, 4}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddVector(out, 2, v, 1); }, LOMIX_ERR_TOO_FEW_VERTICES, 0, 0},
      {"a polygon of 3 points", {0, 1, 0, 2.5, 1, 4, 8, 0, 0}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddVector(out, 3, v, 1); }, 0, kPrimVector, kFillOutline},
      {"a single point is no polyline", {0, 1, 0}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddVector(out, 1, v, 0); }, LOMIX_ERR_TOO_FEW_VERTICES, 0, 0},
      {"6 vertices and 7 indices", std::vector<double>(18, 0.5), [](PrimObj& o, CPrimitive** out, double* v) {
         unsigned short i[] = {0, 1, 2, 3, 4, 5, 0};
         return o.AddIndexedVector(out, 6, v, 7, i, 0, nullptr); }, LOMIX_ERR_TOO_FEW_VERTICES, 0, 0},
      {"an indexed set of two triangles", {0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 4}, [](PrimObj& o, CPrimitive** out, double* v) {
         unsigned short i[] = {0, 1, 2, 0, 2, 3};
         return o.AddIndexedVector(out, 4, v, 6, i, 0, nullptr); }, 0, kPrimVector, kFillOutline},
      {"an indexed set of 2 vertices", {0, 0, 0, 4, 0, 0}, [](PrimObj& o, CPrimitive** out, double* v) {
         unsigned short i[] = {0, 1, 1};
         return o.AddIndexedVector(out, 2, v, 3, i, 0, nullptr); }, LOMIX_ERR_TOO_FEW_VERTICES, 0, 0},
      {"a circle", {10, 0, 10}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddCircle(out, v, 5, 12); }, 1, kPrimCircle, kFillOutline},
      {"a cross", {10, 0, 10}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddPoint(out, v, 1); }, 1, kPrimPoint, kFillCross},
      {"a point", {10, 0, 10}, [](PrimObj& o, CPrimitive** out, double* v) {
         return o.AddPoint(out, v, 0); }, 1, kPrimPoint, kFillSinglePoint},
  };
  for (const tCase& c : cases) {
    std::vector<double> points = c.points;
    const int before = prims.Count();
    CPrimitive* out = reinterpret_cast<CPrimitive*>(&points);  // a stale value the call must replace
    const int rc = c.add(prims, &out, points.data());
    EXPECT_EQ(rc, c.result) << c.name;
    EXPECT_EQ(points, c.points) << c.name << ": the caller's points come back as they were";
    const bool made = rc == 0 || rc == 1;
    if (!made) {
      EXPECT_EQ(out, nullptr) << c.name;
      EXPECT_EQ(prims.Count(), before) << c.name;
      continue;
    }
    ASSERT_NE(out, nullptr) << c.name;
    EXPECT_EQ(prims.Count(), before + 1) << c.name;
    EXPECT_EQ(prims.m_pObjList->tile, gm.m_pTileRoot) << c.name;
    EXPECT_EQ(prims.m_pObjList->last, out) << c.name;
    EXPECT_EQ(out->m_pObjManager, &prims) << c.name;
    EXPECT_EQ(out->m_nKind, c.kind) << c.name;
    EXPECT_EQ(out->m_nFillMode, c.fill) << c.name;
    // Made in the frame of primitives drawn in 3D: shifted by the offset.
    if (c.kind == kPrimVector) {
      EXPECT_EQ(out->m_pVertices[0], c.points[0] + 1000.5) << c.name;
      EXPECT_EQ(out->m_pVertices[2], c.points[2] - 250.25) << c.name;
    } else if (c.kind == kPrimPoint && c.fill == kFillSinglePoint) {
      EXPECT_EQ(out->m_pVertices[0], 1010.5) << c.name;
      EXPECT_EQ(out->m_pVertices[2], -240.25) << c.name;
    }
  }
  EXPECT_TRUE(prims.CheckLists());
  // Replacing a primitive's points shifts them the same way.
  CPrimitive* line = nullptr;
  std::vector<double> two = {0, 0, 0, 1, 0, 1};
  ASSERT_EQ(prims.AddVector(&line, 2, two.data(), 0), 0);
  std::vector<double> three = {2, 0, 2, 3, 0, 3, 4, 0, 4};
  const std::vector<double> given = three;
  EXPECT_EQ(prims.SetVector(line, 3, three.data(), 0), 0);
  EXPECT_EQ(three, given);
  ASSERT_EQ(line->m_nVertices, 3);
  EXPECT_EQ(line->m_pVertices[6], 1004.5);
  EXPECT_EQ(line->m_pVertices[8], -246.25);
  EXPECT_EQ(PrimObj::FreeObjects(0), 0);
}

// A primitive that counts its deletions and the level of each height pass.
class CCountedPrimitive : public CPrimitive {
 public:
  CCountedPrimitive(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~CCountedPrimitive() override { m_log->push_back("deleted " + m_name); }
  using CPrimitive::SetHeights;
  int SetHeights(const CGraphicsManager*, int level) override {
    m_log->push_back(m_name + " heights " + std::to_string(level));
    return 1;
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

TEST_F(PrimObjFiling, RemovingALayerDeletesARunAndJoinsTheListAroundIt) {
  std::vector<std::string> log;
  std::vector<CPrimitive*> p;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    p.push_back(new CCountedPrimitive(&log, name));
    prims.AddPrimitive(p.back(), 1);
  }
  // Two filed by box into a later list.
  CPrimitive* far1 = new CCountedPrimitive(&log, "far1");
  CPrimitive* far2 = new CCountedPrimitive(&log, "far2");
  for (CPrimitive* f : {far1, far2}) {
    Outline(f, 899, 899, 901, 901);
    prims.AddPrimitive(f, 0);
  }
  ASSERT_EQ(Lists(), 2);
  const int rootCount = gm.m_pTileRoot->count;

  prims.RestoreHeights();
  const std::vector<std::string> heights = {"a heights 1", "b heights 1", "c heights 1", "d heights 1",
                                            "e heights 1", "far1 heights 1", "far2 heights 1"};
  EXPECT_EQ(log, heights);
  log.clear();

  prims.RemoveLayer(p[1], 2);
  EXPECT_EQ(log, (std::vector<std::string>{"deleted b", "deleted c"}));
  EXPECT_EQ(p[0]->m_pNext, p[3]);
  EXPECT_EQ(p[3]->m_pPrev, p[0]);
  EXPECT_EQ(prims.Count(), 5);
  EXPECT_EQ(gm.m_pTileRoot->count, rootCount - 2);
  EXPECT_TRUE(prims.CheckLists());
  // A run beyond the list's end stops there.
  log.clear();
  prims.RemoveLayer(p[3], 10);
  EXPECT_EQ(log, (std::vector<std::string>{"deleted d", "deleted e"}));
  EXPECT_EQ(prims.m_pObjList->last, p[0]);
  EXPECT_EQ(p[0]->m_pNext, nullptr);
  EXPECT_TRUE(prims.CheckLists());
  // Emptied lists stay, the first and a later one.
  prims.RemoveLayer(p[0], 1);
  prims.RemoveLayer(far1, 2);
  EXPECT_EQ(Lists(), 2);
  EXPECT_EQ(prims.m_pObjList->first, nullptr);
  EXPECT_EQ(prims.Count(), 0);
  EXPECT_TRUE(prims.CheckLists());
  // Nothing happens for a primitive that is not filed here or a count of 0.
  CCountedPrimitive stray(&log, "stray");
  log.clear();
  prims.RemoveLayer(&stray, 1);
  prims.RemoveLayer(nullptr, 1);
  EXPECT_TRUE(log.empty());
  // Filing goes on into the kept lists.
  CPrimitive* again = At(900, 900);
  prims.AddPrimitive(again, 0);
  prims.AddPrimitive(new CPrimitive, 1);
  EXPECT_EQ(prims.Count(), 2);
  EXPECT_TRUE(prims.CheckLists());
}

TEST_F(PrimObjFiling, FilingByBoxTakesUnresolvedHeightsAsGroundAndRecordsTheFarthestVisibility) {
  // A box far taller than a tile holds: filed where it is, unless its heights
  // still wait for the terrain.
  struct tCase {
    const char* name;
    double groundOffset;
    int heightsSet;
    int filing;
  } cases[] = {
      {"absolute heights", kAbsoluteHeight, 0, 3},
      {"ground-relative, not yet resolved", 10, 0, 1},
      {"ground-relative, resolved", 10, 1, 3},
  };
  for (const tCase& c : cases) {
    CPrimitive* p = Outline(new CPrimitive, 99, 99, 101, 101, 50000);
    p->m_dPositionGroundOffset = c.groundOffset;
    p->m_bHeightsSet = c.heightsSet;
    prims.AddPrimitive(p, 0);
    EXPECT_EQ(p->m_nTileFiling, c.filing) << c.name;
    EXPECT_EQ(p->m_dBoxMax[1], 50000) << c.name << ": the primitive's box stays";
    prims.RemovePrimitive(p);
    delete p;
  }
  // A list filed by box keeps the largest maximum visibility distance of its
  // primitives; the global list and primitives without a limit leave it.
  const float limits[] = {500, 1e9f, 300};
  CPrimitive* boxed = nullptr;
  for (float limit : limits) {
    CPrimitive* p = At(900, 900);
    p->m_fMaxVisibleDist = limit;
    prims.AddPrimitive(p, 0);
    if (!boxed) boxed = p;
    CPrimitive* g = At(0, 0);
    g->m_fMaxVisibleDist = limit;
    prims.AddPrimitive(g, 1);
  }
  int checked = 0;
  for (const tTileList* l = prims.m_pObjList; l; l = l->next) {
    if (l->tile == gm.m_pTileRoot) {
      EXPECT_EQ(l->maxVisibleDist, 0.0f);
      ++checked;
    }
    if (l->first == boxed) {
      EXPECT_EQ(l->maxVisibleDist, 500.0f);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2);
}

}  // namespace
