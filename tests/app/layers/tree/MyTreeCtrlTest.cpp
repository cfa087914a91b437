// The in-memory tree control: where insertions land, the navigation codes,
// deleting subtrees and the selection, texts, and the membership test of
// handles that come from outside (a page's integers).
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/layers/tree/MyTreeCtrl.h"
#include "app/layers/tree/TreeNode.h"
#include "app/objects/tree/TreeItem.h"

namespace {

// The texts of the children of parent, in order.
std::string Children(const CMyTreeCtrl& tree, HTREEITEM parent) {
  std::string text;
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
    text += std::string(text.empty() ? "" : " ") + static_cast<const char*>(tree.GetItemText(item));
  return text;
}

// The same children walked backwards from the last one.
std::string ChildrenBackwards(const CMyTreeCtrl& tree, HTREEITEM parent) {
  HTREEITEM last = 0;
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) last = item;
  std::vector<std::string> texts;
  for (HTREEITEM item = last; item; item = tree.GetPrevSiblingItem(item))
    texts.insert(texts.begin(), static_cast<const char*>(tree.GetItemText(item)));
  std::string text;
  for (const std::string& t : texts) text += (text.empty() ? "" : " ") + t;
  return text;
}

TEST(MyTreeCtrlTest, InsertionsLandWhereTheInsertAfterHandleSays) {
  CMyTreeCtrl tree;
  const HTREEITEM a = tree.InsertItem("a", TVI_ROOT, TVI_LAST);
  const HTREEITEM b = tree.InsertItem("b", 0, TVI_LAST);
  tree.InsertItem("c", TVI_ROOT, TVI_LAST);
  const HTREEITEM group = tree.InsertItem("g", TVI_ROOT, TVI_LAST);
  const HTREEITEM inner = tree.InsertItem("x", group, TVI_LAST);
  const struct {
    const char* text;
    HTREEITEM parent;
    HTREEITEM after;
    const char* top;  // the top level afterwards
  } rows[] = {
      {"first", TVI_ROOT, TVI_FIRST, "first a b c g"},
      {"afterB", TVI_ROOT, b, "first a b afterB c g"},
      {"afterA", 0, a, "first a afterA b afterB c g"},
      // an item of another parent, a special handle, 0, a stray integer: last
      {"other", TVI_ROOT, inner, "first a afterA b afterB c g other"},
      {"sorted", TVI_ROOT, TVI_SORT, "first a afterA b afterB c g other sorted"},
      {"zero", TVI_ROOT, 0, "first a afterA b afterB c g other sorted zero"},
      {"stray", TVI_ROOT, 0x12345, "first a afterA b afterB c g other sorted zero stray"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_NE(tree.InsertItem(row.text, row.parent, row.after), 0u);
    EXPECT_EQ(Children(tree, TVI_ROOT), row.top);
    EXPECT_EQ(ChildrenBackwards(tree, TVI_ROOT), row.top);
  }
  EXPECT_EQ(Children(tree, group), "x");
  // Under a group: first of an empty list is last; after its own child.
  const HTREEITEM empty = tree.InsertItem("e", TVI_ROOT, TVI_LAST);
  tree.InsertItem("only", empty, TVI_FIRST);
  tree.InsertItem("y", group, inner);
  tree.InsertItem("w", group, TVI_FIRST);
  EXPECT_EQ(Children(tree, empty), "only");
  EXPECT_EQ(Children(tree, group), "w x y");
  EXPECT_EQ(ChildrenBackwards(tree, group), "w x y");
  // A parent that names no node makes nothing.
  EXPECT_EQ(tree.InsertItem("lost", 0x77777, TVI_LAST), 0u);
  EXPECT_EQ(tree.InsertItem("lost", TVI_LAST, TVI_LAST), 0u);
}

TEST(MyTreeCtrlTest, NavigationCodesAndSpecialHandles) {
  CMyTreeCtrl tree;
  EXPECT_EQ(tree.GetChildItem(0), 0u);
  EXPECT_EQ(tree.ItemHasChildren(TVI_ROOT), 0);
  const HTREEITEM a = tree.InsertItem("a");
  const HTREEITEM b = tree.InsertItem("b");
  const HTREEITEM b1 = tree.InsertItem("b1", b);
  const struct {
    const char* what;
    HTREEITEM got, want;
  } rows[] = {
      {"root code", tree.GetNextItem(b1, TVGN_ROOT), a},
      {"root code of 0", tree.GetNextItem(0, TVGN_ROOT), a},
      {"child", tree.GetNextItem(b, TVGN_CHILD), b1},
      {"child of 0", tree.GetNextItem(0, TVGN_CHILD), a},
      {"child of root", tree.GetChildItem(TVI_ROOT), a},
      {"child of a leaf", tree.GetChildItem(a), 0},
      {"child of another special", tree.GetChildItem(TVI_LAST), 0},
      {"next", tree.GetNextItem(a, TVGN_NEXT), b},
      {"next of the last", tree.GetNextSiblingItem(b), 0},
      {"next of root", tree.GetNextSiblingItem(TVI_ROOT), a},
      {"next of 0", tree.GetNextSiblingItem(0), 0},
      {"next of first", tree.GetNextSiblingItem(TVI_FIRST), 0},
      {"parent", tree.GetNextItem(b1, TVGN_PARENT), b},
      {"parent of top level", tree.GetParentItem(a), 0},
      {"parent of root", tree.GetParentItem(TVI_ROOT), 0},
      {"previous", tree.GetNextItem(b, TVGN_PREVIOUS), a},
      {"previous of first", tree.GetPrevSiblingItem(a), 0},
      {"previous of root", tree.GetPrevSiblingItem(TVI_ROOT), 0},
      {"code 3", tree.GetNextItem(a, 3), 0},
      {"code 5", tree.GetNextItem(a, 5), 0},
      {"root item", tree.GetRootItem(), a},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.got, row.want);
  }
  EXPECT_EQ(tree.ItemHasChildren(b), 1);
  EXPECT_EQ(tree.ItemHasChildren(a), 0);
  EXPECT_EQ(tree.ItemHasChildren(TVI_ROOT), 1);
  EXPECT_EQ(tree.ItemHasChildren(0), 0);
  EXPECT_EQ(tree.ItemHasChildren(TVI_FIRST), 0);
  EXPECT_STREQ(tree.GetItemText(TVI_ROOT), "");
  EXPECT_STREQ(tree.GetItemText(0), "");
  EXPECT_EQ(tree.GetRawItemText(0), nullptr);
  // Every new node carries an item that knows its node.
  ASSERT_NE(tree.GetItemData(b1), nullptr);
  EXPECT_EQ(TreeHandleFromPointer(tree.GetItemData(b1)->GetNode()), b1);
  EXPECT_EQ(tree.GetItemData(0), nullptr);
}

