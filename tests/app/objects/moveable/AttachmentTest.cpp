// Attachable objects on a test family: the attachment items of the record,
// following a target with zero offsets, the radius made from the box, the
// activation table and the object commands against a recording camera and
// routes, and the root of an attachment chain, broken or circular.
#include <gtest/gtest.h>

#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/app/objects/moveable/TestAttachment.h"
#include "tests/app/objects/moveable/TestMoveable.h"

namespace {

using orvtest::TestAttachment;

// Each test gets its own recorders and store. Members are destroyed in reverse order of
// declaration, so the store goes first, while the tree, the view and the app still exist.
class AttachmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Serial numbers and the class's own state are static and outlive a test. They are reset on
    // both sides, so neither an earlier test nor a later one sees leftovers.
    CSerialNum::ResetForTests();
    CAttachmentMoveable::ResetForTests();
  }
  void TearDown() override {
    CSerialNum::ResetForTests();
    CAttachmentMoveable::ResetForTests();
  }
  // A stored attachable object with a serial number.
  TestAttachment* Stored() {
    // The store keeps the new object and the test uses the plain pointer, which is good until the
    // object is removed from the store.
    auto* object = store.Add(new TestAttachment());
    object->SetSerialNumber();
    return object;
  }
  std::string Serial(CSerialNum* object) { return static_cast<const char*>(object->GetUniqSerial()); }

  orvtest::RecordingApp app;
  orvtest::RecordingView view;
  orvtest::FakeObjectTree tree;
  orvtest::TestStore store;
};

TEST_F(AttachmentTest, TheAttachmentItemsOfARecord) {
  struct tRow {
    const char* name;
    const char* record;
    // Added to the serial of an attached record: 7 with an offset of 1000 becomes 1007. An
    // unattached one is not shifted and keeps its 0.
    unsigned long adjust;
    int attached, serial;
    // Expected radius and offsets. The constructor gives 500 and 25; an attachment that is refused
    // sets the offsets to the radius, so they read 500, or 80 after (Rds) 80.
    double radius, dx, dz, dh;
    int code, param;
  };
  const tRow rows[] = {
      {"no items", " (SHW) 1", 0, 0, 0, 500, 25, 25, 25, 0, -1},
      // Serial -1 is no target: unattached, offsets at the radius.
      {"serial -1", " (Rds) 80 (AO) 1 -1 3 4 5", 0, 0, -1, 80, 80, 80, 80, 0, -1},
      // An object that is not attached reads nothing more from the item: its
      // serial and offsets stay the constructor's.
      {"flag 0 reads nothing more", " (AO) 0 9 1 2 3", 0, 0, 0, 500, 25, 25, 25, 0, -1},
      {"flag 0 of a small radius", " (Rds) 0.02 (AO) 0 0 0.01 0.01 0.01", 1000, 0, 0, 0.02, 25, 25, 25, 0, -1},
      {"flag 0 cut short", " (AO) 0 9 1 2", 0, 0, 0, 500, 25, 25, 25, 0, -1},
      {"flag 0 offset not finite", " (AO) 0 9 1 nan 3", 0, 0, 0, 500, 25, 25, 25, 0, -1},
      {"attached", " (AO) 1 7 1.5 2.5 3.5 (Rds) 60", 0, 1, 7, 60, 1.5, 2.5, 3.5, 0, -1},
      // A merged project's serials are offset.
      {"merged with offset 1000", " (AO) 1 7 1 2 3", 1000, 1, 1007, 500, 1, 2, 3, 0, -1},
      {"offset missing", " (AO) 1 7 1 2", 0, 0, -1, 500, 500, 500, 500, 0, -1},
      {"offset not finite", " (AO) 1 7 1 inf 3", 0, 0, -1, 500, 500, 500, 500, 0, -1},
      {"action", " (ACTION) 14 3", 0, 0, 0, 500, 25, 25, 25, 14, 3},
      {"action malformed", " (ACTION) 14 x", 0, 0, 0, 500, 25, 25, 25, 0, -1},
      {"radius malformed", " (Rds) wide", 0, 0, 0, 500, 25, 25, 25, 0, -1},
  };
  for (const tRow& row : rows) {
    CSerialNum::m_nSerialAdjust = row.adjust;
    TestAttachment object;
    object.m_nActivationCode = 5;  // overwritten by a malformed item only
    // Only the two rows whose names begin with "action" keep the 5, so their results must come
    // from the item itself: 14 from the good one and 0 from the malformed one. The others start at
    // 0, as they have no such item.
    if (std::string(row.name).rfind("action", 0) != 0) object.m_nActivationCode = 0;
    // A malformed item costs only its own values; the record as a whole still loads.
    EXPECT_EQ(object.Load(CString(row.record)), 1) << row.name;
    EXPECT_EQ(object.m_bAttached, row.attached) << row.name;
    EXPECT_EQ(object.m_nAttachedSerial, row.serial) << row.name;
    EXPECT_EQ(object.m_dRadius, row.radius) << row.name;
    EXPECT_EQ(object.m_dAttachDeltaX, row.dx) << row.name;
    EXPECT_EQ(object.m_dAttachDeltaZ, row.dz) << row.name;
    EXPECT_EQ(object.m_dAttachDeltaHeight, row.dh) << row.name;
    EXPECT_EQ(object.m_nActivationCode, row.code) << row.name;
    EXPECT_EQ(object.m_nActivationParam, row.param) << row.name;
  }
  CSerialNum::m_nSerialAdjust = 0;
}

