// The feature layer's property values: layer-wide values that reach the
// template and every new object, attribute references that become
// classifications computing a value per object, the altitude method's
// choices, the visibility conditions, and what is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/objects/fields/MapField.h"
#include "app/layers/featurelayer/LayerProp.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "app/primitives/reg/Circle.h"
#include "tests/app/layers/featurelayer/LayerFixture.h"
#include "tests/support/classxml/ExpatClassXml.h"

namespace {

constexpr unsigned kFillColor = 0x20016;

class LayerValuesTest : public orvtest::LayerTest {
 protected:
  void SetUp() override {
    orvtest::LayerTest::SetUp();
    BindShapeFieldSetters();
  }
  // A circle layer.
  CGroupLayerData& Circles() {
    CGroupLayerData& layer = MakeLayer(0);
    layer.DisplayAs(5);
    return layer;
  }
  CPrimitive2Circle* Point(CGroupLayerData& layer, const std::string& attributes = "") {
    return dynamic_cast<CPrimitive2Circle*>(layer.CreatePoint(1, 2, 0, 0, 0, 0, CString(attributes.c_str())));
  }
  static std::string ColorAttribute(unsigned colour) {
    return "<FieldsData><COLOR t=\"1\">" + std::to_string(colour) + "</COLOR></FieldsData>";
  }
};

TEST_F(LayerValuesTest, LayerWideFillColourReachesTemplateAndEveryNewObject) {
  CGroupLayerData& layer = Circles();
  layer.SetProperty("Fill Color", CFieldVariant::Unsigned(0x0000FF));
  EXPECT_EQ(layer.GetDirtyFields().IsFieldExist(kFillColor), 1);
  EXPECT_EQ(static_cast<CPrimitive2Circle*>(layer.GetCurrentDummy())->m_FillColor, 0x0000FFu);
  for (int i = 0; i < 2; ++i) {
    CPrimitive2Circle* circle = Point(layer);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_FillColor, 0x0000FFu) << i;
  }
  EXPECT_EQ(layer.GetPropertyValue(kFillColor).ToULong(), 0x0000FFul);
}

// A circle template that its defaults complete: it cannot be saved until
// they have given it its fill colour.
class IncompleteCircleTemplate : public CLayerProp<CPrimitive2Circle> {
 public:
  explicit IncompleteCircleTemplate(CGroupLayerData* layer) : CLayerProp<CPrimitive2Circle>(layer) {}
  int CanSave() override { return completed; }
  void DefaultInitialize() override {
    m_FillColor = 0x00FF00;
    completed = 1;
  }
  int completed = 0;
};

// Completing the template before the first feature adds the fields its
// defaults changed to the layer's values, so every feature takes them.
TEST_F(LayerValuesTest, TheFieldsTheTemplatesDefaultsChangeBecomeLayerValues) {
  CGroupLayerData& layer = Circles();
  layer.m_Templates[layer.m_nSecondStyle] = std::make_unique<IncompleteCircleTemplate>(&layer);
  EXPECT_EQ(layer.GetDirtyFields().IsFieldExist(kFillColor), 0);
  CPrimitive2Circle* circle = Point(layer);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(static_cast<IncompleteCircleTemplate*>(layer.GetCurrentDummy())->completed, 1);
  EXPECT_EQ(layer.GetDirtyFields().IsFieldExist(kFillColor), 1);
  EXPECT_EQ(circle->m_FillColor, 0x00FF00u);
}

