// A group's feature-layer operations inside an object tree: the layer a
// group makes for itself from its "LayerPropInfo" description, the
// operations a group hands to its own layer object or else down to every
// child group, the deletion of the feature and annotation sub-layers, the
// classification question, and the viewpoint a group takes from its first
// attachable object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/layers/classification/ClassificationMap.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/GroupLayerData.h"
#include "app/layers/groups/GroupsInstall.h"
#include "app/layers/groups/LayerXML.h"
#include "app/layers/tree/InfoTree.h"
#include "app/locations/LocationData.h"
#include "app/locations/Spot.h"
#include "app/objects/fields/FieldValueMap.h"
#include "app/objects/fields/FieldVariant.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/tree/TreeData.h"
#include "tests/app/layers/groups/ProjectServices.h"
#include "tests/app/objects/moveable/TestAttachment.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "wximpl/xml/XMLNode.h"

namespace {

// The identifier alone marks the group as a layer, so no PlugType is written. The keys go inside
// PlugData, where the flags are read from.
std::string LayerDescription(const std::string& keys = "") {
  char clsid[40];
  return std::string("<PlugData><CLSID>") + HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid) + "</CLSID>" +
         keys + "</PlugData>";
}

// A layer's own description around its template element.
std::string PropInfo(const std::string& attributes) {
  return "<layer_property><ObjListRepresentLayerProp " + attributes + "></ObjListRepresentLayerProp></layer_property>";
}

class GroupLayerOpsTest : public testing::Test {
 protected:
  // The tree member already exists when this body runs, so its address can be handed to the
  // services. Both installs come before any group is added or any layer object is made.
  GroupLayerOpsTest() {
    InstallGroups();
    CGroupLayerData::Install();
    services.tree = &tree;
  }
  // Puts the ordinary layer maker back, because derived tests replace it and the setting is
  // static, so it would otherwise leak into later tests. It runs after the derived destructor.
  ~GroupLayerOpsTest() override { CGroupLayerData::Install(); }
  HTREEITEM AddGroup(const char* name, HTREEITEM parent = 0) { return tree.AddGroup(name, parent, 0, 0); }
  // The node must be a group, as the result is dereferenced without a check.
  CGroupData& Data(HTREEITEM node) { return *tree.GetGroupData(node); }
  // The assertion only leaves this helper when it fails; the calling test carries on.
  void MakeLayerGroup(HTREEITEM node, const std::string& keys = "") {
    Data(node).SetClientData(CString(LayerDescription(keys).c_str()), CString(), 0);
    ASSERT_EQ(Data(node).IsLayer(), 1);
  }

  // Declared before the tree and therefore destroyed after it, so the services are still there
  // while the tree takes its groups down.
  orvtest::ProjectServices services;
  CInfoTree tree;
};

// --- A layer made through Load ---