TEST_F(AttachmentTest, AWrittenRecordReadsBackAndWarnsOfAnAttachmentWithoutTarget) {
  TestAttachment object;
  object.m_dRadius = 75.5;
  object.m_bAttached = 1;
  object.m_nAttachedSerial = 42;
  object.m_nAttachedObjectID = 3;
  object.m_dAttachDeltaX = -4;
  object.m_dAttachDeltaZ = 8.25;
  object.m_dAttachDeltaHeight = 12;
  object.m_nActivationCode = 2;
  object.m_nActivationParam = 6;
  const CString record = object.GetStringToSave();
  // The target is written by its serial 42, while the object ID 3 set above does not appear.
  // Numbers with a fraction are written with six decimals.
  EXPECT_NE(std::string(record).find(" (Rds) 75.500000 (AO) 1 42 -4.000000 8.250000 12.000000 (ACTION) 2 6"),
            std::string::npos);
  tree.selectedGroup = "";
  TestAttachment back;
  ASSERT_EQ(back.Load(record), 1);
  // Comparing the whole text covers every item the record holds, also those this test does not
  // set.
  EXPECT_EQ(back.GetStringToSave(), record);

  std::vector<std::string> warned;
  // The replacement keeps a reference to warned, so it has to be taken out again before that local
  // ends.
  SetOvMessageBoxCall([&warned](void*, const char* text, const char*, UINT) {
    warned.push_back(text);
    return 1;
  });
  object.m_strDescription = "Mast";
  // Attached but with serial -1: nothing a reader could attach to, which is the state that
  // triggers the warning.
  object.m_nAttachedSerial = -1;
  object.GetStringToSave();
  SetOvMessageBoxCall(nullptr);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("Mast"), std::string::npos);
}

