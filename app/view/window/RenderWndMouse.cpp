// CRenderWnd's mouse: buttons, moves, double-clicks, the wheel, the
// navigation modes and the steering the camera reads once per frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/window/RenderWnd.h"
#include "wximpl/util/Win32Util.h"

namespace {

// The page's mouse kinds.
constexpr int kPageLeftDblClk = 3;
constexpr int kPageLeftUp = 4;
constexpr int kPageMiddleDblClk = 5;
constexpr int kPageLeftDown = 6;
constexpr int kPageMiddleUp = 7;
constexpr int kPageWheel = 9;
constexpr int kPageMiddleDown = 10;
constexpr int kPageRightDblClk = 11;
constexpr int kPageRightDown = 12;
// The messages an input object hears.
constexpr unsigned kMsgLeftDown = 6;
constexpr unsigned kMsgLeftUp = 4;
constexpr unsigned kMsgMove = 8;
constexpr unsigned kMsgRightDown = 12;
// The button flags of the messages.
constexpr UINT kFlagLeft = 0x100;
constexpr UINT kFlagMiddle = 0x200;
constexpr UINT kFlagRight = 0x400;
// The wheel's flag bits: double steps, move vertically.
constexpr UINT kWheelDouble = 0x1;
constexpr UINT kWheelVertical = 0x4;
// The camera's movement kinds to stop: all; all but a fly-around (a wheel
// step during one changes its radius).
constexpr unsigned kStopAll = 255;
constexpr unsigned kStopAllButFlyAround = 239;
// The cursor set's steering divisors.
constexpr double kDivisorSteer = 6.0;
constexpr double kDivisorPoi = 30.0;
// The pan dead zone (pixels) and the pan bars' delay (ms) and share.
constexpr int kPanDeadZone = 15;
constexpr double kPanBarDelayMs = 150;
constexpr double kPanBarShare = 0.6;
// The arrow keys' codes.
constexpr WPARAM kArrowFirst = 37;
constexpr WPARAM kArrowLast = 40;
// The platform's key messages.
constexpr UINT kMsgKeyDown = 1;
constexpr UINT kMsgKeyUp = 2;
// The cursor kinds the handlers show.
constexpr int kCursorHand = 10;
constexpr int kCursorArrow = 8;
constexpr int kCursorNoChange = 14;
constexpr int kCursorVertex = 22;
// The input modes with a cursor of their own while the mouse moves: jump
// to the ground, the sea level, pick a point, the page's own mode.
constexpr int kInputJump = 6;
constexpr int kInputPick = 7;
constexpr int kInputSeaLevel = 8;
constexpr int kInputClient = 11;

// Packs y into the upper and x into the lower 16 bits. The mask keeps the sign bits of a negative
// x out of y: x = -1, y = 2 gives 0x0002FFFF.
unsigned PointWord(CPoint p) {
  return (static_cast<unsigned>(p.y) << 16) | (static_cast<unsigned>(p.x) & 0xFFFFu);
}

// The pan bars' wait and the time of their previous call.
double g_PanBarPrevMs = -1;
double g_PanBarDelay = kPanBarDelayMs;

}  // namespace

void CRenderWnd::TellPage(int kind, UINT flags, CPoint point, int wheel) {
  AppServices().NotifyMouse(kind, flags, point.x, point.y, wheel);
}

// The object is looked up by id for each message and no pointer is kept, so an id the store no
// longer knows is skipped.
void CRenderWnd::SendToInputObject(unsigned message, UINT flags, CPoint point) {
  if (m_nInputMoveable == kNone || !m_pArmy) return;
  if (IArmyMan* entry = m_pArmy->GetArmyMan(m_nInputMoveable)) entry->OnMessage(message, flags, PointWord(point));
}

void CRenderWnd::StopCamera(unsigned kinds) {
  if (m_pPlane) m_pPlane->StopMovement(kinds, 0);
}

// Clears the active flags so that the next press sets up its own start values in GetMouseInfo
// instead of carrying on with those of this press.
void CRenderWnd::EndPress() {
  m_bPoiActive = m_DragInfo.bActive = m_DragRotateInfo.bActive = 0;
  m_nMouseState = 0;
}