TEST_F(GroupLayerOpsTest, LoadMakesTheLayerFromItsDescriptionAndTakesTheParentsBits) {
  const HTREEITEM root = AddGroup("Layer");
  MakeLayerGroup(root, "<LayerFlags>4</LayerFlags><ThinObjects>1</ThinObjects><SaveItems>0</SaveItems>");
  const HTREEITEM sub = AddGroup("Sub", root);
  CGroupData& group = Data(sub);
  // The last argument keeps the flags untouched, so the bits checked below can only come from
  // Load.
  group.SetClientData(CString(PropInfo(R"(MainStyle="0" SecondStyle="0" Annotation="0")").c_str()),
                      CGroupLayerData::kLayerPropInfo, 1);
  group.Load();
  CGroupLayerData* layer = group.GetGroupLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->m_pGroup, &group);
  EXPECT_EQ(layer->GetLayerType(), CGroupLayerData::kPoints);
  // The root has 1 for its description and 4 for SaveItems 0. Only the 4 is handed down, since the
  // 1 would make the sub-group a layer in its own right. The layer flags, 4 plus 2 for thin
  // objects, come over whole.
  EXPECT_EQ(group.GetGroupFlags(), CGroupData::kFlagNotSaved);  // not a layer itself: a sub-layer
  EXPECT_EQ(group.GetLayerFlags(), 6);
  EXPECT_EQ(group.GetRootLayer(), &Data(root));

  // The layer machinery reaches the loaded layer through the root layer.
  EXPECT_EQ(Data(root).GetLayer(CGroupLayerData::kPoints), layer);
  EXPECT_EQ(Data(root).GetFeature(), &group);
  // Whether a layer object is the feature or the annotation is decided by this flag alone, so
  // flipping it lets one object play both parts.
  layer->m_bAnnotation = 1;
  Data(root).SetFeatureProperty();
  EXPECT_EQ(layer->m_bPropertiesAccepted, 0);  // an annotation layer takes no feature properties
  Data(root).SetAnnotationProperty();
  EXPECT_EQ(layer->m_bPropertiesAccepted, 1);
  layer->m_bAnnotation = 0;
  Data(root).SetAnnotationProperty();
  // Each property call writes the accepted mark anew: the annotation call clears the 1 left by the
  // previous step because the layer is a feature again.
  EXPECT_EQ(layer->m_bPropertiesAccepted, 0);
  Data(root).SetFeatureAndAnnoProperty();
  EXPECT_EQ(layer->m_bPropertiesAccepted, 1);
  Data(root).DisplayAs(5);
  // Switching the display has to reach the sub-layer's object from the root and leave it with both
  // a second style and a current dummy.
  EXPECT_NE(layer->GetSecondStyle(), 0);
  EXPECT_NE(layer->GetCurrentDummy(), nullptr);
  // A code the points do not list is refused by the layer, through the group.
  EXPECT_THROW(Data(root).DisplayAs(-7), CString);

  // A second Load keeps the layer.
  group.Load();
  EXPECT_EQ(group.GetGroupLayer(), layer);
}

TEST_F(GroupLayerOpsTest, LoadWithoutALayerDescriptionMakesNoLayer) {
  struct Case {
    const char* what;
    std::string propInfo;
    bool underLayer;
    int groupFlags, layerFlags;
  };
  // The parent's bits are passed on even where no layer object is made. The streamed parent has
  // group flags 1 + 2 and hands down only the 2, together with its layer flags 4. An absent
  // description and an unknown element must come out the same.
  for (const Case& c : {Case{"no description", "", true, CGroupData::kFlagStreamed, 4},
                        Case{"another element", "<other/>", true, CGroupData::kFlagStreamed, 4},
                        Case{"a plain parent passes nothing", "", false, 0, 0}}) {
    SCOPED_TRACE(c.what);
    const HTREEITEM root = AddGroup("Top");
    if (c.underLayer) MakeLayerGroup(root, "<LayerFlags>4</LayerFlags><StreamedLayer>1</StreamedLayer>");
    const HTREEITEM sub = AddGroup("Sub", root);
    if (!c.propInfo.empty())
      Data(sub).SetClientData(CString(c.propInfo.c_str()), CGroupLayerData::kLayerPropInfo, 1);
    Data(sub).Load();
    EXPECT_EQ(Data(sub).GetGroupLayer(), nullptr);
    EXPECT_EQ(Data(sub).GetGroupFlags(), c.groupFlags);
    EXPECT_EQ(Data(sub).GetLayerFlags(), c.layerFlags);
    // Deleting the top group takes its sub-group along, so each case starts from an empty tree.
    tree.DeleteItem(root);
  }
}

TEST_F(GroupLayerOpsTest, SetGroupLayerTakesOverAndNeverReplaces) {
  const HTREEITEM a = AddGroup("A");
  const HTREEITEM b = AddGroup("B");
  CGroupLayerData* layer = Data(a).CreateLayer(1);
  ASSERT_NE(layer, nullptr);
  // Release gives the object up without deleting it, and the receiving group becomes its owner and
  // must point m_pGroup at itself. A back pointer left on the old group would send the layer's
  // work to the wrong place.
  Data(b).SetGroupLayer(Data(a).ReleaseGroupLayer());
  EXPECT_EQ(Data(a).GetGroupLayer(), nullptr);
  EXPECT_EQ(Data(b).GetGroupLayer(), layer);
  EXPECT_EQ(layer->m_pGroup, &Data(b));
  // A group that holds a layer object keeps it; the offered one goes.
  Data(b).SetGroupLayer(new CGroupLayerData(&Data(b)));
  EXPECT_EQ(Data(b).GetGroupLayer(), layer);
  // Offering a group the object it already holds must change nothing. Treating it like any other
  // surplus offer would delete the layer still in use.
  Data(b).SetGroupLayer(layer);
  EXPECT_EQ(Data(b).GetGroupLayer(), layer);
  // Null is the one argument that does remove the layer object held.
  Data(b).SetGroupLayer(nullptr);
  EXPECT_EQ(Data(b).GetGroupLayer(), nullptr);
}

