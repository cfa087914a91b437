// Group data inside an object tree: flying to a group, the visibility range
// passed down, the feature and annotation sub-layers, the children counts
// and the root layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/GroupLayerData.h"
#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/groups/LayerXML.h"
#include "app/layers/tree/InfoTree.h"
#include "app/locations/LocationData.h"
#include "app/objects/moveable/Moveable2.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "app/objects/tree/TreeData.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/app/layers/groups/ProjectServices.h"
#include "wximpl/xml/XMLNode.h"

namespace {

// OnCommand is overridden to note the command and nothing more, so the base class's handling
// doesn't run. Commands pile up in order until a test clears the vector, which lets a test compare
// the whole sequence it caused.
class RecordingLocation : public CLocationData {
 public:
  RecordingLocation() : CLocationData(0) {}
  void OnCommand(unsigned command) override { commands.push_back(command); }
  std::vector<unsigned> commands;
};

// This is the counterpart for a tree object that isn't a location. FlyToGroup picks its jump
// command by the kind of target, so the tests need one recorder of each kind.
class RecordingObject : public orvtest::TestMoveable {
 public:
  void OnCommand(unsigned command) override { commands.push_back(command); }
  std::vector<unsigned> commands;
};

// The camera as a group's own viewpoint drives it.
class RecordingView : public IViewServices {
 public:
  // The view installs itself for as long as it lives. The destructor puts back null rather than an
  // earlier view, so two of these must not overlap.
  RecordingView() { InstallViewServices(this); }
  ~RecordingView() override { InstallViewServices(nullptr); }
  // Both arguments go into one number, so mode 2 with kind 3 is stored as 203. The pair can be
  // read back only while kind stays between 0 and 99.
  void SetCameraMode(int mode, int kind) override { modes.push_back(mode * 100 + kind); }
  std::vector<int> modes;
};

// The shared setup is an empty tree reachable as control 1, with one location and one object that
// the tests place themselves. Neither is in the tree until a test adds it.
class GroupTreeTest : public testing::Test {
 protected:
  // The members are already constructed when this body runs, so the tree's address can be handed
  // to the services here. From then on GetControlData(1) answers with this tree.
  GroupTreeTest() {
    InstallGroups();
    CGroupLayerData::Install();
    services.tree = &tree;
  }
  HTREEITEM AddGroup(const char* name, HTREEITEM parent = 0) { return tree.AddGroup(name, parent, 0, 0); }
  // The pointer is dereferenced unchecked, so node has to be the item of a group that still
  // exists. An object's item or a deleted group's handle must not be passed.
  CGroupData& Data(HTREEITEM node) { return *tree.GetGroupData(node); }
  // The lock is set on the tree control's item directly, without going through the group data.
  // FlyToGroup refuses an unlocked group, so the flight tests call this first.
  void Lock(HTREEITEM node) { tree.m_TreeCtrl.GetItemData(node)->SetLocked(1); }