// Only one earlier mode is remembered. Setting the same mode twice overwrites it, and OnControlKey
// would then return to that same mode.
void CRenderWnd::SetNavMode(int mode) {
  m_nPrevNavMode = m_nNavMode;
  m_nNavMode = mode;
  SetFocus();
}

// Arrow codes are taken first, then the display is asked, then the base class. Returning 1 ends
// the handling, so the base class does not see the message.
BOOL CRenderWnd::PreTranslateMessage(MSG* message) {
  if (!message) return 0;
  if (message->wParam >= kArrowFirst && message->wParam <= kArrowLast) {
    // The arrow keys of the platform's key messages.
    if (message->message == kMsgKeyDown) SetKeyboard(static_cast<int>(message->wParam));
    // The release only joins the queue: the arrow is neither a letter of the
    // debug sequence nor a break in it.
    if (message->message == kMsgKeyUp) QueueRelease(static_cast<int>(message->wParam));
    return 1;
  }
  if (m_pHud &&
      m_pHud->OnMessage(message->message, static_cast<unsigned>(message->wParam), static_cast<unsigned>(message->lParam)))
    return 1;
  return CWnd::PreTranslateMessage(message);
}

// The press is recorded here (time, point, steering flag), while the camera movement follows in
// GetMouseInfo. Without terrain or a project only the base class hears the press.
void CRenderWnd::OnLButtonDown(UINT flags, CPoint point) {
  IAppServices& app = AppServices();
  if (!OvSafeIsTerrainLoaded() || app.GetProjectPath().IsEmpty()) {
    CWnd::OnLButtonDown(flags, point);
    return;
  }
  SetFocus();
  StopCamera(kStopAll);
  // Middle steering still on at a left press means the middle button's release has not been
  // handled; it is undone first so that the earlier navigation mode is back.
  if (m_Cursor.m_bMiddleSteering) AbnormalMButtonDownRelease();
  m_bHotLinkPressed = 0;
  // 0 means no press, 1 a button down, 2 a drag. OnMouseMove turns 1 into 2.
  m_nMouseState = 1;
  m_ptMouseDown = point;
  // While the display takes the input, neither the page nor the input object hears of the press.
  const int hud = ActiveHudBlockInput();
  if (!hud) TellPage(kPageLeftDown, flags, point);
  // The release measures the click from this moment, and GetMouseInfo holds back steering on a hot
  // link until the same time has passed.
  m_dwMouseDownTick = ViewTickCount();
  if (m_pPlane) m_pPlane->m_dPanRamp = 0.01;
  if (!hud) SendToInputObject(kMsgLeftDown, flags, point);
  g_bMousePause = 0;
  // In navigation the press starts steering, with one steering flag set at a time; in every other
  // mode it is a click for that mode.
  if (m_nInputMode == 0) {
    m_Cursor.m_bLeftSteering = 1;
    m_Cursor.m_bOtherSteering = 0;
    m_Cursor.m_bMiddleSteering = 0;
  } else {
    InputModeLeftDown(point);
  }
  // HotLinkMessage gives -1 for an object without a hot link. The flag ties the later click to a
  // press that began on one.
  if (HotLinkMessage(m_nObjectUnderCursor) != -1) m_bHotLinkPressed = 1;
  CWnd::OnLButtonDown(flags, point);
  // The mode and the display are asked again, because InputModeLeftDown above can have ended the
  // mode.
  if (m_nInputMode == kInputObject && m_bMeasuring && m_pMeasurement && !ActiveHudBlockInput())
    m_pMeasurement->Draw(kMsgLeftDown);
}

void CRenderWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (AppServices().GetProjectPath().IsEmpty()) {
    CWnd::OnLButtonUp(flags, point);
    return;
  }
  // A release outside the view while this window has the capture also ends a Control toggle and
  // any middle steering.
  if (!InClient(point) && GetCapture() == this) {
    OnControlKey(0);
    ReleaseCapture();
    if (m_Cursor.m_bMiddleSteering) AbnormalMButtonDownRelease();
  }
  if (!ActiveHudBlockInput()) TellPage(kPageLeftUp, flags, point);
  g_bMousePause = 0;
  m_Cursor.m_bLeftSteering = m_Cursor.m_bOtherSteering = m_Cursor.m_bMiddleSteering = 0;
  m_Cursor.m_dDeadAreaDivisor = kDivisorSteer;
  KillTimer(0);
  SetModeCursor();
  // A quick click on a hot link runs it and ends the release here.
  if (ViewTickCount() - m_dwMouseDownTick <= kClickMs && OnMouseClick()) return;
  // This follows the click test because OnMouseClick resets the state to 0. A short press that had
  // become a drag therefore tries to enter drift once, not twice.
  if (m_nMouseState == 2) OnMouseDragEnd();
  EndPress();
  // The popup commands work from this point until EmulatePopupClick sets another.
  m_ptPopup = point;
  if (m_nInputMoveable == kNone)
    m_bHotLinkPressed = 0;
  else
    SendToInputObject(kMsgLeftUp, flags, point);
  // The plane is aligned only in free flight; in the other modes the release leaves its attitude
  // alone.
  if (m_pPlane && m_pPlane->m_PlaneMode == CPlane::kModeFree) {
    if (m_pPlane->m_bAlignToCamera)
      m_pPlane->AlignPlaneToCamera(0);
    else
      m_pPlane->AlignPlane(0, 1);
  }
  CWnd::OnLButtonUp(flags, point);
}

// Returns 1 when the release is finished, as after running a hot link, and 0 when OnLButtonUp
// should go on. The link runs only in navigation, and only if the press began on a hot link and an
// object is still under the cursor.
int CRenderWnd::OnMouseClick() {
  if (AppServices().GetProjectPath().IsEmpty()) return 1;
  m_nMouseState = 0;
  if (m_nInputMode == 0 && m_nObjectUnderCursor != kNone && m_bHotLinkPressed && m_pArmy) {
    if (IArmyMan* entry = m_pArmy->GetArmyMan(m_nObjectUnderCursor)) {
      entry->RunHotLink();
      return 1;
    }
  }
  TryEnterDrift();
  return 0;
}

int CRenderWnd::OnMouseDragBegin() {
  if (!AppServices().GetProjectPath().IsEmpty()) m_nMouseState = 2;
  return 0;
}

int CRenderWnd::OnMouseDragEnd() {
  if (AppServices().GetProjectPath().IsEmpty()) return 0;
  TryEnterDrift();
  m_nMouseState = 0;
  return 0;
}

