// The base record of every object: one table of records and the members
// they give (the serial part, the tree part and the order of items
// included), every written record read back to the same members, and
// copying with an indexed name.
#include <gtest/gtest.h>

#include <string>

#include "app/base/shared/Paths.h"
#include "app/objects/moveable/Moveable2.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/app/objects/moveable/TestMoveable.h"

namespace {

using orvtest::TestMoveable;

// The members the base record carries.
struct tMembers {
  int show, ground;
  double maxVis, minVis, original;
  std::string description, tooltip, clientData;
  int message, treeShown;
  unsigned long serial;
};

tMembers Members(TestMoveable& o) {
  return {o.m_bSavedShow,
          o.m_bGroundObject,
          o.m_dMaxVisDist,
          o.m_dMinVisDist,
          o.m_dOriginalHeight,
          static_cast<const char*>(o.m_strDescription),
          static_cast<const char*>(o.m_strTollTip),
          static_cast<const char*>(o.m_strClientData),
          o.m_nMessageId,
          o.m_bShowInTree,
          o.m_nSerialNumber};
}

void ExpectSame(const tMembers& a, const tMembers& b, const std::string& where) {
  EXPECT_EQ(a.show, b.show) << where;
  EXPECT_EQ(a.ground, b.ground) << where;
  EXPECT_EQ(a.maxVis, b.maxVis) << where;
  EXPECT_EQ(a.minVis, b.minVis) << where;
  EXPECT_EQ(a.original, b.original) << where;
  EXPECT_EQ(a.description, b.description) << where;
  EXPECT_EQ(a.tooltip, b.tooltip) << where;
  EXPECT_EQ(a.clientData, b.clientData) << where;
  EXPECT_EQ(a.message, b.message) << where;
  EXPECT_EQ(a.treeShown, b.treeShown) << where;
  EXPECT_EQ(a.serial, b.serial) << where;
}

class BaseRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    ResetIndexedNamesForTests();
  }
  void TearDown() override {
    CSerialNum::ResetForTests();
    CTreeData::ResetStaticXMLTreeForTests();
  }
  orvtest::RecordingApp app;
  orvtest::FakeObjectTree tree;
};

TEST_F(BaseRecordTest, RecordsGiveTheirMembers) {
  struct tRow {
    const char* name;
    const char* record;
    int answer;
    int show, ground;
    double maxVis, minVis, original;
    const char* description;
    bool inTree;
  };
  const tRow rows[] = {
      // Nothing read: the constructor's values, yet the identity and the
      // tree part still do their work.
      {"empty record", "", 1, 1, 0, 1e9, 0, 0, "", true},
      // A word for SHW ends the load: nothing after it is read.
      {"word for SHW", " (SHW) yes (Dscrip) <{>Tower<}> (ZV) 4 (InTr2) 0 0 1", 0, 1, 0, 1e9, 0, 0, "", false},
      // The maximum is kept, then the missing minimum resets both.
      {"MMVD with one number", " (SHW) 1 (MMVD) 5000", 1, 1, 0, 1e9, 0, 0, "", true},
      {"MMVD with both", " (SHW) 0 (MMVD) 5000 12.5", 1, 0, 0, 5000, 12.5, 0, "", true},
      {"items in any order", " (ZV) 7.5 (GObj) 1 (Dscrip) <{>Mast<}> (SHW) 0", 1, 0, 1, 1e9, 0, 7.5, "Mast", true},
      {"malformed GObj and ZV", " (GObj) x (ZV) y (SHW) 1", 1, 1, 0, 1e9, 0, 0, "", true},
      // A number that is not finite is unreadable like a word.
      {"ZV not a number", " (ZV) nan (MMVD) inf 3", 1, 1, 0, 1e9, 0, 0, "", true},
      {"malformed description", " (Dscrip) <{>open", 1, 1, 0, 1e9, 0, 0, "", true},
  };
  for (const tRow& row : rows) {
    tree.added.clear();
    CSerialNum::ResetForTests();
    TestMoveable object;
    object.m_dOriginalHeight = 0;
    EXPECT_EQ(object.Load(CString(row.record)), row.answer) << row.name;
    EXPECT_EQ(object.m_bSavedShow, row.show) << row.name;
    EXPECT_EQ(object.m_bGroundObject, row.ground) << row.name;
    EXPECT_EQ(object.m_dMaxVisDist, row.maxVis) << row.name;
    EXPECT_EQ(object.m_dMinVisDist, row.minVis) << row.name;
    EXPECT_EQ(object.m_dOriginalHeight, row.original) << row.name;
    EXPECT_EQ(object.m_strDescription, row.description) << row.name;
    EXPECT_EQ(tree.added.size(), row.inTree ? 1u : 0u) << row.name;
    // The serial part ran before SHW: outside a load the instance part is
    // the outside mark.
    EXPECT_EQ(object.m_nInstance, CSerialNum::kOutsideLoadInstance) << row.name;
  }
}

