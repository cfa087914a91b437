// The property exchange of every object family through the registry: a
// query (mode 12) gives each family exactly its fields, a change applies to
// exactly the fields it holds, and a set taken from one object and applied
// to a fresh one of the same class makes the two report the same.
#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/models/Static3D.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/solids/Sphere.h"
#include "tests/app/primitives/base/ShapeFixture.h"
#include "wximpl/gdi/FontCache.h"

namespace family_exchange_test {

// The query bit makes an object report its fields instead of applying values; the open bit lets it
// add ids that the empty map does not hold yet.
constexpr int kQueryOpen = CFieldValueMap::kQuery | CFieldValueMap::kOpen;

CFieldValueMap Query(CMoveable2& object) {
  CFieldValueMap map(kQueryOpen);
  object.PropFieldUpdateData(&map);
  return map;
}

// Ids in sorted order, so that the comparison does not depend on the order in which the object
// reported them.
std::set<unsigned> Ids(const CFieldValueMap& map) {
  std::set<unsigned> ids;
  for (const auto& entry : map.m_map) ids.insert(entry.first);
  return ids;
}

// The first set is taken by value, so the shared constants passed in stay as they are.
std::set<unsigned> Join(std::set<unsigned> a, const std::set<unsigned>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The fields of the tree, placeable and attachable parts that every
// family here carries.
const std::set<unsigned> kPlaceable = {0x20063, 0x20059, 0x20000, 0x20001, 0x20004, 0x20005, 0x20006, 0x20007,
                                       0x2000A, 0x20065, 0x20058, 0x2005A, 0x20008, 0x20009, 0x2000B, 0x2000C,
                                       0x2000D};
// Joined to the placeable fields for the polygon, building, rectangle, arrow, arc and sphere
// families.
const std::set<unsigned> kShape = {0x20010, 0x20011, 0x20012, 0x20013, 0x20014, 0x20015, 0x20016,
                                   0x20017, 0x20018, 0x20019, 0x2001A, 0x2001B, 0x2001C, 0x20020};
// Joined to the placeable fields for the text and picture labels.
const std::set<unsigned> kLabel = {0x20043, 0x20044, 0x2003F, 0x20040, 0x20041, 0x20042,
                                   0x20045, 0x20046, 0x20047, 0x20048, 0x20049, 0x20064};

// The form in which a shape reports its fill opacity: an array of the number and the flag 1. With
// the flag the number is taken as it stands, so (0.3, 1) sets 0.3, while a plain 50 sets 0.5.
CFieldVariant Opacity(double value) {
  CFieldVariantArr a;
  for (const CFieldVariant& item : {CFieldVariant::Double(value), CFieldVariant::Int(1)}) a.Add(item);
  return CFieldVariant(a);
}

// The tests share process-wide state: indexed names, units, map fields, the font cache and the
// installed object store. The fixture resets it on both sides of a test, so that no case depends
// on which one ran before it.
class FamilyExchangeTest : public orvtest::ShapeTest {
 protected:
  void SetUp() override {
    // The base fixture comes up first and goes down last, so its support is there while this class
    // prepares and clears its own state.
    orvtest::ShapeTest::SetUp();
    ResetIndexedNamesForTests();
    CUnits::ResetForTests();
    // The store is a member of the fixture, so TearDown has to take it out again before the
    // fixture is destroyed.
    InstallObjectStore(&army);
    army.AddModel(CString("./truck.x"), 0);
    CMapField::Erase();
    BindShapeFieldSetters();
  }
  void TearDown() override {
    army.UnLoad();
    InstallObjectStore(nullptr);
    FontCacheEmpty();
    CMapField::Erase();
    CUnits::ResetForTests();
    orvtest::ShapeTest::TearDown();
  }

  // One row per object class. A new family needs a factory, its exact field ids and a change that
  // a query can see; the tests that loop over the table then cover it without further code.
  struct Family {
    const char* name;
    // A factory rather than an object: each use gets a new instance, so values applied in one step
    // cannot leak into the next.
    std::function<std::unique_ptr<CMoveable2>()> make;
    // The complete set, compared for equality: a field missing from the object and a field too
    // many both fail the test.
    std::set<unsigned> fields;
    // A change that makes the object differ from a fresh one.
    std::function<void(CFieldValueMap&)> change;
  };

  // Built anew on each call. The vehicle has no fields beyond the placeable ones, so its change
  // uses one of those; the others change at least one shape, label or family field.
  std::vector<Family> Families() {
    return {
        {"polygon", [] { return std::make_unique<CPrimitive2Poly>(CPrimitive2Poly::kKindPolygon); },
         Join(kPlaceable, kShape),
         [](CFieldValueMap& m) { m.SetAt(0x20016, CFieldVariant::Unsigned(0x0000FF)); }},
        {"building", [] { return std::make_unique<CPrimitive2Building>(0); },
         Join(Join(kPlaceable, kShape), {0x20002, 0x20003, 0x20028, 0x20029, 0x2002A, 0x2002B, 0x2002C, 0x2002D,
                                         0x2002E, 0x2002F, 0x20030, 0x20031, 0x20034}),
         [](CFieldValueMap& m) {
           m.SetAt(0x2002A, CFieldVariant::Int(1));
           m.SetAt(0x20034, CFieldVariant::Double(30));
         }},
        {"rectangle", [] { return std::make_unique<CPrimitive2Rect>(); }, Join(Join(kPlaceable, kShape), {0x2001D, 0x2003D}),
         [](CFieldValueMap& m) {
           // One field of the rectangle alone and one that all shapes share, so the change passes
           // through both parts of its field set.
           m.SetAt(0x2003D, CFieldVariant::Double(40));
           m.SetAt(0x20013, CFieldVariant::Unsigned(0x0000FF));
         }},
        {"arrow", [] { return std::make_unique<CPrimitive2Arrow>(); }, Join(Join(kPlaceable, kShape), {0x2001E, 0x20025}),
         [](CFieldValueMap& m) { m.SetAt(0x2001E, CFieldVariant::Int(2)); }},
        {"3D arrow", [] { return std::make_unique<CPrimitive2Arrow3D>(); },
         Join(Join(kPlaceable, kShape), {0x2001E, 0x20025, 0x2001F, 0x20021}),
         [](CFieldValueMap& m) { m.SetAt(0x20021, CFieldVariant::Double(12)); }},
        {"arc", [] { return std::make_unique<CPrimitive2Arc>(); },
         Join(Join(kPlaceable, kShape), {0x20037, 0x20038, 0x2003E, 0x20039, 0x2003A}),
         [](CFieldValueMap& m) {
           m.SetAt(0x20038, CFieldVariant::Double(7));
           m.SetAt(0x2003E, CFieldVariant::Int(20));
         }},
        {"sphere", [] { return std::make_unique<CPrimitive2Sphere>(); },
         Join(Join(kPlaceable, kShape), {0x20037, 0x20038, 0x2003E, 0x20024, 0x2003B, 0x2003C}),
         [](CFieldValueMap& m) {
           m.SetAt(0x2003B, CFieldVariant::Int(2));
           m.SetAt(0x2003C, CFieldVariant::Int(4));
         }},
        {"text label", [] { return std::make_unique<CTextLabel2>(0); },
         Join(Join(kPlaceable, kLabel), {0x2004E, 0x2004F, 0x20050, 0x2004A, 0x2004B, 0x2004D, 0x20053, 0x20052,
                                         0x2004C, 0x20054, 0x20051, 0x20055, 0x20056}),
         [](CFieldValueMap& m) {
           // The frame and 0x20045 are fields of every label, 0x2004A is one that only the text
           // label has.
           m.SetAt(0x20043, CFieldVariant("frame.png"));
           m.SetAt(0x2004A, CFieldVariant("Summit"));
           m.SetAt(0x20045, CFieldVariant::Double(2));
         }},
        {"picture label", [] { return std::make_unique<CPictureLabel>(1); }, Join(Join(kPlaceable, kLabel), {0x20057}),
         [](CFieldValueMap& m) {
           m.SetAt(0x20043, CFieldVariant("frame.png"));
           m.SetAt(0x20057, CFieldVariant("pin.png"));
         }},
        {"model", [] { return std::make_unique<C3DStatic2>(1); },
         Join(kPlaceable, {0x20062, 0x2005C, 0x2005D, 0x2005E, 0x2005F, 0x20060, 0x20061}),
         [](CFieldValueMap& m) {
           m.SetAt(0x2005F, CFieldVariant::Double(3));
           m.SetAt(0x2005E, CFieldVariant::Double(0.5));
         }},
        {"vehicle", [] { return std::make_unique<CVehicle3>(1, 0); }, kPlaceable,
         [](CFieldValueMap& m) { m.SetAt(0x2000B, CFieldVariant::Double(15)); }},
    };
  }

  static std::unique_ptr<CMoveable2> Fresh(const Family& family) {
    auto object = family.make();
    // Redrawing is switched off before a test applies values, since these objects are changed
    // without anything to show them.
    object->SetRedraw(0);
    return object;
  }

  CArmy2 army;
};

TEST_F(FamilyExchangeTest, AQueryGivesEachFamilyItsFields) {
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.name);
    auto object = Fresh(family);
    EXPECT_EQ(Ids(Query(*object)), family.fields);
  }
  // A new polygon's appearance.
  CPrimitive2Poly polygon(CPrimitive2Poly::kKindPolygon);
  CFieldValueMap map = Query(polygon);
  // Colours are COLORREF values, with red in the low byte: 0x00FF00 is green and 0x646464 a grey
  // of 100 in each channel.
  EXPECT_EQ(map.Lookup(0x20013)->m_NewValue, CFieldVariant::Unsigned(0x00FF00));
  EXPECT_EQ(map.Lookup(0x20016)->m_NewValue, CFieldVariant::Unsigned(0x646464));
  EXPECT_EQ(map.Lookup(0x20015)->m_NewValue, CFieldVariant::Unsigned(0xFFFFFFFF));
  // A new shape is unfilled, and it reports that as the flagged array, not as a plain 0.
  EXPECT_EQ(map.Lookup(0x20017)->m_NewValue, Opacity(0));
  EXPECT_EQ(map.Lookup(0x20012)->m_NewValue, CFieldVariant::Int(0));
}