// Besides updating the cursor, this makes up for releases that the window missed, by comparing the
// button flags of each move with the state it has stored.
void CRenderWnd::OnMouseMove(UINT flags, CPoint point) {
  if (AppServices().GetProjectPath().IsEmpty() || m_bFirstFrame) {
    CWnd::OnMouseMove(flags, point);
    return;
  }
  m_ToolTip.MouseMove();
  // The first move into the view takes the capture, so that moves outside still arrive and the
  // leaving of the view can be noticed.
  if (!bMouseInWindow || (GetCapture() && GetCapture() != this)) {
    SetCapture();
    bMouseInWindow = 1;
  }
  RECT window{};
  GetWindowRect(&window);
  tagPOINT screen{point.x + window.left, point.y + window.top};
  // Under capture, moves over other windows arrive here too, so the window at the screen point
  // tells whether the pointer is really over the view.
  CWnd* under = WindowFromPoint(screen);
  const bool overThis = under && under->GetSafeHwnd() == GetSafeHwnd();
  // Middle steering without the middle flag means the button came up unnoticed.
  if (!(flags & kFlagMiddle) && m_Cursor.m_bMiddleSteering) AbnormalMButtonDownRelease();
  const bool button = (flags & (kFlagLeft | kFlagMiddle | kFlagRight)) != 0;
  // A drag ends when no button is down any more, and begins with the first move after a press.
  // There is no minimum distance.
  if (!button && m_nMouseState == 2)
    OnMouseDragEnd();
  else if (button && m_nMouseState == 1 && !ActiveHudBlockInput())
    OnMouseDragBegin();
  if (overThis) {
    m_Cursor.m_nMouseX = point.x;
    m_Cursor.m_nMouseY = point.y;
    // The object hears no moves while the middle button is down, since that button turns the view
    // during editing too.
    if (!(flags & kFlagMiddle) && m_nInputMoveable != kNone && !ActiveHudBlockInput())
      SendToInputObject(kMsgMove, flags, point);
    if (m_nInputMode == 0) {
      // The arrow shows that the plane follows a mode of its own. In free flight the view cursor
      // is set only away from hot links; over one the current cursor stays.
      if (m_pPlane && m_pPlane->m_PlaneMode != CPlane::kModeFree) {
        m_Cursor.SetCursor(static_cast<CURSOR_TYPE>(kCursorArrow));
      } else if (m_nNavMode == 0 &&
                 (HotLinkMessage(m_nObjectUnderCursor) == -1 || m_nInputMode == kInputObject)) {
        m_Cursor.SetViewCursor();
      }
    } else {
      SetMoveCursor();
    }
  } else if (m_nMouseState == 2) {
    // A drag that leaves the view keeps the capture and the pointer position, so steering goes on
    // outside.
    m_Cursor.m_nMouseX = point.x;
    m_Cursor.m_nMouseY = point.y;
    if (m_nNavMode == 0) m_Cursor.SetViewCursor();
  } else {
    // The cursor left the view.
    OnControlKey(0);
    ReleaseCapture();
    // With this cleared, the next move over the view takes the capture again.
    bMouseInWindow = 0;
    m_Cursor.m_PrevCursor = kCursorNoChange;
    m_Cursor.m_bLeftSteering = 0;
    m_Cursor.m_bOtherSteering = 0;
    m_Cursor.m_nMouseX = m_Cursor.m_nMouseY = -1;
  }
  CWnd::OnMouseMove(flags, point);
}

void CRenderWnd::SetMoveCursor() {
  const auto show = [this](int kind) { m_Cursor.SetCursor(static_cast<CURSOR_TYPE>(kind)); };
  switch (m_nInputMode) {
    case kInputJump:
      show(kCursorJump);
      return;
    case kInputSeaLevel:
    case kInputPick:
      show(kCursorPick);
      return;
    case kInputClient:
      show(kCursorClient);
      return;
    case 1: case 2: case 3: case 4: case kInputObject: case 9: case 10:
      break;
    default:
      return;
  }
  // Marking a point or editing: the marking cursor (the vertex cursor
  // while a vertex is edited), left alone while the middle button turns
  // the view.
  if (m_bMButtonDown) return;
  show(m_nEditVertex != -1 ? kCursorVertex : kCursorMark);
  // A running measurement shows its own cursor, or follows the mouse.
  if (!m_bMeasuring) return;
  // The area measurement has neither a cursor of its own nor an m_pMeasurement, so it keeps the
  // cursor shown above.
  if (const int own = MeasurementCursor()) {
    show(own);
  } else if (m_pMeasurement) {
    m_pMeasurement->Draw(kMsgMove);
    show(kCursorMark);
  }
}

void CRenderWnd::OnMButtonDown(UINT flags, CPoint point) {
  if (!AppServices().GetProjectPath().IsEmpty()) {
    StopCamera(kStopAll);
    // The toggle must end before middle steering is set, because OnControlKey returns at once
    // while it is on. It must also end before SetNavMode stores the previous mode: if Control had
    // switched mode 0 to pan, the remembered mode is then 0 and not pan.
    if (m_bControlToggled) OnControlKey(0);
    m_bMButtonDown = 1;
    g_bMousePause = 0;
    m_nMouseState = 1;
    m_ptMouseDown = point;
    TellPage(kPageMiddleDown, flags, point);
    m_Cursor.m_bMiddleSteering = 1;
    m_Cursor.m_bLeftSteering = m_Cursor.m_bOtherSteering = 0;
    if (m_pPlane) m_pPlane->m_dPanRamp = 0.01;
    SetNavMode(kNavRotateAround);
  }
  CWnd::OnMButtonDown(flags, point);
}

