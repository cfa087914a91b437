// A building's face settings (roof, all walls, one face, the selected
// face) with the redraw rule counted on the recording engine entries, the
// exchange of its property fields, and the style-1 drawing: the mesh
// handed over, a roof without an outline per corner drawn flat, and a mesh
// beyond the engine's sizes drawn as the plain block.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/fields/FieldBase.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "tests/app/primitives/building/RoofFixture.h"
#include "tests/app/primitives/poly/PolyFixture.h"

namespace face_settings_test {
namespace {

using orvtest::tPoints;
using B = CPrimitive2Building;

// A building whose field setters run through a recording stand-in of the
// registry's dispatcher: the ids in the order they were applied, each
// handed to the building's own setter as the registry binds it.
class RecordedBuilding : public CPrimitive2Building {
 public:
  RecordedBuilding() : CPrimitive2Building(0) {}
  // Forwards each id to the building setter of the same purpose, and hands the face setters a 1 so
  // that they may redraw. The map entry is dereferenced unchecked, so id must be in the map.
  void ApplyField(const CFieldValueMap& map, unsigned id) override {
    applied.push_back(id);
    const CFieldVariant& v = map.Lookup(id)->m_NewValue;
    // Reads item i of an array value, or the value itself when it is a scalar. A scalar 40 for
    // field 131075 would therefore give 40 both as base and as top.
    auto at = [&v](int i) { return v.Kind() == CFieldVariant::kArray ? v.Array(i) : v; };
    switch (id) {
      case 131074:
        SetHeightStyleCode(v.ToInt());
        break;
      case 131075:
        SetHeightFromLayer(at(0).ToDouble(), at(1).ToDouble());
        break;
      case 131113:
        SetRooftopHeight(v.ToDouble());
        break;
      case 131114:
        SetBuildingStyle(v.ToInt());
        break;
      case 131115:
        SetRoofStyle(v.ToInt());
        break;
      case 131117:
        SetFillType(v.ToInt(), 1);
        break;
      case 131118:
        SetColor(COLORREF(v.ToULong()), 1);
        break;
      case 131119:
        SetTexture(v.ToString(), 1);
        break;
      case 131120:
        SetSideTerrainTexture(v.ToInt(), 1);
        break;
      case 131121:
        SetTilingMethod(v.ToInt());
        break;
      case 131124:
        SetRoofRotateAngle(v.ToDouble());
        break;
      default:
        // A non-fatal failure: the test goes on, and the id is already in the list, so a later
        // comparison of the order shows it too.
        ADD_FAILURE() << "no setter for field " << id;
    }
  }
  // Ids in call order, those without a case included. Field 131116, the selected face, is not
  // expected here, because PropFieldUpdateData takes it without calling ApplyField.
  std::vector<unsigned> applied;
};

// A building with the registry's own dispatcher.
class CPrimitive2BuildingForTest : public CPrimitive2Building {
 public:
  CPrimitive2BuildingForTest() : CPrimitive2Building(0) {}
};

// Gives both drawing entries an answer and a handle of their own, so that a building can be drawn
// either as a mesh or as the plain block, and counts the two together. Tests compare counts before
// and after a change, because Make already draws once.
class FaceSettingsTest : public orvtest::PolyTest {
 public:
  void SetUp() override {
    PolyTest::SetUp();
    entries.Answer({"PrimitiveAddBuilding", "PrimitiveAddBuildingMesh2"}, 0);
    entries.handles["PrimitiveAddBuilding"] = orvtest::Handle(3);
    entries.handles["PrimitiveAddBuildingMesh2"] = orvtest::Handle(4);
  }
  // A building over the footprint (metres), faces in the shape's colours,
  // drawn once.
  template <class T = RecordedBuilding>
  std::unique_ptr<T> Make(const tPoints& footprint) {
    auto b = std::make_unique<T>();
    const int n = int(footprint.size() / 2);
    // The footprint holds x, z pairs and SetVertices takes x, y, z triples, so the corner (20, 10)
    // becomes (20, 0, 10). The base therefore lies at height 0.
    double* v = new double[3 * size_t(n)];
    for (int i = 0; i < n; ++i) v[3 * i] = footprint[2 * i], v[3 * i + 1] = 0, v[3 * i + 2] = footprint[2 * i + 1];
    b->SetVertices(n, v);
    // The reading test depends on this 9: it expects the base field to be the pivot height minus
    // 9.
    b->m_dBuildingHeight = 9;
    b->Draw();
    return b;
  }
  // Adds up both entries, so a redraw counts the same whether the building went out as a mesh or
  // as the plain block.
  int Drawings() const { return entries.Count("PrimitiveAddBuildingMesh2") + entries.Count("PrimitiveAddBuilding"); }
};

// Each row runs one change on a fresh building and checks its result, the number of drawings it
// caused and the state it left. A change can succeed without a drawing: a scale of 4 on
// plain-colour walls is stored and answers 1, but nothing visible depends on it until the walls
// are textured.
TEST_F(FaceSettingsTest, SettersChangeTheirFacesAndRedrawOnlyWhatCanBeSeen) {
  struct tRow {
    const char* name;
    // Puts the building into the row's starting state, mostly by writing members directly; null
    // when the state Make leaves is the one wanted. It runs before the drawings are counted, so a
    // redraw it causes does not matter.
    std::function<void(B&)> prepare;
    std::function<int(B&)> change;
    // What change returns. For most rows that is the setter's answer, 1 when the value was taken
    // and 0 when it was refused or ignored; the first and the last row return a value read back
    // instead.
    int result;
    int drawings;
    std::function<bool(B&)> holds;
  };
  // The last argument has opposite meanings in the two overload families. For all walls, 1 asks
  // for a redraw: SetSideColor(0xFF, 1) draws once and SetSideColor(0xFF, 0) does not. With a face
  // index in front, 1 suppresses it: SetSideColor(3, 0xAA, 0) draws once and SetSideColor(0, 0x11,
  // 1) does not. Mixing them up changes the expected counts.
  const tRow rows[] = {
      {"differing wall colours read as the marker", [](B& b) { b.m_Faces[2].m_Color = 0x123456; },
       [](B& b) { return int(b.GetSideColor() == B::kNoColor); }, 1, 0, [](B&) { return true; }},
      {"the colour marker changes nothing", nullptr, [](B& b) { return b.SetSideColor(B::kNoColor, 1); }, 0, 0,
       [](B& b) { return b.GetSideColor() != B::kNoColor; }},
      {"a wall colour redraws plain-colour walls", nullptr, [](B& b) { return b.SetSideColor(0xFF, 1); }, 1, 1,
       [](B& b) { return b.GetSideColor() == 0xFF; }},
      {"a wall colour without redraw", nullptr, [](B& b) { return b.SetSideColor(0xFF, 0); }, 1, 0,
       [](B& b) { return b.GetSideColor() == 0xFF; }},
      {"the largest double as scale changes nothing", nullptr, [](B& b) { return b.SetSideScaleX(DBL_MAX, 1); }, 0, 0,
       [](B& b) { return b.GetSideScaleX() == 1.0; }},
      {"a scale of plain-colour walls is not seen", nullptr, [](B& b) { return b.SetSideScaleX(4, 1); }, 1, 0,
       [](B& b) { return b.GetSideScaleX() == 4.0; }},
      {"terrain walls without terrain textures are refused", nullptr,
       [](B& b) { return b.SetSideFillType(CFace::kFillTerrain, 1); }, 0, 0,
       [](B& b) { return b.GetSideFillType() == CFace::kFillColor; }},
      {"tiling with the roof selected changes the roof", [](B& b) { b.m_nSelectedFace = 0; },
       [](B& b) { return b.SetSideTilingMethod(1, 1); }, 1, 0,
       [](B& b) { return b.GetRoofTilingMethod() == 1 && b.GetSideTilingMethod() == 0; }},
      {"tiling with the walls selected changes the walls", [](B& b) { b.m_nSelectedFace = 1; },
       [](B& b) { return b.SetSideTilingMethod(1, 1); }, 1, 0,
       [](B& b) { return b.GetRoofTilingMethod() == 0 && b.GetSideTilingMethod() == 1; }},
      {"all-walls texture keeps the fill type", nullptr, [](B& b) { return b.SetSideTexture("brick.png", 1); }, 1, 0,
       [](B& b) { return b.GetSideFillType() == CFace::kFillColor && b.GetSideTexture() == "brick.png"; }},
      {"one wall's texture sets fill type 1", nullptr,
       [](B& b) { return b.SetSideTexture(2, "brick.png", 1, 3, DBL_MAX, 0); }, 1, 1,
       [](B& b) {
         // The starting values differ from the expected ones, so an output that GetSideTexture
         // leaves unwritten fails the row.
         CString file;
         int tiling = -1;
         double x = 0, y = 0;
         b.GetSideTexture(2, file, tiling, x, y);
         // The scale x is the 3 passed in, while y stays at its initial 1, because DBL_MAX stands
         // for "leave unchanged". Unlike the all-walls texture setter, the one for a single face
         // also switches the fill type to texture.
         return b.GetSideFillType(2) == CFace::kFillTexture && file == "brick.png" && tiling == 1 && x == 3 && y == 1;
       }},
      {"one wall's colour sets fill type 0", [](B& b) { b.m_Faces[3].m_nFillType = CFace::kFillTexture; },
       [](B& b) { return b.SetSideColor(3, 0xAA, 0); }, 1, 1,
       [](B& b) { return b.GetSideFillType(3) == CFace::kFillColor && b.GetSideColor(3) == 0xAA; }},
      {"an empty roof texture is ignored", [](B& b) { b.m_Faces[0].m_strTextureFile = "roof.png"; },
       [](B& b) { return b.SetRoofTexture(""); }, 0, 0, [](B& b) { return b.GetRoofTexture() == "roof.png"; }},
      {"face 0 is the roof", nullptr, [](B& b) { return b.SetSideColor(0, 0x11, 1); }, 1, 0,
       [](B& b) { return b.GetRoofColor() == 0x11 && b.GetRoofFillType() == CFace::kFillColor; }},
      {"face n + 1 is refused", nullptr, [](B& b) { return b.SetSideColor(5, 0x11, 0); }, 0, 0,
       [](B& b) { return b.GetSideFillType(5) == -1 && b.GetSideColor(5) == 0; }},
      {"a roof rotation is seen only on a textured roof", nullptr, [](B& b) { return b.SetRoofRotateAngle(30); }, 1, 0,
       [](B& b) { return b.GetRoofRotateAngle() == 30; }},
      {"a roof fill type always redraws", nullptr, [](B& b) { return b.SetRoofFillType(CFace::kFillColor); }, 1, 1,
       [](B& b) { return b.GetRoofFillType() == CFace::kFillColor; }},
      {"style 0 never redraws the faces", [](B& b) { b.m_nBuildingStyle = B::kStylePlain; },
       [](B& b) { return b.SetRoofFillType(CFace::kFillColor); }, 1, 0, [](B&) { return true; }},
      {"selected roof: fill type of the roof", [](B& b) { b.m_nSelectedFace = 0; },
       [](B& b) { return b.SetFillType(CFace::kFillTexture, 1); }, 1, 1,
       [](B& b) { return b.GetRoofFillType() == CFace::kFillTexture && b.GetSideFillType() == CFace::kFillColor; }},
      {"selected walls: colour of the walls", [](B& b) { b.m_nSelectedFace = 2; },
       [](B& b) { return b.SetColor(0x22, 1); }, 1, 1,
       [](B& b) { return b.GetSideColor() == 0x22 && b.GetRoofColor() != 0x22; }},
      {"all faces' tiling, seen on a textured wall", [](B& b) { b.SetSideTexture(1, "brick.png", 0, 1, 1, 1); },
       [](B& b) {
         // The setter's own result is not looked at. The 1 expected by the row is the tiling read
         // back, and the single drawing comes from wall 1, which prepare gave a texture.
         b.SetTilingMethod(1);
         return b.GetTilingMethod();
       },
       1, 1, [](B& b) { return b.GetRoofTilingMethod() == 1; }},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Four corners give face 0 for the roof and faces 1 to 4 for the walls, so face 5 is the first
    // index out of range.
    auto b = Make(orvtest::Rectangle(20, 10));
    if (row.prepare) row.prepare(*b);
    // Taken after prepare, so that only the drawings of the change itself are counted.
    const int before = Drawings();
    EXPECT_EQ(row.change(*b), row.result);
    EXPECT_EQ(Drawings() - before, row.drawings);
    EXPECT_TRUE(row.holds(*b));
  }
}

// With fewer than three corners there are no faces to read or change. Setters answer 0 and draw
// nothing, and getters return values that no real setting uses, so that a caller can tell "no
// value" from a value.
TEST_F(FaceSettingsTest, WithoutFacesSettersDoNothingAndGettersGiveTheMarkers) {
  RecordedBuilding b;
  b.AddVertex(0, 0, 0, 0);
  b.AddVertex(10, 0, 0, 0);  // two corners: no faces
  // Taken after the corners are in, so that a drawing made while adding them is not held against
  // the setters.
  const int before = Drawings();
  EXPECT_EQ(b.SetRoofColor(0xFF), 0);
  EXPECT_EQ(b.SetSideColor(0xFF, 1), 0);
  EXPECT_EQ(b.SetSideFillType(0, CFace::kFillColor, 0), 0);
  b.SetRoofStyle(B::kRoofPitched);
  EXPECT_EQ(b.m_nRoofStyle, B::kRoofFlat) << "a pitched roof on two corners stays flat";
  EXPECT_TRUE(b.m_RoofOutline.empty());
  EXPECT_EQ(Drawings(), before);
  // The marker depends on the type of the setting: -1 for fill types, tiling and texture indices,
  // kNoColor for colours, an empty text for files and DBL_MAX for scales and angles.
  EXPECT_EQ(b.GetRoofFillType(), -1);
  EXPECT_EQ(b.GetRoofColor(), B::kNoColor);
  EXPECT_EQ(b.GetRoofTexture(), "");
  EXPECT_EQ(b.GetRoofScaleX(), DBL_MAX);
  EXPECT_EQ(b.GetRoofRotateAngle(), DBL_MAX);
  EXPECT_EQ(b.GetSideFillType(), -1);
  EXPECT_EQ(b.GetSideColor(), B::kNoColor);
  EXPECT_EQ(b.GetSideScaleY(), DBL_MAX);
  EXPECT_EQ(b.GetSideTerrainTexture(), -1);
  EXPECT_EQ(b.GetTilingMethod(), -1);
  // The getter of a single face differs from the all-walls one: a missing face gives 0, not
  // kNoColor. Face 5 of a four-walled building is answered the same way.
  EXPECT_EQ(b.GetSideColor(0), 0u);
}

// Reads the same building twice, with the roof and then with the walls selected. Only the selected
// face itself, the fill type and the colour are expected to differ between the two passes.
TEST_F(FaceSettingsTest, ReadingTheFieldsGivesTheBuildingsValues) {
  auto b = Make(orvtest::Rectangle(20, 10));
  // Two terrain textures, so that the index 1 set on the next line names an existing one.
  b->m_nTerrainTextureCount = 2;
  b->SetSideTerrainTexture(1, 0);
  b->SetSideColor(0x123456, 0);
  b->m_dRooftopHeight = 4;
  b->m_dRoofRotate = 15;
  for (int selected : {0, 1}) {
    SCOPED_TRACE(selected ? "walls selected" : "roof selected");
    b->m_nSelectedFace = selected;
    // With kQuery the building writes its values into the map. The tests that apply values open
    // the map with kOpen alone.
    CFieldValueMap map(CFieldValueMap::kQuery | CFieldValueMap::kOpen);
    b->PropFieldUpdateData(&map);
    auto value = [&map](unsigned id) { return map.Lookup(id)->m_NewValue; };
    // The pivot sits at the top of the building: the array field holds base and top, here pivot -
    // 9 and pivot, and field 131112 reports the pivot once more.
    const double pivot = b->GetHeight(CMoveable2::kHeightOwn, 0);
    EXPECT_EQ(value(131074).ToInt(), b->m_nHeightType);
    ASSERT_EQ(value(131075).ArraySize(), 2);
    EXPECT_DOUBLE_EQ(value(131075).Array(0).ToDouble(), pivot - 9);
    EXPECT_DOUBLE_EQ(value(131075).Array(1).ToDouble(), pivot);
    EXPECT_DOUBLE_EQ(value(131112).ToDouble(), pivot);
    EXPECT_EQ(value(131113).ToDouble(), 4);
    EXPECT_EQ(value(131114).ToInt(), 1);
    EXPECT_EQ(value(131115).ToInt(), 0);
    EXPECT_EQ(value(131116).ToInt(), selected);
    // The faces start out different, the roof filled with terrain and the walls with a plain
    // colour, which shows whose fill type is reported.
    EXPECT_EQ(value(131117).ToInt(), selected ? CFace::kFillColor : CFace::kFillTerrain);
    EXPECT_EQ(value(131118).ToULong(), selected ? 0x123456u : b->m_Faces[0].m_Color);
    // Colours travel as unsigned values, so the kind is checked as well as the number; ApplyField
    // reads them back with ToULong.
    EXPECT_EQ(value(131118).Kind(), CFieldVariant::kUnsigned);
    EXPECT_EQ(value(131119).ToString(), "");
    EXPECT_EQ(value(131120).ToInt(), 1);
    EXPECT_EQ(value(131121).ToInt(), 0);
    EXPECT_EQ(value(131124).ToDouble(), 15);
  }
  // Walls that differ give the markers.
  b->m_nSelectedFace = 1;
  // One deviating wall is enough. The others still have colour 0x123456 and terrain texture 1, so
  // neither setting has a common value any more.
  b->m_Faces[2].m_Color = 0x1;
  b->m_Faces[3].m_nTerrainTexture = 0;
  CFieldValueMap map(CFieldValueMap::kQuery | CFieldValueMap::kOpen);
  b->PropFieldUpdateData(&map);
  // The marker has its high byte set, which a COLORREF made of red, green and blue leaves at zero,
  // so it cannot be mistaken for a real wall colour.
  EXPECT_EQ(map.Lookup(131118)->m_NewValue.ToULong(), 0xFF000000u);
  EXPECT_EQ(map.Lookup(131120)->m_NewValue.ToInt(), -1);
}

// The order of application matters because fill type and colour go to whichever face is selected
// at that moment. If the selected face were taken last, they could land on the roof instead of the
// walls.
TEST_F(FaceSettingsTest, ApplyingTheFieldsTakesTheSelectedFaceFirstAndKeepsTheOrder) {
  auto b = Make(orvtest::Rectangle(20, 10));
  CFieldValueMap map(CFieldValueMap::kOpen);
  // Given in another order than they apply.
  map.SetAt(131124, CFieldVariant::Double(20));
  map.SetAt(131118, CFieldVariant::Unsigned(0x00FF00));
  map.SetAt(131117, CFieldVariant::Int(CFace::kFillColor));
  // Wall 1 stands for all the walls: the colour below is expected on faces 1 to 4, not just on
  // face 1.
  map.SetAt(131116, CFieldVariant::Int(1));
  map.SetAt(131115, CFieldVariant::Int(1));
  map.SetAt(131112, CFieldVariant::Double(50));  // no setter: not applied
  b->PropFieldUpdateData(&map);
  // The ids come in ascending order although 131124 was put in first. Missing are 131116, which is
  // taken ahead of the setters, and 131112, which has none.
  EXPECT_EQ(b->applied, (std::vector<unsigned>{131115, 131117, 131118, 131124}));
  EXPECT_EQ(b->m_nSelectedFace, 1);
  EXPECT_EQ(b->m_nRoofStyle, B::kRoofPitched);
  // Four outline points of two coordinates each, one point per corner of the rectangle.
  EXPECT_EQ(b->m_RoofOutline.size(), 8u);
  // Only the walls changed: the selected face was taken before the colour.
  for (int f = 1; f <= 4; ++f) EXPECT_EQ(b->GetSideColor(f), 0x00FF00u) << f;
  EXPECT_NE(b->GetRoofColor(), 0x00FF00u);
  // The plain-colour fill went to the walls as well, so the roof keeps the terrain fill it started
  // with.
  EXPECT_EQ(b->GetRoofFillType(), CFace::kFillTerrain);
  EXPECT_EQ(b->m_dRoofRotate, 20);
}

// The corners exist twice, as triples in m_Vertices and as x, z pairs in m_XZ. XZ2Vers copies the
// pairs into the vertices, Vers2XZ copies them back, and the offset tells how far the pairs have
// moved away from the vertices.
TEST_F(FaceSettingsTest, FootprintOperationsMoveBetweenTheRingsAndTheImagery) {
  auto b = Make(orvtest::Rectangle(20, 10));
  // Started at 1 so that the zeros expected next must have been written by the call.
  double dx = 1, dz = 1;
  b->GetTerrainTextureOffset(dx, dz);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dz, 0);
  // The imagery 3 m east and 2 m south of every corner.
  for (size_t i = 0; i < b->m_XZ.size(); i += 2) b->m_XZ[i] += 3, b->m_XZ[i + 1] -= 2;
  b->GetTerrainTextureOffset(dx, dz);
  EXPECT_NEAR(dx, 3, 1e-9);
  EXPECT_NEAR(dz, -2, 1e-9);
  b->XZ2Vers();
  // With four corners the second ring starts at vertex 4. For i = 1 its x is element 15 and its z
  // is element 17 of m_Vertices, matching elements 2 and 3 of m_XZ. Heights in the first ring stay
  // at 0.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b->m_Vertices[3 * size_t(4 + i)], b->m_XZ[2 * size_t(i)]);
    EXPECT_EQ(b->m_Vertices[3 * size_t(4 + i) + 2], b->m_XZ[2 * size_t(i) + 1]);
    EXPECT_EQ(b->m_Vertices[3 * size_t(i) + 1], 0);
  }
  // The pairs are wiped before reading them back, so an equal result can only come from the
  // vertices. Exact comparison is fine because the values are copied, not computed.
  const std::vector<double> before = b->m_XZ;
  for (size_t i = 0; i < b->m_XZ.size(); ++i) b->m_XZ[i] = 0;
  EXPECT_EQ(b->Vers2XZ(), 4);
  EXPECT_EQ(b->m_XZ, before);
  CPrimitive2BuildingForTest empty;
  // dx and dz still hold 3 and -2 from above, so the zeros show that a building without corners
  // writes both outputs.
  empty.GetTerrainTextureOffset(dx, dz);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dz, 0);
}