TEST_F(AttachmentTest, ZeroOffsetsTakeTheTargetsPoseExactly) {
  TestAttachment* target = Stored();
  target->SetHeightType(3, 0, 0);
  // The numbers are exact in binary, so the follower's pose can be compared without a tolerance. A
  // detour through a rotation that rounds would show.
  target->m_dX = 512.25;
  target->m_dY = -300.5;
  target->m_dAbsHeight = 77.75;
  target->m_dYaw = 33;
  target->m_dPitch = -4;
  target->m_dRoll = 2;
  for (int type : {0, 3}) {
    TestAttachment* follower = Stored();
    follower->SetHeightType(type, 0, 0);
    follower->m_bAttached = 1;
    follower->m_dAttachDeltaX = follower->m_dAttachDeltaZ = follower->m_dAttachDeltaHeight = 0;
    // InitAttach answers 0 here and also for the missing target 999 at the end, so success has to
    // be read from the serial and the attached flag.
    EXPECT_EQ(follower->InitAttach(target->GetObjectID(), 1, 0), 0);
    EXPECT_EQ(follower->m_nAttachedSerial, static_cast<int>(target->m_nSerialNumber));
    // The target moves after the attaching, so the check fails if the follower kept the place it
    // had then. The move adds up over the two rounds: 522.25, then 532.25.
    target->m_dX += 10;
    EXPECT_EQ(follower->Step(), 1);
    EXPECT_EQ(follower->m_dX, target->m_dX) << type;
    EXPECT_EQ(follower->m_dY, target->m_dY) << type;
    // Without terrain the relative height is the absolute one.
    EXPECT_EQ(follower->GetHeight(CMoveable2::kHeightOwn), 77.75) << type;
    EXPECT_EQ(follower->m_dYaw, 33) << type;
    EXPECT_EQ(follower->m_dPitch, -4) << type;
    EXPECT_EQ(follower->m_dRoll, 2) << type;
  }
  // A target that went away leaves the follower where it was.
  TestAttachment* follower = Stored();
  follower->m_bAttached = 1;
  follower->InitAttach(target->GetObjectID(), 1, 0);
  store.RemoveObject(target->GetObjectID(), 1, nullptr);
  const double x = follower->m_dX;
  EXPECT_EQ(follower->Step(), 1);
  EXPECT_EQ(follower->m_dX, x);
  // Attaching to nothing unattaches.
  EXPECT_EQ(follower->InitAttach(999, 0, 1), 0);
  EXPECT_EQ(follower->m_bAttached, 0);
}

TEST_F(AttachmentTest, ARadiusOfZeroIsMadeFromTheBoxAtTheNextDraw) {
  struct tRow {
    const char* name;
    _LomixVec lo, hi;
    int attached;
    // The radius is twice the diagonal of the box: sqrt(9 + 16 + 144) = 13 gives 26, and an
    // unattached object takes half of it, 13, as its offsets. Diagonals under 0.01 count as 0.01,
    // hence 0.02 and 0.01 for the tiny and the empty box.
    double radius, offset;
  };
  const tRow rows[] = {{"3-4-12 box", {0, 0, 0}, {3, 4, 12}, 0, 26, 13},
                       {"attached keeps its offsets", {0, 0, 0}, {3, 4, 12}, 1, 26, 25},
                       {"tiny box", {0, 0, 0}, {0.005, 0, 0}, 0, 0.02, 0.01},
                       {"empty box", {1, 1, 1}, {1, 1, 1}, 0, 0.02, 0.01}};
  for (const tRow& row : rows) {
    TestAttachment object;
    object.boxMin = row.lo;
    object.boxMax = row.hi;
    object.m_bAttached = row.attached;
    object.m_dRadius = 0;
    // With redraw off the zero stays as it is; the radius is worked out by the draw that switching
    // it on again causes.
    object.SetRedraw(0);
    EXPECT_EQ(object.m_dRadius, 0) << row.name;
    EXPECT_EQ(object.SetRedraw(1), 1) << row.name;
    EXPECT_DOUBLE_EQ(object.m_dRadius, row.radius) << row.name;
    EXPECT_DOUBLE_EQ(object.m_dAttachDeltaX, row.offset) << row.name;
    EXPECT_DOUBLE_EQ(object.m_dAttachDeltaHeight, row.offset) << row.name;
  }
}

