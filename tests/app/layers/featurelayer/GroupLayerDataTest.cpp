// The feature layer: which objects it makes for its geometry kind and
// secondary id, heights from the template and the Z value, thin layers
// that reuse their template, the object kinds it selects and admits, and
// the refusal of layer descriptions it cannot read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/objects/labels/PictureLabel.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/tree/TreeItem.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "app/objects/fields/FieldVariant.h"
#include "app/primitives/reg/Circle.h"
#include "tests/app/layers/featurelayer/LayerFixture.h"

namespace {

using orvtest::LayerTest;

const double kSquare[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};

TEST_F(LayerTest, PolylineAndPolygonLayersMakeTheirShapesIntoTreeAndStore) {
  CGroupLayerData& polylines = MakeLayer(1);
  IArmyMan* made = polylines.CreatePolygon(3, kSquare, "<FieldsData><NAME>a</NAME></FieldsData>  ");
  auto* polyline = dynamic_cast<CPrimitive2Poly*>(made);
  ASSERT_NE(polyline, nullptr);
  EXPECT_EQ(polyline->m_bPolygon, 0);
  EXPECT_EQ(polyline->GetNumOfVertices(), 3);
  EXPECT_NE(polyline->GetObjectID(), static_cast<unsigned>(-1));
  EXPECT_EQ(std::string(polyline->GetClientData(CString())), "<FieldsData><NAME>a</NAME></FieldsData>");
  ASSERT_EQ(tree.added.size(), 1u);
  EXPECT_EQ(tree.added[0], polyline);
  EXPECT_EQ(polylines.CreatePoint(1, 2, 0, 0, 0, 0, ""), nullptr);  // not a point layer

  CGroupLayerData& polygons = MakeLayer(2);
  EXPECT_EQ(polygons.CreateSecondStyle(1), 1);
  auto* buildingTemplate = dynamic_cast<CPrimitive2Building*>(polygons.GetCurrentDummy());
  ASSERT_NE(buildingTemplate, nullptr);
  ASSERT_EQ(buildingTemplate->GetNumOfVertices(), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buildingTemplate->GetVretices()[i], 0.0) << i;
  EXPECT_EQ(polygons.GetDirtyFields().IsFieldExist(CGroupLayerData::kFieldElevation), 0);
  EXPECT_NE(dynamic_cast<CPrimitive2Building*>(polygons.CreatePolygon(4, kSquare, "")), nullptr);
  EXPECT_EQ(polygons.CreateSecondStyle(1), 0);  // the template exists
}

// A layer-wide altitude set on the polygon template does not follow into a
// new building template: the building's own height is its extrusion.
TEST_F(LayerTest, ANewBuildingTemplateDropsTheLayersAltitude) {
  CGroupLayerData& polygons = MakeLayer(2);
  polygons.SetProperty("Elevation", CFieldVariant::Int(120));
  ASSERT_EQ(polygons.GetDirtyFields().IsFieldExist(CGroupLayerData::kFieldElevation), 1);
  polygons.SetProperty("Fill Color", CFieldVariant::Unsigned(0x00FF00));
  ASSERT_EQ(polygons.CreateSecondStyle(1), 1);
  EXPECT_EQ(polygons.GetDirtyFields().IsFieldExist(CGroupLayerData::kFieldElevation), 0);
  EXPECT_EQ(polygons.GetDirtyFields().IsFieldExist(0x20016), 1) << "the other layer-wide values stay";
}

TEST_F(LayerTest, PointHeightIsTheTemplatesPlusZOnlyWithTheZFlag) {
  struct Case {
    const char* what;
    std::string keys;
    double height;
    double original;
  };
  const Case cases[] = {
      {"Z value used", "<UseZValue>1</UseZValue>", 15, 5},
      {"Z value ignored", "", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGroupLayerData& layer = MakeLayer(0, c.keys);
    ASSERT_EQ(layer.DisplayAs(5), 4);  // circles
    CMoveable2* dummy = layer.GetCurrentDummy();
    dummy->SetHeightType(CMoveable2::kHeightAboveTerrain, 0, 0);
    dummy->m_dHeight = 10;
    auto* circle = dynamic_cast<CPrimitive2Circle*>(layer.CreatePoint(100, 200, 5, 0, 0, 0, ""));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_dX, 100);
    EXPECT_EQ(circle->m_dY, 200);
    EXPECT_EQ(circle->GetHeightType(), CMoveable2::kHeightAboveTerrain);
    EXPECT_DOUBLE_EQ(circle->m_dHeight, c.height);
    EXPECT_DOUBLE_EQ(circle->m_dOriginalHeight, c.original);
  }
}

// An image label made by hand is new; the layer's template and features
// are the layer's, so they are not.
TEST_F(LayerTest, ImageLabelsOfALayerAreNotNewLabels) {
  EXPECT_EQ(CPictureLabel().m_bNewLabel, 1);
  CGroupLayerData& points = MakeLayer(0);
  ASSERT_EQ(points.CreateSecondStyle(1), 1);
  auto* pictureTemplate = dynamic_cast<CPictureLabel*>(points.GetCurrentDummy());
  ASSERT_NE(pictureTemplate, nullptr);
  EXPECT_EQ(pictureTemplate->m_bNewLabel, 0);
  auto* picture = dynamic_cast<CPictureLabel*>(points.CreatePoint(100, 200, 0, 0, 0, 0, ""));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_bNewLabel, 0);
}

