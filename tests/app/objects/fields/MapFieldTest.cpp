// The property-field registry: its table, the name searches in map order,
// the setter calls by signature kind, and the programming errors of the
// fixed table, which stay fatal.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/fields/FieldExchange.h"
#include "tests/app/objects/fields/ExposingObject.h"
#include "app/objects/fields/FieldTable.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/base/units/Units.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/models/Static3D.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "app/primitives/rect/Rect.h"

namespace map_field_test {

using Exposing = orvtest::ExposingObject;

// Each test runs between two erasures of the shared registry, so no fields or setters left by an
// earlier test can influence a later one. The registry is made again when a test calls GetObject.
class MapFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { CMapField::Erase(); }
  void TearDown() override { CMapField::Erase(); }
};

TEST_F(MapFieldTest, NameSearchesFollowTheMapOrder) {
  Exposing moveable({0x20000, 0x20001, 0x20004});                   // as a model exposes them
  Exposing building({0x20000, 0x20001, 0x20002, 0x20003, 0x20004});  // the building's own two first
  Exposing nothing({});
  // An expected id of 0 means that no field was found. With a null object the search covers the
  // whole registry; with an object it passes over ids the object does not expose. "Altitude" thus
  // gives 0x20003 for a null object, but 0x20001 for moveable, which exposes 0x20000, 0x20001 and
  // 0x20004.
  const struct {
    const char* name;
    IFieldExchange* object;
    unsigned id;
  } rows[] = {
      {"Elevation", nullptr, 0x20001},
      {"elevation", nullptr, 0},  // scripting names are case-sensitive
      {"YAW", nullptr, 0x20004},   // display names are not
      {"", nullptr, 0x20003},      // the first field without a scripting name
      {"Altitude Method", nullptr, 0x20002},
      {"Altitude", nullptr, 0x20003},
      {"Altitude Method", &moveable, 0x20000},
      {"Altitude", &moveable, 0x20001},
      {"Altitude Method", &building, 0x20002},
      {"Altitude", &building, 0x20003},
      {"Altitude", &nothing, 0},
      {"FgColor", nullptr, 0x20013},  // the line colour's bucket comes first
      {"Height", nullptr, 0x20024},
      {"Building Height", nullptr, 0x2005B},
      {"no such field", nullptr, 0},
  };
  const CMapField& registry = CMapField::GetObject();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(registry.GetFieldIdBy(CString(row.name), row.object), row.id);
  }

  std::vector<unsigned> heights;
  registry.GetFieldIdsBy(CString("Height"), heights);
  // The vector comparison checks the order as well as the members. The four ids 0x20024 down to
  // 0x20021 share one bucket and come newest first; 0x2005B follows because its bucket is later.
  EXPECT_EQ(heights, (std::vector<unsigned>{0x20024, 0x20023, 0x20022, 0x20021, 0x2005B}));

  // 0x2000E and 0x2000F are not registered: no name yields them.
  EXPECT_EQ(registry.GetField(0x2000E), nullptr);
  EXPECT_EQ(registry.GetField(0x2000F), nullptr);
  // Both names of each registered field are searched again, so the two absent ids would show up
  // under whichever name led to them.
  for (const CFieldBase* field : registry.GetSearchOrder()) {
    for (const CString& name : {field->m_strName, field->m_strScriptName}) {
      std::vector<unsigned> ids;
      registry.GetFieldIdsBy(name, ids);
      for (unsigned id : ids) EXPECT_TRUE(id != 0x2000E && id != 0x2000F);
    }
  }
}

TEST_F(MapFieldTest, CheckPropertyValidThrowsForAnUnknownName) {
  const CMapField& registry = CMapField::GetObject();
  EXPECT_EQ(registry.CheckPropertyValid(CString("Elevation"), nullptr), 0x20001U);
  Exposing nothing({});
  // The casts give both list elements one type, which the initializer list needs in order to be
  // deduced. The null object is paired with a name the registry does not hold, the other with
  // "Elevation", which is registered but not exposed by that object. Both must end in the same
  // exception.
  for (IFieldExchange* object : {static_cast<IFieldExchange*>(nullptr), static_cast<IFieldExchange*>(&nothing)}) {
    const char* name = object ? "Elevation" : "Property Name";
    try {
      registry.CheckPropertyValid(CString(name), object);
      ADD_FAILURE() << "no throw for " << name;
    } catch (const char* text) {
      // The message is the same fixed text whichever name was searched. It is compared as a string
      // because two equal literals need not share an address.
      EXPECT_EQ(std::string(text), "Property Name dosn't found");
    }
  }
}