TEST_F(AttachmentTest, ActivationCodesTurnTheDefaultCommandIntoCameraWork) {
  struct tRow {
    int code;
    // The expected calls in order, with @ for the object's ID, which is known only once the object
    // is stored. Codes 1 to 4 set reference code - 1, and codes 5 to 11 attach the plane with code
    // - 5.
    const char* calls;
    int action;
  };
  // The tree part marks the item as played first; every replacement then
  // pushes the camera position.
  const tRow rows[] = {
      {1, "SetCurrentPlay Push SetTemporaryRoute(1,1) SetMode(1,4,-1) SetReference(0,@) SetCurrentPlay", 1},
      {2, "SetCurrentPlay Push SetTemporaryRoute(1,1) SetMode(1,4,-1) SetReference(1,@) SetPatternRouteElevation(900) SetCurrentPlay",
       2},
      {3, "SetCurrentPlay Push SetTemporaryRoute(1,1) SetMode(1,4,-1) SetReference(2,@) SetPatternRouteElevation(900) SetCurrentPlay",
       3},
      {4, "SetCurrentPlay Push SetTemporaryRoute(1,1) SetMode(1,4,-1) SetReference(3,@) SetCurrentPlay", 4},
      {5, "SetCurrentPlay Push SetPlaneAttach(0,@)", 5},
      {6, "SetCurrentPlay Push SetPlaneAttach(1,@)", 6},
      {7, "SetCurrentPlay Push SetPlaneAttach(2,@)", 7},
      {8, "SetCurrentPlay Push SetPlaneAttach(3,@)", 8},
      {9, "SetCurrentPlay Push SetPlaneAttach(4,@)", 9},
      {10, "SetCurrentPlay Push SetPlaneAttach(5,@)", 10},
      {11, "SetCurrentPlay Push SetPlaneAttach(6,@)", 11},
      {12, "SetCurrentPlay Push Push SetMode(3,5,@)", 0},
      {13, "SetCurrentPlay Push Push SetMode(3,5,@)", 0},
      {14, "SetCurrentPlay Push JumpToID(@)", 14},
  };
  // Codes 2 and 3 pass this value on as the elevation of the pattern route, so 900 has to turn up
  // in their calls.
  view.camera[1] = 900;
  for (const tRow& row : rows) {
    view.calls.clear();
    app.actions.clear();
    TestAttachment* object = Stored();
    object->m_nActivationCode = row.code;
    object->OnCommand(CAttachmentMoveable::kCmdDefault);
    std::string expected = row.calls;
    const std::string id = std::to_string(object->GetObjectID());
    // The ID consists of digits, so a replacement brings in no new @ and the loop ends.
    for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
      expected.replace(at, 1, id);
    EXPECT_EQ(view.Calls(), expected) << "code " << row.code;
    EXPECT_EQ(app.actions, std::vector<std::string>{Serial(object) + "/" + std::to_string(row.action)})
        << "code " << row.code;
  }
  // Without a code the default command flies to the object.
  view.calls.clear();
  TestAttachment* plain = Stored();
  plain->OnCommand(CAttachmentMoveable::kCmdDefault);
  EXPECT_EQ(view.Calls(), "SetCurrentPlay Push SetMode(3,5," + std::to_string(plain->GetObjectID()) + ")");
  EXPECT_EQ(CAttachmentMoveable::MsgID, CAttachmentMoveable::kCmdDefault);
}

TEST_F(AttachmentTest, DeletingThePlayedObjectFreesTheCameraBeforeTheStoreRemovesIt) {
  TestAttachment* object = Stored();
  // Read beforehand, because the command removes the object and its pointer must not be used
  // afterwards.
  const unsigned id = object->GetObjectID();
  const std::string serial = Serial(object);
  // The view holds the played item as a CTreeData pointer. The cast gives the address of that base
  // part, the one a comparison with the played item needs.
  view.currentPlay = static_cast<CTreeData*>(object);
  object->OnCommand(CAttachmentMoveable::kCmdDeleteObject);
  EXPECT_EQ(view.Calls(), "SetMode(0,0,-1) SetCurrentPlay(null)");
  EXPECT_EQ(store.removed, std::vector<unsigned>{id});
  EXPECT_EQ(store.GetArmyMan(id), nullptr);
  EXPECT_EQ(app.actions, std::vector<std::string>{serial + "/15"});
  // An object that is not played leaves the camera alone.
  view.calls.clear();
  TestAttachment* other = Stored();
  other->OnCommand(CAttachmentMoveable::kCmdDeleteObject);
  EXPECT_EQ(view.Calls(), "");
  EXPECT_EQ(store.removed.size(), 2u);
}

