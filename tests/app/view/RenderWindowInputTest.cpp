// The render window driven end to end as the browser drives it: the host's
// browser and window, the plug-in instance with its event translation, the
// application with its render window and camera, and the mouse played by
// the host's input harness (keys and the wheel through its test sink). The
// engine is a recording table that answers as a flat terrain would; the
// frame time is a fixed step.

#include "tests/app/view/RenderWindowInputFixture.h"

namespace render_window_input_test {
namespace {

TEST_F(RenderWindowInput, TheLeftButtonSteersThePitchInFreeFlight) {
  window->m_nNavMode = 0;
  // 150 pixels above the centre of the 600-pixel view: the cursor law gives
  // (150 - 100) * 4 / 600 (the dead ellipse reaches 100 pixels).
  const double law = (150.0 - kSide / 6.0) * 4 / kSide;
  input().MoveTo(kCentre, kCentre - 150);
  input().Press(EMouseButton::kLeft);
  const double pitch = plane->m_dPitch, delta = plane->m_dCameraDeltaPitch;
  Frames(30);
  EXPECT_NEAR(plane->m_dCameraDeltaPitch - delta, 30 * law * plane->m_dPitchMaxSpeed * kDt, 1e-9)
      << "on the camera delta, as the mouse settings say";
  EXPECT_EQ(plane->m_dPitch, pitch);
  const double view = plane->m_dPitch + plane->m_dCameraDeltaPitch;
  input().Release(EMouseButton::kLeft);
  // The release folds the pitch into the camera delta; the view stays.
  EXPECT_EQ(plane->m_dPitch, 0);
  EXPECT_NEAR(plane->m_dCameraDeltaPitch, view, 1e-9);
  Frames(3);
  EXPECT_NEAR(plane->m_dCameraDeltaPitch, view, 1e-9) << "no steering after the release";
}

TEST_F(RenderWindowInput, ThePageCommandPansWithADeadZone) {
  ASSERT_EQ(OVGetAPI()->Invoke(COvAPI::kCmdNavigatePan), kOvOk);
  ASSERT_EQ(window->m_nNavMode, 2);
  const struct {
    int offset;
    bool moves;
  } rows[] = {{14, false}, {15, true}, {-60, true}};
  for (const auto& row : rows) {
    plane->MovePosition(50000, 50000, 1000, 0, 0, 0, 0, 0);
    input().MoveTo(kCentre, kCentre - row.offset);
    input().Press(EMouseButton::kLeft);
    Frames(5);
    const bool moved = plane->m_dX != 50000 || plane->m_dY != 50000;
    EXPECT_EQ(moved, row.moves) << row.offset;
    input().Release(EMouseButton::kLeft);
  }
}

TEST_F(RenderWindowInput, ACommandClickRotatesWhileHeld) {
  ASSERT_EQ(window->m_nNavMode, 3);
  input().MoveTo(kCentre, kCentre);
  input().Press(EMouseButton::kMiddle);
  EXPECT_EQ(window->m_nNavMode, 4);
  input().Release(EMouseButton::kMiddle);
  EXPECT_EQ(window->m_nNavMode, 3);
  // Released where the view does not see it: the next move releases it.
  input().Press(EMouseButton::kMiddle);
  EXPECT_EQ(window->m_nNavMode, 4);
  SetMouseButton(false);  // the browser sends the view no release
  EXPECT_EQ(window->m_nNavMode, 4);
  input().MoveTo(kCentre + 20, kCentre);
  EXPECT_EQ(window->m_nNavMode, 3);
  EXPECT_EQ(window->m_Cursor.m_bMiddleSteering, 0);
}

TEST_F(RenderWindowInput, LeavingTheViewLetsTheMouseGo) {
  input().MoveTo(100, 120);
  input().Press(EMouseButton::kLeft);
  input().Release(EMouseButton::kLeft);
  input().Press(EMouseButton::kRight);
  input().Release(EMouseButton::kRight);
  EXPECT_EQ(CWnd::GetCapture(), window);
  EXPECT_EQ(window->m_Cursor.m_bOtherSteering, 1);
  input().MoveTo(kSide + 50, 120);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(bMouseInWindow, 0);
  EXPECT_EQ(window->m_Cursor.m_bLeftSteering, 0);
  EXPECT_EQ(window->m_Cursor.m_bOtherSteering, 0);
  EXPECT_EQ(window->m_Cursor.m_nMouseX, -1);
  EXPECT_EQ(window->m_Cursor.m_nMouseY, -1);
  EXPECT_EQ(page.events, (std::vector<std::string>{"6 0x100 100,120", "12 0x400 100,120"}));
}

// The mouse flag is the process's: a view that goes while the cursor is in
// it must clear it, or the next view never takes the capture.
TEST_F(RenderWindowInput, AViewThatGoesLetsTheNextTakeTheMouse) {
  input().MoveTo(100, 120);
  ASSERT_EQ(bMouseInWindow, 1);
  ASSERT_EQ(CWnd::GetCapture(), window);
  { CRenderWnd next; }
  EXPECT_EQ(bMouseInWindow, 0);
  // The view takes the mouse again as the cursor moves in it.
  input().MoveTo(110, 120);
  EXPECT_EQ(bMouseInWindow, 1);
  EXPECT_EQ(CWnd::GetCapture(), window);
}

TEST_F(RenderWindowInput, AKeyHeldForOneSecondSpeedsTheCameraUp) {
  plane->MovePosition(50000, 50000, 5000, 0, 0, 0, 0, 0);
  plane->m_dSpeed = 0;
  plane->m_bAdjustSpeedToAltitude = 0;
  input().HoldKey('A');
  Frames(static_cast<int>(std::lround(1 / kDt)));
  input().ReleaseKey('A');
  EXPECT_NEAR(plane->m_dSpeed, 1000, 1e-9);
  const double speed = plane->m_dSpeed;
  Frames(2);
  EXPECT_LE(plane->m_dSpeed, speed) << "released";
}


// --- Scene objects that take the mouse, set the cursor and steer patterns ---

// An object in creation that writes down every message the window gives it
// (into a list the test keeps, since removing the object destroys it).
class HeardObject : public orvtest::TestMoveable {
 public:
  explicit HeardObject(std::vector<unsigned>* heard) : m_pHeard(heard) {}
  int OnMessage(unsigned code, int flags, int point) override {
    m_pHeard->push_back(code);
    return TestMoveable::OnMessage(code, flags, point);
  }
  std::vector<unsigned>* m_pHeard;
};

TEST_F(RenderWindowInput, AnObjectInCreationHoldsTheMouseUntilItIsRemoved) {
  std::vector<unsigned> heard;
  auto* object = new HeardObject(&heard);
  object->m_nCreationState = CMoveable2::kCreationPlacing;
  const unsigned id = OVGetArmy()->AddToArmy(object, nullptr);
  ASSERT_NE(id, CArmy2::kNoObject);
  ViewServices().RegisterInputMoveable(object);
  EXPECT_EQ(window->m_nInputMoveable, id);
  EXPECT_EQ(window->GetInputMode(), CRenderWnd::kInputObject);

  window->m_Cursor.SetCursor(CURSOR_VIEW);
  input().MoveTo(kCentre + 40, kCentre);
  Frames(1);
  EXPECT_EQ(window->m_Cursor.m_nShownKind, CURSOR_DRAW) << "the creation cursor shows";
  input().Press(EMouseButton::kLeft);
  Frames(1);
  input().MoveTo(kCentre + 60, kCentre);
  Frames(1);
  input().Release(EMouseButton::kLeft);
  const std::vector<unsigned> expected{CMoveable2::kMsgMove, CMoveable2::kMsgLeftDown, CMoveable2::kMsgMove,
                                       CMoveable2::kMsgLeftUp};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(object->creates.size(), 1u);
  EXPECT_EQ(object->m_nCreationState, CMoveable2::kCreationCreated);

  // The user confirms the removal: the object goes and gives the mouse back.
  SetMessageBoxPresenter([](const char*, const char*, long) { return wxID_YES; });
  object->OnMessage(CMoveable2::kMsgRemove, 0, 0);
  EXPECT_EQ(OVGetArmy()->GetObject(id), nullptr);
  EXPECT_EQ(window->m_nInputMoveable, CRenderWnd::kNone);
  EXPECT_EQ(window->GetInputMode(), 0);
  heard.clear();
  input().MoveTo(kCentre, kCentre);
  input().Press(EMouseButton::kLeft);
  Frames(1);
  input().Release(EMouseButton::kLeft);
  EXPECT_TRUE(heard.empty()) << "the removed object hears nothing";
}

// An attachable object's edit and camera-mark commands name it to the view;
// giving the mouse back releases only the object that holds it.
TEST_F(RenderWindowInput, AnObjectsCommandsNameItToTheViewUntilTheProjectCloses) {
  auto* object = new orvtest::TestAttachment();
  const unsigned id = OVGetArmy()->AddToArmy(object, nullptr);
  ASSERT_NE(id, CArmy2::kNoObject);
  object->OnCommand(CAttachmentMoveable::kCmdEdit);
  EXPECT_EQ(window->m_nInputMoveable, id);
  EXPECT_EQ(window->GetInputMode(), CRenderWnd::kInputObject);
  ViewServices().UnRegisterInputMoveable(static_cast<int>(id + 1));
  EXPECT_EQ(window->m_nInputMoveable, id);
  ViewServices().UnRegisterInputMoveable(static_cast<int>(id));
  EXPECT_EQ(window->m_nInputMoveable, CRenderWnd::kNone);
  // An object the store does not hold takes nothing.
  orvtest::TestMoveable outside;
  ViewServices().RegisterInputMoveable(&outside);
  EXPECT_EQ(window->m_nInputMoveable, CRenderWnd::kNone);

  object->OnCommand(CAttachmentMoveable::kCmdEdit);
  object->OnCommand(CAttachmentMoveable::kCmdMarkCamera);
  EXPECT_EQ(window->m_nCameraTargetObject, id);
  EXPECT_EQ(window->GetInputMode(), 9);
  // A project closing forgets both, whose id the next project's objects
  // may take.
  OVGetMain()->CloseAll(0);
  EXPECT_EQ(window->m_nInputMoveable, CRenderWnd::kNone);
  EXPECT_EQ(window->m_nCameraTargetObject, CRenderWnd::kNone);
}

TEST_F(RenderWindowInput, AnObjectsCursorShowsOnlyOverTheView) {
  const struct {
    const char* name;
    int x, y;
    bool capture;
    bool shown;
  } rows[] = {
      {"over the view", kCentre, kCentre, false, true},
      {"beside the view", kSide + 60, kCentre, false, false},
      {"beside the view, holding the capture", kSide + 60, kCentre, true, true},
  };
  for (const auto& row : rows) {
    input().MoveTo(row.x, row.y);
    window->m_Cursor.SetCursor(CURSOR_VIEW);
    if (row.capture) window->SetCapture();
    ViewServices().SetCursor(22);
    if (row.capture) ReleaseCapture();
    EXPECT_EQ(window->m_Cursor.m_nShownKind, row.shown ? 22 : int(CURSOR_VIEW)) << row.name;
  }
}

// The object's circle command: the pattern goes round the object and moves
// with it.
TEST_F(RenderWindowInput, APatternAroundAnObjectFollowsIt) {
  auto* target = new orvtest::TestAttachment();
  target->SetPosition(52000, 50000, 0, 0, 0, 0);
  target->SetRadius(400);
  const unsigned id = OVGetArmy()->AddToArmy(target, nullptr);
  ASSERT_NE(id, CArmy2::kNoObject);
  target->OnCommand(CAttachmentMoveable::kCmdPatternFirst);
  CRoute* route = OVGetRoute();
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->GetTempObjectID(), static_cast<int>(id));
  EXPECT_EQ(route->GetRadius(), 400);
  // The camera circles 400 m from the object at the pattern's 50 degrees.
  const double ground = 400 * std::cos(50 * M_PI / 180);
  for (double east : {52000.0, 53000.0, 55500.0}) {
    target->SetPosition(east, 50000, 0, 0, 0, 0);
    Frames(3);
    EXPECT_NEAR(std::hypot(plane->m_dX - east, plane->m_dY - 50000), ground, 1.0) << east;
    EXPECT_EQ(route->m_dRefX, east);
  }
}

}  // namespace
}  // namespace render_window_input_test