void CRenderWnd::OnMButtonUp(UINT flags, CPoint point) {
  if (!AppServices().GetProjectPath().IsEmpty()) {
    // A release without a recorded press, for instance after AbnormalMButtonDownRelease, must not
    // restore the previous navigation mode a second time.
    if (!m_bMButtonDown) return;
    m_bMButtonDown = 0;
    TellPage(kPageMiddleUp, flags, point);
    g_bMousePause = 0;
    SetPrevNavMode();
    m_Cursor.m_bLeftSteering = m_Cursor.m_bOtherSteering = m_Cursor.m_bMiddleSteering = 0;
    m_Cursor.m_dDeadAreaDivisor = kDivisorSteer;
    SetModeCursor();
    if (m_nMouseState == 2) OnMouseDragEnd();
    EndPress();
  }
  CWnd::OnMButtonUp(flags, point);
}

// Brings back the navigation mode, the steering flags and the cursor as OnMButtonUp does, but
// tells the page nothing and leaves the mouse state to the caller.
void CRenderWnd::AbnormalMButtonDownRelease() {
  m_bMButtonDown = 0;
  SetPrevNavMode();
  m_Cursor.m_bLeftSteering = m_Cursor.m_bOtherSteering = m_Cursor.m_bMiddleSteering = 0;
  m_Cursor.m_dDeadAreaDivisor = kDivisorSteer;
  SetModeCursor();
}

void CRenderWnd::OnRButtonDown(UINT flags, CPoint point) {
  if (AppServices().GetProjectPath().IsEmpty()) {
    CWnd::OnRButtonDown(flags, point);
    return;
  }
  SetFocus();
  TellPage(kPageRightDown, flags, point);
  g_bMousePause = 0;
  m_bRButtonPending = 1;
  m_ptMouseDown = point;
  if (m_nInputMoveable != kNone) {
    SendToInputObject(kMsgRightDown, flags, point);
    // A right press on the object that holds the mouse belongs to that object and is not left
    // pending.
    if (m_nInputMoveable == m_nObjectUnderCursor) m_bRButtonPending = 0;
  }
  switch (m_nInputMode) {
    // The right button cancels these modes. Object modes go on, with a running measurement
    // receiving the press instead, and modes 7 to 9 ignore it.
    case 1: case 2: case 3: case 4: case 6: case 10:
      SetInputMode(0);
      break;
    case 5: case 11:
      if (m_bMeasuring && m_pMeasurement) {
        m_pMeasurement->Draw(kMsgRightDown);
        m_bRButtonPending = 0;
      }
      break;
    case 0:
      m_Cursor.m_bOtherSteering = 1;
      m_Cursor.m_bLeftSteering = m_Cursor.m_bMiddleSteering = 0;
      break;
    default:
      break;
  }
  CWnd::OnRButtonDown(flags, point);
  m_Cursor.SetViewCursor();
}

void CRenderWnd::OnRButtonUp(UINT, CPoint) {}

// Outside navigation the double click only stops the camera and is reported to the page.
void CRenderWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  StopCamera(kStopAll);
  TellPage(kPageLeftDblClk, flags, point);
  if (m_nInputMode == 0) {
    // A double click flies towards the point, as the popup's fly-to.
    EmulatePopupClick(point);
    On3dPopupFlyto();
  }
  CWnd::OnLButtonDblClk(flags, point);
}

void CRenderWnd::OnMButtonDblClk(UINT flags, CPoint point) {
  TellPage(kPageMiddleDblClk, flags, point);
  CWnd::OnMButtonDblClk(flags, point);
}

void CRenderWnd::OnRButtonDblClk(UINT flags, CPoint point) {
  TellPage(kPageRightDblClk, flags, point);
  CWnd::OnRButtonDblClk(flags, point);
}