  // Members are destroyed in reverse order: object, location, tree, view, services. The services
  // and the view therefore outlive the tree that may still ask for them.
  orvtest::ProjectServices services;
  RecordingView view;
  CInfoTree tree;
  // Objects go before the tree.
  RecordingLocation location;
  RecordingObject object;
};

// Each round builds a fresh group and tears it down again, so the cases can't influence one
// another through the tree.
TEST_F(GroupTreeTest, FlyToGroupSendsTheActionsCommandToTheFirstObjectOrLocation) {
  struct Case {
    const char* what;
    int action;
    bool objectFirst;
    unsigned command;
  };
  // Only the jump depends on the target: a location gets kCmdJump, an object gets 34310. No action
  // and the oval both end in kCmdFlyToObject.
  for (const Case& c : {Case{"jump to a location", CLocationData::kActionJump, false, CTreeData::kCmdJump},
                        Case{"jump to an object", CLocationData::kActionJump, true, 34310},
                        Case{"circle", CLocationData::kActionCircle, false, CTreeData::kCmdCircle},
                        Case{"no action", CLocationData::kActionNone, true, CTreeData::kCmdFlyToObject},
                        Case{"oval", CLocationData::kActionOval, false, CTreeData::kCmdFlyToObject}}) {
    SCOPED_TRACE(c.what);
    const HTREEITEM group = AddGroup("G");
    AddGroup("Sub", group);  // groups are passed over
    // The two conditional Adds around the location decide which target comes first. With
    // objectFirst the order is Sub, object, location; otherwise it is Sub, location, object.
    if (c.objectFirst) tree.Add(&object, 1, 1, group);
    tree.Add(&location, 1, 1, group);
    if (!c.objectFirst) tree.Add(&object, 1, 1, group);
    Data(group).GetOwnLocation().m_nAction = c.action;
    EXPECT_EQ(Data(group).FlyToGroup(), 0);  // unlocked: nothing
    Lock(group);
    // The unlocked call is judged by its return value alone. Clearing here also drops what earlier
    // rounds recorded, so the comparison below sees just the locked flight.
    location.commands.clear();
    object.commands.clear();
    EXPECT_EQ(Data(group).FlyToGroup(), 1);
    const std::vector<unsigned>& got = c.objectFirst ? object.commands : location.commands;
    const std::vector<unsigned>& other = c.objectFirst ? location.commands : object.commands;
    // The whole vector is compared, so a second command to the right target would fail as well as
    // a wrong one.
    EXPECT_EQ(got, std::vector<unsigned>{c.command});
    EXPECT_TRUE(other.empty());
    // Both recorders belong to the fixture and are used again in the next round, so they leave the
    // tree before their group is deleted.
    tree.Remove(&location);
    tree.Remove(&object);
    tree.DeleteItem(group);
  }
}

TEST_F(GroupTreeTest, FlyToGroupWithOwnViewpointFliesThereAndWithoutChildrenDoesNothing) {
  const HTREEITEM group = AddGroup("G");
  Lock(group);
  EXPECT_EQ(Data(group).FlyToGroup(), 0);  // no viewpoint, no children
  tree.Add(&location, 1, 1, group);
  // A distance of 300 in the group's own location is enough to count as a viewpoint. Without it
  // the flight would go to the location added above.
  Data(group).GetOwnLocation().m_Spot.m_dDistance = 300;
  // Earlier steps may have moved the camera, so the list is emptied to count the calls of this one
  // flight.
  view.modes.clear();
  EXPECT_EQ(Data(group).FlyToGroup(), 1);
  EXPECT_TRUE(location.commands.empty());
  EXPECT_EQ(view.modes.size(), 1u);  // the camera flies to the viewpoint
}

TEST_F(GroupTreeTest, VisibilityRangeReachesEveryChildGroup) {
  const HTREEITEM a = AddGroup("A");
  const HTREEITEM b = AddGroup("B", a);
  const HTREEITEM c = AddGroup("C", a);
  const HTREEITEM d = AddGroup("D", b);
  // An object stands among A's children too, so the walk that passes the range down meets a child
  // that is not a group.
  tree.Add(&object, 1, 1, a);
  // D gets its own range first, so that the call on A has something to overwrite and something to
  // leave alone.
  Data(d).SetVisibilityConditions(50, 60);
  // A minimum of -1 means leave the minimum as it is. D keeps its 50 and C its initial 0, while
  // the maximum of 500 replaces D's 60 two levels down.
  Data(a).SetVisibilityConditions(-1, 500);
  for (HTREEITEM node : {a, b, c, d}) EXPECT_EQ(Data(node).GetMaxVisibility(), 500);
  EXPECT_EQ(Data(d).GetMinVisibility(), 50);
  EXPECT_EQ(Data(c).GetMinVisibility(), 0);
  // A group with a layer object hands the range to it, not to its children.
  Data(b).CreateLayer(1);
  // B now has a layer object, so 20 ends there and D, below B, still has the 500 from the first
  // call.
  Data(a).SetVisibilityConditions(10, 20);
  EXPECT_EQ(Data(b).GetGroupLayer()->m_dMaxVisibility, 20);
  EXPECT_EQ(Data(d).GetMaxVisibility(), 500);
}

TEST_F(GroupTreeTest, FeatureAndAnnotationSubLayers) {
  char clsid[40];
  // The result of FindClsid is dereferenced at once, so the name must be a known plug-in. The
  // buffer has room for a GUID's text with or without braces, 38 or 36 characters, and the
  // terminator.
  HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid);
  const HTREEITEM root = AddGroup("Layer");
  const HTREEITEM feature = AddGroup("Feature", root);
  const HTREEITEM anno = AddGroup("Anno", root);
  tree.Add(&object, 1, 1, root);
  Data(root).SetClientData(CString((std::string("<PlugData><CLSID>") + clsid + "</CLSID></PlugData>").c_str()),
                           CString(), 0);
  ASSERT_EQ(Data(root).IsLayer(), 1);
  Data(feature).CreateLayer(1);
  Data(anno).CreateLayer(0);
  // The question comes before the test sets m_bAnnotation, so creating the sub-layer with type 0
  // is enough for the answer 1.
  EXPECT_EQ(Data(anno).IsAnnotationGroup(), 1);
  EXPECT_EQ(Data(feature).IsAnnotationGroup(), 0);
  Data(anno).GetGroupLayer()->m_bAnnotation = 1;

