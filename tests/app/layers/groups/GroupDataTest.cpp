// Group data on its own: client data with and without a layer description
// and the flags it sets, the icon, the visibility range and the group part
// of a tree-section line.
#include <gtest/gtest.h>

#include <string>

#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/GroupLayerData.h"
#include "app/layers/groups/LayerXML.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/support/ParamName.h"
#include "wximpl/xml/XMLNode.h"

namespace {

// The plug type must be one that FindClsid knows, because its result is dereferenced unchecked.
// The text is copied into the returned string before the local buffer goes out of scope.
std::string ClsidOf(const char* plugType) {
  char text[40];
  return HeaderGuidToString(*CLayerXML::FindClsid(plugType), text);
}

// A layer description of a shape layer with the given further PlugData keys
// and text after the PlugData element.
std::string ShapeLayer(const std::string& keys, const std::string& after = "") {
  // Further keys land inside PlugData, while the trailing text becomes a sibling element. The
  // style cases rely on this, since StyleData has to stand beside PlugData and not within it.
  return "<PlugData><PlugType>shape</PlugType><CLSID>" + ClsidOf("shape") + "</CLSID>" + keys + "</PlugData>" +
         after;
}

struct FlagsCase {
  const char* what;
  std::string text;
  const char* ns;
  int groupFlags;
  int layerFlags;
  bool underLayerBaseInfo;  // where the text is kept
};

class GroupDataFlags : public testing::TestWithParam<FlagsCase> {};

// The item is declared before the group, so it outlives the group that refers to it. Each text
// must be found under exactly one of the two namespaces: a recognised description moves to
// LayerBaseInfo even when it was given without a namespace, and anything else stays under the
// empty one.
TEST_P(GroupDataFlags, FollowTheLayerDescription) {
  const FlagsCase& c = GetParam();
  CTreeItem item(nullptr);
  CGroupData group;
  group.SetParentItem(&item);
  group.SetClientData(CString(c.text.c_str()), CString(c.ns), 0);
  EXPECT_EQ(group.GetGroupFlags(), c.groupFlags);
  EXPECT_EQ(group.GetLayerFlags(), c.layerFlags);
  const CString kept = group.GetClientData(0, c.underLayerBaseInfo ? "LayerBaseInfo" : "");
  EXPECT_STREQ(kept, c.text.c_str());
  EXPECT_STREQ(group.GetClientData(0, c.underLayerBaseInfo ? "" : "LayerBaseInfo"), "");
}

// The group flags add up bit by bit: 1 for a recognised description, 2 for a streamed layer, 4 for
// SaveItems 0, 8 for a FieldsSize and 16 for an applied style. So items not saved plus fields give
// 1 + 4 + 8 = 13, and a style on top gives 29, which is 0x1D. Among the layer flags, ThinObjects
// adds 2 to the given 4, hence 6. The unclosed case keeps 60 characters, of which 43 are markup
// and plug type, so the cut falls inside the identifier. The case titles become test names and
// must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupDataFlags,
    testing::Values(
        FlagsCase{"layer flags and thin objects", ShapeLayer("<LayerFlags>4</LayerFlags><ThinObjects>1</ThinObjects>"), "",
                  1, 6, true},
        FlagsCase{"items not saved and sized fields",
                  ShapeLayer("<LayerFlags>4</LayerFlags><ThinObjects>1</ThinObjects><SaveItems>0</SaveItems>"
                             "<FieldsSize>12</FieldsSize>"),
                  "", 13, 6, true},
        FlagsCase{"a style applied", ShapeLayer("<SaveItems>0</SaveItems><FieldsSize>12</FieldsSize>",
                                                "<StyleData><LastApplied>x</LastApplied></StyleData>"),
                  "", 0x1D, 0, true},
        FlagsCase{"a style without fields counts nothing",
                  ShapeLayer("", "<StyleData><LastApplied>x</LastApplied></StyleData>"), "", 1, 0, true},
        FlagsCase{"saved items", ShapeLayer("<SaveItems>1</SaveItems>"), "", 1, 0, true},
        FlagsCase{"streamed", ShapeLayer("<StreamedLayer>1</StreamedLayer>"), "", 3, 0, true},
        FlagsCase{"the other layer flags",
                  ShapeLayer("<UseZValue>1</UseZValue><DynamicAnnotationPlacement>2</DynamicAnnotationPlacement>"
                             "<MinimizeTextDuplications>1</MinimizeTextDuplications>"),
                  "", 1, 13, true},
        FlagsCase{"an unknown identifier stays plain client data",
                  "<PlugData><CLSID>01234567-89ab-cdef-0123-456789abcdef</CLSID></PlugData>", "", 0, 0, false},
        FlagsCase{"a plug type without identifier", "<PlugData><PlugType>shape</PlugType></PlugData>", "", 0, 0,
                  false},
        FlagsCase{"an unclosed description", ShapeLayer("").substr(0, 60), "", 0, 0, false},
        FlagsCase{"text that is not XML", "ordinary client data", "", 0, 0, false},
        FlagsCase{"a description given under its namespace", ShapeLayer("<LayerFlags>8</LayerFlags>"),
                  "LayerBaseInfo", 1, 8, true},
        FlagsCase{"a description with leading blanks is not one", "  " + ShapeLayer(""), "", 0, 0, false},
        FlagsCase{"a description after another element is not one", "<Note/>" + ShapeLayer(""), "", 0, 0, false},
        FlagsCase{"a description inside another element is not one", "<Outer>" + ShapeLayer("") + "</Outer>", "", 0,
                  0, false}),
    [](const testing::TestParamInfo<FlagsCase>& info) { return orvtest::ParamName(info.param.what); });