// --- Forwarding ---

// A layer object that writes down what reaches it.
std::vector<std::string>* g_pCalls = nullptr;

// Overrides the operations a group forwards and logs each with the name of its group and its
// arguments, so a test can compare both the order of arrival and the values passed. Nothing is
// carried out on real objects.
class RecordingLayer : public CGroupLayerData {
 public:
  explicit RecordingLayer(CGroupData* group) : CGroupLayerData(group) {}
  // Only the number is kept and no style is built, which lets any kind be passed to CreateLayer.
  void CreateMainStyle(int kind) override { m_nMainStyle = kind; }
  int DisplayAs(int code) override { return Note("DisplayAs " + std::to_string(code)), 0; }
  int SetFeatureProperty() override { return Note("SetFeatureProperty"), 0; }
  int SetAnnotationProperty() override { return Note("SetAnnotationProperty"), 0; }
  void SetFeatureAndAnnoProperty() override { Note("SetFeatureAndAnnoProperty"); }
  void SetProperty(const CString& name, const CFieldVariant& value) override {
    Note("SetProperty " + std::string(name) + "=" + std::to_string(value.ToInt()));
  }
  void SetClassifiaction(const CString& name, const CString& xml) override {
    Note("SetClassifiaction " + std::string(name) + " " + std::string(xml));
  }
  void SetClassificationMap(const CClassificationMap& map, int add) override {
    Note("SetClassificationMap " + std::to_string(map.GetCount()) + " " + std::to_string(add));
  }
  void SetDirtyFieldMap(const CFieldValueMap& values, int add) override {
    // The logged 1 tells that field 0x20016, the one the test puts in, was still in the map on
    // arrival.
    Note("SetDirtyFieldMap " + std::to_string(values.IsFieldExist(0x20016)) + " " + std::to_string(add));
  }
  // Answers from the name a test stores in this object and logs nothing, so the question can be
  // checked by its result alone.
  int IsAnyClassificationUseAttrField(const CString& name) const override { return std::string(name) == used ? 1 : 0; }

  std::string used;

 private:
  void Note(const std::string& what) {
    // Without a log the call is dropped. That matters for tests that use this class outside the
    // forwarding fixture, and for layers that live on until the tree goes, after the log has been
    // withdrawn.
    if (g_pCalls) g_pCalls->push_back(std::string(m_pGroup->GetName()) + ": " + what);
  }
};

// Has the form SetLayerMaker expects; the group that asked for the layer takes ownership of the
// new object.
CGroupLayerData* MakeRecordingLayer(CGroupData* group) { return new RecordingLayer(group); }

class ForwardingTest : public GroupLayerOpsTest {
 protected:
  ForwardingTest() {
    // Has to come after the base constructor, which installs the ordinary maker, and before the
    // CreateLayer calls below, or the groups would get layers that log nothing.
    CGroupData::SetLayerMaker(&MakeRecordingLayer);
    g_pCalls = &calls;
    // Top > (A*, Plain > (C*, Deep > D*), Own* > Hidden*, E*); * holds a
    // layer object.
    top = AddGroup("Top");
    a = AddGroup("A", top);
    plain = AddGroup("Plain", top);
    c = AddGroup("C", plain);
    deep = AddGroup("Deep", plain);
    d = AddGroup("D", deep);
    own = AddGroup("Own", top);
    hidden = AddGroup("Hidden", own);
    e = AddGroup("E", top);
    // A child that is no group stands among the groups, so the descent has to pass over it.
    tree.Add(&object, 1, 1, top);
    for (HTREEITEM node : {a, c, d, own, hidden, e}) Data(node).CreateLayer(1);
  }
  // The log is a member of this fixture and goes before the tree in the base does, so the pointer
  // is cleared first.
  ~ForwardingTest() override { g_pCalls = nullptr; }

