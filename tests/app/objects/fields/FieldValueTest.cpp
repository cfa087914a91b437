// Typed property values and change sets: conversions, comparisons, the mode
// rules of storing and the conditional application to a member.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/objects/fields/FieldExchange.h"
#include "tests/app/objects/fields/ExposingObject.h"
#include "app/objects/fields/FieldValue.h"

namespace {

std::string S(const CString& text) { return static_cast<const char*>(text); }

// Doubles are cut towards zero, so -3.9 gives -3. For an unsigned target they are held to its
// range: -5 gives 0 and 5e9 gives 4294967295. A text is read up to its first unusable character,
// and an empty value gives 0 or an empty text.
TEST(FieldValueTest, Conversions) {
  EXPECT_EQ(CFieldVariant::Double(3.9).ToInt(), 3);
  EXPECT_EQ(CFieldVariant::Double(-3.9).ToInt(), -3);
  EXPECT_EQ(CFieldVariant::Double(-5.0).ToULong(), 0UL);
  EXPECT_EQ(CFieldVariant::Double(5e9).ToULong(), 4294967295UL);
  EXPECT_EQ(CFieldVariant::Double(3.9).ToULong(), 3UL);
  EXPECT_EQ(CFieldVariant("12abc").ToInt(), 12);
  EXPECT_DOUBLE_EQ(CFieldVariant("1.5e2").ToDouble(), 150.0);
  // Six decimals, as printf writes a double with %f.
  EXPECT_EQ(S(CFieldVariant::Double(0.5).ToString()), "0.500000");
  EXPECT_EQ(S(CFieldVariant::Int(-1).ToString()), "-1");
  EXPECT_EQ(S(CFieldVariant::Unsigned(4294967295U).ToString()), "4294967295");
  EXPECT_DOUBLE_EQ(CFieldVariant().ToDouble(), 0.0);
  EXPECT_EQ(S(CFieldVariant().ToString()), "");
}

TEST(FieldValueTest, Comparisons) {
  // The kind is part of the value: an unsigned 1 and a signed 1 are different, although both
  // convert to the same number.
  EXPECT_NE(CFieldVariant::Unsigned(1), CFieldVariant::Int(1));
  EXPECT_NE(CFieldVariant("Abc"), CFieldVariant("abc"));
  EXPECT_EQ(CFieldVariant(), CFieldVariant());
  double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal to itself, as in plain floating-point comparison, so a field holding it counts
  // as changed.
  EXPECT_NE(CFieldVariant::Double(nan), CFieldVariant::Double(nan));
  CFieldVariantArr a;
  for (const CFieldVariant& item : {CFieldVariant::Int(3), CFieldVariant::Int(4)}) a.Add(item);
  CFieldVariant copy(a);
  EXPECT_EQ(CFieldVariant(a), copy);
  // The copy owns its elements: writing to it must not reach the array it was made from.
  copy.SetArray(1, CFieldVariant::Int(9));
  EXPECT_NE(CFieldVariant(a), copy);
  EXPECT_EQ(copy.Array(1).ToInt(), 9);
  // A value takes one of its own elements: the element is copied before the
  // array it lives in goes.
  CFieldVariantArr texts;
  for (const CFieldVariant& item : {CFieldVariant("first of a longer text"), CFieldVariant::Int(2)}) texts.Add(item);
  CFieldVariant own(texts);
  own.Copy(own.Array(0));
  EXPECT_EQ(S(own.ToString()), "first of a longer text");
  own = CFieldVariant(texts);
  own = own.Array(1);
  EXPECT_EQ(own, CFieldVariant::Int(2));
}

TEST(FieldValueTest, StoringFollowsTheMode) {
  // Without a mode the map is closed: a value for an id it does not hold is dropped.
  CFieldValueMap closed;  // mode 1
  closed.SetAt(0x20001, CFieldVariant::Int(5));
  EXPECT_FALSE(closed.IsFieldExist(0x20001));

  // The constructor adds the 1 bit to the mode it is given, 8 | 1 = 9.
  CFieldValueMap open(8);  // becomes 9
  EXPECT_EQ(open.m_nFlags, 9);
  open.SetAt(0x20001, CFieldVariant::Int(5));
  ASSERT_TRUE(open.IsFieldExist(0x20001));
  EXPECT_EQ(open.Lookup(0x20001)->m_NewValue, CFieldVariant::Int(5));

  CFieldValueMap record;
  // Set on the member directly, because the constructor would add the 1 bit. In this mode SetAt
  // fills the old value and leaves the new one empty.
  record.m_nFlags = 2;
  // The form without a value adds the id with an empty pair, which the next call then fills.
  record.SetAt(0x20001);
  record.SetAt(0x20001, CFieldVariant::Int(5));
  EXPECT_EQ(record.Lookup(0x20001)->m_OldValue, CFieldVariant::Int(5));
  EXPECT_TRUE(record.Lookup(0x20001)->m_NewValue.IsEmpty());

  // The extra form leaves out an empty second extra.
  open.SetAt(0x2000A, CFieldVariant::Double(100), CFieldVariant::Int(0), CFieldVariant());
  // The value and the first extra, (100, 0). The last argument is empty and takes no place in the
  // array.
  EXPECT_EQ(open.Lookup(0x2000A)->m_NewValue.ArraySize(), 2);
}

// With mode 0 the member changes only if it equals the old value: old 5, new 7 turns 5 into 7 but
// leaves 6 alone. With the 1 bit the old value is not consulted and 6 becomes 7 too. The result is
// 1 only if the member really changed, so 5 onto 5 answers 0.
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
    // Assigned after construction, since the constructor would turn mode 0 into 1 and the
    // conditional rows would lose their point.
    map.m_nFlags = row.mode;
    map.m_map[0x20044] = OldAndNewVar{CFieldVariant::Int(row.oldValue), CFieldVariant::Int(row.newValue)};
    int member = row.current;
    EXPECT_EQ(map.UpdateValue(0x20044, member), row.result) << row.name;
    EXPECT_EQ(member, row.after) << row.name;
  }
  CFieldValueMap map;
  int untouched = 4;
  // An id the set does not hold answers 0 and leaves the member as it was.
  EXPECT_EQ(map.UpdateValue(0x20044, untouched), 0);
  // An old value of another kind (a set filled from outside) never matches.
  map.m_nFlags = 0;
  // The text "4" and the member 4 look alike, but their kinds differ, so the condition fails.
  map.m_map[0x20044] = OldAndNewVar{CFieldVariant("4"), CFieldVariant::Int(8)};
  EXPECT_EQ(map.UpdateValue(0x20044, untouched), 0);
  EXPECT_EQ(untouched, 4);
}

}  // namespace