TEST(GroupData, FlagsFallBackWhenTheDescriptionGoesAndNoFlagsLeavesThem) {
  CTreeItem item(nullptr);
  CGroupData group;
  group.SetParentItem(&item);
  group.SetClientData(CString(ShapeLayer("<FieldsSize>3</FieldsSize>").c_str()), CString(), 0);
  // 1 for the description plus 8 for the field size.
  ASSERT_EQ(group.GetGroupFlags(), 9);
  EXPECT_EQ(group.GetPlugType(), 1);
  // Other namespaces keep the description and its flags.
  group.SetClientData(CString("<a/>"), CString("LayerPropInfo"), 0);
  EXPECT_EQ(group.GetGroupFlags(), 9);
  // With no-flags the flags stay though the description goes.
  group.SetClientData(CString(), CString("LayerBaseInfo"), 1);
  // A third argument of 1 suppresses the recalculation, so the flags are stale here until the next
  // call that passes 0.
  EXPECT_EQ(group.GetGroupFlags(), 9);
  // This call passes 0, so the flags are worked out again from text that is no description and
  // fall to 0. Only the layer state is reset: the LayerPropInfo entry stored earlier has to
  // survive.
  group.SetClientData(CString("plain"), CString(), 0);
  EXPECT_EQ(group.GetGroupFlags(), 0);
  EXPECT_FALSE(group.IsLayer());
  EXPECT_STREQ(group.GetClientData(0, "LayerPropInfo"), "<a/>");
  EXPECT_STREQ(group.GetClientData(0, ""), "plain");
}

TEST(GroupData, DescriptionIsParsedAgainWhenEmpty) {
  CGroupData group;
  group.SetClientData(CString(ShapeLayer("<LayerName>Roads</LayerName>").c_str()), CString(), 0);
  char* name = nullptr;
  ASSERT_TRUE(group.GetLayerBaseInfoXML().m_pRoot->GetKey("PlugData\\LayerName", &name));
  EXPECT_STREQ(name, "Roads");
  // Emptying the parsed description leaves the client data alone, so the next request has to
  // rebuild the XML from the stored text. The root is fetched anew afterwards rather than kept
  // across this call.
  group.SetLayerBaseInfo(CString());
  ASSERT_TRUE(group.GetLayerBaseInfoXML().m_pRoot->GetKey("PlugData\\LayerName", &name));
  EXPECT_STREQ(name, "Roads");
  CLayerXML view(&group);
  EXPECT_EQ(view.GetLayerName(), CString("Roads"));
}

