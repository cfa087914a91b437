// Formulas: attribute substitution, conditions, the formula modes, the
// display condition and the map's removal of unused or empty formulas.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/layers/classification/ClassificationFixture.h"

namespace orvtest {
namespace {

using FormulaTest = ClassificationTest;

TEST_F(FormulaTest, SubstitutesFoundAttributesAndKeepsTheOthers) {
  // The t attribute gives the type: 0, 1 and 2 are read as text, whole number and decimal number.
  // 7 is an unknown type, abc is not a number, and u has no type at all.
  const auto attributes = Attributes(
      "<a t=\"0\">x</a><n t=\"1\">7</n><d t=\"2\">2.5</d><b t=\"7\">y</b><w t=\"abc\">z</w><u>plain</u>");
  // In "z[b[a]" the second bracket drops the name begun as b, so a is read and the result is zx.
  // In "[a]]" the second closing bracket reads a once more, giving xx. An unclosed reference at
  // the end returns the whole formula as written, so "[a] [a" does not become "x [a".
  const struct {
    const char* formula;
    const char* value;
  } rows[] = {
      {"[a]", "x"},
      {"v=[n]", "v=7"},
      {"[d]", "2.500000"},
      // The last reference is of an unknown type: the formula as written.
      {"[a] then [b]", "[a] then [b]"},
      {"[b] then [a]", "[b] then x"},
      {"[w]", "[w]"},
      // A missing node or type gives an empty value.
      {"[missing]", ""},
      {"<[u]>", ""},
      {"<<[a]>>", "x"},
      {"<[a]", "<x"},
      {"[a", "[a"},
      // Every "[" starts a name afresh and every "]" reads the last one.
      {"[[a]", "x"},
      {"z[b[a]", "zx"},
      {"[a]]", "xx"},
      {"[a] [a", "[a] [a"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.formula);
    EXPECT_EQ(Text(CFormulaString(row.formula).GetValue(attributes.get())), row.value);
  }
  // Without attributes nothing is found, and missing nodes give empty values.
  EXPECT_EQ(Text(CFormulaString("<<[a]>>").GetValue(nullptr)), "");
}

TEST_F(FormulaTest, ListWithoutEntriesGivesItsFormulasValue) {
  CClassificationList list;
  list.SetAttrFormula("width", 1);
  EXPECT_EQ(Text(list.GetValue(Attributes("<width t=\"1\">12</width>").get())), "12");
  // An attribute that is not there gives an empty text, not an error and not the formula.
  EXPECT_EQ(Text(list.GetValue(Attributes("<height t=\"1\">12</height>").get())), "");
}

TEST_F(FormulaTest, ConditionsCompareNumbersOrQuotedTexts) {
  // Unquoted sides are compared as numbers, so 5 equals 5.0. A leading blank is accepted, but
  // characters after the number, as in 5x, make the condition false. Quoted sides are compared as
  // texts, with case, and a quoted side never equals an unquoted one in these rows.
  const struct {
    const char* condition;
    bool holds;
  } rows[] = {
      {"5=5", true},         {"5=5.0", true},           {" 5=5", true},
      {"5=6", false},        {"abc=5", false},          {"5=5x", false},
      {"nan=nan", false},    {"\"road\"=\"road\"", true}, {"\"Road\"=\"road\"", false},
      {"\"5\"=5", false},    {"no equals", false},      {"5=", false},
      {"=", false},          {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.condition);
    EXPECT_EQ(CFormulaString::IsConditionTrue(row.condition), row.holds);
  }
  // Through a special value: the attributes substituted, the brackets gone.
  CClassificationSpecValue entry;
  entry.SetAttrFormula("<[height]=5>", 0);
  // A type 2 value is substituted with six decimals, so the condition becomes 5.000000=5. It holds
  // because both sides are read as numbers; compared as texts they would differ.
  EXPECT_TRUE(entry.CheckCondition(Attributes("<height t=\"2\">5</height>").get()));
  EXPECT_FALSE(entry.CheckCondition(Attributes("<height t=\"1\">6</height>").get()));
  // The quotes stand around the reference and stay when it is replaced, which makes this a
  // comparison of texts.
  entry.SetAttrFormula("<\"[type]\"=\"road\">", 0);
  EXPECT_TRUE(entry.CheckCondition(Attributes("<type t=\"0\">road</type>").get()));
  EXPECT_FALSE(entry.CheckCondition(Attributes("<type t=\"0\">Road</type>").get()));
}

TEST_F(FormulaTest, SetAttrFormulaModes) {
  // Mode 0 stores the text and mode 1 makes it a reference. Modes 2 and 3 exchange the attribute
  // and keep the compared value, without quotes in mode 2 and with quotes on both sides in mode 3.
  // Modes 4 and 5 keep the attribute and take the text as the value, quoted in 4 and bare in 5.
  const struct {
    const char* before;
    const char* text;
    int mode;
    const char* after;
  } rows[] = {
      {"", "width", 0, "width"},
      {"", "  <[a]=1>  ", 0, "<[a]=1>"},
      {"", "  type  ", 0, "  type"},
      {"", "type", 1, "[type]"},
      {"", "elev", 2, "[elev]"},
      {"[height]", "elev", 2, "[elev]"},
      {"<[height]=5>", "elev", 2, "<[elev]=5>"},
      {"<[height]=5>", "elev", 3, "<\"[elev]\"=\"5\">"},
      {"<\"[type]\"=\"road\">", "kind", 2, "<[kind]=road>"},
      {"[type]", "road", 4, "<\"[type]\"=\"road\">"},
      {"[type]", "road", 5, "<[type]=road>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.before) + " / " + row.text + " / " + std::to_string(row.mode));
    CClassificationSpecValue entry;
    entry.SetAttrFormula(row.before, 0);
    // Set by hand to show that a new formula clears the mark. It has to come after the first
    // formula, which would clear it as well.
    entry.m_bErrorShown = 1;
    entry.SetAttrFormula(row.text, row.mode);
    EXPECT_EQ(std::string(entry.m_Formula.GetString()), row.after);
    EXPECT_EQ(entry.m_bErrorShown, 0);
  }
}

TEST_F(FormulaTest, DisplayConditionIsTheConditionsValue) {
  const struct {
    const char* formula;
    const char* special;
  } rows[] = {
      {"<[height]=5>", "5"},
      {"<\"[type]\"=\"road\">", "road"},
      {"<<[a]>>", "<[a]>"},
      {"[a]", "[a"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.formula);
    CClassificationSpecValue special;
    special.SetAttrFormula(row.formula, 0);
    EXPECT_EQ(std::string(special.GetDisplayCondition()), row.special);
    // Other kinds show the formula.
    CClassificationUniqeValue unique;
    unique.SetAttrFormula(row.formula, 0);
    EXPECT_EQ(std::string(unique.GetDisplayCondition()), row.formula);
  }
}

TEST_F(FormulaTest, AttributeUse) {
  CClassificationSpecValue entry;
  entry.SetAttrFormula("<[height]=5>", 0);
  EXPECT_TRUE(entry.IsAttrFieldUsed("height"));
  // The whole name has to match; the beginning of one is not enough.
  EXPECT_FALSE(entry.IsAttrFieldUsed("heigh"));
  // 5 occurs in the formula only as the compared value, not as a reference in brackets.
  EXPECT_FALSE(entry.IsAttrFieldUsed("5"));

  CClassificationMap map;
  auto list = std::make_unique<CClassificationList>();
  list->AddClass(entry);
  map.Add(0x20001, list.release());
  // The list was given no formula directly, so the attribute can be known only from the entry
  // added to it.
  EXPECT_TRUE(map.IsAnyClassificationUseAttrField("height"));
  EXPECT_FALSE(map.IsAnyClassificationUseAttrField("elev"));
}

TEST_F(FormulaTest, ActiveAndRemoval) {
  CClassificationMap map;
  // Mode 0 stores the formulas as they are, so that "abc" and "a]" reach the map without being
  // made into references.
  const auto add = [&map](unsigned id, const char* formula) {
    auto list = std::make_unique<CClassificationList>();
    list->SetAttrFormula(formula, 0);
    map.Add(id, list.release());
  };
  add(0x20001, "[a]");
  add(0x20004, "abc");
  add(0x20005, "");
  add(0x20006, "a]");
  map.SetActive(0x20001);
  map.SetActive(0x20005);
  map.SetActive(0x29999);  // none there: nothing happens
  EXPECT_EQ(map.GetClassification(0x20001)->m_bActive, 1);
  // Activating a list whose formula is empty leaves it inactive.
  EXPECT_EQ(map.GetClassification(0x20005)->m_bActive, 0);

  // Removes formulas that have text but no complete reference: "abc" and "a]" go, while the empty
  // one stays. This has to run before RemoveNotActive, which would take the inactive empty list
  // away first.
  map.AutoRemove();
  EXPECT_TRUE(map.IsExist(0x20001));
  EXPECT_FALSE(map.IsExist(0x20004));
  EXPECT_TRUE(map.IsExist(0x20005));
  EXPECT_FALSE(map.IsExist(0x20006));

  map.RemoveNotActive();
  EXPECT_TRUE(map.IsExist(0x20001));
  EXPECT_FALSE(map.IsExist(0x20005));
  EXPECT_EQ(map.GetCount(), 1);
}

TEST_F(FormulaTest, MapRefusesIdsThatAreNoFieldsAndCopiesLists) {
  CClassificationMap map;
  // 0x1FFFF is the number just below 0x20000, so it tests the edge of the refused numbers.
  for (unsigned id : {0x1FFFFu, 0u}) {
    SCOPED_TRACE(id);
    try {
      map.Add(id, new CClassificationList);
      ADD_FAILURE() << "accepted";
    } catch (const CClassXmlError& error) {
      EXPECT_EQ(error.Error(), 0x80000000u);
    }
  }
  EXPECT_THROW(map.Add(0x20001, nullptr), CClassXmlError);
  EXPECT_EQ(map.GetCount(), 0);

  auto list = std::make_unique<CClassificationList>();
  CClassificationSpecValue entry;
  entry.SetAttrFormula("<[k]=1>", 0);
  entry.SetValue(CFieldVariant::Text("one"));
  list->AddClass(entry);
  list->SetValue(CFieldVariant::Int(4));
  // The address is kept because release leaves the unique pointer empty; it is needed to add the
  // same list again and to compare it with the copy.
  CClassificationList* stored = list.get();
  map.Add(0x20001, list.release());
  map.Add(0x20001, stored);  // the same list again: kept
  EXPECT_EQ(map.GetClassification(0x20001), stored);

  CClassificationMap copy(map);
  ASSERT_TRUE(copy.IsExist(0x20001));
  const CClassificationList* copied = copy.GetClassification(0x20001);
  EXPECT_NE(copied, stored);
  EXPECT_EQ(copied->GetCount(), 1);
  EXPECT_EQ(copied->GetDefVal().ToInt(), 4);
  const auto attributes = Attributes("<k t=\"1\">1</k>");
  // With k equal to 1 the entry's condition holds and gives "one"; otherwise the default of 4
  // would come out.
  EXPECT_EQ(Text(copied->GetValue(attributes.get())), "one");
  // Emptying the original must leave the copy able to answer, which it could not if the two shared
  // their lists.
  map.RemoveAll();
  EXPECT_EQ(Text(copied->GetValue(attributes.get())), "one");
}

}  // namespace
}  // namespace orvtest