namespace change_sets {

CFieldVariant Array(std::initializer_list<CFieldVariant> items) {
  CFieldVariantArr a;
  for (const CFieldVariant& item : items) a.Add(item);
  return CFieldVariant(a);
}

// Values that reach the conversions from layer descriptions with a kind
// they do not expect, or a number beyond their target.
TEST(FieldValueTest, OutsideValuesConvertToSoundNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    CFieldVariant value;
    int asInt;
    // The unsigned result depends on the kind. A negative double is held at 0, but an Int of -7
    // wraps to 2^32 - 7 = 4294967289. A text goes through int first: "99999999999" stops at
    // 2147483647, and "-1" wraps to 4294967295.
    unsigned long asULong;
    double asDouble;
    // Null where the text is too long to spell out; the length check after the loop covers one of
    // those.
    const char* asText;
  } rows[] = {
      {"empty", CFieldVariant(), 0, 0, 0.0, ""},
      {"NaN", CFieldVariant::Double(nan), 0, 0, nan, "nan"},
      {"1e300", CFieldVariant::Double(1e300), INT_MAX, 4294967295UL, 1e300, nullptr},
      {"-1e300", CFieldVariant::Double(-1e300), INT_MIN, 0, -1e300, nullptr},
      {"infinity", CFieldVariant::Double(inf), INT_MAX, 4294967295UL, inf, "inf"},
      {"array", Array({CFieldVariant::Int(7), CFieldVariant::Int(8)}), 0, 0, 0.0, ""},
      {"text beyond int", CFieldVariant("99999999999"), INT_MAX, 2147483647UL, 99999999999.0, "99999999999"},
      {"negative text", CFieldVariant("-1"), -1, 4294967295UL, -1.0, "-1"},
      {"kind 1 above int", CFieldVariant::Unsigned(4294967295U), -1, 4294967295UL, 4294967295.0, "4294967295"},
      // A whole-number field is signed: its double keeps the sign.
      {"negative whole number", CFieldVariant::Int(-7), -7, 4294967289UL, -7.0, "-7"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.value.ToInt(), row.asInt);
    EXPECT_EQ(row.value.ToULong(), row.asULong);
    // NaN never equals itself, so EXPECT_EQ would fail even for the right result.
    if (std::isnan(row.asDouble)) {
      EXPECT_TRUE(std::isnan(row.value.ToDouble()));
    } else {
      EXPECT_EQ(row.value.ToDouble(), row.asDouble);
    }
    if (row.asText) {
      EXPECT_EQ(S(row.value.ToString()), row.asText);
    }
    // The script value of every kind, an empty or an array value included.
    (void)row.value.ToVariant();
  }
  // The text of the largest double is whole.
  EXPECT_EQ(S(CFieldVariant::Double(1e300).ToString()).size(), 308U);
}

