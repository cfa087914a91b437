// Object identity: serial numbers read from records and handed out by the
// process-wide generator (also past its end), and the project's auto start
// found among routes and store entries, seen through a recording tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/ObjectManagerItem.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/objects/tree/TreeData.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/ObjectsTest.h"

namespace {

// A tree item with an identity, recording the commands it is sent.
class Item : public CTreeData, public CSerialNum {
 public:
  Item() : CTreeData(1) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
  // Both bases have an OnCommand, so each is called by its qualified name. The auto start toggle
  // is handled by the CSerialNum side; without that call the toggle test would see no change. The
  // command is recorded after both have run.
  void OnCommand(unsigned command) override {
    CTreeData::OnCommand(command);
    CSerialNum::OnCommand(command);
    commands.push_back(command);
  }
  std::vector<unsigned> commands;
};

// Keeps the camera calls in the order they arrive, so a test can check what came first and that
// nothing followed.
class RecordingView : public orvtest::FakeViewServices {
 public:
  void HomeCamera() override { calls.push_back("Home"); }
  void StopCamera() override { calls.push_back("Stop"); }
  std::vector<std::string> calls;
};

class SerialNumTest : public orvtest::ObjectsTest {
 protected:
  RecordingView view;
};

TEST_F(SerialNumTest, RecordsGiveSerialAndInstance) {
  // A record without a serial gives 0 and lifts the generator from its reset value of 100 to at
  // least 100000. The instance is then 0 during a load and 0xFFFFFFFF outside one. A serial that
  // is present has the adjustment added: 250 + 1000 = 1250. A malformed one makes Load answer 0
  // and leaves the generator alone.
  const struct {
    const char* name;
    const char* record;
    bool loading;
    unsigned long adjust;
    int answer;
    unsigned long serial;
    unsigned long instance;
    unsigned long generatorAtLeast;
  } rows[] = {
      {"no serial during a load", "(Dscrip) <{>a<}>", true, 0, 1, 0, 0, 100000},
      {"no serial outside a load", "(Dscrip) <{>a<}>", false, 0, 1, 0, 0xFFFFFFFF, 100000},
      {"a serial under an import offset", "(SN) 250", true, 1000, 1, 1250, 0, 1250},
      {"minus one", "(SN) -1", true, 0, 1, 0, 0, 100000},
      {"a word", "(SN) many", true, 0, 0, 0, 0, 100},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CSerialNum::ResetForTests();
    app.loading = row.loading;
    CSerialNum::m_nSerialAdjust = row.adjust;
    CSerialNum identity;
    // A nonzero start value proves that Load overwrites the old serial even when the record has
    // none or is malformed.
    identity.m_nSerialNumber = 77;
    EXPECT_EQ(identity.Load(CString(row.record)), row.answer);
    EXPECT_EQ(identity.m_nSerialNumber, row.serial);
    EXPECT_EQ(identity.m_nInstance, row.instance);
    EXPECT_GE(CSerialNum::m_nSerialGenerator, row.generatorAtLeast);
  }
}

// The writer puts numbers above 2147483647 as negative ones; the same bits
// written unsigned read the same. A number of neither form is malformed.
TEST_F(SerialNumTest, UnsignedSerialsReadAsTheBitsTheyStandFor) {
  // The adjustment is added before the result is tested for "no serial", in 32-bit arithmetic.
  // 4294967295 alone therefore counts as -1 and gives 0, but with 1000 added it wraps to 999, an
  // ordinary serial. The numbers 4294967296 and -2147483649 lie just outside the two accepted
  // forms.
  const struct {
    const char* record;
    unsigned long adjust;
    int answer;
    unsigned long serial;
    unsigned long generator;
  } rows[] = {
      {"(SN) 4294967295", 0, 1, 0, 100000},  // -1: no serial
      {"(SN) 4294967294", 0, 1, 4294967294ul, 4294967294ul},
      {"(SN) 2147483648", 0, 1, 2147483648ul, 2147483648ul},
      {"(SN) -2147483648", 0, 1, 2147483648ul, 2147483648ul},
      {"(SN) 4294967295", 1000, 1, 999, 999},  // wraps past 0
      {"(SN) 4294967296", 0, 0, 0, 100},
      {"(SN) -2147483649", 0, 0, 0, 100},
      {"(SN) 99999999999999999999999", 0, 0, 0, 100},
  };
  for (const auto& row : rows) {
    // The adjustment is part of the trace because 4294967295 appears in two rows.
    SCOPED_TRACE(std::string(row.record) + " + " + std::to_string(row.adjust));
    CSerialNum::ResetForTests();
    app.loading = true;
    CSerialNum::m_nSerialAdjust = row.adjust;
    CSerialNum identity;
    EXPECT_EQ(identity.Load(CString(row.record)), row.answer);
    EXPECT_EQ(identity.m_nSerialNumber, row.serial);
    EXPECT_EQ(CSerialNum::m_nSerialGenerator, row.generator);
  }
}

TEST_F(SerialNumTest, NewNumbersFollowTheGenerator) {
  CSerialNum first;
  // The generator starts at 100 after a reset and is advanced before use, so the first number is
  // 101.
  EXPECT_EQ(first.SetSerialNumber(), 101u);
  EXPECT_EQ(first.SetSerialNumber(), 101u);  // kept
  // Loading has to be on here: the record without a serial then leaves instance 0, which is the
  // part before the underscore in "0_100001".
  app.loading = true;
  CSerialNum loaded;
  ASSERT_EQ(loaded.Load(CString("(Dscrip) <{>no serial<}>")), 1);
  EXPECT_EQ(loaded.SetSerialNumber(), 100001u);
  EXPECT_EQ(std::string(loaded.GetUniqSerial()), "0_100001");
  CSerialNum none;
  // An object without a serial has an empty unique text, whereas the static form still prints its
  // zeros.
  EXPECT_EQ(std::string(none.GetUniqSerial()), "");
  EXPECT_STREQ(none.StaticGetUniqSerial(), "0_0");
}

TEST_F(SerialNumTest, LargeSerialsWriteNegativeAndReadBack) {
  CSerialNum big;
  big.m_nSerialNumber = 3000000000ul;
  const std::string saved = static_cast<const char*>(big.GetStringToSave());
  // The serial is written as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296.
  // Reading adds the same amount back.
  EXPECT_EQ(saved, " (SN) -1294967296");
  CSerialNum again;
  ASSERT_EQ(again.Load(CString(saved.c_str())), 1);
  EXPECT_EQ(again.m_nSerialNumber, 3000000000ul);
}

TEST_F(SerialNumTest, TheGeneratorRefusesMinusOne) {
  CSerialNum::UpdateSerialGenerator(5000);
  CSerialNum::UpdateSerialGenerator(0xFFFFFFFF);
  EXPECT_EQ(CSerialNum::m_nSerialGenerator, 5000u);
  // An update can raise the generator but not lower it, so a smaller serial met later does not
  // cause numbers to be handed out again.
  CSerialNum::UpdateSerialGenerator(400);
  EXPECT_EQ(CSerialNum::m_nSerialGenerator, 5000u);
}

// A record serial at the top of the range: new objects and messages made
// after it never get 0 or 0xFFFFFFFF and never a number a live object holds.
TEST_F(SerialNumTest, TheGeneratorWrapsPastLiveNumbers) {
  app.loading = true;
  CSerialNum low1, low2, top;
  ASSERT_EQ(low1.Load(CString("(SN) 100001")), 1);
  ASSERT_EQ(low2.Load(CString("(SN) 100003")), 1);
  // This puts the generator at 4294967294, the last number before the reserved 0xFFFFFFFF, so the
  // next request has to wrap.
  ASSERT_EQ(top.Load(CString("(SN) -2")), 1);  // 4294967294 as written
  ASSERT_EQ(top.m_nSerialNumber, 4294967294ul);
  // The vector gets its full size at once, so no object is copied or moved after it has drawn a
  // number. All of them stay alive until the end of the test and keep their numbers taken.
  std::vector<CSerialNum> made(3);
  std::set<unsigned long> seen = {low1.m_nSerialNumber, low2.m_nSerialNumber, top.m_nSerialNumber};
  std::set<std::string> texts = {static_cast<const char*>(low1.GetUniqSerial()),
                                 static_cast<const char*>(low2.GetUniqSerial()),
                                 static_cast<const char*>(top.GetUniqSerial())};
  for (CSerialNum& object : made) {
    const unsigned long serial = object.SetSerialNumber();
    EXPECT_NE(serial, 0u);
    EXPECT_NE(serial, 0xFFFFFFFFu);
    EXPECT_TRUE(seen.insert(serial).second) << serial;
    EXPECT_TRUE(texts.insert(static_cast<const char*>(object.GetUniqSerial())).second);
  }
  // A message made from an older link draws from the same generator.
  CHotLinkData link;
  ASSERT_EQ(link.Load(CString("(HtLnk) <{>http://a<}> <{>tip<}>")), 1);
  // Exactly one message must exist before the first element is read.
  ASSERT_EQ(tree.messages.size(), 1u);
  const unsigned long message = tree.messages[0].m_nSerial;
  EXPECT_NE(message, 0u);
  EXPECT_NE(message, 0xFFFFFFFFu);
  EXPECT_TRUE(seen.insert(message).second) << message;
}

TEST_F(SerialNumTest, AutoStartTagsAndMalformedValues) {
  // In the rows with two tags the result is the second number: 7, 3 and 8. A malformed number
  // gives 0 and one warning, an unknown tag gives 0 without a warning, and LoadAutoStart answers 1
  // in all these cases.
  const struct {
    const char* value;
    unsigned long serial;
    size_t warnings;
  } rows[] = {
      {"(rt) 5 (SN) 7", 7, 0}, {"(att) 4 (ft) 3", 3, 0}, {"(att) 4 (rt) 8", 8, 0},
      {"(att) 4", 4, 0},       {"(rt) x", 0, 1},         {"(other) 3", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    warnings.clear();
    // The value 99 shows that a malformed or unknown entry resets the stored serial instead of
    // leaving the previous one.
    CSerialNum::m_uiSerialNumAutoStart = 99;
    EXPECT_EQ(CSerialNum::LoadAutoStart(CString(row.value), 2), 1);
    EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, row.serial);
    EXPECT_EQ(warnings.size(), row.warnings);
  }
}

TEST_F(SerialNumTest, TheToggleCommandAndDestructionClearTheAutoStart) {
  Item item;
  item.OnCommand(CSerialNum::kCmdAutoStart);
  EXPECT_EQ(CSerialNum::m_pSerialNumAutoStart, &item);
  EXPECT_EQ(item.m_bAutoStart, 1);
  const unsigned long serial = item.m_nSerialNumber;
  EXPECT_NE(serial, 0u);
  // The second toggle drops the pointer and the item's flag but keeps the serial in
  // m_uiSerialNumAutoStart. Destroying the marked item, as in the block below, clears the serial
  // too.
  item.OnCommand(CSerialNum::kCmdAutoStart);
  EXPECT_EQ(CSerialNum::m_pSerialNumAutoStart, nullptr);
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, serial);
  EXPECT_EQ(item.m_bAutoStart, 0);
  {
    Item other;
    CSerialNum::SetAutoStart(&other);
  }
  EXPECT_EQ(CSerialNum::m_pSerialNumAutoStart, nullptr);
  EXPECT_EQ(CSerialNum::m_uiSerialNumAutoStart, 0u);
}