TEST(GroupData, LockedIconAndVisibility) {
  CTreeItem item(nullptr);
  CGroupData group;
  group.SetParentItem(&item);
  EXPECT_EQ(group.IsLocked(), 0);
  // The group keeps no lock of its own here: locking the item is enough to change its answer.
  item.SetLocked(1);
  EXPECT_EQ(group.IsLocked(), 1);
  group.SetLockedGroupIconIndex(8);
  // The getter answers with an offset of 11 on the stored index, so 8 reads as 19. The largest int
  // plus 11 has to wrap round to -2147483638 instead of being signed overflow, which C++ leaves
  // undefined.
  EXPECT_EQ(group.GetLockedGroupIconIndex(), 19);
  group.SetLockedGroupIconIndex(2147483647);  // from a project file: no overflow
  EXPECT_EQ(group.GetLockedGroupIconIndex(), -2147483638);

  group.SetVisibilityConditions(100, 200);
  // A minimum of -1 means leave the present one, so 100 stays while the maximum moves to 500.
  // Other negative values are real limits, as -0.5 shows below.
  group.SetVisibilityConditions(-1, 500);
  EXPECT_EQ(group.GetMinVisibility(), 100);
  EXPECT_EQ(group.GetMaxVisibility(), 500);
  group.SetVisibilityConditions(-0.5, 600);
  EXPECT_EQ(group.GetMinVisibility(), -0.5);
}

TEST(GroupData, WithoutTreeAGroupHasNoRelativesAndDoesNotFly) {
  CTreeItem item(nullptr);
  CGroupData group;
  group.SetParentItem(&item);
  // The lock and the distance give the group something to fly to, so the 0 from FlyToGroup comes
  // from the item standing in no tree.
  item.SetLocked(1);
  group.GetOwnLocation().m_Spot.m_dDistance = 100;
  EXPECT_EQ(group.FlyToGroup(), 0);
  EXPECT_EQ(group.GetParentGroup(), nullptr);
  EXPECT_EQ(group.GetChildrenCount(), 0);
  EXPECT_EQ(group.GetLayerType(), -1);
  EXPECT_EQ(group.GetRootLayer(), nullptr);
  EXPECT_EQ(group.GetFeature(), nullptr);
  EXPECT_EQ(group.GetAnno(), nullptr);
}

TEST(GroupData, RootLayerAndBoundingBox) {
  CGroupData group;
  EXPECT_EQ(group.GetLayerBoundingBox().maxX, 0.0);
  group.SetClientData(
      CString(ShapeLayer("<UserBoundingBox><MinX>1</MinX><MaxX>4</MaxX></UserBoundingBox>").c_str()), CString(), 0);
  // The group has neither item nor tree, yet its own description is enough to make it its own root
  // layer.
  ASSERT_EQ(group.GetRootLayer(), &group);
  EXPECT_EQ(group.GetLayerBoundingBox().maxX, 4.0);
  EXPECT_EQ(&group.GetLoaction(), &group.GetOwnLocation());
  // A layer object of its own makes the group its own feature sub-layer.
  CGroupLayerData::Install();
  ASSERT_NE(group.CreateLayer(2), nullptr);
  EXPECT_EQ(group.CreateLayer(), group.GetGroupLayer());  // the first one stays
  EXPECT_EQ(group.GetLayerType(), 2);
  // The layer object is no annotation layer, so the group answers as the feature while GetAnno
  // finds nothing.
  EXPECT_EQ(group.GetFeature(), &group);
  EXPECT_EQ(group.GetAnno(), nullptr);
}

TEST(GroupData, StringToSaveWritesTheGroupPart) {
  CTreeItem item(nullptr);
  item.SetLocked(1);
  item.m_nColor = 0x00FF00;
  CGroupData group;
  group.SetParentItem(&item);
  CLocationData& location = group.GetOwnLocation();
  location.m_nAction = CLocationData::kActionJump;
  location.m_Spot.m_dX = 10;
  location.m_Spot.m_dY = 20;
  location.m_Spot.m_dDistance = 500;
  location.m_Spot.m_dYaw = 45;
  location.m_Spot.m_dPitch = -30;
  location.m_Spot.m_nHeightType = 3;
  location.m_Spot.m_dAbsoluteHeight = 250;
  group.SetLockedGroupIconIndex(3);
  group.SetSortMode(2);
  group.SetVisibilityConditions(5, 900);
  // The colour 0x00FF00 is written in decimal as 65280. The icon is saved as the 3 that was set,
  // without the offset the getter adds, so a saved line can be read back without the index
  // growing. The absolute height 250 follows the icon in the third part, apart from the rest of
  // the viewpoint.
  EXPECT_STREQ(group.GetStringToSave(),
               " (Grp) 1 65280 (ACTION) 14 -1 (Grp2) 10.000000 20.000000 0.000000 500.000000 45.000000 -30.000000 3"
               " (Grp3) 3 250.000000 (Grp4) 2 (Vis) 5.000000 900.000000");
}

}  // namespace