// A value compares equal to a plain C++ value only if its kind is the matching one: an int needs
// kind 2, a double kind 4 and a string kind 6. Kind 1 with the number 5 therefore equals none of
// the three.
TEST(FieldValueTest, MismatchedKindsCompareUnequal) {
  CString text;
  const struct {
    const char* what;
    CFieldVariant value;
    bool equalsInt5;
    bool equalsDouble5;
    bool equalsText5;
  } rows[] = {
      {"kind 2", CFieldVariant::Int(5), true, false, false},
      {"kind 1", CFieldVariant::Unsigned(5), false, false, false},
      {"kind 4", CFieldVariant::Double(5), false, true, false},
      {"kind 6", CFieldVariant("5"), false, false, true},
      {"empty", CFieldVariant(), false, false, false},
      {"array", Array({CFieldVariant::Int(5)}), false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.value == 5, row.equalsInt5);
    EXPECT_EQ(row.value == 5.0, row.equalsDouble5);
    EXPECT_EQ(row.value == CString("5"), row.equalsText5);
    EXPECT_EQ(row.value != CString("5"), !row.equalsText5);
    // Reset for each row, so that a CopyTo that refuses can be told from one that wrote: on a kind
    // other than text it answers 0 and does not touch the target.
    text = "kept";
    EXPECT_EQ(row.value.CopyTo(text), row.equalsText5 ? 1 : 0);
    EXPECT_EQ(S(text), row.equalsText5 ? "5" : "kept");
  }
  EXPECT_FALSE(CFieldVariant::Double(std::numeric_limits<double>::quiet_NaN()) ==
               std::numeric_limits<double>::quiet_NaN());
}

// Reading past either end gives an empty value, and writing there does nothing; in particular the
// array does not grow to reach index 5.
TEST(FieldValueTest, ElementsOutsideTheArrayReadEmptyAndAreNotWritten) {
  CFieldVariant two = Array({CFieldVariant::Int(3), CFieldVariant::Int(4)});
  EXPECT_TRUE(two.Array(5).IsEmpty());
  EXPECT_TRUE(two.Array(-1).IsEmpty());
  two.SetArray(5, CFieldVariant::Int(9));
  two.SetArray(-1, CFieldVariant::Int(9));
  EXPECT_EQ(two, Array({CFieldVariant::Int(3), CFieldVariant::Int(4)}));
  // An element copied onto its own array.
  two.SetArray(1, two.Array(0));
  EXPECT_EQ(two, Array({CFieldVariant::Int(3), CFieldVariant::Int(3)}));

  // A value that is no array has no elements at all, not even index 0, and writing one does not
  // turn it into an array.
  CFieldVariant plain = CFieldVariant::Int(3);
  EXPECT_TRUE(plain.Array(0).IsEmpty());
  plain.SetArray(0, CFieldVariant::Int(9));
  EXPECT_EQ(plain, CFieldVariant::Int(3));
}