TEST_F(LayerValuesTest, AltitudeMethodChoiceOneIsStoredAsAbsoluteAndAnsweredAsOne) {
  CGroupLayerData& layer = Circles();
  layer.SetProperty("HeightStyle", CFieldVariant::Int(1));
  const OldAndNewVar* stored = layer.GetDirtyFields().Lookup(CGroupLayerData::kFieldHeightStyle);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->m_NewValue.ToInt(), 3);
  EXPECT_EQ(layer.GetCurrentDummy()->GetHeightType(), CMoveable2::kHeightAbsolute);
  EXPECT_EQ(layer.GetPropertyValue(CGroupLayerData::kFieldHeightStyle).ToInt(), 1);
  CPrimitive2Circle* circle = Point(layer);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->GetHeightType(), CMoveable2::kHeightAbsolute);
  // The choice given as a text is the same choice.
  layer.SetProperty("HeightStyle", CFieldVariant::Int(0));
  ASSERT_EQ(layer.GetCurrentDummy()->GetHeightType(), CMoveable2::kHeightAboveTerrain);
  layer.SetProperty("HeightStyle", CFieldVariant::Text("1"));
  EXPECT_EQ(layer.GetDirtyFields().Lookup(CGroupLayerData::kFieldHeightStyle)->m_NewValue.ToInt(), 3);
  EXPECT_EQ(layer.GetCurrentDummy()->GetHeightType(), CMoveable2::kHeightAbsolute);
}

TEST_F(LayerValuesTest, AttributeReferenceClassifiesEachObjectUntilAPlainValueReplacesIt) {
  CGroupLayerData& layer = Circles();
  layer.SetProperty("Fill Color", CFieldVariant::Text("[COLOR]"));
  ASSERT_NE(layer.GetClassifications().GetClassification(kFillColor), nullptr);
  EXPECT_EQ(layer.IsAnyClassificationUseAttrField("COLOR"), 1);
  const unsigned colours[] = {0x0000FF, 0xFF0000};
  for (unsigned colour : colours) {
    CPrimitive2Circle* circle = Point(layer, ColorAttribute(colour));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_FillColor, colour);
  }
  layer.SetProperty("Fill Color", CFieldVariant::Unsigned(0x00FF00));
  EXPECT_EQ(layer.GetClassifications().GetClassification(kFillColor), nullptr);
  CPrimitive2Circle* plain = Point(layer, ColorAttribute(0x0000FF));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->m_FillColor, 0x00FF00u);
}

TEST_F(LayerValuesTest, VisibilityConditionsSetTheMinimumOnlyWhenGiven) {
  struct Case {
    double minimum;
    bool minimumSet;
  };
  for (const Case& c : {Case{-1, false}, Case{0, true}}) {
    SCOPED_TRACE(c.minimum);
    CGroupLayerData& layer = Circles();
    layer.GetCurrentDummy()->m_dMinVisDist = 7;
    layer.SetVisibilityConditions(c.minimum, 1000);
    EXPECT_DOUBLE_EQ(layer.GetCurrentDummy()->m_dMaxVisDist, 1500);
    const CFieldValueMap& dirty = layer.GetDirtyFields();
    EXPECT_EQ(dirty.IsFieldExist(CGroupLayerData::kFieldMaxVisibility), 1);
    EXPECT_EQ(dirty.IsFieldExist(CGroupLayerData::kFieldMinVisibility), c.minimumSet ? 1 : 0);
    EXPECT_EQ(dirty.IsFieldExist(CGroupLayerData::kFieldMinViewingHeight), c.minimumSet ? 1 : 0);
    EXPECT_DOUBLE_EQ(layer.GetCurrentDummy()->m_dMinVisDist, c.minimumSet ? 0 : 7);
  }
}

TEST_F(LayerValuesTest, RefusedPropertiesChangeNothing) {
  CGroupLayerData& layer = Circles();
  // An unknown name is refused with the registry's text.
  try {
    layer.SetProperty("No Such Property", CFieldVariant::Int(1));
    ADD_FAILURE() << "an unknown property was taken";
  } catch (const char* text) {
    EXPECT_STREQ(text, CMapField::kNotFound);
  }
  // An annotation layer after SetFeatureProperty takes no properties.
  layer.m_bAnnotation = 1;
  EXPECT_EQ(layer.SetFeatureProperty(), 0);
  layer.SetProperty("Fill Color", CFieldVariant::Unsigned(0x0000FF));
  layer.SetProperty("Fill Color", CFieldVariant::Text("[COLOR]"));
  EXPECT_EQ(layer.GetDirtyFields().IsFieldExist(kFillColor), 0);
  EXPECT_EQ(layer.GetClassifications().GetCount(), 0);
}