TEST(MyTreeCtrlTest, DeletingASubtreeFreesItAndItsHandlesStopBeingItems) {
  CMyTreeCtrl tree;
  const HTREEITEM keep = tree.InsertItem("keep");
  const HTREEITEM top = tree.InsertItem("top");
  const HTREEITEM mid = tree.InsertItem("mid", top);
  const HTREEITEM leaf = tree.InsertItem("leaf", mid);
  const HTREEITEM side = tree.InsertItem("side", top);
  const HTREEITEM after = tree.InsertItem("after");
  EXPECT_EQ(tree.SelectItem(leaf), 1);
  ASSERT_EQ(tree.GetCount(), 6u);

  // The root and special handles delete nothing.
  for (HTREEITEM special : {HTREEITEM{0}, TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT}) EXPECT_EQ(tree.DeleteItem(special), 0);
  EXPECT_EQ(Children(tree, TVI_ROOT), "keep top after");

  EXPECT_EQ(tree.DeleteItem(top), 1);
  EXPECT_EQ(Children(tree, TVI_ROOT), "keep after");
  EXPECT_EQ(ChildrenBackwards(tree, TVI_ROOT), "keep after");
  for (HTREEITEM gone : {top, mid, leaf, side}) {
    EXPECT_FALSE(tree.IsTreeItem(gone));
    EXPECT_EQ(tree.GetItemData(gone), nullptr);
    EXPECT_EQ(tree.DeleteItem(gone), 0);
  }
  EXPECT_TRUE(tree.IsTreeItem(keep));
  EXPECT_TRUE(tree.IsTreeItem(after));
  EXPECT_EQ(tree.GetCount(), 2u);
  // The selection was below the deleted node.
  EXPECT_EQ(tree.GetSelectedItem(), 0u);
  // New nodes take freed slots but never an old handle.
  for (int i = 0; i < 8; ++i) {
    const HTREEITEM fresh = tree.InsertItem("fresh");
    for (HTREEITEM gone : {top, mid, leaf, side}) EXPECT_NE(fresh, gone);
  }
}