TEST(FieldValueTest, UpdateValueAnswersZeroForAnOldValueOfAnotherKind) {
  // Each member form against old values of each other kind, in a set
  // that checks the old value.
  CFieldValueMap map;
  // Mode 0, so the old values are compared. Each has the same number as the member it meets, 2 or
  // 1, and differs from it in kind alone: a refusal can only come from the kind.
  map.m_nFlags = 0;
  map.m_map[0x20010] = OldAndNewVar{CFieldVariant::Int(2), CFieldVariant::Double(3)};
  map.m_map[0x20019] = OldAndNewVar{CFieldVariant::Double(2), CFieldVariant::Int(3)};
  map.m_map[0x20018] = OldAndNewVar{CFieldVariant::Int(2), CFieldVariant("b")};
  // This id fills two ints at once, which takes an array of two as the new value.
  map.m_map[0x20042] = OldAndNewVar{CFieldVariant::Int(1), Array({CFieldVariant::Int(5), CFieldVariant::Int(6)})};
  double width = 2;
  int method = 2;
  CString file("2");
  int first = 1, second = 1;
  EXPECT_EQ(map.UpdateValue(0x20010, width), 0);
  EXPECT_EQ(map.UpdateValue(0x20019, method), 0);
  EXPECT_EQ(map.UpdateValue(0x20018, file), 0);
  EXPECT_EQ(map.UpdateValue(0x20042, first, second), 0);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(method, 2);
  EXPECT_EQ(S(file), "2");
  EXPECT_EQ(first, 1);
  // A plain new value gives the two-int form nothing to apply.
  map.m_nFlags = 1;
  map.m_map[0x20042] = OldAndNewVar{CFieldVariant(), CFieldVariant::Int(5)};
  EXPECT_EQ(map.UpdateValue(0x20042, first, second), 0);
  map.m_map[0x20042] = OldAndNewVar{CFieldVariant(), Array({CFieldVariant::Int(5), CFieldVariant::Int(6)})};
  EXPECT_EQ(map.UpdateValue(0x20042, first, second), 1);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
}