// The table as registered: one hundred fields with unique ids, setter
// kinds the registry can call, the extras of four rows, and after start-up
// every row with a setter bound (the classes still to come excepted).
TEST_F(MapFieldTest, TheTableIsRegisteredWhole) {
  // The objects' binders run when their libraries load; the shapes bind at
  // start-up.
  BindShapeFieldSetters();
  const CMapField& registry = CMapField::GetObject();
  EXPECT_EQ(registry.GetCount(), 100);
  // The table and the registry must agree on the count; the loop below then goes through the table
  // and looks up each row in the registry.
  ASSERT_EQ(FieldTableSize(), 100U);

  std::set<unsigned> ids;
  const CFieldRow* rows = FieldTableRows();
  for (std::size_t i = 0; i < FieldTableSize(); ++i) {
    const CFieldRow& row = rows[i];
    SCOPED_TRACE(::testing::Message() << std::hex << row.m_nID);
    // The second member of the insert result is false when the id was already in the set, which
    // exposes a duplicate row.
    EXPECT_TRUE(ids.insert(row.m_nID).second);
    EXPECT_GE(row.m_nID, 0x20000U);
    // The range 0x20000 to 0x20065 has room for 102 ids. One hundred unique ids in it leave two
    // gaps, 0x2000E and 0x2000F, which the name search test expects to be absent.
    EXPECT_LE(row.m_nID, 0x20065U);
    EXPECT_TRUE(row.m_nKind == CFieldRow::kNoSetter ||
                (row.m_nKind >= 0 && row.m_nKind <= 13 && row.m_nKind != 7 && row.m_nKind != 8));
    const CFieldBase* field = registry.GetField(row.m_nID);
    // This has to be an ASSERT, since the lines after it read through the pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(field->m_strName)), row.m_pszName);
    // A row's kind and its bound setter must agree in both directions: a setter on a kNoSetter row
    // is as much a failure as a missing one elsewhere. The class name in the message tells whose
    // binder did not run.
    if (row.m_nKind == CFieldRow::kNoSetter) {
      EXPECT_EQ(field->HasPFUNC(), 0);
    } else {
      EXPECT_EQ(field->HasPFUNC(), 1) << row.m_pszClass;
    }
  }

  EXPECT_EQ(registry.GetField(0x20004)->m_pfnConvert, &CUnits::CallbackConvertYaw);
  EXPECT_EQ(registry.GetField(0x20006)->m_pfnConvert, &CUnits::CallbackConvertRoll);
  EXPECT_EQ(registry.GetField(0x2002C)->m_nFlags, 1U);
  // List equality depends on order, so 1 has to be offered before 0.
  EXPECT_EQ(registry.GetField(0x2002C)->m_listValues,
            (std::list<CFieldVariant>{CFieldVariant::Int(1), CFieldVariant::Int(0)}));
  EXPECT_EQ(registry.GetField(0x20028)->m_nValueFieldID, 0x20003U);
  EXPECT_EQ(registry.GetField(0x20005)->m_pfnConvert, nullptr);
}

TEST_F(MapFieldTest, SearchOrderIsBucketByBucketNewestFirst) {
  std::vector<unsigned> order;
  for (const CFieldBase* field : CMapField::GetObject().GetSearchOrder()) order.push_back(field->m_nID);
  // The iterator arithmetic below reaches 14 elements from the front and 6 from the back, so a
  // wrong size must stop the test here.
  ASSERT_EQ(order.size(), 100U);
  // Bucket 0 (0x20000-0x2000F) in reverse registration order.
  const std::vector<unsigned> bucket0 = {0x20003, 0x20002, 0x20008, 0x2000D, 0x2000C, 0x2000B, 0x20009,
                                         0x20007, 0x2000A, 0x20006, 0x20005, 0x20004,
                                         0x20001, 0x20000};
  EXPECT_EQ(std::vector<unsigned>(order.begin(), order.begin() + 14), bucket0);
  // The last bucket: 0x20060-0x20065 in reverse registration order.
  const std::vector<unsigned> bucket6 = {0x20064, 0x20061, 0x20060, 0x20062, 0x20065, 0x20063};
  EXPECT_EQ(std::vector<unsigned>(order.end() - 6, order.end()), bucket6);
  // Shifting an id right by four bits gives its bucket: 0x20024 becomes 0x2002 and 0x2005B becomes
  // 0x2005. The bucket may stay equal or rise from one field to the next, but never fall.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1] >> 4, order[i] >> 4);
}

