// Deleting from the object tree: branches with and without their objects'
// delete commands, the page's reports, single nodes, an object's own node,
// emptying the tree, and the batching of terrain redraws meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/layers/tree/LockOnTerrainRefresh.h"
#include "app/objects/tree/TreeItem.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "tests/app/layers/tree/InfoTreeFixture.h"
#include "tests/support/lomix/RefreshPolyRecorder.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace {

using orvtest::TreeObject;

class DeleteTreeItemsTest : public orvtest::InfoTreeFixture {
 protected:
  // G holds S1 (a, b), S2 (c) and d; the objects destroy themselves on the
  // delete command.
  void BuildBranch() {
    g = tree.AddGroup("G", 0, 0, 0);
    s1 = tree.AddGroup("S1", g, 0, 0);
    s2 = tree.AddGroup("S2", g, 0, 0);
    const struct {
      const char* name;
      HTREEITEM parent;
      int index;
    } rows[] = {{"a", s1, 1}, {"b", s1, 2}, {"c", s2, 1}, {"d", g, 1}};
    for (const auto& [name, parent, index] : rows) {
      TreeObject* object = NewObject(name, index);
      objects.push_back(object);
      nodes.push_back(tree.Add(object, 1, 1, parent));
    }
    nodes.insert(nodes.end(), {g, s1, s2});
    app.actions.clear();
  }
  // The reported actions, in order.
  std::vector<int> Actions() const {
    std::vector<int> actions;
    for (const auto& [node, action] : app.actions) actions.push_back(action);
    return actions;
  }

  HTREEITEM g = 0, s1 = 0, s2 = 0;
  std::vector<TreeObject*> objects;
  std::vector<HTREEITEM> nodes;
};

TEST_F(DeleteTreeItemsTest, ABranchWithRunDeleteSendsEachObjectItsCommandOnce) {
  TreeObject outside("outside", 1, log);
  tree.Add(&outside, 1, 1, TVI_ROOT);
  BuildBranch();
  tree.m_hCurrent = s1;
  tree.DeleteBranch(g, 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:34004", "a:gone", "b:34004", "b:gone", "c:34004", "c:gone",
                                           "d:34004", "d:gone"}));
  // Children before their parents, siblings in order: a b S1 c S2 d G.
  std::vector<HTREEITEM> reported;
  for (const auto& [node, action] : app.actions) {
    EXPECT_EQ(action, CInfoTree::kActionDeleted);
    reported.push_back(node);
  }
  EXPECT_EQ(reported, (std::vector<HTREEITEM>{nodes[0], nodes[1], s1, nodes[2], s2, nodes[3], g}));
  for (HTREEITEM node : nodes) EXPECT_FALSE(tree.IsTreeItem(node));
  EXPECT_EQ(tree.m_hCurrent, 0u);
  EXPECT_EQ(Children(0), "outside");
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), 1u);
}

TEST_F(DeleteTreeItemsTest, NothingIsReportedWhileTheProjectCloses) {
  BuildBranch();
  app.closing = true;
  tree.DeleteBranch(g, 1, 0);
  EXPECT_TRUE(app.actions.empty());
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.ends_with(":gone"); }), 4);
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), 0u);
}

TEST_F(DeleteTreeItemsTest, DeleteItemOfAGroupLeavesItsObjectsWithoutNodes) {
  BuildBranch();
  tree.m_hCurrent = nodes[3];
  tree.DeleteItem(g);
  EXPECT_TRUE(log.empty()) << "no object got a command";
  EXPECT_EQ(Actions(), std::vector<int>(7, CInfoTree::kActionDeleted));
  for (HTREEITEM node : nodes) EXPECT_FALSE(tree.IsTreeItem(node));
  EXPECT_EQ(tree.m_hCurrent, 0u);
  for (TreeObject* object : objects) {
    EXPECT_EQ(object->m_hNode, nullptr);
    delete object;  // reaches no tree
  }
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), 0u);
}

TEST_F(DeleteTreeItemsTest, AFailingDeleteCommandEndsOnlyItsSiblingRun) {
  BuildBranch();
  // b refuses: a is gone; e after b in S1 keeps its object; S2 and d go on.
  TreeObject* e = NewObject("e", 3);
  tree.Add(e, 1, 1, s1);
  objects[1]->m_bThrowOnDelete = true;
  tree.DeleteBranch(g, 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:34004", "a:gone", "b:34004", "c:34004", "c:gone", "d:34004", "d:gone"}));
  EXPECT_FALSE(tree.IsTreeItem(g));
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), 0u);
  // The objects left behind still hold handles of deleted nodes: removing
  // them reads nothing and answers 0.
  EXPECT_EQ(tree.Remove(objects[1]), 0u);
  EXPECT_EQ(tree.Remove(e), 0u);
  delete objects[1];
  delete e;
}

TEST_F(DeleteTreeItemsTest, RemoveTakesOutTheObjectsOwnNodeOnce) {
  BuildBranch();
  TreeObject* a = objects[0];
  tree.m_TreeCtrl.SelectItem(s2);
  tree.m_hCurrent = nodes[0];
  EXPECT_EQ(tree.Remove(a), s2);
  EXPECT_EQ(tree.m_hCurrent, s2) << "the current item follows the selection";
  EXPECT_FALSE(tree.IsTreeItem(nodes[0]));
  EXPECT_EQ(a->m_hNode, nullptr);
  EXPECT_EQ(Actions(), std::vector<int>{CInfoTree::kActionDeleted});
  EXPECT_EQ(tree.Remove(a), 0u);
  // A node handle that now shows another object is not this object's.
  a->m_hNode = TreeHandleToPointer(nodes[1]);
  EXPECT_EQ(tree.Remove(a), 0u);
  EXPECT_TRUE(tree.IsTreeItem(nodes[1]));
  a->m_hNode = nullptr;
  delete a;
  // An object's destruction takes its node out through the seam.
  delete objects[2];
  EXPECT_FALSE(tree.IsTreeItem(nodes[2]));
  EXPECT_EQ(Children(s2), "");
  EXPECT_EQ(Children(s1), "b");
  delete objects[1];
  delete objects[3];
}