TEST_F(AttachmentTest, ACameraCallThatStopsThePlayedItemEndsTheCommand) {
  TestAttachment* played = Stored();
  TestAttachment* object = Stored();
  const std::string id = std::to_string(object->GetObjectID());
  // The camera's mode change stops the played item, which hears 34001.
  view.onSetMode = [played](int mode) {
    // Ending the play sets mode 0 itself. Without the test for 0 this hook would call the command
    // again from within its own camera call, without end.
    if (mode != 0) played->OnCommand(CAttachmentMoveable::kCmdEndPlay);
  };
  struct tRow {
    unsigned command;
    int code;
    // The nested end of play contributes SetMode(0,0,-1), and the Pop comes from the outer
    // command, since an end of play alone does not pop. With code 1 the remaining camera calls are
    // still made and the Pop follows last.
    std::string calls;
  };
  const tRow rows[] = {
      {CAttachmentMoveable::kCmdDefault, 0, "SetCurrentPlay Push SetMode(3,5," + id + ") SetMode(0,0,-1) Pop"},
      {CAttachmentMoveable::kCmdAttachFirst + 2, 0, "SetCurrentPlay SetPlaneAttach(2," + id + ") SetMode(0,0,-1) Pop"},
      {CAttachmentMoveable::kCmdDefault, 1,
       "SetCurrentPlay Push SetTemporaryRoute(1,1) SetMode(1,4,-1) SetMode(0,0,-1) SetReference(0," + id + ") SetCurrentPlay Pop"},
  };
  for (const tRow& row : rows) {
    view.calls.clear();
    object->m_nActivationCode = row.code;
    object->OnCommand(row.command);
    EXPECT_EQ(view.Calls(), row.calls) << row.command;
    // The static message ID holds the command handled last. The nested 34001 overwrites that of
    // the outer command and stays there.
    EXPECT_EQ(CAttachmentMoveable::MsgID, CAttachmentMoveable::kCmdEndPlay);
  }
}

TEST_F(AttachmentTest, TheRootOfAnAttachmentChainAlwaysAnswers) {
  // a -> b -> c: the root is c.
  TestAttachment* a = Stored();
  TestAttachment* b = Stored();
  TestAttachment* c = Stored();
  // Sets the two members without InitAttach, so links to missing objects and circles can be built
  // freely.
  auto attach = [](TestAttachment* from, unsigned to) {
    from->m_bAttached = 1;
    from->m_nAttachedObjectID = to;
  };
  attach(a, b->GetObjectID());
  attach(b, c->GetObjectID());
  EXPECT_EQ(a->GetAttachedRootObjectID(), c->GetObjectID());
  EXPECT_EQ(c->GetAttachedRootObjectID(), c->GetObjectID());
  // A missing middle link: the chain ends at the last object reached.
  attach(a, 999);
  EXPECT_EQ(a->GetAttachedRootObjectID(), a->GetObjectID());
  store.RemoveObject(c->GetObjectID(), 1, nullptr);
  attach(a, b->GetObjectID());
  EXPECT_EQ(a->GetAttachedRootObjectID(), b->GetObjectID());
  // A target that is not attachable.
  auto* plain = store.Add(new orvtest::TestMoveable());
  attach(b, plain->GetObjectID());
  EXPECT_EQ(a->GetAttachedRootObjectID(), b->GetObjectID());
  // Two records naming each other once looped for ever.
  attach(b, a->GetObjectID());
  // In a circle the walk ends at the last object before one it has already met: from a that is b,
  // and from b it is a.
  EXPECT_EQ(a->GetAttachedRootObjectID(), b->GetObjectID());
  EXPECT_EQ(b->GetAttachedRootObjectID(), a->GetObjectID());
  attach(a, a->GetObjectID());
  EXPECT_EQ(a->GetAttachedRootObjectID(), a->GetObjectID());
}

}  // namespace