TEST_F(LayerValuesTest, DirtyFieldsMoveToTheSameNamedExposedFieldOrAreDropped) {
  CGroupLayerData& layer = Circles();
  CFieldValueMap values(CFieldValueMap::kOpen);
  values.SetAt(0x20002, CFieldVariant::Int(2));  // the building's altitude method
  values.SetAt(0x2002D, CFieldVariant::Int(1));  // a face fill type: no circle field has its name
  layer.SetDirtyFieldMap(values, 1);
  const CFieldValueMap& dirty = layer.GetDirtyFields();
  EXPECT_EQ(dirty.IsFieldExist(0x2002D), 0);
  EXPECT_EQ(dirty.IsFieldExist(0x20002), 0);
  ASSERT_EQ(dirty.IsFieldExist(CGroupLayerData::kFieldHeightStyle), 1);
  EXPECT_EQ(layer.GetCurrentDummy()->GetHeightType(), CMoveable2::kHeightOnTerrain);

  // The moved values replace those the exposed field brought itself.
  CFieldValueMap both(CFieldValueMap::kOpen);
  both.SetAt(CGroupLayerData::kFieldHeightStyle, CFieldVariant::Int(0));
  both.SetAt(0x20002, CFieldVariant::Int(3));
  layer.SetDirtyFieldMap(both, 0);
  ASSERT_NE(dirty.Lookup(CGroupLayerData::kFieldHeightStyle), nullptr);
  EXPECT_EQ(dirty.Lookup(CGroupLayerData::kFieldHeightStyle)->m_NewValue, CFieldVariant::Int(3));
  EXPECT_EQ(dirty.IsFieldExist(0x20002), 0);
  EXPECT_EQ(layer.GetCurrentDummy()->GetHeightType(), CMoveable2::kHeightAbsolute);
}

// A field with one value per face (a building's selected face) reaches a
// new building face by face: the roof takes the layer's value and the
// sides take the template's side values, which the template reports with
// its side selected.
TEST_F(LayerValuesTest, FaceFieldsReachEveryFaceOfANewBuilding) {
  constexpr unsigned kSelectedFace = 0x2002C, kFaceColor = 0x2002E;
  constexpr COLORREF kRoof = 0x0000C0, kSides = 0x00C000;
  const double square[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  CGroupLayerData& layer = MakeLayer(2);
  ASSERT_EQ(layer.DisplayAs(7), 1);
  auto* building = dynamic_cast<CPrimitive2Building*>(layer.GetCurrentDummy());
  ASSERT_NE(building, nullptr);
  CFieldValueMap values(CFieldValueMap::kOpen);
  values.SetAt(kSelectedFace, CFieldVariant::Int(0));
  values.SetAt(kFaceColor, CFieldVariant::Unsigned(kRoof));
  layer.SetDirtyFieldMap(values, 1);
  building->SetSideColor(kSides, 0);
  ASSERT_EQ(building->GetRoofColor(), kRoof);

  auto* made = dynamic_cast<CPrimitive2Building*>(layer.CreatePolygon(4, square, ""));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRoofColor(), kRoof);
  EXPECT_EQ(made->GetSideColor(), kSides);
  EXPECT_EQ(made->m_nSelectedFace, 0) << "the object ends on the layer's selected face";
  EXPECT_EQ(building->m_nSelectedFace, 0) << "the template ends on its own selected face";
  EXPECT_EQ(building->GetSideColor(), kSides);
}