TEST_F(FaceSettingsTest, FieldsTheRegistryHasNoSetterForAreSkipped) {
  // Through the registry itself before the application bound the setters:
  // fields that no setter is registered for end nothing.
  auto b = Make<CPrimitive2BuildingForTest>(orvtest::Rectangle(20, 10));
  CFieldValueMap map(CFieldValueMap::kOpen);
  // The selected face needs no registered setter, so it is taken even here, while the other two
  // ids are passed over.
  map.SetAt(131116, CFieldVariant::Int(2));
  map.SetAt(131117, CFieldVariant::Int(CFace::kFillColor));
  map.SetAt(999999, CFieldVariant::Int(1));
  b->PropFieldUpdateData(&map);
  EXPECT_EQ(b->m_nSelectedFace, 2);
}

// The registry as the application binds it at start-up.
class FaceFieldsTest : public FaceSettingsTest {
 public:
  // Erasing before binding makes the setters come from this binding alone, whatever an earlier
  // test left in the registry.
  void SetUp() override {
    FaceSettingsTest::SetUp();
    CMapField::Erase();
    BindShapeFieldSetters();
  }
  void TearDown() override {
    // Leaves no bound setters behind. The test of fields without a setter runs against the same
    // registry and relies on finding none.
    CMapField::Erase();
    FaceSettingsTest::TearDown();
  }
};