TEST_F(DeleteTreeItemsTest, UnLoadEmptiesTheTreeAndTheNameIndex) {
  BuildBranch();
  TreeObject* top = NewObject("top", 1);
  tree.Add(top, 1, 1, TVI_ROOT);
  tree.UseGroupTable(0);
  tree.AddToGroupTable(0, CString("G"), g);
  tree.SetGroupArryValid();
  tree.m_hCurrent = s1;
  EXPECT_STREQ(tree.MakeIndexedName("roads"), "roads ##2");
  EXPECT_STREQ(tree.MakeIndexedName("roads"), "roads ##3");
  tree.UnLoad();
  // The top-level object is destroyed; the groups' objects stay, without
  // nodes.
  EXPECT_EQ(log, std::vector<std::string>{"top:gone"});
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), 0u);
  EXPECT_EQ(tree.m_hCurrent, 0u);
  EXPECT_EQ(CTreeItem::m_hRootLastInsertedItem, nullptr);
  HTREEITEM node = 1;
  EXPECT_STREQ(tree.GetGroup(0, 0, node), "");
  EXPECT_STREQ(tree.MakeIndexedName("roads"), "roads ##2");
  for (TreeObject* object : objects) {
    EXPECT_EQ(object->m_hNode, nullptr);
    delete object;
  }
}
// An object whose delete command redraws its terrain-drawn outline's area,
// as a shape leaving the terrain does.
class PaintedObject : public TreeObject {
 public:
  PaintedObject(const char* name, std::vector<std::string>& log, CPrimitive& painted)
      : TreeObject(name, 1, log), m_Painted(painted) {}
  void OnCommand(unsigned command) override {
    if (command == kCmdDelete) m_Painted.ClipRefresh(kRefreshBeforeChange);
    TreeObject::OnCommand(command);
  }

 private:
  CPrimitive& m_Painted;
};

// Deleting a branch batches the terrain's redraws: one whole refresh for
// all its objects, none piece by piece.
TEST_F(DeleteTreeItemsTest, DeletingABranchRefreshesTheTerrainOnceForAllItsObjects) {
  orvtest::CNullGraphicsManager gm;
  g_pGraphicsManager = &gm;
  ResetLomixPrimitiveBatch();
  ResetLomixGlobals();
  orvtest::RefreshPolyRecorder recorder;
  const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10, 0, 0, 0};
  CPrimitive painted(5, v, 1);
  painted.m_nDrawingMode = 1;
  const HTREEITEM group = tree.AddGroup("G", 0, 0, 0);
  std::vector<std::unique_ptr<PaintedObject>> objects;
  for (const char* name : {"a", "b", "c", "d"}) {
    objects.push_back(std::make_unique<PaintedObject>(name, log, painted));
    tree.Add(objects.back().get(), 1, 1, group);
  }
  tree.DeleteBranch(group, 1, 0);
  EXPECT_EQ(log.size(), 4u) << "each object got its delete command";
  EXPECT_TRUE(recorder.Calls().empty()) << recorder.Calls().size() << " piecewise redraws";
  EXPECT_EQ(g_Refresh, 1);
  EXPECT_EQ(g_nLockRef, 0) << "the batch is closed";
  objects.clear();
  ResetLomixPrimitiveBatch();
  ResetLomixGlobals();
  g_pGraphicsManager = nullptr;
}

// The batch guard over the engine's terrain refresh: a terrain-drawn
// primitive that changes inside two nested guards is not redrawn piecewise;
// closing the inner guard keeps the batch; closing the outer one ends it.
TEST(LockOnTerrainRefreshTest, NestedGuardsBatchUntilTheOuterOneCloses) {
  orvtest::CNullGraphicsManager gm;
  g_pGraphicsManager = &gm;
  ResetLomixPrimitiveBatch();
  ResetLomixGlobals();
  orvtest::RefreshPolyRecorder recorder;
  const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10, 0, 0, 0};
  CPrimitive painted(5, v, 1);
  painted.m_nDrawingMode = 1;
  {
    CLockOnTerrainRefresh outer;
    EXPECT_EQ(outer.Lock(4, 8, nullptr), 0);
    {
      CLockOnTerrainRefresh inner;
      inner.Lock(4, 8, nullptr);
      EXPECT_EQ(g_nLockRef, 2);
      painted.ClipRefresh(kRefreshAfterChange);
    }
    EXPECT_EQ(g_nLockRef, 1);
    painted.ClipRefresh(kRefreshAfterChange);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(g_Refresh, 1) << "one whole refresh stands for the batch";
    // Locking again closes the guard's own batch first.
    outer.Lock(4, 8, nullptr);
    EXPECT_EQ(g_nLockRef, 1);
  }
  EXPECT_EQ(g_nLockRef, 0);
  EXPECT_EQ(g_nLockMode, kLockNone);
  painted.ClipRefresh(kRefreshAfterChange);
  EXPECT_EQ(recorder.Calls().size(), 1u) << "outside a batch the change is redrawn at once";
  ResetLomixPrimitiveBatch();
  ResetLomixGlobals();
  g_pGraphicsManager = nullptr;
}

}  // namespace