BOOL CRenderWnd::OnMouseWheel(UINT flags, short delta, CPoint point) {
  IAppServices& app = AppServices();
  // A nonzero answer from the page means that it has used the wheel itself, so the camera stays
  // untouched.
  if (app.GetProjectPath().IsEmpty() || app.NotifyMouse(kPageWheel, flags, point.x, point.y, delta)) return 1;
  StopCamera(kStopAllButFlyAround);
  // A wheel notch counts 120, and the division drops the remainder: 240 gives 2 steps and 100
  // gives none. Beyond 500 either way the count is held at 4, which the double flag can raise to
  // 8.
  int steps = delta < -500 ? -4 : (delta > 500 ? 4 : delta / 120);
  if (flags & kWheelDouble) steps *= 2;
  if (!m_pPlane) return 1;
  if (m_pPlane->m_PlaneMode != CPlane::kModeFree) {
    // Outside free flight the wheel works the slider and does not move the camera directly.
    m_pPlane->SetSlider(steps, 0);
    return 1;
  }
  const double* centre = GetTerrainCenterForZoom();
  CPlane& p = *m_pPlane;
  const double s = std::abs(steps) <= 10 ? steps : (steps < 0 ? -8 : 8);
  if (flags & kWheelVertical) {
    const double h = p.GetHeightAboveGroundObjectExluded();
    // Each step is a twentieth of the height above ground, and positive steps go down: at 200
    // above ground, two steps lower the camera by 20.
    p.MovePosition(p.m_dX, p.m_dY, p.m_dHeight - 0.5 * h / 10 * s, p.m_dYaw, p.m_dPitch, p.m_dRoll,
                   p.m_dCameraDeltaYaw, p.m_dCameraDeltaPitch);
    return 1;
  }
  // No zoom centre (a failed pick and none before): the zoom would head for
  // the unset point (-1, -1, -1), so it does nothing. The vertical move
  // above needs no centre.
  if (centre[0] == -1 && centre[1] == -1 && centre[2] == -1) return 1;
  // Each step covers a tenth of the distance: from 500 away, two steps move 100. The floor of 0.1
  // keeps the step from shrinking to zero at the centre. The centre is ordered x, height, y, hence
  // the swapped indices in the call to Zoom.
  const double d =
      std::max(0.1, Distance3(p.m_dX, p.m_dHeight, p.m_dY, centre[0], centre[1], centre[2], 0));
  p.Zoom(d / 10 * s, centre[0], centre[2], centre[1], static_cast<unsigned>(-1), 0);
  return 1;
}

// Pan bars come first, then the cases in which the mouse must not steer, then the setup of a newly
// pressed mode, and last the running mode. The result tells the caller which kind of input was
// found; the outputs are 0 unless a branch fills them.
int CRenderWnd::GetMouseInfo(double* pitchInput, double* yawInput, double* third, int force) {
  // Outputs the caller leaves null are directed here, so the code below can write all three
  // without testing.
  double scratch[3] = {0, 0, 0};
  if (!pitchInput) pitchInput = &scratch[0];
  if (!yawInput) yawInput = &scratch[1];
  if (!third) third = &scratch[2];
  *pitchInput = *yawInput = *third = 0;
  const CPoint point = CursorInWindow();
  // Drops a held Control whose release never reached the key table.
  if (m_Keyboard[0] && GetAsyncKeyState(0) == 0) m_Keyboard[0] = 0;
  // Copies, so that treating Control with the left button as the middle one does not alter the
  // steering flags in m_Cursor.
  int left = m_Cursor.m_bLeftSteering, middle = m_Cursor.m_bMiddleSteering;
  if (m_nInputMode == 0 && !middle && m_Keyboard[0]) {
    // Control with the left button rotates.
    middle = left;
    left = 0;
  }
  // Asked before the input mode is looked at, so the pan bars also work while editing or
  // measuring.
  if (HandlePanBars(point, pitchInput, yawInput)) return kMousePanBar;
  if (m_nInputMode != 0 && !((middle && m_nNavMode == kNavPan) || m_nNavMode == 0 || m_nNavMode == kNavRotateAround))
    return kMouseNone;
  // For as long as the press may still be a click on a hot link, the view does not move.
  if (m_bHotLinkPressed && ViewTickCount() - m_dwMouseDownTick <= kClickMs) return kMouseNone;
  // Starting a mode: the first steering frame of a press.
  const bool objectModes = m_nInputMode == kInputObject || m_nInputMode == 11;
  // The frame that sets up a mode returns with the outputs still 0; movement begins with a later
  // frame, once the mode is active.
  if (m_nInputMode == 0 && left && m_nNavMode == kNavPoi && !m_bPoiActive) {
    SetPoiParameters(point);
    return kMouseSteer;
  }
  if (m_nInputMode == 0 && left && m_nNavMode == kNavDrag && !m_DragInfo.bActive) {
    SetDragParameters(point);
    return kMouseSteer;
  }
  // Rotation may also start while an object holds the mouse, because the middle button stays free
  // for the view.
  if ((m_nInputMode == 0 || objectModes) && middle && m_nNavMode == kNavRotateAround && !m_DragRotateInfo.bActive) {
    SetDragRotateParameters(point);
    return kMouseSteer;
  }
  RECT client{};
  GetClientRect(&client);
  m_Cursor.SetClientSize(client.right - client.left, client.bottom - client.top);
  // Running a mode.
  if (m_bPoiActive) {
    m_Cursor.m_dDeadAreaDivisor = kDivisorPoi;
    const int result = m_Cursor.GetMouseInfo(pitchInput, yawInput, third, force);
    // Small pitch input is damped twice and large input once: 0.4 becomes 0.02, while 0.6 becomes
    // 0.3.
    if (*pitchInput > -0.5 && *pitchInput < 0.5) *pitchInput *= 0.1;
    *pitchInput *= 0.5;
    return result;
  }
  if (m_DragInfo.bActive) return HandleDragMode(point);
  if (m_DragRotateInfo.bActive) return HandleDragRotateMode(point);
  if (m_nNavMode == 0 && (left || middle)) {
    m_Cursor.m_dDeadAreaDivisor = kDivisorSteer;
    return m_Cursor.GetMouseInfo(pitchInput, yawInput, third, force);
  }
  if (m_nNavMode == kNavPan && (left || middle)) return HandlePanMode(point, pitchInput, yawInput);
  return kMouseNone;
}

