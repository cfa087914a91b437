// The scene-object interface on test families: identity, height types and
// the refused types, the original height, creation by mouse against a
// recording render window and object tree, the end of creation into a
// locked group, and the information text.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <string>

#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/moveable/Moveable2.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/app/objects/moveable/TestMoveable.h"
#include "wximpl/dialogs/MessageBox.h"

namespace {

using orvtest::TestMoveable;

// The point word of a window point.
int Point(int x, int y) { return static_cast<int>((static_cast<unsigned>(y) << 16) | static_cast<unsigned>(x & 0xFFFF)); }

// Gives each test its own fakes and puts the static state of serial numbers, units and creation
// back to its start, before the test and, for serials and units, again after it. Message boxes are
// answered by the fixture: the text goes to asked and the value of answer is returned, so a test
// sets answer before the message that will ask.
class MoveableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSerialNum::ResetForTests();
    CUnits::ResetForTests();
    // This is a static member, so a value left by one test would otherwise carry over into the
    // next.
    CMoveable2::m_nCreateFrame = 0;
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      asked.push_back(text ? text : "");
      return answer;
    });
  }
  void TearDown() override {
    // The presenter captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
    CUnits::ResetForTests();
  }

  orvtest::RecordingApp app;
  orvtest::RecordingView view;
  orvtest::FakeObjectTree tree;
  // Declared after the other fakes and so destroyed before them: objects still held here end while
  // the view, the tree and the app exist.
  orvtest::TestStore store;
  std::vector<std::string> asked;
  int answer = 0;
};

TEST_F(MoveableTest, ANewObjectStandsTwentyMetresAboveTheTerrainAndKeepsItsFirstIdentifier) {
  TestMoveable object;
  EXPECT_EQ(object.m_dHeight, 20.0);
  EXPECT_EQ(object.m_dAbsHeight, 0.0);
  EXPECT_EQ(object.m_dMaxVisDist, 1000000000.0);
  EXPECT_EQ(object.m_dMinVisDist, 0.0);
  EXPECT_EQ(object.GetValidHeightTypes(), 9u);
  EXPECT_EQ(object.GetObjectID(), CMoveable2::kNoObject);
  EXPECT_EQ(object.SetObjectID(7), 7u);
  // A second identifier is refused with kNoObject, and the first one, 7, stays.
  EXPECT_EQ(object.SetObjectID(8), CMoveable2::kNoObject);
  EXPECT_EQ(object.GetObjectID(), 7u);
}

TEST_F(MoveableTest, HeightTypesOutsideTheMaskAndOutsideZeroToThirtyOneAreRefused) {
  struct tRow {
    const char* name;
    int type;
    int answer;
  };
  // Mask 9 accepts 0 and 3. 32 and 40 once passed any mask that was not
  // empty; -1 never did.
  const tRow rows[] = {{"refused by the mask", 1, 0}, {"forty", 40, 0},     {"thirty-two", 32, 0},
                       {"minus one", -1, 0},          {"thirty-one", 31, 0}, {"absolute", 3, 1}};
  for (const tRow& row : rows) {
    TestMoveable object;
    // Every bit but bit 1 is set, so the mask cannot be what refuses 32 and 40. A shift count
    // taken modulo 32 would test bit 0 for 32 and bit 8 for 40, both set here, so the range check
    // must refuse them.
    object.m_nValidHeightTypes = 0xFFFFFFFFu & ~2u;
    // Types 1 and 31 are inside the range, so they need a mask that lacks their bits; 9 has only
    // bits 0 and 3.
    if (row.type == 1) object.m_nValidHeightTypes = 9;
    if (row.type == 31) object.m_nValidHeightTypes = 9;
    EXPECT_EQ(object.SetHeightType(row.type, 0, 0), row.answer) << row.name;
    // A refused type must leave the starting type 0 in place.
    EXPECT_EQ(object.GetHeightType(), row.answer ? row.type : 0) << row.name;
  }
  TestMoveable all;
  all.m_nValidHeightTypes = 0xFFFFFFFFu;
  // Even with every bit set, 31 is the last type accepted.
  EXPECT_EQ(all.IsValidHeightType(31), 1);
  EXPECT_EQ(all.IsValidHeightType(32), 0);
}

TEST_F(MoveableTest, TheSameTypeAnswersOneAndTypeTwoClearsTheHeight) {
  TestMoveable object;
  // Bits 0 to 3 are set, because type 2 is not in the default mask 9.
  object.m_nValidHeightTypes = 0xF;
  object.m_dHeight = 35;
  // The object already has type 0, so the call answers 1 and must not touch the 35.
  EXPECT_EQ(object.SetHeightType(0, 1, 0), 1);
  EXPECT_EQ(object.m_dHeight, 35);
  EXPECT_EQ(object.SetHeightType(2, 1, 0), 1);
  EXPECT_EQ(object.m_dHeight, 0);
  EXPECT_EQ(object.GetHeightType(), 2);
}

