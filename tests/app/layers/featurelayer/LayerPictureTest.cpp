// A feature layer drawn through the real OpenGL path over the flat grey
// database seen straight down: twenty circles made from a small feature
// table, their fill colour classified by an attribute into red and blue,
// and the layer's bounding-box rectangle around them. Each circle's centre
// shows its class colour and the rectangle's sides lie outside every
// circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/layers/classification/Classification.h"
#include "app/layers/featurelayer/BoundingBox.h"
#include "app/layers/featurelayer/GroupLayerData.h"
#include "app/layers/groups/GroupData.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "app/primitives/reg/Circle.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "tests/app/layers/featurelayer/LayerFixture.h"
#include "tests/app/primitives/base/ShapePictureFixture.h"

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};
constexpr unsigned kFillColor = 0x20016;
constexpr double kRadius = 8;

struct Feature {
  double u, w;  // map pixel of the feature
  const char* kind;
};

class LayerPicture : public orvtest::ShapePictureFixture {
 protected:
  void SetUp() override {
    ShapePictureFixture::SetUp();
    BindShapeFieldSetters();
    CGroupLayerData::Install();
    InstallObjectStore(&store);
  }
  void TearDown() override {
    group.reset();
    store.UnLoad();
    InstallObjectStore(nullptr);
    ShapePictureFixture::TearDown();
  }

  CArmy2 store;
  std::unique_ptr<CGroupData> group;
};

TEST_F(LayerPicture, ClassifiedCirclesOfAFeatureTableInsideTheLayersBox) {
  // The feature table: a 5 by 4 grid around the map's centre, every third
  // feature of kind "a".
  std::vector<Feature> table;
  for (int i = 0; i < 20; ++i) table.push_back({196 + 30.0 * (i % 5), 211 + 30.0 * (i / 5), i % 3 == 0 ? "a" : "b"});
  std::vector<std::pair<double, double>> world;
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (const Feature& f : table) {
    double x = 0, y = 0;
    orvtest::GreyMapToWorld(f.u, f.w, &x, &y);
    world.emplace_back(x, y);
    minX = std::min(minX, x - 2 * kRadius);
    maxX = std::max(maxX, x + 2 * kRadius);
    minY = std::min(minY, y - 2 * kRadius);
    maxY = std::max(maxY, y + 2 * kRadius);
  }
  group = std::make_unique<CGroupData>();
  group->SetClientData(CString(orvtest::ShapeLayerDescription(
                                   "<UserBoundingBox><MinX>" + std::to_string(minX) + "</MinX><MinY>" +
                                   std::to_string(minY) + "</MinY><MaxX>" + std::to_string(maxX) + "</MaxX><MaxY>" +
                                   std::to_string(maxY) + "</MaxY></UserBoundingBox>")
                                   .c_str()),
                       CGroupData::kLayerBaseInfo, 0);
  CGroupLayerData* layer = group->CreateLayer(CGroupLayerData::kPoints);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->DisplayAs(5), 4);  // circles
  layer->SetProperty("HeightStyle", CFieldVariant::Int(1));
  layer->GetCurrentDummy()->m_dAbsHeight = 1;
  layer->SetProperty("Fill Opacity", CFieldVariant::Int(100));
  layer->SetProperty("Radius X", CFieldVariant::Double(kRadius));
  layer->SetProperty("Number of sides", CFieldVariant::Int(64));
  // Kind "a" is red, every other kind blue.
  auto list = std::make_unique<CClassificationList>();
  CClassificationSpecValue red;
  red.SetAttrFormula("<\"[KIND]\"=\"a\">", 0);
  red.SetValue(CFieldVariant::Unsigned(0x0000FF));
  list->AddClass(red);
  list->SetValue(CFieldVariant::Unsigned(0xFF0000));
  layer->SetClassification(kFillColor, list.release());

  std::vector<CPrimitive2Circle*> circles;
  for (size_t i = 0; i < table.size(); ++i) {
    const std::string attributes = std::string("<FieldsData><KIND t=\"0\">") + table[i].kind + "</KIND></FieldsData>";
    auto* circle = dynamic_cast<CPrimitive2Circle*>(
        layer->CreatePoint(world[i].first, world[i].second, 0, 0, 0, 0, CString(attributes.c_str())));
    ASSERT_NE(circle, nullptr) << i;
    circles.push_back(circle);
  }
  // Objects of a layer that is not thin carry no thin mark in the engine.
  unsigned long params = 0;
  ASSERT_NE(circles[0]->GetLomixInstance(), nullptr);
  ASSERT_EQ(LomixD3DGetObjectParams(circles[0]->GetLomixInstance(), &params), 0);
  EXPECT_EQ(params & CGroupLayerData::kParamThin, 0u);
  auto* box = new CPrimitive2BoundingBox(group.get());
  box->SetFillOpacity(0, 0);
  box->SetOutlineColor(0x00FF00);
  box->SetHeightType(CMoveable2::kHeightAbsolute, 0, 0);
  box->m_dAbsHeight = 1;
  box->CreateBoundingBox();

  Draw(orvtest::GreyNadir());
  Save("layer");
  const SwappedFrame frame = session->Frame();
  for (size_t i = 0; i < table.size(); ++i) {
    const auto p = orvtest::ProjectToPixel(world[i].first, 1, world[i].second);
    const Rgba expected = std::string(table[i].kind) == "a" ? kRed : kBlue;
    EXPECT_TRUE(orvtest::Near(frame.At(int(p.x), int(p.y)), expected, 2)) << "feature " << i << " " << table[i].kind;
  }
  // The box's sides: green near the projected middle of each side, and
  // every circle's edge inside them.
  const auto low = orvtest::ProjectToPixel(minX, 1, minY);
  const auto high = orvtest::ProjectToPixel(maxX, 1, maxY);
  const double left = std::min(low.x, high.x), right = std::max(low.x, high.x);
  const double top = std::min(low.y, high.y), bottom = std::max(low.y, high.y);
  const auto greenNear = [&frame](double x, double y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (orvtest::Near(frame.At(int(x) + dx, int(y) + dy), kGreen, 40)) return true;
    return false;
  };
  const double midX = (left + right) / 2, midY = (top + bottom) / 2;
  EXPECT_TRUE(greenNear(left, midY));
  EXPECT_TRUE(greenNear(right, midY));
  EXPECT_TRUE(greenNear(midX, top));
  EXPECT_TRUE(greenNear(midX, bottom));
  for (size_t i = 0; i < table.size(); ++i) {
    const auto west = orvtest::ProjectToPixel(world[i].first - kRadius, 1, world[i].second);
    const auto east = orvtest::ProjectToPixel(world[i].first + kRadius, 1, world[i].second);
    EXPECT_GT(std::min(west.x, east.x), left) << i;
    EXPECT_LT(std::max(west.x, east.x), right) << i;
  }
}

