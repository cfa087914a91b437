// The object tree: where Add places objects (parent, current group, root
// marker, import), the order of item indices, groups and paths, unique
// names, the group table and the accessor.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "app/layers/groups/GroupData.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/app/layers/tree/InfoTreeFixture.h"

namespace {

using orvtest::TreeObject;

// Each test gets a tree, log and application services of its own. The fixture declares the tree
// last, so it is destroyed first, while the log and services it may still use are alive.
class InfoTreeTest : public orvtest::InfoTreeFixture {};

// Each row sets up the object and the tree's state anew, then compares where Add put the object
// with the path it wrote back into the object. The rows share one tree, so groups made by an
// earlier row stay.
TEST_F(InfoTreeTest, AddPlacesAnObjectByParentCurrentGroupOrPath) {
  const HTREEITEM a = tree.AddGroup("A", 0, 0, 0);
  const HTREEITEM b = tree.AddGroup("B", a, 0, 0);
  tree.AddGroup("C", 0, 0, 0);
  const HTREEITEM base = tree.AddGroup("Base", 0, 0, 0);
  struct Row {
    const char* what;
    HTREEITEM parent;
    const char* path;      // the object's group path before Add
    bool join;             // may join the current group
    HTREEITEM current;     // the tree's current item
    bool tableValid;       // a project's group table is in use
    HTREEITEM importBase;  // a layer file is being imported under it
    const char* wantPath;
    // Read back from the tree by node, so it checks the real position apart from the path stored
    // in the object.
    const char* wantGroup;  // the path of the group that holds it
  };
  // Join is true in several rows that still keep their own path: a group table in use or an import
  // base outweighs it. In the import row New does not exist yet, so Add has to make it under Base.
  // The stray parent is not 0, so it does not count as no parent, and the current group B is not
  // used.
  const Row rows[] = {
      {"a group as parent", b, "", true, 0, false, 0, "A\\B", "A\\B"},
      {"the root marker empties the path", TVI_ROOT, "A\\B", true, b, false, 0, "", ""},
      {"no parent: the current group", 0, "", true, b, false, 0, "A\\B", "A\\B"},
      {"no parent: the current object's group", 0, "", true, 0, false, 0, "", ""},
      {"no parent, not joining: own path", 0, "C", false, b, false, 0, "C", "C"},
      {"no parent while a project loads: own path", 0, "C", true, b, true, 0, "C", "C"},
      {"no parent while a layer imports: own path", 0, "Base\\New", true, b, false, base, "Base\\New", "Base\\New"},
      {"a stray parent counts as the top level", 0x7654321, "A\\B", true, b, false, 0, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Index -1 means no index. The object lives on the stack, so selfDelete must stay false.
    TreeObject object("o", -1, log);
    object.m_strGroupPath = CString(row.path);
    object.m_bJoinSelectedGroup = row.join;
    tree.m_hCurrent = row.current;
    tree.m_bGroupArryValid = row.tableValid;
    tree.SetBaseGroupForImport(row.importBase);
    const HTREEITEM node = tree.Add(&object, 1, 1, row.parent);
    ASSERT_TRUE(tree.IsTreeItem(node));
    EXPECT_EQ(TreeHandleFromPointer(object.m_hNode), node);
    EXPECT_EQ(tree.m_hLastAdded, node);
    EXPECT_EQ(tree.GetTreeData(node), &object);
    EXPECT_STREQ(object.m_strGroupPath, row.wantPath);
    EXPECT_STREQ(tree.GetTheGroupOfAnItem(node), row.wantGroup);
    tree.SetBaseGroupForImport(0);
  }
  // The current object's group: an object inside B stands for B.
  TreeObject inside("in", -1, log);
  // The current item is now an object's node. The group queries must resolve it to B, while
  // GetSelectedTreeData gives the object itself.
  tree.m_hCurrent = tree.Add(&inside, 1, 1, b);
  tree.m_bGroupArryValid = 0;
  EXPECT_EQ(tree.GetSelectedGroupID(), b);
  HTREEITEM group = 0;
  EXPECT_STREQ(tree.GetSelectedGroup(&group), "A\\B");
  EXPECT_EQ(group, b);
  EXPECT_EQ(tree.GetSelectedTreeData(), &inside);
  TreeObject joined("joined", -1, log);
  // No parent is passed and nothing set here names B except the current item.
  EXPECT_EQ(tree.m_TreeCtrl.GetParentItem(tree.Add(&joined, 1, 1, 0)), b);
}

// The rows build on one another: each Add makes the groups its path lacks, and the whole top level
// is compared after it.
TEST_F(InfoTreeTest, AMissingGroupPathIsMadeSorted) {
  tree.m_bGroupArryValid = 1;  // a project loads: objects keep their paths
  tree.AddGroup("Beta", 0, 0, 0);
  tree.AddGroup("Gamma", 0, 0, 0);
  const struct {
    const char* path;
    // Delta goes between Beta and Gamma by name. Default Group is the exception: it goes ahead of
    // Alpha, where sorting by name would put it after Beta.
    const char* top;
  } rows[] = {
      {"Delta\\Deep", "Beta Delta Gamma"},
      {"Alpha", "Alpha Beta Delta Gamma"},
      {"Default Group", "Default Group Alpha Beta Delta Gamma"},
      {"Zeta", "Default Group Alpha Beta Delta Gamma Zeta"},
  };
  // Keeps the objects alive past the loop, because the tree's nodes still refer to them and the
  // first one is looked up again below.
  std::vector<std::unique_ptr<TreeObject>> objects;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    objects.push_back(std::make_unique<TreeObject>("o", -1, log));
    objects.back()->m_strGroupPath = CString(row.path);
    const HTREEITEM node = tree.Add(objects.back().get(), 1, 1, 0);
    EXPECT_STREQ(tree.GetTheGroupOfAnItem(node), row.path);
    EXPECT_EQ(Children(0), row.top);
  }
  EXPECT_EQ(tree.FindItem(CString("Delta\\Deep")), tree.GetTheGroupOfTreeData(objects[0].get()));
  // A path that starts with a backslash names no group: the top level.
  TreeObject stray("stray", -1, log);
  stray.m_strGroupPath = CString("\\Odd");
  // A parent of 0 is how the control reports a top-level item.
  EXPECT_EQ(tree.m_TreeCtrl.GetParentItem(tree.Add(&stray, 1, 1, 0)), 0u);
}

TEST_F(InfoTreeTest, ItemIndicesKeepTheirOrderAmongSiblings) {
  const HTREEITEM group = tree.AddGroup("G", 0, 0, 0);
  tree.AddGroup("S1", group, 0, 0);
  tree.AddGroup("S2", group, 0, 0);
  std::vector<std::unique_ptr<TreeObject>> objects;
  // The vector owns the objects, and its last entry is the one just added; the removals below rely
  // on that.
  auto add = [&](const char* name, int index, HTREEITEM parent) {
    objects.push_back(std::make_unique<TreeObject>(name, index, log));
    return tree.Add(objects.back().get(), 1, 1, parent);
  };
  // From different sections, out of order; equal indexes; no index.
  const struct {
    const char* name;
    int index;
    // The rows depend on their order, since Add starts at the object placed last and walks by
    // index. For 2c it starts at 2b, meets an equal index and goes before it. For 3b it starts at
    // 2c, passes 2b, 2 and 3, and ends after 3. An object with no index goes to the end.
    const char* children;
  } rows[] = {
      {"3", 3, "S1 S2 3"},
      {"1", 1, "S1 S2 1 3"},
      {"2", 2, "S1 S2 1 2 3"},
      {"2b", 2, "S1 S2 1 2b 2 3"},  // backwards from an equal index: before it
      {"2c", 2, "S1 S2 1 2c 2b 2 3"},
      {"3b", 3, "S1 S2 1 2c 2b 2 3 3b"},  // forwards from a smaller index: after it
      {"4", 4, "S1 S2 1 2c 2b 2 3 3b 4"},
      {"none", -1, "S1 S2 1 2c 2b 2 3 3b 4 none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    add(row.name, row.index, group);
    EXPECT_EQ(Children(group), row.children);
  }

  // Deleting a group's last object moves its mark back: 3 follows 1.
  const HTREEITEM other = tree.AddGroup("H", 0, 0, 0);
  add("1", 1, other);
  const HTREEITEM two = add("2", 2, other);
  EXPECT_EQ(tree.Remove(objects.back().get()), 0u);  // the selected item: none
  EXPECT_FALSE(tree.IsTreeItem(two));
  // Object 1 is the one child left, so the first child is where the mark must now be.
  EXPECT_EQ(tree.m_TreeCtrl.GetItemData(other)->m_hLastInsertedItem,
            TreeHandleToPointer(tree.m_TreeCtrl.GetChildItem(other)));
  add("3", 3, other);
  EXPECT_EQ(Children(other), "1 3");

  // The same at the top level: the mark goes, and an index goes last.
  add("t5", 5, TVI_ROOT);
  add("t6", 6, TVI_ROOT);
  tree.Remove(objects.back().get());
  // The top level has no group item to hold its mark, so it is a static member of CTreeItem.
  EXPECT_EQ(CTreeItem::m_hRootLastInsertedItem, nullptr);
  // With a mark on t5, index 1 would walk back and land before it. Without a mark it is appended.
  add("t1", 1, TVI_ROOT);
  EXPECT_EQ(Children(0), "G H t5 t1");

  // Deleting an object from the middle of a group keeps the group's mark
  // on the last one placed: the next object is placed from there, not from
  // the deleted one's neighbour (whence it would stop before 9).
  const HTREEITEM mid = tree.AddGroup("M", 0, 0, 0);
  add("1", 1, mid);
  add("2", 2, mid);
  // Taken now because later adds change the last entry. The pointer stays good when the vector
  // grows, as the objects are on the heap.
  TreeObject* two2 = objects.back().get();
  add("9", 9, mid);
  add("none", -1, mid);
  // The walk starts at none, whose -1 is smaller than 3, so it runs forward to the end and does
  // not look back at 9.
  add("3", 3, mid);
  ASSERT_EQ(Children(mid), "1 2 9 none 3");
  tree.Remove(two2);
  add("4", 4, mid);
  EXPECT_EQ(Children(mid), "1 9 none 3 4");
}

TEST_F(InfoTreeTest, GroupsComeBeforeObjectsAndReuseByName) {
  // Declared before the object, whose destructor still writes to this log.
  std::vector<std::string> ignored;
  TreeObject object("obj", 1, ignored);
  const HTREEITEM parent = tree.AddGroup("P", 0, 0, 0);
  tree.Add(&object, 1, 1, parent);
  const HTREEITEM first = tree.AddGroup("X", parent, 1, 0);
  EXPECT_EQ(Children(parent), "X obj");
  EXPECT_EQ(tree.AddGroup("X", parent, 1, 0), first);
  // With the third argument 0 a second X is made although one exists; with 1 the existing one is
  // returned. The fourth argument sets the lock.
  const HTREEITEM second = tree.AddGroup("X", parent, 0, 1);
  EXPECT_NE(second, first);
  EXPECT_EQ(Children(parent), "X X obj");
  EXPECT_EQ(tree.GetGroupData(second)->IsLocked(), 1);
  EXPECT_EQ(tree.GetGroupData(first)->IsLocked(), 0);
  EXPECT_EQ(tree.GetGroupData(first)->GetParentItem(), tree.m_TreeCtrl.GetItemData(first));
  EXPECT_EQ(tree.GetGroupData(object.m_hNode ? TreeHandleFromPointer(object.m_hNode) : 0), nullptr);
  EXPECT_EQ(tree.AddGroup("lost", 0x5555, 0, 0), 0u);
  // Adding a group is reported unless a project is loading.
  EXPECT_EQ(app.actions.size(), 3u);
  app.loading = true;
  tree.AddGroup("quiet", 0, 0, 0);
  EXPECT_EQ(app.actions.size(), 3u);
  EXPECT_EQ(app.actions.back().second, CInfoTree::kActionGroupAdded);
}

TEST_F(InfoTreeTest, PathsFindNodesAndNamesStayUnique) {
  std::vector<std::string> ignored;
  TreeObject top("Obj", 1, ignored), deep("Leaf", 1, ignored);
  const HTREEITEM a = tree.AddGroup("A", 0, 0, 0);
  const HTREEITEM b = tree.AddGroup("B", a, 0, 0);
  const HTREEITEM objectNode = tree.Add(&top, 1, 1, TVI_ROOT);
  const HTREEITEM leaf = tree.Add(&deep, 1, 1, b);
  // FindItem accepts a backslash at either end, compares case, and finds objects as well as
  // groups. An empty path, or one of backslashes alone, names nothing.
  const struct {
    const char* path;
    HTREEITEM want;
  } rows[] = {
      {"A\\B", b}, {"\\A\\B\\", b}, {"A", a}, {"Obj", objectNode}, {"A\\B\\Leaf", leaf}, {"A\\X", 0},
      {"X", 0},    {"", 0},         {"\\\\", 0}, {"a\\b", 0},      {"A\\B\\Leaf\\More", 0},
  };
  for (const auto& row : rows) EXPECT_EQ(tree.FindItem(CString(row.path)), row.want) << row.path;

  EXPECT_STREQ(tree.GetTheGroupOfAnItem(objectNode), "");
  EXPECT_STREQ(tree.GetTheGroupOfAnItem(b), "A\\B");
  EXPECT_STREQ(tree.GetTheGroupOfAnItem(leaf), "A\\B");
  EXPECT_STREQ(tree.GetTheGroupOfAnItem(0x123456), "");
  EXPECT_EQ(tree.GetTheGroupOfTreeData(&deep), b);
  EXPECT_EQ(tree.GetTheGroupOfTreeData(&top), 0u);

  const HTREEITEM twin = tree.AddGroup("A", 0, 0, 0);
  EXPECT_TRUE(tree.IsNameExistBetweenBrothers(twin, "A", 0));
  EXPECT_TRUE(tree.IsNameExistBetweenBrothers(twin, "Obj", 0));
  // B has no siblings. The last argument says whether the item's own name counts, so the same
  // question gives false with 0 and true with 1.
  EXPECT_FALSE(tree.IsNameExistBetweenBrothers(b, "B", 0));
  EXPECT_TRUE(tree.IsNameExistBetweenBrothers(b, "B", 1));
  EXPECT_FALSE(tree.IsNameExistBetweenBrothers(0x999, "A", 1));
}

TEST_F(InfoTreeTest, GroupTableEntriesAndOnesBeyondIt) {
  const HTREEITEM a = tree.AddGroup("A", 0, 0, 0);
  const HTREEITEM gone = tree.AddGroup("Gone", 0, 0, 0);
  tree.UseGroupTable(0);
  // Entries are numbered in the order they are added: A is 0 and Gone is 1.
  tree.AddToGroupTable(0, CString("A"), a);
  tree.AddToGroupTable(0, CString("Gone"), gone);
  tree.SetGroupArryValid();
  // Deleted after its handle went into the table: the entry keeps its path, but GetGroup must give
  // node 0 for it.
  tree.DeleteItem(gone);
  const HTREEITEM base = tree.AddGroup("Import", 0, 0, 0);
  tree.SetBaseGroupForImport(base);
  const struct {
    int entry, table;
    const char* path;
    HTREEITEM node;
  } rows[] = {
      {0, 0, "A", a},
      {1, 0, "Gone", 0},  // its node has gone
      {-1, 0, "Import", 0},
      {2, 0, "Import", 0},  // beyond the table: as -1
      {1000000, 0, "Import", 0},
      {-7, 0, "Import", 0},
      {0, 1, "Import", 0},  // a table not in use
      {0, 999, "Import", 0},
  };
  for (const auto& row : rows) {
    // Starts as a value no row expects, to show that GetGroup writes the node even when it falls
    // back to the import group's path.
    HTREEITEM node = 12345;
    EXPECT_STREQ(tree.GetGroup(row.entry, row.table, node), row.path) << row.entry << "/" << row.table;
    EXPECT_EQ(node, row.node) << row.entry << "/" << row.table;
  }
  tree.SetBaseGroupForImport(0);
  HTREEITEM node = 0;
  EXPECT_STREQ(tree.GetGroup(5, 0, node), "");

  int index = 9;
  EXPECT_EQ(tree.FindGroupIndex(index, CString("A"), 0, a), 1);
  EXPECT_EQ(index, 0);
  // The return value tells whether the table is in use, not whether a group was found: an empty
  // path gives 1 with index -1.
  EXPECT_EQ(tree.FindGroupIndex(index, CString(""), 0, 0), 1);
  EXPECT_EQ(index, -1);
  tree.SetGroupArryNotValid();
  EXPECT_EQ(tree.FindGroupIndex(index, CString("A"), 0, a), 0);
  EXPECT_STREQ(tree.GetGroup(0, 0, node), "");
}

TEST_F(InfoTreeTest, TheSeamReachesTheTreeWhileItLives) {
  std::vector<std::string> ignored;
  IObjectTreeServices& services = ObjectTreeServices();
  EXPECT_TRUE(services.HasTree());
  const HTREEITEM group = tree.AddGroup("G", 0, 0, 0);
  TreeObject object("o", -1, ignored);
  object.m_strGroupPath = CString("G");
  // Without joining, the object goes by its own path to G.
  object.m_bJoinSelectedGroup = 0;
  services.Add(&object, 1, 1, nullptr);
  EXPECT_EQ(tree.m_TreeCtrl.GetParentItem(TreeHandleFromPointer(object.m_hNode)), group);
  EXPECT_TRUE(services.IsTreeItem(object.m_hNode));
  EXPECT_EQ(services.GetParentItem(object.m_hNode), TreeHandleToPointer(group));
  EXPECT_FALSE(services.IsTreeItem(reinterpret_cast<void*>(0xFFFF0000u)));
  {
    // The newer tree takes over the seam while it lives, and it does not know the outer tree's
    // node.
    auto inner = std::make_unique<CInfoTree>();
    EXPECT_FALSE(ObjectTreeServices().IsTreeItem(object.m_hNode));
  }
  // A second tree that came and went puts this one's seam back.
  EXPECT_TRUE(ObjectTreeServices().IsTreeItem(object.m_hNode));
}

// A plain TEST, because the fixture would create application services.
TEST(InfoTreeAccessorTest, BeforeTheApplicationCoreExistsThereIsNoTree) {
  CInfoTree tree;  // made, but registered with no core
  for (int id : {0, 1, 2}) EXPECT_EQ(OvGetSafeControl<CInfoTree*>(id), nullptr) << id;
}

TEST_F(InfoTreeTest, TheAccessorGivesTheTreeForItsIdOnly) {
  // The core's services know no control yet.
  for (int id : {0, 1, 2}) EXPECT_EQ(OvGetSafeControl<CInfoTree*>(id), nullptr) << id;
  // A control of another type under id 0: the accessor must give null for it, not cast it to a
  // tree.
  CControlData renderWindow;
  app.controls[0] = &renderWindow;
  app.controls[1] = &tree;
  EXPECT_EQ(OvGetSafeControl<CInfoTree*>(1), &tree);
  EXPECT_EQ(OvGetSafeControl<CInfoTree*>(0), nullptr);
  EXPECT_EQ(OvGetSafeControl<CInfoTree*>(2), nullptr);
}

TEST_F(InfoTreeTest, HandlesFromOutsideAreNeverReadThrough) {
  std::vector<std::string> ignored;
  TreeObject object("o", 1, ignored);
  const HTREEITEM group = tree.AddGroup("G", 0, 0, 0);
  const HTREEITEM node = tree.Add(&object, 1, 1, group);
  const std::size_t count = tree.m_TreeCtrl.GetCount();
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(4242);
  for (int i = 0; i < 200000; ++i) {
    const HTREEITEM value = static_cast<std::uint32_t>(random());
    if (value == node || value == group) continue;
    ASSERT_EQ(tree.GetTreeData(value), nullptr);
    ASSERT_EQ(tree.GetGroupData(value), nullptr);
    ASSERT_EQ(tree.GetItemIndex(value), -1);
    // An unknown handle counts as a group here, so IsGroupItem cannot be used to test whether a
    // handle belongs to the tree.
    ASSERT_EQ(tree.IsGroupItem(value), 1);
    ASSERT_EQ(tree.StaticGetItemText(value), nullptr);
    tree.DeleteBranch(value, 1, 0);
    tree.DeleteItem(value);
  }
  EXPECT_EQ(tree.m_TreeCtrl.GetCount(), count);
  // An empty log shows the object got no command and was not destroyed by the deletions above.
  EXPECT_TRUE(ignored.empty());
  EXPECT_EQ(tree.GetTreeData(node), &object);
}

}  // namespace