  std::vector<std::string> calls;
  orvtest::TestMoveable object;
  HTREEITEM top = 0, a = 0, plain = 0, c = 0, deep = 0, d = 0, own = 0, hidden = 0, e = 0;
};

TEST_F(ForwardingTest, EachOperationGoesToTheOwnLayerElseToEveryChildGroupInOrder) {
  CFieldValueMap values(CFieldValueMap::kOpen);
  values.SetAt(0x20016, CFieldVariant::Int(255));
  CClassificationMap map;
  struct Operation {
    std::string name;
    std::function<void(CGroupData&)> call;
  };
  // Each name is also the exact text the recording layer logs, so it serves as the expected value.
  // For instance, "SetProperty Fill Color=7" started at Plain must give "C: SetProperty Fill
  // Color=7" and then the same for D. In the two map operations the first number comes from the
  // map's content and the second is the add argument.
  const Operation operations[] = {
      {"SetProperty Fill Color=7", [](CGroupData& g) { g.SetProperty("Fill Color", CFieldVariant::Int(7)); }},
      {"SetClassifiaction Fill Color <x/>", [](CGroupData& g) { g.SetClassifiaction("Fill Color", "<x/>"); }},
      {"DisplayAs 5", [](CGroupData& g) { g.DisplayAs(5); }},
      {"SetDirtyFieldMap 1 1", [&](CGroupData& g) { g.SetDirtyFieldMap(values, 1); }},
      {"SetClassificationMap 0 0", [&](CGroupData& g) { g.SetClassificationMap(map, 0); }},
      {"SetFeatureProperty", [](CGroupData& g) { g.SetFeatureProperty(); }},
      {"SetAnnotationProperty", [](CGroupData& g) { g.SetAnnotationProperty(); }},
      {"SetFeatureAndAnnoProperty", [](CGroupData& g) { g.SetFeatureAndAnnoProperty(); }},
  };
  struct Start {
    const char* what;
    HTREEITEM* node;
    std::vector<std::string> reached;
  };
  const Start starts[] = {
      // Depth first, in the children's order; a group with its own layer
      // object stops the descent (Hidden is never reached).
      {"a group without layer object", &top, {"A", "C", "D", "Own", "E"}},
      {"a nested plain group", &plain, {"C", "D"}},
      {"a group with its own layer object", &own, {"Own"}},
      {"a leaf layer", &d, {"D"}},
  };
  // Every operation is tried from every start, 8 times 4 combinations, so one that forwards
  // differently from the rest is caught. The log is cleared each time, since the comparison covers
  // the whole of it.
  for (const Operation& op : operations) {
    for (const Start& s : starts) {
      SCOPED_TRACE(op.name + " from " + s.what);
      calls.clear();
      op.call(Data(*s.node));
      std::vector<std::string> expected;
      for (const std::string& group : s.reached) expected.push_back(group + ": " + op.name);
      EXPECT_EQ(calls, expected);
    }
  }
  // A group with neither layer object nor child groups does nothing.
  const HTREEITEM empty = AddGroup("Empty");
  calls.clear();
  Data(empty).SetFeatureAndAnnoProperty();
  EXPECT_TRUE(calls.empty());
}

// --- Sub-layers ---

// An object that writes down the delete command instead of going.
class DeletableObject : public orvtest::TestMoveable {
 public:
  // The objects in these tests are fixture members and not heap objects, so they must not destroy
  // themselves on the command. Counting shows that the deletion reached the object, and that it
  // did so once.
  void OnCommand(unsigned command) override { deleted += command == CTreeData::kCmdDelete ? 1 : 0; }
  int deleted = 0;
};

// A feature layer whose layer objects stand in a feature and an annotation
// sub-layer, each holding an object.
class SubLayerTest : public GroupLayerOpsTest {
 protected:
  SubLayerTest() {
    root = AddGroup("Layer");
    feature = AddGroup("Feature", root);
    anno = AddGroup("Anno", root);
    MakeLayerGroup(root);
    // The root itself gets no layer object, which leaves room for one to be raised to it. The two
    // sub-layers are told apart by the annotation flag set below.
    featureLayer = Data(feature).CreateLayer(2);
    annoLayer = Data(anno).CreateLayer(0);
    annoLayer->m_bAnnotation = 1;
    tree.Add(&featureObject, 1, 1, feature);
    tree.Add(&annoObject, 1, 1, anno);
  }
  bool Exists(const char* path) { return tree.FindItem(CString(path)) != 0; }