// The layer's classifications are written for the fields its template
// exposes: a classification of a field that a circle does not have (a
// building's face colour) stays out of the written list, also after the
// map was replaced by another.
TEST_F(LayerValuesTest, WrittenClassificationsAreThoseOfFieldsTheTemplateExposes) {
  orvtest::ScopedExpatClassXml documents;
  constexpr unsigned kFaceColor = 0x2002E;
  CGroupLayerData& layer = Circles();
  layer.SetProperty("Fill Color", CFieldVariant::Text("[COLOR]"));
  const CString xml = layer.GetPropertyValue(kFillColor).ToString();
  ASSERT_NE(xml.Find("<Classification"), -1);
  layer.SetClassification(kFaceColor, CClassificationMap::CreateClassification(kFaceColor, xml).release());
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "after the map was replaced" : "the layer's own map");
    if (replaced) {
      CClassificationMap copy;
      copy = layer.GetClassifications();
      layer.SetClassificationMap(copy, 0);
    }
    std::unique_ptr<CClassXmlDocument> document = orvtest::MakeExpatClassXmlDocument();
    CClassXmlNode* holder = document->CreateElement("Holder");
    ASSERT_NE(holder, nullptr);
    layer.GetClassifications().Save(*holder, *document);
    const std::string written = static_cast<const char*>(holder->GetXml());
    EXPECT_NE(written.find("PropFieldId=\"" + std::to_string(kFillColor) + "\""), std::string::npos) << written;
    EXPECT_EQ(written.find("PropFieldId=\"" + std::to_string(kFaceColor) + "\""), std::string::npos) << written;
  }
}

TEST_F(LayerValuesTest, LoadGivesTheTemplateItsRecordDirtyFieldsAndClassifications) {
  orvtest::ScopedExpatClassXml documents;
  // A layer whose template is blue and whose fill colour is classified.
  CGroupLayerData& source = Circles();
  source.SetProperty("Fill Color", CFieldVariant::Unsigned(0xFF0000));
  // The template's object record, escaped as XML text.
  CString record = CString("1000 ") + source.GetCurrentDummy()->GetStringToSave();
  record.Replace("<", "&lt;");
  record.Replace(">", "&gt;");
  source.SetProperty("Fill Color", CFieldVariant::Text("[COLOR]"));
  EXPECT_NE(source.GetPropertyValue(kFillColor).ToString().Find("<Classification"), -1);
  // The layer's classifications as its description keeps them.
  std::unique_ptr<CClassXmlDocument> document = orvtest::MakeExpatClassXmlDocument();
  CClassXmlNode* holder = document->CreateElement("Holder");
  ASSERT_NE(holder, nullptr);
  source.GetClassifications().Save(*holder, *document);
  std::string classifications = static_cast<const char*>(holder->GetXml());
  classifications = classifications.substr(8, classifications.size() - 8 - 9);  // without <Holder> and </Holder>
  ASSERT_EQ(classifications.rfind("<ClassificationsList>", 0), 0u) << classifications;

  const std::string description =
      R"(<layer_property><ObjListRepresentLayerProp MainStyle="0" SecondStyle="4"><Template ID="4">)" +
      std::string(record) + "<DirtyFieldIDs><F>" + std::to_string(kFillColor) +
      "</F></DirtyFieldIDs>" + classifications + "</Template></ObjListRepresentLayerProp></layer_property>";
  group = std::make_unique<CGroupData>();
  group->SetClientData(CString(orvtest::ShapeLayerDescription("").c_str()), CGroupData::kLayerBaseInfo, 0);
  group->SetClientData(CString(description.c_str()), CGroupLayerData::kLayerPropInfo, 0);
  CGroupLayerData* layer = group->CreateLayer();
  boxes.clear();  // what the engine said of the source layer's first template
  EXPECT_EQ(layer->Load(), 1) << description;
  for (const std::string& box : boxes) ADD_FAILURE() << "box: [" << box << "]";
  auto* dummy = dynamic_cast<CPrimitive2Circle*>(layer->GetCurrentDummy());
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(dummy->m_FillColor, 0xFF0000u);
  const OldAndNewVar* dirty = layer->GetDirtyFields().Lookup(kFillColor);
  ASSERT_NE(dirty, nullptr);
  EXPECT_EQ(dirty->m_NewValue.ToULong(), 0xFF0000ul);
  ASSERT_NE(layer->GetClassifications().GetClassification(kFillColor), nullptr);
  CPrimitive2Circle* circle = Point(*layer, ColorAttribute(0x00FF00));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->m_FillColor, 0x00FF00u);
}

}  // namespace