// A class with one setter of each signature kind, recording its calls.
struct Recorder {
  // One inner vector per call, with the arguments in order. Storing them all as double lets
  // setters of different signatures share one expected type in the table of cases.
  std::vector<std::vector<double>> calls;
  void Two(int a, int b) { calls.push_back({double(a), double(b)}); }
  void Opacity(double a, int b) { calls.push_back({a, double(b)}); }
  void Doubles(double a, double b) { calls.push_back({a, b}); }
  int Three(int a, int b, int c) {
    calls.push_back({double(a), double(b), double(c)});
    return 1;
  }
  void Colour(unsigned long c, int b) { calls.push_back({double(c), double(b)}); }
  // The text is recorded by its length, so "abc" on face 1 is stored as {3, 1}.
  void Texture(const CString& name, int face) { calls.push_back({double(name.GetLength()), double(face)}); }
};

// Packs the items into one array variant, the form in which a field value carries several setter
// arguments. An empty list gives an array without elements, which is a case of its own below.
CFieldVariant Array(std::vector<CFieldVariant> items) {
  CFieldVariantArr a;
  for (const CFieldVariant& item : items) a.Add(item);
  return CFieldVariant(a);
}

TEST_F(MapFieldTest, SettersGetTheirArgumentsBySignatureKind) {
  const CFieldVariant i1 = CFieldVariant::Int(1), i2 = CFieldVariant::Int(2), i3 = CFieldVariant::Int(3),
                      i4 = CFieldVariant::Int(4);
  // No kind is passed in: each field derives m_nPFuncType from the signature of the setter it is
  // given, and the expectations below pin the number for each signature.
  CFieldEx<Recorder> two(&Recorder::Two, 1, CString("two"), CString(), 2, 0);
  CFieldEx<Recorder> opacity(&Recorder::Opacity, 2, CString("opacity"), CString(), 2, 0);
  CFieldEx<Recorder> doubles(&Recorder::Doubles, 3, CString("doubles"), CString(), 4, 0);
  CFieldEx<Recorder> three(&Recorder::Three, 4, CString("three"), CString(), 2, 0);
  CFieldEx<Recorder> colour(&Recorder::Colour, 5, CString("colour"), CString(), 4, 0);
  CFieldEx<Recorder> texture(&Recorder::Texture, 6, CString("texture"), CString(), 6, 0);
  EXPECT_EQ(two.m_nPFuncType, 1);
  EXPECT_EQ(opacity.m_nPFuncType, 4);
  EXPECT_EQ(doubles.m_nPFuncType, 9);
  EXPECT_EQ(three.m_nPFuncType, 13);
  EXPECT_EQ(colour.m_nPFuncType, 12);
  EXPECT_EQ(texture.m_nPFuncType, 10);
  // A plain value becomes the first argument, and arguments that are not supplied take defaults.
  // The second defaults to 1, except for kind 9 where it is 0, and the third argument of kind 13
  // defaults to 2. So Int(7) calls Three(7, 1, 2), while the array {4, 3} calls Three(4, 3, 2). An
  // array with no element or with four makes no call for kind 13.
  const struct {
    const char* what;
    const CFieldEx<Recorder>* field;
    CFieldVariant value;
    std::vector<std::vector<double>> calls;
  } rows[] = {
      {"kind 13, one element", &three, Array({i4}), {{4, 1, 2}}},
      {"kind 13, two elements", &three, Array({i4, i3}), {{4, 3, 2}}},
      {"kind 13, three elements", &three, Array({i4, i3, i1}), {{4, 3, 1}}},
      {"kind 13, four elements call nothing", &three, Array({i4, i3, i2, i1}), {}},
      {"kind 13, no element calls nothing", &three, Array({}), {}},
      {"kind 13, a plain value", &three, CFieldVariant::Int(7), {{7, 1, 2}}},
      {"kind 1, an array", &two, Array({i3, i4}), {{3, 4}}},
      {"kind 1, a plain value", &two, CFieldVariant::Int(7), {{7, 1}}},
      {"kind 1, one element", &two, Array({i3}), {{3, 1}}},
      {"kind 4, a percentage", &opacity, CFieldVariant::Int(50), {{50, 1}}},
      {"kind 4, an array", &opacity, Array({CFieldVariant::Double(0.3), CFieldVariant::Int(0)}), {{0.3, 0}}},
      {"kind 9, an array", &doubles, Array({CFieldVariant::Double(2), CFieldVariant::Double(9)}), {{2, 9}}},
      {"kind 9, a plain value", &doubles, CFieldVariant::Double(5), {{5, 0}}},
      {"kind 9, an empty value", &doubles, CFieldVariant(), {{0, 0}}},
      {"kind 12, a plain value", &colour, CFieldVariant::Unsigned(0x646464), {{0x646464, 1}}},
      {"kind 10, a plain text", &texture, CFieldVariant("abc"), {{3, 1}}},
      {"kind 10, an array", &texture, Array({CFieldVariant("ab"), i4}), {{2, 4}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh recorder for each row keeps the calls of earlier rows out of the comparison.
    Recorder recorder;
    OldAndNewVar change;
    change.m_NewValue = row.value;
    // The result tells whether a setter ran: 0 when the row expects no call, 1 otherwise.
    EXPECT_EQ(row.field->ExecutePFUNC(&recorder, change), row.calls.empty() ? 0 : 1);
    EXPECT_EQ(recorder.calls, row.calls);
  }
}

TEST_F(MapFieldTest, ChangesFromOutsideThatNoSetterTakesAreSkipped) {
  CTextLabel2 label(0);
  label.SetRedraw(0);
  CFieldValueMap map(CFieldValueMap::kOpen);
  map.SetAt(0x12345, CFieldVariant::Int(1));  // not registered
  map.SetAt(0x20008, CFieldVariant::Int(1));  // registered without a setter
  map.SetAt(0x20062, CFieldVariant("a.x"));   // a model's setter
  EXPECT_EQ(CMapField::GetObject().GetField(0x12345), nullptr);
  // Apply answers 0 both for an id the registry lacks and for a setter bound to another class,
  // without stopping the program. The field 0x20008 is not passed to Apply here, because a
  // registered field with no setter bound is a fatal case in the death test below.
  EXPECT_EQ(CMapField::Apply<CTextLabel2>(&label, map, 0x12345), 0);
  EXPECT_EQ(CMapField::Apply<CTextLabel2>(&label, map, 0x20062), 0);
  // The label itself takes what it exposes and passes the rest by.
  label.PropFieldUpdateData(&map);
  EXPECT_EQ(label.m_nActivationCode, 1);
}

TEST_F(MapFieldTest, TheRegistryIsMadeOnFirstUseAndErasedForTests) {
  CMapField& first = CMapField::GetObject();
  EXPECT_EQ(&first, &CMapField::GetObject());
  EXPECT_EQ(first.GetCount(), 100);
  // The reference first must not be used from here on, as its registry is gone. The second call
  // shows that erasing is harmless when no registry exists.
  CMapField::Erase();
  CMapField::Erase();
  // A new registry with the objects' setters bound again.
  EXPECT_EQ(CMapField::GetObject().GetCount(), 100);
  EXPECT_EQ(CMapField::GetObject().GetField(0x20001)->HasPFUNC(), 1);
}

using MapFieldDeathTest = MapFieldTest;

// EXPECT_DEATH runs its statement in a child process and matches what that process writes to
// stderr, so the failures cannot harm the other tests. In the first case the ids run from 0x30000
// to 0x30100 before the refused 0x30101. An early refusal exits with code 2 before "257 accepted"
// is printed, so the pattern would not match.
TEST_F(MapFieldDeathTest, TheFixedTablesProgrammingErrorsStayFatal) {
  // A scratch registry takes 257 fields and refuses the 258th.
  EXPECT_DEATH(
      {
        CMapField scratch;
        for (unsigned i = 0; i < 257; ++i)
          if (!scratch.AddField(0x30000 + i, CString("f"), CString(), 2)) std::exit(2);
        std::fprintf(stderr, "257 accepted\n");
        scratch.AddField(0x30000 + 257, CString("f"), CString(), 2);
      },
      "257 accepted\n.*ASSERT ERROR");
  // The id alone decides what a duplicate is: the second field has another name and is still
  // refused.
  EXPECT_DEATH(
      {
        CMapField scratch;
        scratch.AddField(0x30000, CString("f"), CString(), 2);
        scratch.AddField(0x30000, CString("g"), CString(), 2);
      },
      "ASSERT ERROR");
  // Init may run once per registry; a second run on a filled one is fatal.
  EXPECT_DEATH(
      {
        CMapField scratch;
        scratch.Init();
        scratch.Init();
      },
      "ASSERT ERROR");
  // Applying a registered field that has no setter bound.
  EXPECT_DEATH(
      {
        CTextLabel2 label(0);
        CFieldValueMap map(CFieldValueMap::kOpen);
        map.SetAt(0x20008, CFieldVariant::Int(1));
        CMapField::Apply<CAttachmentMoveable>(&label, map, 0x20008);
      },
      "ASSERT ERROR");
  // A setter whose signature the row does not name.
  EXPECT_DEATH(
      {
        CMapField scratch;
        scratch.Init();
        scratch.Bind<Recorder>(0x20001, &Recorder::Two);
      },
      "ASSERT ERROR");
}

}  // namespace map_field_test