// An empty argument means "leave this part": (3, 4) updated with (empty, 9) becomes (3, 9). A
// stored value that is no array is replaced by the first argument, and the second is dropped. An
// id not held is added by an open set only, again with the first argument alone.
TEST(FieldValueTest, UpdateAtChangesTheGivenParts) {
  const CFieldVariant three4 = Array({CFieldVariant::Int(3), CFieldVariant::Int(4)});
  const struct {
    const char* what;
    int mode;
    CFieldVariant stored;  // empty: the id is not held
    CFieldVariant first;
    CFieldVariant second;
    bool held;
    CFieldVariant after;
  } rows[] = {
      {"second only", 9, three4, CFieldVariant(), CFieldVariant::Int(9), true,
       Array({CFieldVariant::Int(3), CFieldVariant::Int(9)})},
      {"first only", 9, three4, CFieldVariant::Int(1), CFieldVariant(), true,
       Array({CFieldVariant::Int(1), CFieldVariant::Int(4)})},
      {"plain value is replaced", 9, CFieldVariant::Int(3), CFieldVariant::Int(1), CFieldVariant::Int(9), true,
       CFieldVariant::Int(1)},
      {"missing id in an open set", 9, CFieldVariant(), CFieldVariant::Int(1), CFieldVariant::Int(9), true,
       CFieldVariant::Int(1)},
      {"missing id in a closed set", 1, CFieldVariant(), CFieldVariant::Int(1), CFieldVariant::Int(9), false,
       CFieldVariant()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CFieldValueMap map(row.mode);
    // Written into the map itself, so the stored value gets there in the closed mode as well,
    // where SetAt would drop it.
    if (!row.stored.IsEmpty()) map.m_map[0x20042].m_NewValue = row.stored;
    map.UpdateAt(0x20042, row.first, row.second);
    ASSERT_EQ(map.IsFieldExist(0x20042), row.held ? 1 : 0);
    if (row.held) {
      EXPECT_EQ(map.Lookup(0x20042)->m_NewValue, row.after);
    }
  }
}

// A set of three entries: 0x20001 (old 1, new 2), 0x20010 (new 5.0) and
// 0x20018 (new "a"). A set walks its buckets ((id >> 4) modulo 170)
// upwards, each from its newest id: 0x20001 (bucket 32), then 0x20018 and
// 0x20010 (bucket 33, added last first).
CFieldValueMap Three() {
  CFieldValueMap map(8);
  // Put in directly because SetAt in this mode stores only a new value, and the tests need an
  // entry with an old value too.
  map.m_map[0x20001] = OldAndNewVar{CFieldVariant::Int(1), CFieldVariant::Int(2)};
  map.SetAt(0x20010, CFieldVariant::Double(5));
  map.SetAt(0x20018, CFieldVariant("a"));
  return map;
}

// The ids in walk order, not sorted, so the comparisons also check the order. GetNextID moves the
// position on to the next entry; -1 ends the walk and is also the start position of an empty set.
std::vector<unsigned> Ids(const CFieldValueMap& map) {
  std::vector<unsigned> ids;
  for (int position = map.GetStartPosition(); position != -1;) ids.push_back(map.GetNextID(position));
  return ids;
}

// Each operation works on a new copy of the same three entries. Against the other set, 0x20001 is
// held on one side only, 0x20010 is equal in both and 0x20018 differs, so the three rules for
// comparing sets can be told apart.
TEST(FieldValueTest, WholeSetOperations) {
  CFieldValueMap other(8);
  other.SetAt(0x20010, CFieldVariant::Double(5));   // equal new value
  other.SetAt(0x20018, CFieldVariant("b"));         // another new value
  other.SetAt(0x20063, CFieldVariant("only there"));

  EXPECT_EQ(Ids(Three()), (std::vector<unsigned>{0x20001, 0x20018, 0x20010}));
  // Subtraction goes by id alone: 0x20018 is removed although its value differs.
  EXPECT_EQ(Ids((Three() - other)), (std::vector<unsigned>{0x20001}));
  // Only ids held by both sets with different new values are listed, with the left set's value.
  // 0x20001 is absent because the other set has nothing to compare it with.
  CFieldValueMap unequal = Three().GetUnEqualFields(other);
  EXPECT_EQ(Ids(unequal), (std::vector<unsigned>{0x20018}));
  EXPECT_EQ(unequal.Lookup(0x20018)->m_NewValue, CFieldVariant("a"));
  EXPECT_EQ(unequal.m_nFlags, 1);
  CFieldValueMap removed = Three();
  // Drops an entry only when the other set holds the same new value, so both the differing id and
  // the one it lacks stay.
  removed.RemoveEqual(other);
  EXPECT_EQ(Ids(removed), (std::vector<unsigned>{0x20001, 0x20018}));

  CFieldValueMap added = Three();
  // Closed on purpose: adding a set must bring in new ids even so, must let the added set's value
  // win for 0x20018, and must leave the mode at 1.
  added.m_nFlags = 1;
  added += other;
  // 0x20063 falls into bucket (0x2006 modulo 170) = 38 and so comes after the others.
  EXPECT_EQ(Ids(added), (std::vector<unsigned>{0x20001, 0x20018, 0x20010, 0x20063}));
  EXPECT_EQ(added.Lookup(0x20018)->m_NewValue, CFieldVariant("b"));
  EXPECT_EQ(added.m_nFlags, 1);

  CFieldValueMap copied;
  copied.Copy(Three());
  // Copy takes the mode over along with the entries, whereas CopyOnlyID leaves the target's own
  // mode alone.
  EXPECT_EQ(copied.m_nFlags, 9);
  CFieldValueMap ids;
  ids.CopyOnlyID(Three());
  EXPECT_EQ(ids.m_nFlags, 1);
  // The ids are added in the other's walk order, so a bucket's walk turns round.
  EXPECT_EQ(Ids(ids), (std::vector<unsigned>{0x20001, 0x20010, 0x20018}));
  EXPECT_TRUE(ids.Lookup(0x20001)->m_OldValue.IsEmpty());
  EXPECT_TRUE(ids.Lookup(0x20001)->m_NewValue.IsEmpty());

  CFieldValueMap switched = Three();
  // Old and new values trade places, which turns a change into the one that undoes it.
  switched.Switch();
  EXPECT_EQ(switched.Lookup(0x20001)->m_OldValue, CFieldVariant::Int(2));
  EXPECT_EQ(switched.Lookup(0x20001)->m_NewValue, CFieldVariant::Int(1));

  // Every new value becomes an empty text, which is no empty value.
  CFieldValueMap cleaned = Three();
  // An entry with nothing in it, which RemoveEmpty would drop. CleanValues runs first and gives it
  // an empty text, so it survives; the old values are not touched.
  cleaned.SetAt(0x20063);
  cleaned.CleanValues();
  cleaned.RemoveEmpty();
  EXPECT_EQ(Ids(cleaned), (std::vector<unsigned>{0x20001, 0x20018, 0x20010, 0x20063}));
  EXPECT_EQ(cleaned.Lookup(0x20001)->m_OldValue, CFieldVariant::Int(1));
  CFieldValueMap emptied = Three();
  emptied.SetAt(0x20063);
  // Without CleanValues the same entry is still empty and goes, while the three with new values
  // stay.
  emptied.RemoveEmpty();
  EXPECT_EQ(Ids(emptied), (std::vector<unsigned>{0x20001, 0x20018, 0x20010}));

  CFieldValueMap reset = Three();
  // Clears the entries and also takes the open mode 9 back to 1.
  reset.Init();
  EXPECT_EQ(reset.GetStartPosition(), -1);
  EXPECT_EQ(reset.m_nFlags, 1);
}

// Each bit of the mask stands for a group of ids. Two bits may name the same id, as 0x10 and
// 0x40000 do for 0x20027, and some name none, as the last row shows.
TEST(FieldValueTest, PropertyRemoveMaskRemovesTheNamedIds) {
  const struct {
    unsigned mask;
    std::vector<unsigned> removed;
  } rows[] = {
      {0x2, {0x20001}},
      {0x8, {0x20005, 0x20006}},
      {0x10, {0x20027}},
      {0x40000, {0x20027}},
      {0x80, {0x20037, 0x20038}},
      {0x200, {0x20010, 0x20011, 0x20012}},
      {0x10000, {0x2000A, 0x20065}},
      {0x200000, {0x20018, 0x20019, 0x2001A, 0x2001B, 0x2001C}},
      {0x40000000, {0x2005B}},
      {0x1 | 0x2000 | 0x20000 | 0x4000000 | 0x8000000 | 0x80000000, {}},
  };
  // Every id that some bit names.
  const unsigned all[] = {0x20001, 0x20004, 0x20005, 0x20006, 0x20027, 0x20037, 0x20039, 0x2003A, 0x20038,
                          0x20000, 0x20010, 0x20011, 0x20012, 0x20016, 0x2003E, 0x20024, 0x20020, 0x20008,
                          0x2000A, 0x20065, 0x20007, 0x20015, 0x20018, 0x20019, 0x2001A, 0x2001B, 0x2001C,
                          0x20014, 0x2005C, 0x20017, 0x2005E, 0x20060, 0x20061, 0x2005B};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << std::hex << row.mask);
    CFieldValueMap map;
    // The map holds every listed id in each row, so a bit that removes too much is caught as well
    // as one that removes too little.
    for (unsigned id : all) map.SetAt(id);
    map.PropertyRemoveMask(row.mask);
    for (unsigned id : all) {
      bool named = std::find(row.removed.begin(), row.removed.end(), id) != row.removed.end();
      EXPECT_EQ(map.IsFieldExist(id), named ? 0 : 1) << std::hex << id;
    }
  }
  CFieldValueMap map;
  for (unsigned id : all) map.SetAt(id);
  // All bits together must empty the map, which also confirms that each id in the list is named by
  // at least one bit.
  map.PropertyRemoveMask(0xFFFFFFFF);
  EXPECT_EQ(map.GetStartPosition(), -1);
}