  // The answers must not depend on where the question starts: a sub-layer finds itself and its
  // sibling just as the root finds both.
  for (HTREEITEM from : {root, feature, anno}) {
    EXPECT_EQ(Data(from).GetFeature(), &Data(feature));
    EXPECT_EQ(Data(from).GetAnno(), &Data(anno));
  }
  EXPECT_EQ(Data(feature).GetRootLayer(), &Data(root));
  // Addresses are compared, so a sub-layer has to return the root's own location object and not an
  // equal copy.
  EXPECT_EQ(&Data(feature).GetLoaction(), &Data(root).GetOwnLocation());
  // The description has no LayerType key; the 1 agrees with the type Feature was created with.
  EXPECT_EQ(Data(root).GetLayerType(), 1);
  // The two counts differ by the object: Feature and Anno make 2, and the object brings the full
  // count to 3.
  EXPECT_EQ(Data(root).GetGroupChildrenCount(), 2);
  EXPECT_EQ(Data(root).GetChildrenCount(), 3);
  EXPECT_EQ(Data(root).GetFirstGroupChild(), &Data(feature));
  EXPECT_EQ(Data(root).GetSecondGroupChild(), &Data(anno));
  // The object was added after both groups, so the search has to step over group items to reach
  // it.
  EXPECT_EQ(Data(root).GetFirstTreeDataChild(), static_cast<CTreeData*>(&object));
  EXPECT_STREQ(Data(anno).GetName(), "Anno");

  // A streamed layer counts no children and passes its streaming on.
  Data(root).SetClientData(
      CString((std::string("<PlugData><CLSID>") + clsid + "</CLSID><StreamedLayer>1</StreamedLayer></PlugData>").c_str()),
      CString(), 0);
  // The three children are still in the tree; the count is 0 because of the streaming flag alone.
  EXPECT_EQ(Data(root).GetChildrenCount(), 0);
  EXPECT_EQ(Data(feature).IsStreamedLayer(), 1);
  // Feature's layer object was created before this description arrived, so SetClientData has to
  // update existing sub-layers too.
  EXPECT_EQ(Data(feature).GetGroupLayer()->m_bStreaming, 1);
}

// A feature layer whose layer objects stand in two sub-layers, beside a
// plain group with a child group.
class LayerStructureTest : public GroupTreeTest {
 protected:
  LayerStructureTest() {
    char clsid[40];
    HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid);
    root = AddGroup("Layer");
    feature = AddGroup("Feature", root);
    anno = AddGroup("Anno", root);
    plain = AddGroup("Plain");
    child = AddGroup("Child", plain);
    Data(root).SetClientData(
        CString((std::string("<PlugData><CLSID>") + clsid + "</CLSID><LayerType>2</LayerType></PlugData>").c_str()),
        CString(), 0);
    // Feature gets type 2 and Anno type 0, the two types the lookups by type below rely on.
    Data(feature).CreateLayer(2);
    Data(anno).CreateLayer(0)->m_bAnnotation = 1;
  }
  HTREEITEM root = 0, feature = 0, anno = 0, plain = 0, child = 0;
};

TEST_F(LayerStructureTest, WhatTheUserMayDoWithEachGroup) {
  struct Case {
    const char* what;
    HTREEITEM node;
    int insert, remove, drag, drop;
  };
  // The root layer and its sub-layers are opposites: the root can be removed and dragged but takes
  // no objects, while the sub-layers take objects but can't be taken away singly. Plain groups
  // allow everything.
  for (const Case& c : {Case{"root layer", root, 0, 1, 1, 0}, Case{"feature sub-layer", feature, 1, 0, 0, 1},
                        Case{"annotation sub-layer", anno, 1, 0, 0, 1}, Case{"plain group", plain, 1, 1, 1, 1},
                        Case{"plain child", child, 1, 1, 1, 1}}) {
    SCOPED_TRACE(c.what);
    CGroupData& group = Data(c.node);
    EXPECT_EQ(group.CanInsertObjects(), c.insert);
    EXPECT_EQ(group.CanDelete(), c.remove);
    // Moving follows the same column as deleting, so a group that allows one without the other
    // would need a new column in the table.
    EXPECT_EQ(group.CanMove(), c.remove);
    EXPECT_EQ(group.CanBeDrag(), c.drag);
    EXPECT_EQ(group.CanDrop(), c.drop);
  }
}

