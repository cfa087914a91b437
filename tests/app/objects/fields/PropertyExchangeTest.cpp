// The property exchange of the scene-object parts: query mode reports every
// field with its kind and value, apply mode changes exactly the fields that
// the set holds, and a query applied to a second object copies the fields.
#include <gtest/gtest.h>

#include <string>

#include "app/objects/fields/FieldValue.h"
#include "app/objects/tree/TreeData.h"

namespace {

std::string Str(const CString& text) { return static_cast<const char*>(text); }

// Tree data of no particular kind of item.
class PlainTreeData : public CTreeData {
 public:
  explicit PlainTreeData(int entry) : CTreeData(entry) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
};

constexpr int kQueryOpen = CFieldValueMap::kQuery | CFieldValueMap::kOpen;

TEST(PropertyExchangeTest, TreeDataReportsItsFields) {
  PlainTreeData item(0);
  item.SetDescription(CString("Tower"));
  item.m_bShowInTree = 0;
  CFieldValueMap map(kQueryOpen);
  item.PropFieldUpdateData(&map);
  ASSERT_EQ(map.m_map.size(), 2U);
  EXPECT_EQ(map.Lookup(0x20063)->m_NewValue, CFieldVariant("Tower"));
  EXPECT_EQ(map.Lookup(0x20059)->m_NewValue, CFieldVariant::Int(0));

  // Without the open bit only the ids asked for receive a value.
  CFieldValueMap asked(CFieldValueMap::kQuery);
  asked.SetAt(0x20059);
  item.PropFieldUpdateData(&asked);
  EXPECT_EQ(asked.m_map.size(), 1U);
  EXPECT_EQ(asked.Lookup(0x20059)->m_NewValue, CFieldVariant::Int(0));
}

TEST(PropertyExchangeTest, TreeDataAppliesExactlyTheHeldFields) {
  const struct {
    const char* name;
    bool setName;
    bool setShown;
    const char* nameAfter;
    int shownAfter;
  } rows[] = {
      {"name only", true, false, "Bridge", 1},
      {"flag only", false, true, "Tower", 0},
      {"both", true, true, "Bridge", 0},
      {"none", false, false, "Tower", 1},
  };
  for (const auto& row : rows) {
    PlainTreeData item(0);
    item.SetDescription(CString("Tower"));
    item.m_bShowInTree = 1;
    CFieldValueMap map(CFieldValueMap::kOpen);
    if (row.setName) map.SetAt(0x20063, CFieldVariant("Bridge"));
    if (row.setShown) map.SetAt(0x20059, CFieldVariant::Int(0));
    item.PropFieldUpdateData(&map);
    EXPECT_EQ(Str(item.m_strDescription), row.nameAfter) << row.name;
    EXPECT_EQ(item.m_bShowInTree, row.shownAfter) << row.name;
  }
}

TEST(PropertyExchangeTest, TreeDataRoundTrip) {
  PlainTreeData from(0);
  from.SetDescription(CString("Mast 7"));
  from.m_bShowInTree = 0;
  CFieldValueMap map(kQueryOpen);
  from.PropFieldUpdateData(&map);
  map.m_nFlags &= ~CFieldValueMap::kQuery;
  PlainTreeData to(0);
  to.PropFieldUpdateData(&map);
  EXPECT_EQ(Str(to.m_strDescription), "Mast 7");
  EXPECT_EQ(to.m_bShowInTree, 0);
}

}  // namespace