// Each row sends one field together with a selected face through the real registry and checks the
// member or face it should reach. This covers the binding itself, which the recording building
// replaces with its own switch.
TEST_F(FaceFieldsTest, EveryFieldReachesTheBuildingsOwnSetterThroughTheRegistry) {
  // Base 10 and top 40 in one array value; the row that uses it expects a building height of 30,
  // their difference.
  CFieldVariantArr baseAndTop;
  for (const CFieldVariant& item : {CFieldVariant::Double(10), CFieldVariant::Double(40)}) baseAndTop.Add(item);
  struct tRow {
    const char* name;
    unsigned id;
    CFieldVariant value;
    int selected;  // the selected face the change set names
    std::function<void(B&)> check;
  };
  const tRow rows[] = {
      {"height type", 131074, CFieldVariant::Int(3), 0, [](B& b) { EXPECT_EQ(b.m_nHeightType, 3); }},
      {"base and top", 131075, CFieldVariant(baseAndTop), 0,
       [](B& b) { EXPECT_DOUBLE_EQ(b.m_dBuildingHeight, 30); }},
      {"rooftop height", 131113, CFieldVariant::Double(6), 0, [](B& b) { EXPECT_EQ(b.m_dRooftopHeight, 6); }},
      {"building style", 131114, CFieldVariant::Int(0), 0, [](B& b) { EXPECT_EQ(b.m_nBuildingStyle, 0); }},
      {"roof style", 131115, CFieldVariant::Int(1), 0, [](B& b) { EXPECT_EQ(b.m_nRoofStyle, B::kRoofPitched); }},
      {"roof fill type", 131117, CFieldVariant::Int(CFace::kFillColor), 0,
       [](B& b) { EXPECT_EQ(b.GetRoofFillType(), CFace::kFillColor); }},
      {"walls' colour", 131118, CFieldVariant::Unsigned(0x00FF00), 1,
       [](B& b) {
         EXPECT_EQ(b.GetSideColor(), 0x00FF00u);
         EXPECT_NE(b.GetRoofColor(), 0x00FF00u);
       }},
      {"walls' texture", 131119, CFieldVariant("brick.png"), 2,
       [](B& b) {
         EXPECT_EQ(std::string(b.GetSideTexture()), "brick.png");
         // As with the direct call, a texture for all walls is stored without switching their fill
         // type.
         EXPECT_EQ(b.GetSideFillType(), CFace::kFillColor);
       }},
      {"walls' terrain texture", 131120, CFieldVariant::Int(1), 1, [](B& b) { EXPECT_EQ(b.GetSideTerrainTexture(), 1); }},
      {"tiling of every face", 131121, CFieldVariant::Int(1), 0, [](B& b) { EXPECT_EQ(b.GetTilingMethod(), 1); }},
      {"roof rotation", 131124, CFieldVariant::Double(30), 0, [](B& b) { EXPECT_EQ(b.m_dRoofRotate, 30); }},
      // A building's colours are its faces': the shape's colour fields
      // change neither the shape's colours nor a face.
      {"the shape's fill colour", 0x20016, CFieldVariant::Unsigned(0x0000FF), 0,
       [](B& b) { EXPECT_EQ(b.m_FillColor, CPrimitive2::m_DefaultFillColor); }},
      {"the shape's line colour", 0x20013, CFieldVariant::Unsigned(0x0000FF), 0,
       [](B& b) { EXPECT_EQ(b.m_LineColor, CPrimitive2::m_DefaultLineColor); }},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    const CFieldBase* field = CMapField::GetObject().GetField(row.id);
    // A missing field ends the whole test, not just this row, since the next line dereferences the
    // pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->HasPFUNC(), 1);
    auto b = Make<CPrimitive2BuildingForTest>(orvtest::Rectangle(20, 10));
    b->m_nTerrainTextureCount = 2;
    // A copy of the faces as they are before the change, for the two shape colour rows, which must
    // leave each face as it was.
    const std::vector<CFace> before = b->m_Faces;
    CFieldValueMap map(CFieldValueMap::kOpen);
    map.SetAt(131116, CFieldVariant::Int(row.selected));
    map.SetAt(row.id, row.value);
    b->PropFieldUpdateData(&map);
    EXPECT_EQ(b->m_nSelectedFace, row.selected);
    row.check(*b);
    // These are the fill and line colour ids of the general shape, 131094 and 131091 in decimal.
    // The row's check looks at the shape's own colours; this loop adds that no face took the
    // colour either.
    if (row.id == 0x20016 || row.id == 0x20013) {
      for (size_t f = 0; f < before.size(); ++f) {
        EXPECT_EQ(b->m_Faces[f].m_nFillType, before[f].m_nFillType) << f;
        EXPECT_EQ(b->m_Faces[f].m_Color, before[f].m_Color) << f;
      }
    }
  }
}