// Three notations reach the same member: the plain 50 and the text "75" are divided by 100, while
// the flagged array is stored unchanged.
TEST_F(FamilyExchangeTest, TheFillOpacityTakesAPercentageOrAFraction) {
  const struct {
    const char* what;
    CFieldVariant value;
    double opacity;
  } rows[] = {
      {"a plain value above 1 is a percentage", CFieldVariant::Int(50), 0.5},
      {"an array with the percent flag", Opacity(0.3), 0.3},
      {"a text", CFieldVariant("75"), 0.75},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CPrimitive2Rect rect;
    rect.SetRedraw(0);
    CFieldValueMap before = Query(rect);
    // Without the query bit PropFieldUpdateData applies the map to the object, and only for the
    // ids the map holds.
    CFieldValueMap change(CFieldValueMap::kOpen);
    change.SetAt(0x20017, row.value);
    rect.PropFieldUpdateData(&change);
    EXPECT_DOUBLE_EQ(rect.m_FillOpacity, row.opacity);
    // Nothing else changed.
    CFieldValueMap after = Query(rect);
    // The opacity is meant to differ, so it leaves both maps before the rest is compared.
    after.m_map.erase(0x20017);
    before.m_map.erase(0x20017);
    // GetUnEqualFields lists ids held by both maps whose new values differ; an id held by only one
    // of them would not show up here.
    EXPECT_TRUE(after.GetUnEqualFields(before).m_map.empty());
  }
}