// The first child group of the type answers, also when its type comes from
// its own children and it has no layer object; a later child of the type is
// not looked at. The bounding box is the asking group's own description's.
TEST_F(LayerStructureTest, TheFirstChildOfTheTypeAnswersAndEachGroupHasItsOwnBox) {
  // Outer holds Middle and Direct in that order. Middle has no layer object and gets type 2 from
  // Inner, while Direct has a layer object of type 2 itself.
  const HTREEITEM outer = AddGroup("Outer", root);
  const HTREEITEM middle = AddGroup("Middle", outer);
  const HTREEITEM inner = AddGroup("Inner", middle);
  const HTREEITEM direct = AddGroup("Direct", outer);
  ASSERT_NE(Data(inner).CreateLayer(2), nullptr);
  ASSERT_NE(Data(direct).CreateLayer(2), nullptr);
  ASSERT_EQ(Data(middle).GetLayerType(), 2);
  // Middle is the first child of type 2 and has no layer object, so the result is null although
  // Direct, the next child, could supply one.
  EXPECT_EQ(Data(outer).GetLayer(2), nullptr);
  EXPECT_EQ(Data(middle).GetLayer(2), Data(inner).GetGroupLayer());

  char clsid[40];
  HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid);
  Data(root).SetClientData(CString((std::string("<PlugData><CLSID>") + clsid +
                                    "</CLSID><LayerType>2</LayerType><UserBoundingBox><MinX>1</MinX><MaxX>4</MaxX>"
                                    "</UserBoundingBox></PlugData>")
                                       .c_str()),
                           CString(), 0);
  // This makes sure Feature does reach the root layer, so the 0.0 expected below can't come from a
  // failed lookup.
  ASSERT_EQ(Data(feature).GetRootLayer(), &Data(root));
  EXPECT_EQ(Data(root).GetLayerBoundingBox().maxX, 4.0);
  EXPECT_EQ(Data(feature).GetLayerBoundingBox().maxX, 0.0) << "a sub-layer without a description of its own";
  EXPECT_EQ(Data(plain).GetLayerBoundingBox().maxX, 0.0) << "outside any layer";
}

TEST_F(LayerStructureTest, LayersByTypeAndTheAnnotationMovesToTheSecondChild) {
  EXPECT_EQ(Data(root).GetLayer(2), Data(feature).GetGroupLayer());
  EXPECT_EQ(Data(root).GetLayer(0), Data(anno).GetGroupLayer());
  EXPECT_EQ(Data(root).GetLayer(1), nullptr);
  Data(anno).GetGroupLayer()->m_bAnnotation = 0;
  // The call is made on Feature, yet the flag appears on Anno, the second child of the root above
  // them both.
  Data(feature).SetAnnoToSecondeChild();
  EXPECT_EQ(Data(anno).GetGroupLayer()->m_bAnnotation, 1);
}

TEST_F(LayerStructureTest, DeletingChildrenAndLayers) {
  tree.Add(&object, 1, 1, child);
  tree.Add(&location, 1, 1, plain);
  // With 0 the delete command goes to the objects at all depths, here one in Plain and one in
  // Child, and the groups stay.
  Data(plain).DeleteChildrenObjects(0);
  EXPECT_EQ(object.commands, std::vector<unsigned>{CTreeData::kCmdDelete});
  EXPECT_EQ(location.commands, std::vector<unsigned>{CTreeData::kCmdDelete});
  EXPECT_NE(tree.FindItem(CString("Plain\\Child")), 0u);  // emptied, kept
  // With 1 the child groups go as well, but Plain itself remains and is asked again below.
  Data(plain).DeleteChildrenObjects(1);
  EXPECT_EQ(tree.FindItem(CString("Plain\\Child")), 0u);
  EXPECT_EQ(Data(plain).Delete(), 0);  // not a feature layer
  // Deleting the root layer takes its sub-layers with it, so the handles root, feature and anno
  // must not be used after this.
  EXPECT_EQ(Data(root).Delete(), 1);
  EXPECT_EQ(tree.FindItem(CString("Layer")), 0u);
  EXPECT_EQ(tree.FindItem(CString("Layer\\Feature")), 0u);
  EXPECT_EQ(CGroupData::DeleteGroup(nullptr), 0);
}

// In a plain tree the lookups that climb towards a layer end in null, and the layer type is -1 and
// not 0, which is the annotation type.
TEST_F(GroupTreeTest, GroupsWithoutAFeatureLayerAboveHaveNone) {
  const HTREEITEM a = AddGroup("A");
  const HTREEITEM b = AddGroup("B", a);
  EXPECT_EQ(Data(b).GetFeature(), nullptr);
  EXPECT_EQ(Data(b).GetAnno(), nullptr);
  EXPECT_EQ(Data(b).GetRootLayer(), nullptr);
  EXPECT_EQ(Data(b).GetParentGroup(), &Data(a));
  EXPECT_EQ(Data(a).GetParentGroup(), nullptr);
  EXPECT_EQ(Data(a).GetLayerType(), -1);
}

}  // namespace
