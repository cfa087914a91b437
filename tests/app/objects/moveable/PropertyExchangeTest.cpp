// The property exchange of placeable and attachable objects: query mode
// reports every field with its kind and value, apply mode changes exactly
// the fields the set holds through their setters, and a query applied to a
// second object gives it the same properties.
#include <gtest/gtest.h>

#include <ios>
#include <iterator>
#include <string>

#include "app/objects/fields/FieldValue.h"
#include "tests/app/objects/moveable/TestAttachment.h"

namespace {

using orvtest::TestAttachment;

// Checks the exchange of properties through a CFieldValueMap, where the flags of the map decide
// the direction. With kQuery set, PropFieldUpdateData writes the object's fields into the map;
// without it, the fields held by the map are written to the object. Each test fills an object with
// known values, queries it and compares the reports by field number. A second query after an apply
// shows both what changed and what had to stay.
constexpr int kQueryOpen = CFieldValueMap::kQuery | CFieldValueMap::kOpen;

// The numbers all differ from each other, so two fields that were swapped would show up in the
// comparison. The height type and m_bShowInTree are left at their defaults.
void Fill(TestAttachment& o) {
  o.m_dX = 10;
  o.m_dY = 20;
  o.m_dHeight = 30;
  o.m_dYaw = 40;
  o.m_dPitch = 5;
  o.m_dRoll = 6;
  o.m_bGroundObject = 1;
  o.m_dMaxVisDist = 5000;
  o.m_dMinVisDist = 50;
  o.m_strTollTip = CString("tip");
  o.m_nMessageId = 12;
  o.SetDescription(CString("Mast"));
  o.m_nActivationCode = 3;
  o.m_dRadius = 250;
  o.m_dAttachDeltaHeight = 7;
  o.m_dAttachDeltaX = 8;
  o.m_dAttachDeltaZ = 9;
}

// Builds the form in which the two visibility distances are reported, an array of the double and
// an integer 0: Pair(5000) holds 5000.0 and 0.
CFieldVariant Pair(double value) {
  CFieldVariantArr a;
  for (const CFieldVariant& item : {CFieldVariant::Double(value), CFieldVariant::Int(0)}) a.Add(item);
  return CFieldVariant(a);
}

TEST(PropertyExchangeTest, QueryReportsEveryField) {
  TestAttachment o;
  Fill(o);
  CFieldValueMap map(kQueryOpen);
  o.PropFieldUpdateData(&map);
  const struct {
    unsigned id;
    CFieldVariant value;
  } rows[] = {
      {0x20063, CFieldVariant("Mast")},
      {0x20059, CFieldVariant::Int(o.m_bShowInTree)},
      {0x20000, CFieldVariant::Int(CMoveable2::kHeightAboveTerrain)},
      {0x20001, CFieldVariant::Double(30)},
      {0x20004, CFieldVariant::Double(40)},
      {0x20005, CFieldVariant::Double(5)},
      {0x20006, CFieldVariant::Double(6)},
      {0x20007, CFieldVariant::Int(1)},
      {0x2000A, Pair(5000)},
      {0x20065, Pair(50)},
      {0x20058, CFieldVariant("tip")},
      {0x2005A, CFieldVariant::Int(12)},
      {0x20008, CFieldVariant::Int(3)},
      {0x20009, CFieldVariant::Double(250)},
      {0x2000B, CFieldVariant::Double(7)},
      {0x2000C, CFieldVariant::Double(8)},
      {0x2000D, CFieldVariant::Double(9)},
  };
  // The equal count rules out a reported field that the table lacks; the loop then finds a missing
  // or wrong one.
  EXPECT_EQ(map.m_map.size(), std::size(rows));
  for (const auto& row : rows) {
    const OldAndNewVar* pair = map.Lookup(row.id);
    // This has to be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(pair, nullptr) << std::hex << row.id;
    EXPECT_EQ(pair->m_NewValue, row.value) << std::hex << row.id;
  }
}

TEST(PropertyExchangeTest, ApplyChangesExactlyTheHeldField) {
  // Each value differs from the one set by Fill, or the check would pass without a change. 0x2000A
  // is given as a pair and 0x20065 as a plain double, so both forms have to be accepted. The
  // height type 0x20000 and the tree flag 0x20059 have no row and are only checked for staying the
  // same.
  const struct {
    unsigned id;
    CFieldVariant value;
    bool (*changed)(const TestAttachment&);
  } rows[] = {
      {0x20063, CFieldVariant("Tower"),
       [](const TestAttachment& o) { return std::string(o.m_strDescription) == "Tower"; }},
      {0x20001, CFieldVariant::Double(31), [](const TestAttachment& o) { return o.m_dHeight == 31; }},
      {0x20004, CFieldVariant::Double(41), [](const TestAttachment& o) { return o.m_dYaw == 41; }},
      {0x20005, CFieldVariant::Double(4), [](const TestAttachment& o) { return o.m_dPitch == 4; }},
      {0x20006, CFieldVariant::Double(3), [](const TestAttachment& o) { return o.m_dRoll == 3; }},
      {0x20007, CFieldVariant::Int(0), [](const TestAttachment& o) { return o.m_bGroundObject == 0; }},
      {0x2000A, Pair(6000), [](const TestAttachment& o) { return o.m_dMaxVisDist == 6000; }},
      {0x20065, CFieldVariant::Double(60), [](const TestAttachment& o) { return o.m_dMinVisDist == 60; }},
      {0x20058, CFieldVariant("new tip"),
       [](const TestAttachment& o) { return std::string(o.m_strTollTip) == "new tip"; }},
      {0x2005A, CFieldVariant::Int(13), [](const TestAttachment& o) { return o.m_nMessageId == 13; }},
      {0x20008, CFieldVariant::Int(4), [](const TestAttachment& o) { return o.m_nActivationCode == 4; }},
      {0x20009, CFieldVariant::Double(300), [](const TestAttachment& o) { return o.m_dRadius == 300; }},
      {0x2000B, CFieldVariant::Double(17),
       [](const TestAttachment& o) { return o.m_dAttachDeltaHeight == 17; }},
      {0x2000C, CFieldVariant::Double(18), [](const TestAttachment& o) { return o.m_dAttachDeltaX == 18; }},
      {0x2000D, CFieldVariant::Double(19), [](const TestAttachment& o) { return o.m_dAttachDeltaZ == 19; }},
  };
  for (const auto& row : rows) {
    // Each row starts from a newly filled object, so no change carries over into the next row.
    TestAttachment o;
    Fill(o);
    CFieldValueMap before(kQueryOpen);
    o.PropFieldUpdateData(&before);

    // Without kQuery the map is applied, and it holds just the one field of this row.
    CFieldValueMap change(CFieldValueMap::kOpen);
    change.SetAt(row.id, row.value);
    o.PropFieldUpdateData(&change);
    EXPECT_TRUE(row.changed(o)) << std::hex << row.id;

    // Every other field keeps its value.
    CFieldValueMap after(kQueryOpen);
    o.PropFieldUpdateData(&after);
    for (const auto& [id, pair] : before.m_map) {
      // The field of this row was changed on purpose, so it is left out of the comparison.
      if (id == row.id) continue;
      EXPECT_EQ(after.Lookup(id)->m_NewValue, pair.m_NewValue)
          << std::hex << row.id << " touched " << id;
    }
  }
}

TEST(PropertyExchangeTest, RoundTripGivesEqualMembers) {
  TestAttachment from;
  Fill(from);
  CFieldValueMap map(kQueryOpen);
  from.PropFieldUpdateData(&map);
  // Clearing the query bit turns the finished report into a set to apply; kOpen stays set.
  map.m_nFlags &= ~CFieldValueMap::kQuery;
  TestAttachment to;
  to.PropFieldUpdateData(&map);

  // The second object is queried anew, because map still holds the first object's values and would
  // only be compared with itself.
  CFieldValueMap reported(kQueryOpen);
  to.PropFieldUpdateData(&reported);
  for (const auto& [id, pair] : map.m_map)
    EXPECT_EQ(reported.Lookup(id)->m_NewValue, pair.m_NewValue) << std::hex << id;
  EXPECT_EQ(to.m_dX, 0);  // position x and y are no fields
}

}  // namespace