  DeletableObject featureObject, annoObject;
  HTREEITEM root = 0, feature = 0, anno = 0;
  CGroupLayerData* featureLayer = nullptr;
  CGroupLayerData* annoLayer = nullptr;
};

TEST_F(SubLayerTest, DeleteAnnoRaisesTheFeatureLayerToTheRoot) {
  // Asked of the sibling on purpose: the group finds the annotation through their common root
  // layer, so any group of the layer can start the deletion.
  Data(feature).DeleteAnno();
  EXPECT_FALSE(Exists("Layer\\Anno"));
  EXPECT_TRUE(Exists("Layer\\Feature"));
  EXPECT_EQ(annoObject.deleted, 1);
  EXPECT_EQ(featureObject.deleted, 0);
  // The same object is moved, not copied: the root now owns it, its back pointer follows, and the
  // Feature group stays in the tree with its contents but without a layer object. From here on the
  // root answers as its own feature.
  EXPECT_EQ(Data(root).GetGroupLayer(), featureLayer);
  EXPECT_EQ(featureLayer->m_pGroup, &Data(root));
  EXPECT_EQ(Data(feature).GetGroupLayer(), nullptr);
  EXPECT_EQ(Data(root).GetFeature(), &Data(root));
  // Nothing more to delete.
  Data(root).DeleteAnno();
  EXPECT_TRUE(Exists("Layer\\Feature"));
  EXPECT_EQ(Data(root).GetGroupLayer(), featureLayer);
}

TEST_F(SubLayerTest, DeleteFeatureKeepsItsLayerObjectOnTheRootWhileAnnotationsStay) {
  Data(anno).DeleteFeature();
  EXPECT_FALSE(Exists("Layer\\Feature"));
  EXPECT_TRUE(Exists("Layer\\Anno"));
  EXPECT_EQ(featureObject.deleted, 1);
  EXPECT_EQ(annoObject.deleted, 0);
  // The object has to be moved to the root before its group is deleted, or it would be destroyed
  // along with the group and this pointer would dangle.
  EXPECT_EQ(Data(root).GetGroupLayer(), featureLayer);
  EXPECT_EQ(Data(anno).GetGroupLayer(), annoLayer);
  // The root layer is now the feature itself and is never deleted so.
  Data(root).DeleteFeature();
  EXPECT_TRUE(Exists("Layer"));
  EXPECT_TRUE(Exists("Layer\\Anno"));
}

TEST_F(SubLayerTest, DeleteFeatureWithoutAnnotationsTakesItsLayerObjectAlong) {
  const HTREEITEM other = AddGroup("Other");
  const HTREEITEM only = AddGroup("Only", other);
  MakeLayerGroup(other);
  Data(only).CreateLayer(1);
  Data(only).DeleteFeature();
  EXPECT_FALSE(Exists("Other\\Only"));
  EXPECT_TRUE(Exists("Other"));
  // With no annotation sub-layer left to serve, nothing is raised to the root, in contrast to the
  // test above.
  EXPECT_EQ(Data(other).GetGroupLayer(), nullptr);
}

TEST_F(SubLayerTest, DeleteFeatureNeverDeletesTheRootLayer) {
  Data(root).DeleteAnno();  // the feature's layer object is now the root's
  const HTREEITEM second = AddGroup("Second", root);
  Data(second).CreateLayer(1);
  EXPECT_EQ(Data(root).GetFeature(), &Data(root));
  // The feature is looked up from the root and is not simply the group asked. Here the lookup ends
  // at the root, so nothing is deleted and Second stays too, although it has a layer object of its
  // own.
  Data(second).DeleteFeature();
  EXPECT_TRUE(Exists("Layer"));
  EXPECT_TRUE(Exists("Layer\\Second"));
  EXPECT_EQ(Data(root).GetGroupLayer(), featureLayer);
}