TEST_F(LayerTest, DisplayAsSelectsListedKindsAndRefusesOthers) {
  CGroupLayerData& polygons = MakeLayer(2);
  EXPECT_EQ(polygons.DisplayAs(7), 1);
  EXPECT_NE(dynamic_cast<CPrimitive2Building*>(polygons.GetCurrentDummy()), nullptr);
  try {
    polygons.DisplayAs(18);
    ADD_FAILURE() << "a text label on a polygon layer was taken";
  } catch (const CString& text) {
    EXPECT_EQ(std::string(text), "Can not create ObjectType = 18 on Polygons");
  }
  EXPECT_EQ(polygons.GetSecondStyle(), 1);

  polygons.m_bAnnotation = 1;
  EXPECT_EQ(polygons.SetFeatureProperty(), 0);  // an annotation layer takes no feature properties
  EXPECT_EQ(polygons.DisplayAs(2), 0);
  EXPECT_EQ(polygons.GetSecondStyle(), 1);
}

TEST_F(LayerTest, CanInsertObjectFollowsGeometryAndAnnotation) {
  CPrimitive2Poly polyline(0, 0);
  CTextLabel2 plain(0);
  CTextLabel2 feature(0);
  feature.SetParam(CTreeData::kParamFeatureId, CString("17"));
  CGroupLayerData& points = MakeLayer(0);
  EXPECT_EQ(points.CanInsertObject(&polyline), 0);
  EXPECT_EQ(points.CanInsertObject(&feature), 1);
  EXPECT_EQ(points.CanInsertObject(&plain), 0);
  points.m_bAnnotation = 1;
  EXPECT_EQ(points.CanInsertObject(&plain), 1);
  EXPECT_EQ(points.CanInsertObject(&feature), 0);
  EXPECT_EQ(points.CanInsertObject(nullptr), 0);
  CGroupLayerData& lines = MakeLayer(1);
  EXPECT_EQ(lines.CanInsertObject(&polyline), 1);
  EXPECT_EQ(lines.CanInsertObject(&plain), 0);
}

TEST_F(LayerTest, ThinPointLayerBuildsEveryFeatureOnItsTemplate) {
  // Without an engine instance the template gives no light entry: each
  // feature is built on the template, which stays the layer's, outside the
  // tree and the store, and is cleared for the next feature.
  CGroupLayerData& layer = MakeLayer(0, "<ThinObjects>1</ThinObjects>");
  ASSERT_EQ(layer.CanCreateThinObject(), 1);
  CMoveable2* dummy = layer.GetCurrentDummy();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(layer.CreatePoint(i, i, 0, 0, 0, 0, "<FieldsData><N>1</N></FieldsData>"), nullptr) << i;
    EXPECT_EQ(layer.GetCurrentDummy(), dummy);
    EXPECT_EQ(dummy->m_dX, i);
  }
  EXPECT_EQ(dummy->GetObjectID(), static_cast<unsigned>(-1));
  EXPECT_TRUE(tree.added.empty());
  EXPECT_EQ(layer.CreateThinObject(nullptr), nullptr);
  // A layer whose current kind is not its first one is not thin.
  layer.DisplayAs(5);
  EXPECT_EQ(layer.CanCreateThinObject(), 0);
  EXPECT_NE(layer.CreatePoint(1, 1, 0, 0, 0, 0, ""), nullptr);
}

// A layer property description around the template element.
std::string PropInfo(const std::string& attributes, const std::string& element) {
  return "<layer_property><ObjListRepresentLayerProp " + attributes + ">" + element +
         "</ObjListRepresentLayerProp></layer_property>";
}