using Exposing = orvtest::ExposingObject;

TEST(FieldValueTest, DefaultFieldsAreThoseTheObjectExposes) {
  // Every default field (the altitude 0x20003 among them: a streamed
  // feature layer's buildings take their height from it), sorted.
  const std::vector<unsigned> defaults{0x20000, 0x20001, 0x20003, 0x20010, 0x20011, 0x20012,
                                       0x20013, 0x20015, 0x20016, 0x20017, 0x2002A, 0x2002B,
                                       0x2002D, 0x2002E, 0x20031, 0x20032, 0x20033, 0x20034};
  std::vector<unsigned> exposed = defaults;
  // Exposed by the object but not defaults, so they must not appear in the result.
  exposed.insert(exposed.end(), {0x20004, 0x20018});
  Exposing shape(exposed);
  CFieldValueMap map(8);
  // Held before the call, to show that a default already present is not overwritten with an empty
  // pair.
  map.SetAt(0x20016, CFieldVariant::Unsigned(0x123456));
  map.SetLoadForDefaultFields(&shape);
  // The exposed defaults join with empty pairs; 0x20004 and 0x20018 are no
  // defaults, and a held id keeps its value.
  const auto sorted = [](std::vector<unsigned> ids) {
    // The walk follows the buckets, so the ids are sorted before they are compared with the
    // ascending list.
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(sorted(Ids(map)), defaults);
  EXPECT_EQ(map.Lookup(0x20016)->m_NewValue, CFieldVariant::Unsigned(0x123456));
  EXPECT_TRUE(map.Lookup(0x20013)->m_NewValue.IsEmpty());
  // Without an object there is nothing to ask, and the set stays as it is.
  map.SetLoadForDefaultFields(nullptr);
  EXPECT_EQ(sorted(Ids(map)), defaults);
  // Only the defaults the object exposes join.
  Exposing few({0x20003, 0x20004});
  CFieldValueMap some(8);
  // Of the two exposed ids only 0x20003 is a default. The defaults this object lacks stay out, so
  // the set never asks it for a field it does not have.
  some.SetLoadForDefaultFields(&few);
  EXPECT_EQ(Ids(some), std::vector<unsigned>{0x20003});
}

// The result has an entry only for fields with a list of allowed values. Both a registered field
// without such a list and ids the registry does not know are passed over, without an empty entry
// in their place.
TEST(FieldValueTest, MultiFieldValuesLeaveUnknownIdsOut) {
  CFieldValueMap map;
  map.SetAt(0x2002C);  // "Selected Face", with its two allowed values
  map.SetAt(0x20001);  // no list
  map.SetAt(0x2000E);  // not registered
  map.SetAt(0x12345);  // not registered
  CListMultiFieldValue lists = map.GetMultiFieldValue();
  ASSERT_EQ(lists.size(), 1U);
  // Checked before the lookup below, because indexing a missing key would give an empty entry, and
  // the test would then dereference it.
  ASSERT_EQ(lists.count(0x2002C), 1U);
  EXPECT_EQ(lists[0x2002C]->size(), 2U);
}

}  // namespace change_sets