TEST_F(BaseRecordTest, TheFlagsWordLeavesItemsOutAndAnEmptyExtraTextKeepsTwoBlanks) {
  struct tRow {
    unsigned long flags;
    const char* extra;
    bool mmvd, gobj;
    const char* ending;
  };
  const tRow rows[] = {{0, "", true, true, "  (ZV) 0.000000"},
                       {0x90000, "", false, false, "  (ZV) 0.000000"},
                       {0x10000, "(FAM) 3", false, true, " (FAM) 3 (ZV) 0.000000"},
                       {0x80000, "", true, false, "  (ZV) 0.000000"}};
  for (const tRow& row : rows) {
    TestMoveable object;
    object.m_dwFlags = row.flags;
    object.extra = row.extra;
    const std::string text = static_cast<const char*>(object.GetStringToSave());
    EXPECT_EQ(text.find("(MMVD)") != std::string::npos, row.mmvd) << text;
    EXPECT_EQ(text.find("(GObj)") != std::string::npos, row.gobj) << text;
    ASSERT_GE(text.size(), std::string(row.ending).size());
    EXPECT_EQ(text.substr(text.size() - std::string(row.ending).size()), row.ending) << text;
  }
  TestMoveable plain;
  EXPECT_EQ(std::string(plain.GetStringToSave()).rfind(" (SHW) 1 (Msg) -1  (TlTp) <{><}> (InTr2)", 0), 0u);
}

// A visibility item without its minimum resets both distances, whatever
// range the object had before (a copy or a reload reads into a used one).
TEST_F(BaseRecordTest, VisibilityItemWithoutItsMinimumResetsARangeThatWasSet) {
  for (const char* record : {" (MMVD) 5000", " (MMVD) 5000 x", " (MMVD) 5000 nan"}) {
    SCOPED_TRACE(record);
    TestMoveable object;
    object.m_dMaxVisDist = 3000;
    object.m_dMinVisDist = 12.5;
    EXPECT_EQ(object.Load(CString(record)), 1);
    EXPECT_EQ(object.m_dMaxVisDist, CMoveable2::kMaxVisibilityDistance);
    EXPECT_EQ(object.m_dMinVisDist, 0);
  }
}

TEST_F(BaseRecordTest, EveryWrittenRecordReadsBackToTheSameMembers) {
  TestMoveable original;
  original.SetSerialNumber();
  original.m_bSavedShow = 0;
  original.m_bGroundObject = 1;
  original.m_dMaxVisDist = 2500.25;
  original.m_dMinVisDist = 10.5;
  original.m_dOriginalHeight = -3.125;
  original.m_strDescription = "Tower (SHW) 5 ##2";
  original.m_strTollTip = "two\r\nlines";
  original.m_strClientData = "<OBJECTPARAM>IgnoreTerrainZBuffer</OBJECTPARAM>";
  original.m_nMessageId = 12;
  original.m_bShowInTree = 1;
  const tMembers before = Members(original);
  tree.selectedGroup = "";
  const CString record = original.GetStringToSave();
  TestMoveable copy;
  ASSERT_EQ(copy.Load(record), 1) << static_cast<const char*>(record);
  ExpectSame(Members(copy), before, static_cast<const char*>(record));
  EXPECT_EQ(copy.GetStringToSave(), record);
}

TEST_F(BaseRecordTest, ACopyWithTheCopyNameFlagIsNamedOnAndGetsANewSerialAndMessage) {
  struct Messages : orvtest::FakeObjectTree {
    int DuplicateMessage(unsigned long owner, int id) override {
      duplicated.push_back(std::to_string(owner) + "/" + std::to_string(id));
      return 777;
    }
    std::vector<std::string> duplicated;
  } messages;
  // Three indexed names so far: the original is the third.
  OvMakeIndexedName("Tower");
  OvMakeIndexedName("Tower");
  TestMoveable original;
  original.m_strDescription = OvMakeIndexedName("Tower");
  ASSERT_EQ(original.m_strDescription, "Tower ##3");
  original.SetSerialNumber();
  original.m_nInstance = 4;
  original.m_nMessageId = 9;
  original.m_bCopyName = 1;
  original.m_strPropertyCaption = "Tower properties";
  std::unique_ptr<CMoveable2> copy(original.CreateCopy(0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->m_strDescription, "Tower ##4");
  EXPECT_NE(copy->m_nSerialNumber, original.m_nSerialNumber);
  EXPECT_EQ(copy->m_nSerialNumber, CSerialNum::m_nSerialGenerator);
  EXPECT_EQ(copy->m_nInstance, 4u);
  EXPECT_EQ(copy->m_nMessageId, 777);
  EXPECT_EQ(messages.duplicated, std::vector<std::string>{"4/9"});
  EXPECT_EQ(copy->m_strPropertyCaption, "Tower properties");
  EXPECT_EQ(original.m_bCopyName, 0);
  // Without the flag the name travels as it is.
  std::unique_ptr<CMoveable2> plain(original.CreateCopy(0));
  EXPECT_EQ(plain->m_strDescription, "Tower ##3");
}

}  // namespace