TEST_F(MoveableTest, SetHeightAddsTheOriginalHeight) {
  TestMoveable object;
  object.SetOriginalHeight(5);
  EXPECT_EQ(object.SetHeight(10), 1);
  EXPECT_EQ(object.m_dHeight, 15);
  object.SetOriginalHeight(0);
  // The height is set anew and not added up: after the 15 above, 10 with an original height of 0
  // gives 10.
  object.SetHeight(10);
  EXPECT_EQ(object.m_dHeight, 10);
}

TEST_F(MoveableTest, AskingForHeightTypeOneOrTwoEndsTheProgram) {
  TestMoveable object;
  // A death test runs its statement in a child process, so the object here is still usable for the
  // second check.
  EXPECT_DEATH(object.GetHeight(1, 0), "ASSERT ERROR");
  EXPECT_DEATH(object.GetHeight(2, 0), "ASSERT ERROR");
}

// --- Creation by mouse ---

TEST_F(MoveableTest, TwoMovesInOneFrameReachCreateOnce) {
  TestMoveable object;
  // Create answers 0, so creation does not end and later messages can still reach it.
  object.completes = 0;
  object.SetCreateState(CMoveable2::kCreationCreating);
  view.frames = 5;
  EXPECT_EQ(object.OnMessage(CMoveable2::kMsgMove, 0, Point(10, 10)), 0);
  // The point has changed but the frame is still 5, so the move is answered with 1 and does not
  // reach Create; the 0 above was Create's own answer.
  EXPECT_EQ(object.OnMessage(CMoveable2::kMsgMove, 0, Point(11, 10)), 1);
  EXPECT_EQ(object.creates.size(), 1u);
  view.frames = 6;
  object.OnMessage(CMoveable2::kMsgMove, 0, Point(12, 10));
  EXPECT_EQ(object.creates.size(), 2u);
  // A press is never held back by the frame.
  object.OnMessage(CMoveable2::kMsgLeftDown, 0, Point(12, 10));
  EXPECT_EQ(object.creates.size(), 3u);
}

TEST_F(MoveableTest, RemovingAnObjectInCreationAsksAndOnYesReleasesTheInput) {
  auto* object = store.Add(new TestMoveable());
  object->SetSerialNumber();
  object->SetCreateState(CMoveable2::kCreationCreating);
  const unsigned id = object->GetObjectID();
  // The serial is copied as text now, because it is compared after the object has left the store.
  const std::string serial = static_cast<const char*>(object->GetUniqSerial());

  answer = wxID_NO;
  object->completes = 0;
  EXPECT_EQ(object->OnMessage(CMoveable2::kMsgRemove, 0, 0), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "The object being created will be removed. Continue?");
  EXPECT_TRUE(store.removed.empty());
  // After a No the message goes on to Create like any other, and the 0 returned above is Create's
  // answer.
  EXPECT_EQ(object->creates.size(), 1u);

  // Drops what was recorded so far, so the comparison below sees only the calls of the removal.
  view.calls.clear();
  answer = wxID_YES;
  // The object leaves the store in this call, so the checks after it use the copied identifier and
  // serial, not the pointer.
  EXPECT_EQ(object->OnMessage(CMoveable2::kMsgRemove, 0, 0), 1);
  EXPECT_EQ(store.removed, std::vector<unsigned>{id});
  EXPECT_EQ(store.GetArmyMan(id), nullptr);
  EXPECT_EQ(view.Calls(), "SetInputMode(0) UnRegisterInputMoveable(-1)");
  EXPECT_EQ(app.actions, std::vector<std::string>{serial + "/15"});
}

