// Typed property values and change sets: conversions, comparisons, the mode
// rules of storing and the conditional application to a member.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/objects/fields/FieldValue.h"

namespace {

std::string S(const CString& text) { return static_cast<const char*>(text); }

TEST(FieldValueTest, Conversions) {
  EXPECT_EQ(CFieldVariant::Double(3.9).ToInt(), 3);
  EXPECT_EQ(CFieldVariant::Double(-3.9).ToInt(), -3);
  EXPECT_EQ(CFieldVariant::Double(-5.0).ToULong(), 0UL);
  EXPECT_EQ(CFieldVariant::Double(5e9).ToULong(), 4294967295UL);
  EXPECT_EQ(CFieldVariant::Double(3.9).ToULong(), 3UL);
  EXPECT_EQ(CFieldVariant("12abc").ToInt(), 12);
  EXPECT_DOUBLE_EQ(CFieldVariant("1.5e2").ToDouble(), 150.0);
  EXPECT_EQ(S(CFieldVariant::Double(0.5).ToString()), "0.500000");
  EXPECT_EQ(S(CFieldVariant::Int(-1).ToString()), "-1");
  EXPECT_EQ(S(CFieldVariant::Unsigned(4294967295U).ToString()), "4294967295");
  EXPECT_DOUBLE_EQ(CFieldVariant().ToDouble(), 0.0);
  EXPECT_EQ(S(CFieldVariant().ToString()), "");
}

TEST(FieldValueTest, Comparisons) {
  EXPECT_NE(CFieldVariant::Unsigned(1), CFieldVariant::Int(1));
  EXPECT_NE(CFieldVariant("Abc"), CFieldVariant("abc"));
  EXPECT_EQ(CFieldVariant(), CFieldVariant());
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(CFieldVariant::Double(nan), CFieldVariant::Double(nan));
  CFieldVariantArr a;
  a.m_items = {CFieldVariant::Int(3), CFieldVariant::Int(4)};
  CFieldVariant copy(a);
  EXPECT_EQ(CFieldVariant(a), copy);
  copy.SetArray(1, CFieldVariant::Int(9));
  EXPECT_NE(CFieldVariant(a), copy);
  EXPECT_EQ(copy.Array(1).ToInt(), 9);
}

TEST(FieldValueTest, StoringFollowsTheMode) {
  CFieldValueMap closed;  // mode 1
  closed.SetAt(0x20001, CFieldVariant::Int(5));
  EXPECT_FALSE(closed.IsFieldExist(0x20001));

  CFieldValueMap open(8);  // becomes 9
  EXPECT_EQ(open.m_nFlags, 9);
  open.SetAt(0x20001, CFieldVariant::Int(5));
  ASSERT_TRUE(open.IsFieldExist(0x20001));
  EXPECT_EQ(open.Lookup(0x20001)->m_NewValue, CFieldVariant::Int(5));

  CFieldValueMap record;
  record.m_nFlags = 2;
  record.SetAt(0x20001);
  record.SetAt(0x20001, CFieldVariant::Int(5));
  EXPECT_EQ(record.Lookup(0x20001)->m_OldValue, CFieldVariant::Int(5));
  EXPECT_TRUE(record.Lookup(0x20001)->m_NewValue.IsEmpty());

  // The extra form leaves out an empty second extra.
  open.SetAt(0x2000A, CFieldVariant::Double(100), CFieldVariant::Int(0), CFieldVariant());
  EXPECT_EQ(open.Lookup(0x2000A)->m_NewValue.ArraySize(), 2);
}

TEST(FieldValueTest, UpdateValueHonoursTheOldValue) {
  const struct {
    const char* name;
    int mode;
    int current;
    int oldValue;
    int newValue;
    int result;
    int after;
  } rows[] = {
      {"old matches", 0, 5, 5, 7, 1, 7},
      {"old differs", 0, 6, 5, 7, 0, 6},
      {"unconditional, old matches", 1, 5, 5, 7, 1, 7},
      {"unconditional, old differs", 1, 6, 5, 7, 1, 7},
      {"no change", 1, 5, 5, 5, 0, 5},
  };
  for (const auto& row : rows) {
    CFieldValueMap map;
    map.m_nFlags = row.mode;
    map.m_map[0x20044] = OldAndNewVar{CFieldVariant::Int(row.oldValue), CFieldVariant::Int(row.newValue)};
    int member = row.current;
    EXPECT_EQ(map.UpdateValue(0x20044, member), row.result) << row.name;
    EXPECT_EQ(member, row.after) << row.name;
  }
  CFieldValueMap map;
  int untouched = 4;
  EXPECT_EQ(map.UpdateValue(0x20044, untouched), 0);
  // An old value of another kind (a set filled from outside) never matches.
  map.m_nFlags = 0;
  map.m_map[0x20044] = OldAndNewVar{CFieldVariant("4"), CFieldVariant::Int(8)};
  EXPECT_EQ(map.UpdateValue(0x20044, untouched), 0);
  EXPECT_EQ(untouched, 4);
}

}  // namespace