// A thin point layer with the real engine: each feature is built on the
// layer's text-label template, whose engine instance then passes to a
// light store entry, marked thin in the engine and pointing back to the
// entry; the template stays the layer's, without instance, identifier,
// feature texts or attributes, ready for the next feature. Every entry
// keeps its own instance, drawn where its feature lies.
TEST_F(LayerPicture, AThinLayerHandsEachFeatureTheTemplatesEngineInstance) {
  group = std::make_unique<CGroupData>();
  group->SetClientData(CString(orvtest::ShapeLayerDescription("<ThinObjects>1</ThinObjects>").c_str()),
                       CGroupData::kLayerBaseInfo, 0);
  CGroupLayerData* layer = group->CreateLayer(CGroupLayerData::kPoints);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->CanCreateThinObject(), 1);
  CMoveable2* dummy = layer->GetCurrentDummy();
  ASSERT_NE(dummy, nullptr);
  std::vector<IArmyMan*> entries;
  std::vector<void*> instances;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    double x = 0, y = 0;
    orvtest::GreyMapToWorld(150 + 50.0 * i, 225, &x, &y);
    const std::string attributes = "<FieldsData AnnotationID=\"L" + std::to_string(i) + "\"><N>" + std::to_string(i) +
                                   "</N></FieldsData><RequestData><FID>F" + std::to_string(i) +
                                   "</FID></RequestData>";
    IArmyMan* entry = layer->CreatePoint(x, y, 0, 0, 0, 0, CString(attributes.c_str()));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(dynamic_cast<CArmyMan*>(entry), nullptr) << "a light entry, not a scene object";
    void* instance = entry->GetLomixInstance();
    ASSERT_NE(instance, nullptr);
    // The engine object answers for the entry and carries the thin mark.
    void* user = nullptr;
    ASSERT_EQ(LomixPrimitiveGetUserData(instance, &user), 0);
    EXPECT_EQ(user, static_cast<void*>(entry));
    unsigned long params = 0;
    ASSERT_EQ(LomixD3DGetObjectParams(instance, &params), 0);
    EXPECT_NE(params & CGroupLayerData::kParamThin, 0u);
    EXPECT_EQ(params & CGroupLayerData::kParamMinimizeTexts, 0u);
    // The entry has the feature's texts and its place in the store.
    EXPECT_EQ(std::string(entry->GetFID()), "F" + std::to_string(i));
    EXPECT_EQ(std::string(entry->GetLinkedObjectID()), "L" + std::to_string(i));
    ASSERT_NE(entry->GetObjectID(), IArmyMan::kNoObject);
    EXPECT_EQ(store.GetArmyMan(entry->GetObjectID()), entry);
    // The template is the layer's still, and holds nothing of the feature.
    EXPECT_EQ(layer->GetCurrentDummy(), dummy);
    EXPECT_NE(dummy->GetLomixInstance(), instance);
    EXPECT_EQ(dummy->GetObjectID(), IArmyMan::kNoObject);
    EXPECT_TRUE(dummy->GetFID().IsEmpty());
    EXPECT_TRUE(dummy->GetLinkedObjectID().IsEmpty());
    EXPECT_TRUE(dummy->GetClientData(CString()).IsEmpty());
    for (void* earlier : instances) EXPECT_NE(earlier, instance);
    entries.push_back(entry);
    instances.push_back(instance);
  }
  EXPECT_EQ(store.GetCount(), 3);
  EXPECT_TRUE(tree.added.empty()) << "thin features stay outside the object tree";
  // Each engine object still belongs to its own entry.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    void* user = nullptr;
    ASSERT_EQ(LomixPrimitiveGetUserData(instances[i], &user), 0);
    EXPECT_EQ(user, static_cast<void*>(entries[i])) << i;
  }
  // The identifier goes with the instance too: a template that carries one
  // (the store never gives a template one, so the test sets it) hands the
  // feature over without it, so that nothing finds the entry's object
  // through the template.
  dummy->m_nObjectID = entries[0]->GetObjectID();
  double x = 0, y = 0;
  orvtest::GreyMapToWorld(300, 225, &x, &y);
  ASSERT_NE(layer->CreatePoint(x, y, 0, 0, 0, 0, CString("<FieldsData><N>9</N></FieldsData>")), nullptr);
  EXPECT_EQ(dummy->GetObjectID(), IArmyMan::kNoObject);
}

}  // namespace