TEST_F(SerialNumTest, RunAutoStartPrefersTheRouteAndRunsItOnce) {
  Item route, entry;
  // Route and entry share serial 40 and instance 2, the pair given to LoadAutoStart, so both match
  // and only the order of the search decides between them.
  route.m_nSerialNumber = entry.m_nSerialNumber = 40;
  route.m_nInstance = entry.m_nInstance = 2;
  tree.routes = {&route};
  tree.store = {&entry};
  ASSERT_EQ(CSerialNum::LoadAutoStart(CString("(SN) 40"), 2), 1);
  EXPECT_EQ(CSerialNum::RunAutoStart(), 1);
  EXPECT_EQ(view.calls.front(), "Home");
  EXPECT_EQ(CSerialNum::m_pSerialNumAutoStart, &route);
  // Comparing the whole vector shows that the fly command was sent once and that no other command
  // reached the route.
  EXPECT_EQ(route.commands, std::vector<unsigned>{CTreeData::kCmdFly});
  EXPECT_TRUE(entry.commands.empty());
  EXPECT_EQ(tree.selected, route.m_hNode);
  EXPECT_EQ(tree.calls.back(), "SelectItem");

  // Without a route the store entry runs; an unknown serial stays at home.
  tree.routes.clear();
  // The stored serial survives the first run, so a second run can search again without another
  // LoadAutoStart.
  EXPECT_EQ(CSerialNum::RunAutoStart(), 1);
  EXPECT_EQ(entry.commands, std::vector<unsigned>{CTreeData::kCmdFly});
  ASSERT_EQ(CSerialNum::LoadAutoStart(CString("(SN) 41"), 2), 1);
  view.calls.clear();
  // Serial 41 matches no item, yet the answer is still 1 and the camera goes home. The answer 0
  // comes when the stored serial is 0.
  EXPECT_EQ(CSerialNum::RunAutoStart(), 1);
  EXPECT_EQ(view.calls, std::vector<std::string>{"Home"});
  EXPECT_EQ(CSerialNum::m_pSerialNumAutoStart, nullptr);
  CSerialNum::m_uiSerialNumAutoStart = 0;
  EXPECT_EQ(CSerialNum::RunAutoStart(), 0);
}

// The words that hold a reference to an item are cleared when it goes
// away; a copy takes none of the original's.
TEST(ObjectManagerItemTest, DestroyingTheItemClearsTheWordsThatReferToIt) {
  // The words are declared outside the item's scope because its destructor writes through the
  // stored pointers. Their nonzero values make the clearing visible.
  std::uint32_t first = 7, second = 9;
  {
    CObjectManagerItem item;
    item.AddReference(&first);
    // A null reference is accepted and counted, hence the size of 3 below, and the destructor has
    // to pass over it.
    item.AddReference(nullptr);
    item.AddReference(&second);
    {
      CObjectManagerItem copy(item);
      EXPECT_TRUE(copy.GetReferences().empty());
    }
    EXPECT_EQ(first, 7u) << "the copy held no reference";
    EXPECT_EQ(item.GetReferences().size(), 3u);
  }
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
}

}  // namespace