TEST(MyTreeCtrlTest, SelectionFollowsSelectItemAndTheDeletedItem) {
  CMyTreeCtrl tree;
  const HTREEITEM a = tree.InsertItem("a");
  const HTREEITEM b = tree.InsertItem("b");
  EXPECT_EQ(tree.SelectItem(a), 1);
  EXPECT_EQ(tree.GetSelectedItem(), a);
  EXPECT_EQ(tree.SelectItem(0x4242), 0);
  EXPECT_EQ(tree.GetSelectedItem(), a);
  EXPECT_EQ(tree.SelectItem(TVI_ROOT), 1);
  EXPECT_EQ(tree.GetSelectedItem(), TVI_ROOT);
  EXPECT_EQ(tree.SelectItem(0), 0);
  EXPECT_EQ(tree.GetSelectedItem(), 0u);
  tree.SelectItem(b);
  tree.DeleteItem(a);
  EXPECT_EQ(tree.GetSelectedItem(), b);
  tree.DeleteItem(b);
  EXPECT_EQ(tree.GetSelectedItem(), 0u);
}

TEST(MyTreeCtrlTest, ALongerTextReadsBack) {
  CMyTreeCtrl tree;
  const HTREEITEM item = tree.InsertItem("ab");
  const std::string longer(5000, 'z');
  EXPECT_EQ(tree.SetItemText(item, longer.c_str()), 1);
  EXPECT_EQ(std::string(tree.GetItemText(item)), longer);
  EXPECT_EQ(tree.SetItemText(item, "c"), 1);
  EXPECT_STREQ(tree.GetRawItemText(item), "c");
  EXPECT_EQ(tree.SetItemText(0, "x"), 0);
  EXPECT_EQ(tree.SetItemText(0x5151, "x"), 0);
}

TEST(MyTreeCtrlTest, MembershipOfAnyValueIsALookUp) {
  CMyTreeCtrl tree;
  std::set<HTREEITEM> live;
  std::vector<HTREEITEM> dead;
  HTREEITEM parent = 0;
  for (int i = 0; i < 300; ++i) {
    const HTREEITEM item = tree.InsertItem("n", i % 7 == 0 ? TVI_ROOT : parent);
    live.insert(item);
    if (i % 5 == 0) parent = item;
  }
  // Delete some leaves and whole branches.
  for (HTREEITEM item = tree.GetChildItem(0); item;) {
    const HTREEITEM next = tree.GetNextSiblingItem(item);
    if (tree.ItemHasChildren(item) && dead.size() < 100) {
      std::vector<HTREEITEM> branch{item};
      for (std::size_t i = 0; i < branch.size(); ++i)
        for (HTREEITEM c = tree.GetChildItem(branch[i]); c; c = tree.GetNextSiblingItem(c)) branch.push_back(c);
      tree.DeleteItem(item);
      for (HTREEITEM gone : branch) {
        live.erase(gone);
        dead.push_back(gone);
      }
    }
    item = next;
  }
  ASSERT_FALSE(dead.empty());
  ASSERT_EQ(tree.GetCount(), live.size());
  for (HTREEITEM item : live) EXPECT_TRUE(tree.IsTreeItem(item));
  for (HTREEITEM item : dead) EXPECT_FALSE(tree.IsTreeItem(item));
  for (HTREEITEM value : {HTREEITEM{0}, HTREEITEM{1}, TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT, HTREEITEM{0xFFFFFFFF},
                          ~HTREEITEM{0}, TreeHandleFromPointer(&tree)})
    EXPECT_EQ(tree.IsTreeItem(value), live.count(value) ? 1 : 0) << value;
  // A million integers a page might send, answered without reading
  // through them (the address sanitizer watches).
  std::mt19937_64 random(96);
  for (int i = 0; i < 1000000; ++i) {
    const HTREEITEM value = i % 2 ? random() : static_cast<std::uint32_t>(random());
    ASSERT_EQ(tree.IsTreeItem(value), live.count(value) ? 1 : 0) << value;
    ASSERT_EQ(tree.GetItemData(value) != nullptr, live.count(value) != 0);
  }
}