// A shape whose fill colour is that of its faces, as a building's is.
class FaceColouredShape : public CPrimitive2Rect {
 public:
  // Counts the call and stores nothing, so a colour that still arrives in m_FillColor can only
  // have come past the override.
  void SetFillColor(COLORREF /*color*/) override { ++m_nCalls; }
  int m_nCalls = 0;
};

// The registry has to call the setter virtually. A call bound to the base class would leave the
// count at 0, and a direct write to the member would change the colour; the two checks below rule
// out both.
TEST_F(FamilyExchangeTest, AVirtualSetterReachesTheOverride) {
  FaceColouredShape shape;
  shape.SetRedraw(0);
  CFieldValueMap change(CFieldValueMap::kOpen);
  change.SetAt(0x20016, CFieldVariant::Unsigned(0x0000FF));
  shape.PropFieldUpdateData(&change);
  EXPECT_EQ(shape.m_nCalls, 1);
  EXPECT_EQ(shape.m_FillColor, CPrimitive2::m_DefaultFillColor);
}

TEST_F(FamilyExchangeTest, ATextureFillsAnUnfilledShape) {
  CPrimitive2Rect rect;
  rect.SetRedraw(0);
  // The starting point matters: at opacity 0 a texture would not be seen, which is why setting one
  // raises the opacity to 1.
  ASSERT_EQ(rect.m_FillOpacity, 0.0);
  CFieldValueMap change(CFieldValueMap::kOpen);
  change.SetAt(0x20018, CFieldVariant("grass.png"));
  rect.PropFieldUpdateData(&change);
  EXPECT_EQ(rect.m_FillOpacity, 1.0);
  EXPECT_STREQ(static_cast<const char*>(rect.m_TextureFileName), "grass.png");
}