TEST_F(SubLayerTest, ClassificationUseIsAskedOfTheFeatureAndTheAnnotationLayer) {
  // The fixture has already made its layers with the ordinary maker. Only layers made from here on
  // are recording ones, which the casts below depend on.
  CGroupData::SetLayerMaker(&MakeRecordingLayer);
  const HTREEITEM top = AddGroup("Top");
  const HTREEITEM f = AddGroup("F", top);
  const HTREEITEM n = AddGroup("N", top);
  const HTREEITEM other = AddGroup("Other", top);
  MakeLayerGroup(top);
  auto* featureUse = static_cast<RecordingLayer*>(Data(f).CreateLayer(1));
  auto* annoUse = static_cast<RecordingLayer*>(Data(n).CreateLayer(0));
  annoUse->m_bAnnotation = 1;
  auto* otherUse = static_cast<RecordingLayer*>(Data(other).CreateLayer(1));
  featureUse->used = "COLOR";
  annoUse->used = "LABEL";
  otherUse->used = "ELSE";  // not the feature: its first non-annotation sibling is
  struct Case {
    const char* name;
    int result;
  };
  // A yes from either the feature or the annotation layer is enough. ELSE gives 0 although a third
  // sub-layer uses it, because that one is neither of the two asked.
  for (const Case& k : {Case{"COLOR", 1}, Case{"LABEL", 1}, Case{"ELSE", 0}, Case{"NONE", 0}}) {
    SCOPED_TRACE(k.name);
    // The answer must not depend on where the question starts, whether at the root layer or in one
    // of its sub-layers.
    for (HTREEITEM from : {top, f, n}) EXPECT_EQ(Data(from).IsAnyClassificationUseAttrField(k.name), k.result);
  }
  // Outside any feature layer nothing is asked.
  EXPECT_EQ(Data(AddGroup("Plain")).IsAnyClassificationUseAttrField("COLOR"), 0);
}

// --- Viewpoint from the first object ---

TEST_F(GroupLayerOpsTest, InitLocationSeesTheFirstAttachableObjectFromItsRadius) {
  struct Case {
    const char* what;
    int heightType;
    int spotType;
    double aboveGround, absolute;
  };
  // The object carries both heights, 12 and 40, in both cases, and its height type decides which
  // one the viewpoint takes. An absolute height gives 0 and 40, one above the terrain gives 12 and
  // 0, so the unused field stays zero.
  for (const Case& c : {Case{"absolute height", CMoveable2::kHeightAbsolute, CSpot::kAbsolute, 0, 40},
                        Case{"above the terrain", CMoveable2::kHeightAboveTerrain, CSpot::kAboveGround, 12, 0}}) {
    SCOPED_TRACE(c.what);
    orvtest::TestAttachment object;
    object.m_dRadius = 300;
    object.m_dX = 1000;
    object.m_dY = 2000;
    object.m_dHeight = 12;
    object.m_dAbsHeight = 40;
    object.m_nHeightType = c.heightType;
    const HTREEITEM group = AddGroup("G");
    const HTREEITEM sub = AddGroup("Sub", group);
    // The object stands one level down, so the search has to go into child groups to find it.
    tree.Add(&object, 1, 1, sub);  // the first object depth first
    CSpot& spot = Data(group).GetOwnLocation().m_Spot;
    // A leftover yaw shows that the viewpoint is set as a whole: it must be back at 0 afterwards,
    // with the pitch at the fixed -50.
    spot.m_dYaw = 33;
    Data(group).InitLocation();
    // The radius becomes the viewing distance.
    EXPECT_EQ(spot.m_dDistance, 300);
    EXPECT_EQ(spot.m_dX, 1000);
    EXPECT_EQ(spot.m_dY, 2000);
    EXPECT_EQ(spot.m_nHeightType, c.spotType);
    EXPECT_EQ(spot.m_dHeightAboveGround, c.aboveGround);
    EXPECT_EQ(spot.m_dAbsoluteHeight, c.absolute);
    EXPECT_EQ(spot.m_dYaw, 0);
    EXPECT_EQ(spot.m_dPitch, -50.0);
    // A group with its own viewpoint keeps it.
    object.m_dRadius = 900;
    Data(group).InitLocation();
    EXPECT_EQ(spot.m_dDistance, 300);
    // The object is local to the loop body, so it leaves the tree before the group is deleted and
    // before it goes out of scope itself.
    tree.Remove(&object);
    tree.DeleteItem(group);
  }
}

}  // namespace