// The inputs are the pointer's offset from the centre as a share of half the window, positive
// towards the left and the top. In a window 800 wide, x = 200 gives a yaw of 0.5, and x = 390 lies
// in the dead zone and gives 0.
int CRenderWnd::HandlePanMode(CPoint point, double* pitchInput, double* yawInput) {
  RECT client{};
  GetClientRect(&client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  double dx = w / 2 - point.x, dy = h / 2 - point.y;
  if (std::abs(dx) < kPanDeadZone) dx = 0;
  if (std::abs(dy) < kPanDeadZone) dy = 0;
  double pitch = dy / (h / 2), yaw = dx / (w / 2);
  // A client area without width or height makes half the size 0, and 0 / 0 is not a number; it is
  // turned into no movement.
  if (std::isnan(pitch)) pitch = 0;
  if (std::isnan(yaw)) yaw = 0;
  *pitchInput = pitch;
  *yawInput = yaw;
  return 1;
}

// GetMouseInfo calls this with the pointer on a bar or off it, so the elapsed time covers just the
// gap since the previous call. The first call counts as 0.
int CRenderWnd::HandlePanBars(CPoint point, double* pitchInput, double* yawInput) {
  const double now = ViewTickCount();
  const double elapsed = g_PanBarPrevMs < 0 ? 0 : now - g_PanBarPrevMs;
  g_PanBarPrevMs = now;
  if (m_pHud && (m_pHud->m_nHudLayers & CHud::kLayerPanBars) && !m_Cursor.m_bLeftSteering &&
      !m_Cursor.m_bMiddleSteering && m_pHud->IsPtOnHudPanBar(point.x, point.y) && !m_pHud->GetCapture()) {
    // The wait runs down while the pointer rests on a bar: with 20 ms between calls, the eighth
    // one brings 150 below zero and panning starts.
    g_PanBarDelay -= elapsed;
    // Returning 1 during the wait claims the pointer with both inputs still 0, so no other mode
    // steers meanwhile.
    if (g_PanBarDelay > 0) return 1;
    // The bars pan more slowly than a pan by button: an input of 0.9 is reduced to 0.54.
    HandlePanMode(point, pitchInput, yawInput);
    *pitchInput *= kPanBarShare;
    *yawInput *= kPanBarShare;
    return 1;
  }
  // Leaving the bar or pressing a steering button starts the full wait again.
  g_PanBarDelay = kPanBarDelayMs;
  return 0;
}