// The round trip behind copying properties: query one object, apply the result to a new one of its
// class, then query both and compare field by field.
TEST_F(FamilyExchangeTest, ASetTakenFromOneObjectMakesAFreshOneEqual) {
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.name);
    auto from = Fresh(family);
    // A placed object (a new one's height may be one the setters never
    // give, as a shape's on the terrain) with the family's own change.
    CFieldValueMap change(CFieldValueMap::kOpen);
    // Both ids belong to the placeable fields, so every family accepts them alongside its own
    // change.
    change.SetAt(0x20000, CFieldVariant::Int(0));
    change.SetAt(0x20001, CFieldVariant::Double(12));
    family.change(change);
    from->PropFieldUpdateData(&change);
    CFieldValueMap taken = Query(*from);
    // The change took: the object now differs from a fresh one.
    EXPECT_FALSE(taken.GetUnEqualFields(Query(*Fresh(family))).m_map.empty());

    auto to = Fresh(family);
    // The map still carries the query bit from Query. Left set, the second object would report its
    // own values into the map instead of taking over those it holds.
    taken.m_nFlags &= ~CFieldValueMap::kQuery;
    to->PropFieldUpdateData(&taken);
    CFieldValueMap given = Query(*to);
    // The source is queried again, so the comparison rests on what it holds now and not on the map
    // just applied. The temporary map lives for the whole loop, because the loop binds to its data
    // member. Lookup is dereferenced unchecked, which relies on both objects reporting the same
    // ids.
    for (const auto& [id, pair] : Query(*from).m_map)
      EXPECT_EQ(given.Lookup(id)->m_NewValue, pair.m_NewValue) << std::hex << id;
  }
}

TEST_F(FamilyExchangeTest, ValuesOfAnyKindNeverStopTheViewer) {
  // Every field of every family, given each kind of value, through the
  // registry: nothing may assert.
  CFieldVariantArr four;
  // An array longer than the pairs that fields such as the fill opacity use.
  for (const CFieldVariant& item :
       {CFieldVariant::Int(1), CFieldVariant::Int(2), CFieldVariant::Int(3), CFieldVariant::Int(4)})
    four.Add(item);
  // One value of each kind, chosen to be awkward: nothing at all, a negative index or count, a
  // number far beyond int, a text that is no number, and an array where most fields expect a
  // single value.
  const CFieldVariant values[] = {CFieldVariant(),          CFieldVariant::Int(-1),  CFieldVariant::Unsigned(7),
                                  CFieldVariant::Double(1e300), CFieldVariant("x"), CFieldVariant(four)};
  for (const Family& family : Families()) {
    for (const CFieldVariant& value : values) {
      SCOPED_TRACE(family.name);
      // A new object for each value, so a failure points to one family and one kind of value.
      auto object = Fresh(family);
      CFieldValueMap change(CFieldValueMap::kOpen);
      for (unsigned id : family.fields) change.SetAt(id, value);
      // This id is in no family's set, so the object must pass over it while it applies the
      // others.
      change.SetAt(0x2000E, value);
      object->PropFieldUpdateData(&change);
      // Whatever the values did, the object must still answer a query with exactly its own fields.
      EXPECT_EQ(Ids(Query(*object)), family.fields);
    }
  }
}

}  // namespace family_exchange_test
