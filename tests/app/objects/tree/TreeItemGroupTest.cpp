// The group data of the object tree's items, made and told its item through
// what the groups install, and the streamed layer an item keeps through its
// group data or its tree data.
#include <gtest/gtest.h>

#include <vector>

#include "app/layers/groups/GroupData.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/app/layers/tree/InfoTreeFixture.h"

class CStreamedLayer;

namespace orvtest {
namespace {

// The tree registered as the object tree, so that group data reads its
// node's text through it.
class TreeItemGroupTest : public InfoTreeFixture {
 protected:
  TreeItemGroupTest() { app.controls[1] = &tree; }
};

TEST_F(TreeItemGroupTest, GroupNodesMakeTheirGroupDataOnceAndObjectNodesNone) {
  HTREEITEM group = tree.AddGroup("Sites", 0, 0, 0);
  ASSERT_NE(group, 0u);
  CTreeItem* item = tree.m_TreeCtrl.GetItemData(group);
  ASSERT_NE(item, nullptr);
  CGroupData* data = item->GetGroupData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetParentItem(), item);
  EXPECT_EQ(item->GetGroupData(), data);
  EXPECT_EQ(tree.GetGroupData(group), data);
  EXPECT_STREQ(static_cast<const char*>(data->GetName()), "Sites");

  TreeObject object("object", 1, log);
  CTreeItem objectItem(nullptr);
  objectItem.SetTreeData(&object);
  EXPECT_EQ(objectItem.GetGroupData(), nullptr);
}

TEST_F(TreeItemGroupTest, SetGroupDataTellsTheDataItsItem) {
  HTREEITEM group = tree.AddGroup("Roads", 0, 0, 0);
  CTreeItem* item = tree.m_TreeCtrl.GetItemData(group);
  ASSERT_NE(item, nullptr);
  item->GetGroupData();  // the made one is freed when replaced
  auto* replacement = new CGroupData();
  EXPECT_EQ(item->SetGroupData(replacement), replacement);
  EXPECT_EQ(replacement->GetParentItem(), item);
  EXPECT_STREQ(static_cast<const char*>(replacement->GetName()), "Roads");
  EXPECT_EQ(tree.GetGroupData(group), replacement);
  // Null is kept and answered; the next request makes new group data.
  EXPECT_EQ(item->SetGroupData(nullptr), nullptr);
  CGroupData* made = item->GetGroupData();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParentItem(), item);
}

TEST_F(TreeItemGroupTest, TheStreamedLayerGoesToTheGroupDataElseTheTreeData) {
  auto* layer = reinterpret_cast<CStreamedLayer*>(0x10);
  // A group item: its group data keeps it.
  HTREEITEM group = tree.AddGroup("Layer", 0, 0, 0);
  CTreeItem* groupItem = tree.m_TreeCtrl.GetItemData(group);
  ASSERT_NE(groupItem, nullptr);
  CGroupData* data = groupItem->GetGroupData();
  groupItem->SetStreamedLayer(layer);
  EXPECT_EQ(data->GetStreamedLayer(), layer);
  EXPECT_EQ(groupItem->GetStreamedLayer(), layer);
  // An object item: its tree data keeps it.
  TreeObject object("object", 1, log);
  CTreeItem objectItem(nullptr);
  objectItem.SetTreeData(&object);
  objectItem.SetStreamedLayer(layer);
  EXPECT_EQ(object.GetStreamedLayer(), layer);
  EXPECT_EQ(object.IsChildOfStreamingLayer(), 1);
  EXPECT_EQ(objectItem.GetStreamedLayer(), layer);
  // Neither: nothing kept, null answered.
  CTreeItem bare(nullptr);
  bare.SetStreamedLayer(layer);
  EXPECT_EQ(bare.GetStreamedLayer(), nullptr);
}

}  // namespace
}  // namespace orvtest
