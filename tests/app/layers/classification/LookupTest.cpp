// Lookups: a list's entries in adding order, the default, and a map's
// values written into an object's value map (conversion, compound fields,
// errors shown once, formulas without attributes).
#include <gtest/gtest.h>

#include <string>

#include "app/objects/fields/FieldValueMap.h"
#include "tests/app/layers/classification/ClassificationFixture.h"

namespace orvtest {
namespace {

using LookupTest = ClassificationTest;

CString ThrowingConversion(double*, int) { throw "bad value"; }

std::unique_ptr<CClassificationList> SpecialThenColourRange() {
  auto list = std::make_unique<CClassificationList>();
  CClassificationSpecValue special;
  special.SetAttrFormula("<[k]=1>", 0);
  special.SetValue(CFieldVariant::Text("one"));
  list->AddClass(special);
  CClassificationColorRange range;
  range.SetAttrFormula("k", 1);
  range.SetRange(CFieldVariant::Text("0"), CFieldVariant::Text("255"), 0, 10);
  list->AddClass(range);
  return list;
}

TEST_F(LookupTest, FirstHoldingEntryGivesTheValueElseTheDefault) {
  auto list = SpecialThenColourRange();
  const struct {
    const char* attributes;
    const char* value;
  } rows[] = {
      {"<k t=\"1\">1</k>", "one"},
      // The colour range always holds: 5 of 0 to 10 gives 0x7F.
      {"<k t=\"1\">5</k>", "127"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attributes);
    EXPECT_EQ(Text(list->GetValue(Attributes(row.attributes).get())), row.value);
  }
  EXPECT_EQ(list->GetValue(Attributes("<k t=\"1\">5</k>").get()).Kind(), CFieldVariant::kInt);

  // Only special values: none holds, so the default.
  CClassificationList specials;
  CClassificationSpecValue special;
  special.SetAttrFormula("<\"[k]\"=\"a\">", 0);
  special.SetValue(CFieldVariant::Text("[name] is a"));
  specials.AddClass(special);
  const auto a = Attributes("<k t=\"0\">a</k><name t=\"0\">it</name>");
  const auto b = Attributes("<k t=\"0\">b</k><name t=\"0\">that</name>");
  EXPECT_EQ(Text(specials.GetValue(a.get())), "it is a");
  EXPECT_EQ(specials.GetValue(b.get()), CFieldVariant::Int(0));
  specials.SetValue(CFieldVariant::Double(2.5));
  EXPECT_EQ(specials.GetValue(b.get()), CFieldVariant::Double(2.5));
  specials.SetValue(CFieldVariant::Text("<<[name]>>"));
  EXPECT_EQ(Text(specials.GetValue(b.get())), "that");
}

TEST_F(LookupTest, IconsAndUniqueKinds) {
  CClassificationList list;
  EXPECT_EQ(list.GetIcon(), 0);
  EXPECT_FALSE(list.IsUniqe());
  list.AddClass(CClassificationSpecValue());
  list.AddClass(CClassificationValueRange());
  EXPECT_EQ(list.GetIcon(), kListIconResource);
  EXPECT_FALSE(list.IsUniqe());
  for (CClassification::Kind kind :
       {CClassification::kUniqeValue, CClassification::kColorRange, CClassification::kColorPalette}) {
    SCOPED_TRACE(kind);
    CClassificationList unique;
    unique.AddClass(CClassificationSpecValue());
    unique.AddClass(*CClassification::Create(kind));
    EXPECT_TRUE(unique.IsUniqe());
    EXPECT_EQ(unique.GetIcon(), kUniqueIconResource);
    EXPECT_EQ(CClassification::Create(kind)->GetIcon(), kUniqueIconResource);
    unique.Remove(kind);
    EXPECT_FALSE(unique.IsUniqe());
  }
}

TEST_F(LookupTest, MapWritesConvertedCompoundAndPlainValues) {
  CClassificationMap map;
  const auto add = [&map](unsigned id, const char* attribute) {
    auto list = std::make_unique<CClassificationList>();
    list->SetAttrFormula(attribute, 1);
    map.Add(id, list.release());
  };
  add(0x20004, "yaw");       // yaw: converted by its callback (360 - value)
  add(0x20028, "roof");      // roof altitude: the altitude's second element
  add(0x20063, "name");      // name: a plain text field
  CFieldValueMap values(CFieldValueMap::kOpen);
  values.SetAt(0x20003, CFieldVariant::Int(10), CFieldVariant::Int(0), CFieldVariant());
  const auto attributes = Attributes("<yaw t=\"2\">90</yaw><roof t=\"1\">42</roof><name t=\"0\">Tower</name>");
  map.SetFieldValueMap(values, attributes.get());

  ASSERT_NE(values.Lookup(0x20004), nullptr);
  EXPECT_EQ(values.Lookup(0x20004)->m_NewValue, CFieldVariant::Double(270));
  ASSERT_NE(values.Lookup(0x20003), nullptr);
  EXPECT_EQ(values.Lookup(0x20003)->m_NewValue.Array(0), CFieldVariant::Int(10));
  EXPECT_EQ(Text(values.Lookup(0x20003)->m_NewValue.Array(1)), "42");
  EXPECT_EQ(values.Lookup(0x20028), nullptr);
  EXPECT_EQ(Text(values.Lookup(0x20063)->m_NewValue), "Tower");

  // An inactive classification is skipped.
  map.GetClassification(0x20063)->m_bActive = 0;
  CFieldValueMap others(CFieldValueMap::kOpen);
  map.SetFieldValueMap(others, attributes.get());
  EXPECT_EQ(others.Lookup(0x20063), nullptr);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LookupTest, AnErrorIsShownOncePerClassification) {
  CMapField::GetObject().GetField(0x20005)->m_pfnConvert = &ThrowingConversion;
  CClassificationMap map;
  for (unsigned id : {0x20005u, 0x20063u}) {
    auto list = std::make_unique<CClassificationList>();
    list->SetAttrFormula("v", 1);
    map.Add(id, list.release());
  }
  const auto attributes = Attributes("<v t=\"1\">3</v>");
  for (int pass = 0; pass < 2; ++pass) {
    CFieldValueMap values(CFieldValueMap::kOpen);
    map.SetFieldValueMap(values, attributes.get());
    // The others still apply.
    EXPECT_EQ(Text(values.Lookup(0x20063)->m_NewValue), "3");
    EXPECT_EQ(values.Lookup(0x20005), nullptr);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Classification Error in Property Field-Pitch.\nError Description: bad value");

  map.TurnOnDisplayErrorFlag();
  CFieldValueMap values(CFieldValueMap::kOpen);
  map.SetFieldValueMap(values, attributes.get());
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(LookupTest, WithoutAttributesTheFormulasAreWrittenAsTexts) {
  CClassificationMap map;
  auto plain = std::make_unique<CClassificationList>();
  plain->SetAttrFormula("name", 1);
  map.Add(0x20063, plain.release());
  map.Add(0x20013, SpecialThenColourRange().release());
  auto file = std::make_unique<CClassificationList>();
  file->SetAttrFormula("model", 1);
  map.Add(0x20062, file.release());

  CFieldValueMap values(CFieldValueMap::kOpen);
  map.SetFieldValueMap(values, nullptr);
  EXPECT_EQ(Text(values.Lookup(0x20063)->m_NewValue), "[name]");
  EXPECT_EQ(Text(values.Lookup(0x20013)->m_NewValue), "<[k]=1>");
  EXPECT_EQ(Text(values.Lookup(0x20062)->m_NewValue), "[model]");

  // Only the file-name fields.
  CFieldValueMap files(CFieldValueMap::kOpen);
  map.SetFileField(files);
  EXPECT_EQ(files.Lookup(0x20063), nullptr);
  EXPECT_EQ(Text(files.Lookup(0x20062)->m_NewValue), "[model]");
}

}  // namespace
}  // namespace orvtest