// The first child of a name by a walk of the siblings: what the name index
// must answer.
HTREEITEM FirstByWalk(const CMyTreeCtrl& tree, HTREEITEM parent, const std::string& name, std::size_t* count) {
  HTREEITEM first = 0;
  *count = 0;
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
    if (name != tree.GetRawItemText(item)) continue;
    if (!first) first = item;
    ++*count;
  }
  return first;
}

// Insertions at both ends, after chosen siblings and again and again at one
// place (which uses up the room between order keys), moves, renames and
// deletions: after each step every parent's index names the same first
// child of each name as a walk of its siblings, and counts the same.
TEST(MyTreeCtrlTest, TheNameIndexFindsTheFirstChildOfANameAsAWalkDoes) {
  CMyTreeCtrl tree;
  std::mt19937 random(7);
  const std::vector<std::string> names{"a", "b", "", "a\\b", "A", "ab"};
  std::vector<HTREEITEM> parents{TVI_ROOT};
  std::vector<HTREEITEM> items;
  const auto check = [&](int step) {
    for (HTREEITEM parent : parents) {
      const CTreeNode* node = tree.NodeOf(parent);
      if (!node) continue;
      for (const std::string& name : names) {
        std::size_t count = 0;
        const HTREEITEM first = FirstByWalk(tree, parent == TVI_ROOT ? 0 : parent, name, &count);
        ASSERT_EQ(tree.HandleOf(node->FindChild(name)), first) << "step " << step << " name '" << name << "'";
        ASSERT_EQ(node->CountChildren(name), count) << "step " << step << " name '" << name << "'";
      }
    }
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string& name = names[random() % names.size()];
    std::vector<HTREEITEM> live;
    for (HTREEITEM item : items)
      if (tree.IsTreeItem(item)) live.push_back(item);
    items = live;
    const HTREEITEM parent = parents[random() % parents.size()];
    if (!tree.NodeOf(parent)) continue;
    const unsigned what = random() % 10;
    if (what < 5 || live.empty()) {
      // Mostly right after the parent's first child: the keys there run out.
      HTREEITEM after = what == 0 ? TVI_FIRST : what == 1 ? TVI_LAST : tree.GetChildItem(parent == TVI_ROOT ? 0 : parent);
      if (what == 2 && !live.empty()) after = live[random() % live.size()];
      if (!after) after = TVI_LAST;
      const HTREEITEM item = tree.InsertItem(name.c_str(), parent, after);
      ASSERT_NE(item, 0u);
      items.push_back(item);
      if (random() % 8 == 0) parents.push_back(item);
    } else if (what < 8) {
      tree.SetItemText(live[random() % live.size()], name.c_str());
    } else if (what == 8) {
      // A move: the node leaves one parent's index for another's.
      CTreeNode* node = tree.NodeOf(live[random() % live.size()]);
      CTreeNode* target = tree.NodeOf(parent);
      bool inside = false;
      for (const CTreeNode* up = target; up; up = up->m_pParent) inside = inside || up == node;
      if (!inside) target->InsertBefore(node, target->m_pFirstChild);
    } else if (random() % 4 == 0) {
      tree.DeleteItem(live[random() % live.size()]);
    }
    check(step);
  }
  EXPECT_GT(tree.GetCount(), 300u);
}

// A few hundred children put one after another right behind the first
// child keep their order through every renumbering of the keys.
TEST(MyTreeCtrlTest, OrderKeysFollowTheSiblingListThroughRenumbering) {
  CMyTreeCtrl tree;
  const HTREEITEM head = tree.InsertItem("head");
  tree.InsertItem("tail");
  for (int i = 0; i < 500; ++i) tree.InsertItem(i % 2 ? "x" : "y", TVI_ROOT, head);
  const CTreeNode* root = tree.NodeOf(TVI_ROOT);
  for (const CTreeNode* node = root->m_pFirstChild; node->m_pNextSibling; node = node->m_pNextSibling)
    ASSERT_LT(node->m_nOrder, node->m_pNextSibling->m_nOrder);
  // The last inserted comes first after the head.
  EXPECT_EQ(root->FindChild("x"), root->m_pFirstChild->m_pNextSibling);
  EXPECT_EQ(root->FindChild("y"), root->m_pFirstChild->m_pNextSibling->m_pNextSibling);
  EXPECT_EQ(root->CountChildren("x"), 250u);
  EXPECT_EQ(root->FindChild("none"), nullptr);
}

}  // namespace