TEST_F(MoveableTest, ALeftPressWhilePlacingStartsCreatingAndLiftsAnAbsoluteHeightOutOfTheGround) {
  struct tRow {
    const char* name;
    int type;
    double before, ground, after;
  };
  // An absolute height of 40 under a ground of 120 is raised to 120, and 200 is already above it.
  // The relative 20 is smaller than 120 too, but it counts from the ground and so stays.
  const tRow rows[] = {{"absolute below ground", 3, 40, 120, 120},
                       {"absolute above ground", 3, 200, 120, 200},
                       {"relative is left alone", 0, 20, 120, 20}};
  for (const tRow& row : rows) {
    TestMoveable object;
    object.SetHeightType(row.type, 0, 0);
    (row.type == 3 ? object.m_dAbsHeight : object.m_dHeight) = row.before;
    object.SetCreateState(CMoveable2::kCreationPlacing);
    object.completes = 0;
    view.ground = [&row](double, double) { return row.ground; };
    // The fake pick scales window points by 10 and turns y around, so (3, 4) gives 30 and -40. The
    // object's y comes from point[2]; point[1] is not filled.
    view.pick = [](int x, int y, double* point, int*, void**) {
      point[0] = x * 10.0;
      point[2] = -y * 10.0;
      return true;
    };
    // A move places the pivot under the mouse and answers 1.
    EXPECT_EQ(object.OnMessage(CMoveable2::kMsgMove, 0, Point(3, 4)), 1) << row.name;
    EXPECT_EQ(object.m_dX, 30) << row.name;
    EXPECT_EQ(object.m_dY, -40) << row.name;
    EXPECT_EQ(object.GetCreateState(), 0) << row.name;
    // The press changes the state from 0 to 1 and reaches Create within the same call, whose 0 is
    // the answer.
    EXPECT_EQ(object.OnMessage(CMoveable2::kMsgLeftDown, 0, Point(3, 4)), 0) << row.name;
    EXPECT_EQ(object.GetCreateState(), 1) << row.name;
    // kHeightOwn reads the height in the object's own type, so one check serves the absolute and
    // the relative rows.
    EXPECT_EQ(object.GetHeight(CMoveable2::kHeightOwn), row.after) << row.name;
    // Only the press is listed, which shows that the move while placing did not reach Create.
    EXPECT_EQ(object.creates, std::vector<unsigned>{CMoveable2::kMsgLeftDown}) << row.name;
  }
}

TEST_F(MoveableTest, TheEndOfCreationPutsTheObjectIntoTheTreeUnderTheRootWhenTheGroupIsLocked) {
  TestMoveable object;
  object.SetCreateState(CMoveable2::kCreationCreating);
  // FakeObjectTree answers every group as locked (no group data).
  EXPECT_EQ(object.OnMessage(CMoveable2::kMsgLeftDown, 0, 0), 1);
  ASSERT_EQ(tree.added.size(), 1u);
  // The locked group is not used: the path is empty and the index is -1.
  EXPECT_EQ(object.m_strGroupPath, "");
  EXPECT_EQ(object.m_nItemIndex, -1);
  EXPECT_EQ(object.GetCreateState(), CMoveable2::kCreationCreated);
  EXPECT_EQ(view.Calls(), "SetCursor(15)");
  // Created objects answer their state less one and create no more.
  EXPECT_EQ(object.OnMessage(CMoveable2::kMsgLeftDown, 0, 0), 1);
  EXPECT_EQ(object.creates.size(), 1u);
}

TEST_F(MoveableTest, TheInformationTextHasFiveRowsWithMarkedDegreesAndAltitudesInTheUsersUnit) {
  TestMoveable object;
  object.m_strDescription = "Tower";
  object.m_dX = 10;
  object.m_dY = 20;
  object.m_dHeight = 100;
  // The units are static and shared by all objects; TearDown resets them.
  CUnits::m_LocationType = kLocationGlobe;
  CUnits::m_LatLongUnit = kLatLongDegMinSec;
  struct tRow {
    AltitudeUnit unit;
    const char* altitude;
  };
  // No terrain: the ground is 0, so the absolute height is the relative.
  const tRow rows[] = {{kAltitudeMeters, "100.00 Meters  (100.00 Meters AGL)"},
                       {kAltitudeFeet, "328.08 Feet  (328.08 Feet AGL)"}};
  for (const tRow& row : rows) {
    // The same 100 metres are shown in either unit: 100 times 3.28084 gives 328.08 feet.
    CUnits::m_AltitudeUnit = row.unit;
    const std::string text = static_cast<const char*>(object.GetGeneralInfoString());
    const std::string expected = std::string("<p var=\"Description\">Tower</p><p var=\"Type\">Test Object</p>") +
                                 "<p var=\"Pivot Longitude\">10^|!I^0'0.000\"</p>" +
                                 "<p var=\"Pivot Latitude\">20^|!I^0'0.000\"</p>" + "<p var=\"Pivot Altitude\">" +
                                 row.altitude + "</p>";
    EXPECT_EQ(text, expected);
    // 0xB0 is the degree sign in Latin-1; the text must carry the ^|!I^ mark in its place.
    EXPECT_EQ(text.find('\xb0'), std::string::npos);
  }
}

}  // namespace