// Draws rings of different sizes and checks which engine entry receives them. The limit counts
// faces, not corners: 600 corners exceed 500 by their walls alone, while 200 corners do so only
// with the pitched roof.
TEST_F(FaceSettingsTest, Style1HandsTheMeshOverWithinTheEnginesSizes) {
  struct tRow {
    const char* name;
    int corners;
    bool pitched;
    int outlinePoints;  // of a pitched roof's outline (corners when 0)
    bool mesh;          // else the plain block
    // Expected counts for a mesh; a face count of 0 means that only the limit of 500 is checked.
    // The pitched roof on 60 corners has three rings, 3 * 60 = 180 vertices. The flat one on 6
    // corners has two rings, 12 vertices, and 6 walls plus a roof, 7 faces.
    int faces, vertices;
  };
  const tRow rows[] = {
      {"60 corners, pitched colour roof: a mesh", 60, true, 0, true, 0, 180},
      {"600 corners: the plain block", 600, false, 0, false, 0, 0},
      {"200 corners, pitched: beyond 500 faces, the plain block", 200, true, 0, false, 0, 0},
      {"a 4-point outline on 6 corners: a flat roof", 6, true, 4, true, 7, 12},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    tPoints ring;
    for (int i = 0; i < row.corners; ++i) {
      const double a = -2 * M_PI * i / row.corners;
      ring.insert(ring.end(), {100 * std::cos(a), 100 * std::sin(a)});
    }
    // Capturing starts before Make because Make already draws. For 600 corners the one message
    // about the plain block is written there, and the two later drawings add none.
    testing::internal::CaptureStderr();
    auto b = Make(ring);
    b->m_Faces[0].m_nFillType = CFace::kFillColor;
    if (row.pitched) {
      b->SetRoofStyle(B::kRoofPitched);
      // Must follow SetRoofStyle, which fills the outline with a point per corner. Cutting it from
      // 12 to 8 numbers leaves 4 points for 6 corners, which cannot be paired, so the roof is
      // drawn flat.
      if (row.outlinePoints) b->m_RoofOutline.resize(2 * size_t(row.outlinePoints));
    }
    // Forgets the drawings of Make and SetRoofStyle, so that exactly the two below are counted.
    entries.calls.clear();
    EXPECT_EQ(b->Draw(), 1);
    EXPECT_EQ(b->Draw(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries.Count("PrimitiveAddBuildingMesh2"), row.mesh ? 2 : 0);
    EXPECT_EQ(entries.Count("PrimitiveAddBuilding"), row.mesh ? 0 : 2);
    // Logged once per building.
    EXPECT_EQ(log.find("plain block") != std::string::npos, !row.mesh);
    // Equal first and last positions mean at most one message; without any, both are npos.
    EXPECT_EQ(log.find("plain block"), log.rfind("plain block"));
    if (!row.mesh) continue;
    // Of the ten numbers, args[1] is the face count and args[3] the vertex count.
    const std::vector<double> args = Last("PrimitiveAddBuildingMesh2").args;
    ASSERT_EQ(args.size(), 10u);
    EXPECT_LE(args[1], 500);
    if (row.faces) {
      EXPECT_EQ(args[1], row.faces);
    }
    EXPECT_EQ(args[3], row.vertices);
  }
}

}  // namespace
}  // namespace face_settings_test