TEST_F(LayerTest, LoadRefusesDescriptionsOutsideTheirRangesBeforeChangingAnything) {
  struct Case {
    const char* what;
    std::string description;
    int kind;  // the geometry kind after a refusal: none
  };
  const Case cases[] = {
      {"MainStyle 5", PropInfo(R"(MainStyle="5" SecondStyle="0")", ""), -1},
      {"SecondStyle 99 on polylines", PropInfo(R"(MainStyle="1" SecondStyle="99")", ""), -1},
      {"template ID -1", PropInfo(R"(MainStyle="0" SecondStyle="0")", R"(<T ID="-1">1000 x</T>)"), -1},
      {"MainStyle not a number", PropInfo(R"(MainStyle="one" SecondStyle="0")", ""), -1},
      {"no description", "<other/>", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    group = std::make_unique<CGroupData>();
    group->SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
    group->SetClientData(CString(c.description.c_str()), CGroupLayerData::kLayerPropInfo, 0);
    CGroupLayerData* layer = group->CreateLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Load(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error loading layer: ", 0), 0u) << boxes[0];
    EXPECT_EQ(layer->GetLayerType(), c.kind);
    EXPECT_TRUE(layer->m_Templates.empty());
    EXPECT_EQ(layer->m_bLoading, 0);
  }
}

TEST_F(LayerTest, LoadStopsAtATemplateRecordBelowVersion1000) {
  group = std::make_unique<CGroupData>();
  group->SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
  group->SetClientData(CString(PropInfo(R"(MainStyle="2" SecondStyle="0")", R"(<T ID="1">999 1 2 3</T>)").c_str()),
                       CGroupLayerData::kLayerPropInfo, 0);
  CGroupLayerData* layer = group->CreateLayer();
  EXPECT_EQ(layer->Load(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Error in Loading: Fly file Version incorrect");
  EXPECT_EQ(layer->GetLayerType(), 2);
  EXPECT_NE(dynamic_cast<CPrimitive2Building*>(layer->GetCurrentDummy()), nullptr);
  EXPECT_EQ(layer->m_bLoading, 0);
}

TEST_F(LayerTest, LoadReportsATemplateRecordItCannotReadAndGoesOn) {
  group = std::make_unique<CGroupData>();
  group->SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
  // A 3D model template whose record ends before its position.
  group->SetClientData(
      CString(PropInfo(R"(MainStyle="0" SecondStyle="4")", R"(<T ID="14">1000 6 0.000000 0 255 1.000000</T>)").c_str()),
      CGroupLayerData::kLayerPropInfo, 0);
  CGroupLayerData* layer = group->CreateLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Load(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Error loading layer: ", 0), 0u) << boxes[0];
  EXPECT_EQ(layer->GetLayerType(), 0);
  EXPECT_NE(layer->GetCurrentDummy(), nullptr);
  EXPECT_EQ(layer->m_bLoading, 0);
}

// A template record's stream code has four digits, or five above 9999;
// the code is blanked whole, so the record reads the same either way.
TEST_F(LayerTest, ATemplateRecordReadsTheSameAfterAFourOrFiveDigitCode) {
  CGroupLayerData& written = MakeLayer(1);
  const std::string original(written.GetCurrentDummy()->GetStringToSave());
  std::string record;  // as XML text
  for (char c : original) {
    if (c == '<')
      record += "&lt;";
    else if (c == '>')
      record += "&gt;";
    else if (c == '&')
      record += "&amp;";
    else
      record += c;
  }
  ASSERT_FALSE(record.empty());
  std::vector<std::string> read;
  for (const char* code : {"1000 ", "10000 ", "12345 "}) {
    SCOPED_TRACE(code);
    boxes.clear();
    CGroupData other;
    other.SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
    other.SetClientData(
        CString(PropInfo(R"(MainStyle="1" SecondStyle="0")", std::string("<T ID=\"0\">") + code + record + "</T>").c_str()),
        CGroupLayerData::kLayerPropInfo, 0);
    CGroupLayerData* layer = other.CreateLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Load(), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_NE(layer->GetCurrentDummy(), nullptr);
    read.push_back(std::string(layer->GetCurrentDummy()->GetStringToSave()));
  }
  EXPECT_EQ(read[0], original);
  EXPECT_EQ(read[1], original);
  EXPECT_EQ(read[2], original);
}

TEST_F(LayerTest, LoadReadsBackTheDescriptionCreateMainStyleWrites) {
  CGroupLayerData& written = MakeLayer(1);
  const CString description = group->GetClientData(0, CGroupLayerData::kLayerPropInfo);
  EXPECT_NE(description.Find("MainStyle=\"1\""), -1) << description;
  CGroupData other;
  other.SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
  other.SetClientData(description, CGroupLayerData::kLayerPropInfo, 0);
  CGroupLayerData* layer = other.CreateLayer();
  EXPECT_EQ(layer->Load(), 1);
  EXPECT_EQ(layer->GetLayerType(), written.GetLayerType());
  EXPECT_NE(dynamic_cast<CPrimitive2Poly*>(layer->GetCurrentDummy()), nullptr);
  EXPECT_TRUE(boxes.empty());
}

// A layer read outside a project load is locked against edits (its state
// value of 1 cleared with it); one read while a project loads keeps the
// node as the project gives it.
TEST_F(LayerTest, LoadLocksTheLayersNodeOnlyOutsideAProjectLoad) {
  const struct {
    const char* what;
    bool loading;
    int locked;
    int state;
  } cases[] = {{"outside a load", false, 1, 0}, {"during a load", true, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTreeItem item(nullptr);
    item.m_nStateValue = 1;
    CGroupData layerGroup;
    layerGroup.SetParentItem(&item);
    layerGroup.SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
    layerGroup.SetClientData(CString(PropInfo(R"(MainStyle="1" SecondStyle="0")", "").c_str()),
                             CGroupLayerData::kLayerPropInfo, 0);
    app.loading = c.loading;
    CGroupLayerData* layer = layerGroup.CreateLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Load(), 1);
    app.loading = false;
    EXPECT_EQ(item.m_bLocked, c.locked);
    EXPECT_EQ(item.m_nStateValue, c.state);
  }
}

}  // namespace