namespace {

TEST_F(AttachmentTest, TheOtherObjectCommands) {
  struct tRow {
    const char* name;
    unsigned command;
    bool window;
    std::string calls;
    int action;  // -1: none
    // Expected create state after the command: 2 while the object is being edited, 3 otherwise.
    int state;
  };
  // Without the terrain bridge nothing projects into the window, so 34005
  // jumps. 34009 hands the object the mouse and stops its following. The
  // tree part plays the item on 34207, as on every play command.
  const tRow rows[] = {
      {"jump when not in view", CAttachmentMoveable::kCmdJumpIfHidden, true, "JumpToID(@)", -1, 3},
      {"edit", CAttachmentMoveable::kCmdEdit, true, "RegisterInputMoveable", -1, 2},
      {"mark the camera position", CAttachmentMoveable::kCmdMarkCamera, true,
       "SetCurrentPlay SetMode(0,0,-1) SetCameraTargetObject(@) SetInputMode(9)", 12, 3},
      {"mark without a window", CAttachmentMoveable::kCmdMarkCamera, false, "SetCurrentPlay", -1, 3},
      {"nothing", CAttachmentMoveable::kCmdNothing, true, "", -1, 3},
      {"end of play", CAttachmentMoveable::kCmdEndPlay, true, "SetMode(0,0,-1)", 13, 3},
  };
  for (const tRow& row : rows) {
    view.calls.clear();
    app.actions.clear();
    view.renderWindow = row.window;
    TestAttachment* object = Stored();
    object->OnCommand(row.command);
    std::string expected = row.calls;
    for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
      expected.replace(at, 1, std::to_string(object->GetObjectID()));
    EXPECT_EQ(view.Calls(), expected) << row.name;
    EXPECT_EQ(app.actions.size(), row.action < 0 ? 0u : 1u) << row.name;
    // The check for an empty list keeps a missing action a plain test failure instead of a read
    // past the end.
    if (row.action >= 0 && !app.actions.empty()) {
      EXPECT_EQ(app.actions[0], Serial(object) + "/" + std::to_string(row.action)) << row.name;
    }
    EXPECT_EQ(object->GetCreateState(), row.state) << row.name;
    EXPECT_EQ(object->m_bShown, 1) << row.name;
  }
  // An object being edited does not follow its target.
  TestAttachment* target = Stored();
  TestAttachment* edited = Stored();
  edited->m_bAttached = 1;
  edited->InitAttach(target->GetObjectID(), 1, 0);
  edited->OnCommand(CAttachmentMoveable::kCmdEdit);
  target->m_dX = 90;
  edited->Step();
  EXPECT_NE(edited->m_dX, 90);
}

TEST_F(AttachmentTest, InitPlacesANewObjectInTheTreeUnlessToldNot) {
  struct tRow {
    const char* name;
    // 0 is the root and 0xFFFFFFFF keeps the object out of the tree, which is why that row
    // succeeds although there is no tree. The last row asks for the root without a tree and gets
    // 0.
    unsigned long group;
    bool hasTree;
    int answer;
    bool added;
  };
  const tRow rows[] = {{"root", 0, true, 1, true},
                       {"a group", 0x1234, true, 1, true},
                       {"not in the tree", 0xFFFFFFFFul, false, 1, false},
                       {"no tree", 0, false, 0, false}};
  for (const tRow& row : rows) {
    tree.added.clear();
    tree.hasTree = row.hasTree;
    TestAttachment object;
    EXPECT_EQ(object.Init(CString("Mast"), row.group, CString("tip"), 120, 4), row.answer) << row.name;
    // Checked for the failing row too: radius, texts, message ID and serial number are set even
    // when the object could not be placed.
    EXPECT_EQ(object.m_dRadius, 120) << row.name;
    EXPECT_EQ(object.m_strDescription, "Mast") << row.name;
    EXPECT_EQ(object.m_strTollTip, "tip") << row.name;
    EXPECT_EQ(object.m_nMessageId, 4) << row.name;
    EXPECT_TRUE(object.HasSerialNumber()) << row.name;
    EXPECT_EQ(tree.added.size(), row.added ? 1u : 0u) << row.name;
  }
}

}  // namespace
