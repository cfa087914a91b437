// CRenderWnd's input modes (what a click means), the hand-over of the mouse
// to an object being edited or measured, the popup commands at the last
// popup point, and the choice of the view's cursor.
#include <cmath>

#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/layers/tree/InfoTree.h"
#include "app/objects/moveable/ArmyMan.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/Army2.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "app/view/window/RenderWnd.h"

namespace {

// The page's input modes: navigation, an object takes the mouse, a
// measurement runs.
constexpr int kPageInputNavigation = 0;
constexpr int kPageInputEditing = 3;
constexpr int kPageInputMeasuring = 4;
// The measurements with their own cursors, and the area measurement.
constexpr unsigned kMeasureLocationMode = 33325;
constexpr unsigned kMeasureOwnCursor = 33335;
constexpr unsigned kMeasureArea = 33350;
constexpr int kCursorBusy = 8;
constexpr int kCursorView = 12;
constexpr int kCursorPoi = 19;
constexpr int kCursorPan = 20;
constexpr int kCursorLocation = 21;
constexpr int kCursorDrag = 29;
constexpr int kCursorRotate = 31;
constexpr int kCursorMeasureOwn = 34;
// The camera's attach sub-modes: fly to and follow, the ground position of
// a target object.
constexpr int kAttachFollow = 5;
constexpr int kAttachGround = 7;
// The object command that starts editing.
constexpr unsigned kCommandEdit = 34008;
// The popup pick's mask.
constexpr unsigned kPopupMask = 0x8000015f;
// SetInputMode stores a mode above this value but sets up nothing for it, so a new mode needs both
// a case there and a higher limit here.
constexpr int kLastInputMode = 11;

const char* const kPromptPattern = "Mark the ground reference point for the motion pattern";
const char* const kPromptSeaLevel = "Click on the terrain to set the sea level or manually enter desired height.";
const char* const kPromptCameraTarget = "Mark the camera position on the ground";
const char* const kPromptHotLink = "Mark the Hot Link area on the ground";

}  // namespace

void CRenderWnd::SetStatus(const CString& text) { AppServices().SetMessageText(static_cast<const char*>(text), 0, 0); }

// The old mode is closed first, because CloseCurrentInputMode reads the mode still held in
// m_nInputMode. A mode outside 0 to 11 is stored but gets no prompt, cursor or notice. The page is
// told only when the mode really changes, so entering mode 0 twice refreshes the cursor without a
// second notice.
void CRenderWnd::SetInputMode(int mode) {
  CloseCurrentInputMode();
  const bool changed = mode != m_nInputMode;
  m_nInputMode = mode;
  if (mode > kLastInputMode || mode < 0) return;
  switch (mode) {
    case 0:
      m_Cursor.m_DefaultCursor = kCursorView;
      SetModeCursor();
      if (changed) AppServices().NotifyInputMode(kPageInputNavigation);
      break;
    // Modes 1 to 4 stand for the motion kinds 0 to 3: OnMotionStart enters kind + 1 and
    // InputModeLeftDown hands mode - 1 to the plane. Their marking cursor comes from the default
    // branch of SetModeCursor.
    case 1: case 2: case 3: case 4:
      SetStatus(CString(kPromptPattern));
      break;
    case 5: case 11:
      SetStatus(CString(""));
      m_Cursor.m_DefaultCursor = kCursorMark;
      if (m_pPlane && m_pPlane->m_PlaneMode != CPlane::kModeFree) m_pPlane->SetMode(CPlane::kModeFree, 0, kNone, 0, 0);
      // The editing notice needs a registered object. An area measurement can enter this mode
      // without one, and SetMeasurementMode then sends its own notice.
      if (changed && m_nInputMoveable != kNone && mode == kInputObject)
        AppServices().NotifyInputMode(kPageInputEditing);
      break;
    case 6:
      m_Cursor.m_DefaultCursor = kCursorJump;
      break;
    case 7:
      m_Cursor.m_DefaultCursor = kCursorPick;
      break;
    case 8:
      SetStatus(CString(kPromptSeaLevel));
      m_Cursor.m_DefaultCursor = kCursorPick;
      break;
    case 9:
      SetStatus(CString(kPromptCameraTarget));
      m_Cursor.m_DefaultCursor = kCursorMark;
      break;
    case 10:
      SetStatus(CString(kPromptHotLink));
      m_Cursor.m_DefaultCursor = kCursorMark;
      break;
    default:
      break;
  }
}

// Ends what the current mode started but leaves m_nInputMode as it is, so the caller has to assign
// the new mode afterwards. Modes 0 and 7 have nothing to undo.
void CRenderWnd::CloseCurrentInputMode() {
  switch (m_nInputMode) {
    case 1: case 2: case 3: case 4:
      if (m_pPlane && m_pPlane->GetRoute()) m_pPlane->GetRoute()->CancelMotionSelection();
      SetStatus(m_strInputPrompt);
      break;
    case 5: case 11:
      if (m_bMeasuring && m_pMeasurement) m_pMeasurement->Stop();
      // -1 means that no vertex is being edited; SetMoveCursor shows the vertex cursor for any
      // other value.
      m_nEditVertex = -1;
      SetStatus(m_strInputPrompt);
      break;
    case 6: case 8: case 9: case 10:
      SetStatus(m_strInputPrompt);
      break;
    default:
      break;
  }
}

// Returns 0 and changes nothing when the store does not know the id. The id is stored before the
// mode is entered, because SetInputMode checks it before telling the page that editing began.
int CRenderWnd::RegisterInputMoveable(unsigned id) {
  if (!m_pArmy || !m_pArmy->GetArmyMan(id)) return 0;
  m_nInputMoveable = id;
  if (m_pHud) m_pHud->ActivatePanBars(1);
  SetInputMode(kInputObject);
  return 1;
}

// Passing kNone releases whichever object holds the mouse, while the id of another object leaves
// the holder registered. The input mode itself is not changed here.
int CRenderWnd::UnRegisterInputMoveable(unsigned id) {
  if (m_pHud) m_pHud->ActivatePanBars(0);
  if (id == m_nInputMoveable || id == kNone) m_nInputMoveable = kNone;
  return 1;
}

// Forgetting the id after the removal makes a second call do nothing.
void CRenderWnd::RemoveAreaMeasure() {
  if (m_nAreaMeasureObject == kNone) return;
  if (m_pArmy) m_pArmy->RemoveObject(m_nAreaMeasureObject, 1, nullptr);
  m_nAreaMeasureObject = kNone;
}

// kNone ends measuring; any other mode first drops the previous measurement of either sort and
// then creates the new one.
void CRenderWnd::SetMeasurementMode(unsigned mode) {
  if (mode == kNone) {
    RemoveAreaMeasure();
    m_bMeasuring = 0;
    m_pMeasurement.reset();
    // The pan bars stay on while a registered object still holds the mouse.
    if (m_nInputMoveable == kNone && m_pHud) m_pHud->ActivatePanBars(0);
    return;
  }
  m_bMeasuring = 1;
  m_nMeasurementMode = mode;
  // Dropped before SetInputMode runs below, so closing an earlier object mode finds no old
  // measurement to stop.
  m_pMeasurement.reset();
  RemoveAreaMeasure();
  if (mode == kMeasureArea) {
    SetInputMode(kInputObject);
    // The area measurement is an object in the store, kept here only by its id; the other
    // measurements are held in m_pMeasurement. Code that draws or stops m_pMeasurement therefore
    // never reaches an area measurement.
    if (m_pMeasureFactory) m_nAreaMeasureObject = m_pMeasureFactory->CreateAreaMeasure(*this);
  } else {
    if (m_pMeasureFactory) m_pMeasurement = m_pMeasureFactory->CreateMeasurement(*this);
    if (m_pMeasurement) m_pMeasurement->SetMode(mode);
    if (mode == kMeasureLocationMode) m_Cursor.m_DefaultCursor = kCursorLocation;
    if (m_pHud) m_pHud->ActivatePanBars(1);
  }
  AppServices().NotifyInputMode(kPageInputMeasuring);
}

// Asking again for the motion whose point is awaited cancels it: kind 2 while m_nInputMode is 3
// returns to mode 0. Otherwise the window starts waiting for a point, unless the plane already
// follows a route; then only the plane is set again and the input mode stays.
void CRenderWnd::OnMotionStart(int kind) {
  if (m_nInputMode == kind + 1) {
    if (m_pPlane) m_pPlane->SetMode(CPlane::kModeFree, 0, kNone, 0, 0);
    SetInputMode(0);
  } else if (!m_pPlane || m_pPlane->m_PlaneMode != CPlane::kModeRoute) {
    SetInputMode(kind + 1);
  } else {
    m_pPlane->SetMode(CPlane::kModeRoute, 0, kNone, 0, 0);
  }
}

// OnLButtonDown calls this for every mode except 0. Modes 5, 8, 10 and 11 take nothing from the
// click here.
void CRenderWnd::InputModeLeftDown(CPoint point) {
  if (!m_pPlane) return;
  CPlane& p = *m_pPlane;
  const int mode = m_nInputMode;
  if (mode >= 1 && mode <= 4) {
    if (CRoute* route = p.GetRoute()) route->SetTemporaryRoute(1, 0);
    // The plane gets the click in window pixels, without a terrain lookup here. In mode 3, for
    // example, it receives motion kind 2.
    p.SetMode(CPlane::kModeRoute, mode - 1, 0, point.x, point.y);
    return;
  }
  if (mode != 6 && mode != 7 && mode != 9) return;
  double x = 0, y = 0, height = 0;
  // A click that finds no terrain leaves the mode running, so the next click can try again.
  if (!m_pRender || !m_pRender->Screen2Terrain(point.x, point.y, &x, &y, &height)) return;
  if (mode == 6) {
    // Only the ground position changes; the camera keeps its height and its three angles.
    p.JumpToPosition(x, y, p.m_dHeight, p.m_dYaw, p.m_dPitch, p.m_dRoll);
    SetInputMode(0);
  } else if (mode == 7) {
    SetInputMode(0);
  } else {
    p.SetMode(CPlane::kModeAttached, kAttachGround, m_nCameraTargetObject, x, y);
    SetInputMode(0);
    // Cleared only after SetMode has received the target, so the id serves a single click.
    m_nCameraTargetObject = kNone;
  }
}

// Sets the point and the object that the popup commands read. The object is reset before the pick,
// so a miss leaves kNone and not the object of an earlier popup.
void CRenderWnd::EmulatePopupClick(CPoint point) {
  m_ptPopup = point;
  m_nPopupObject = kNone;
  double p[3] = {0, 0, 0};
  unsigned object = kNone;
  int kind = 0;
  if (Pick(point, kPopupMask, p, &object, &kind)) m_nPopupObject = object;
}

// In these four commands the last two arguments of FlyInOut make the difference: 1 or 0 for in or
// out, then 0 or 1 for flying or jumping.
void CRenderWnd::On3dPopupFlyto() {
  if (m_pPlane) m_pPlane->FlyInOut(nullptr, m_ptPopup.x, m_ptPopup.y, 1, 0);
}
void CRenderWnd::On3dPopupFlyOut() {
  if (m_pPlane) m_pPlane->FlyInOut(nullptr, m_ptPopup.x, m_ptPopup.y, 0, 0);
}
void CRenderWnd::On3dPopupJumpIn() {
  if (m_pPlane) m_pPlane->FlyInOut(nullptr, m_ptPopup.x, m_ptPopup.y, 1, 1);
}
void CRenderWnd::On3dPopupJumpOut() {
  if (m_pPlane) m_pPlane->FlyInOut(nullptr, m_ptPopup.x, m_ptPopup.y, 0, 1);
}

void CRenderWnd::On3dPopupFlytoObject() {
  if (!m_pPlane || m_nPopupObject == kNone) return;
  m_pPlane->StopAutoStart();
  m_pPlane->SetMode(CPlane::kModeAttached, kAttachFollow, m_nPopupObject, 0, 0);
  CMoveable2* object = m_pArmy ? m_pArmy->GetObject(m_nPopupObject) : nullptr;
  // The plane's mode is read back after SetMode, so the object becomes the current play only if
  // the plane really ended up attached.
  if (object && m_pPlane->m_PlaneMode == CPlane::kModeAttached) m_pPlane->SetCurrentPlay(object);
}

// Without a picked object the jump goes to the ground under the popup point; if there is no
// terrain there, the camera stays where it is.
void CRenderWnd::On3dPopupJumpToObject() {
  if (!m_pPlane) return;
  m_pPlane->StopAutoStart();
  if (m_nPopupObject != kNone) {
    m_pPlane->JumpToID(m_nPopupObject);
    return;
  }
  double x = 0, y = 0, height = 0;
  if (m_pRender && m_pRender->Screen2Terrain(m_ptPopup.x, m_ptPopup.y, &x, &y, &height))
    m_pPlane->JumpToTerrainPoint(x, y, height);
}

void CRenderWnd::OnMotionStop() {
  if (m_pPlane) m_pPlane->OnStop();
}

// The second argument picks the path in RouteRange: around the picked object, or at the popup
// point on the ground.
void CRenderWnd::OnRoutePopupPatternCircle() { RouteRange(kMotionCircle, m_nPopupObject != kNone); }
void CRenderWnd::OnRoutePopupPatternRacetrack() { RouteRange(kMotionRaceTrack, m_nPopupObject != kNone); }
void CRenderWnd::OnRoutePopupPatternLine() { RouteRange(kMotionLine, m_nPopupObject != kNone); }
void CRenderWnd::OnRoutePopupPatternArc() { RouteRange(kMotionArc, m_nPopupObject != kNone); }

void CRenderWnd::On3dPopupEdit() {
  CMoveable2* object = m_pArmy && m_nPopupObject != kNone ? m_pArmy->GetObject(m_nPopupObject) : nullptr;
  if (!object) return;
  if (m_pPlane) m_pPlane->StopAutoStart();
  object->OnCommand(kCommandEdit);
}

void CRenderWnd::On3dPopupViewObject(unsigned command) {
  CMoveable2* object = m_pArmy && m_nPopupObject != kNone ? m_pArmy->GetObject(m_nPopupObject) : nullptr;
  if (object) object->OnCommand(command);
}

// Around an object, the pattern is derived from the camera's present distance, pitch and height.
// On the ground, the plane starts the motion at the popup pixel. Every return of 0 comes before
// the plane or the route is touched.
int CRenderWnd::RouteRange(int kind, int onObject) {
  if (!m_pPlane) return 0;
  CPlane& p = *m_pPlane;
  CRoute* route = p.GetRoute();
  if (onObject) {
    CMoveable2* object = m_pArmy && m_nPopupObject != kNone ? m_pArmy->GetObject(m_nPopupObject) : nullptr;
    if (!object) return 0;
    // World points are ordered x, height, y here, so at[1] is the height, and the camera's values
    // are passed in the same order.
    double at[3] = {0, 0, 0};
    unsigned hit = kNone;
    int hitKind = 0;
    // The stored id tells which object was hit but not where, so the pick is repeated to get the
    // point on it.
    if (!Pick(m_ptPopup, kPopupMask, at, &hit, &hitKind)) return 0;
    const double d = Distance3(at[0], at[1], at[2], p.m_dX, p.m_dHeight, p.m_dY, 0);
    double pitch = 0, heading = 0;
    OvLomixGeoAim(at[0], at[1], at[2], p.m_dX, p.m_dHeight, p.m_dY, &pitch, &heading, nullptr);
    const double ground = m_pRender ? m_pRender->GetGroundHeight(at[0], at[2], 0, 0, at[1], 0, nullptr, 0) : 0;
    if (route) route->SetTemporaryRoute(1, 1);
    p.SetMode(CPlane::kModeRoute, kMotionRoute, 0, 0, 0);
    if (route) {
      // The reference height is given above the ground: a hit at height 130 over ground at 100
      // passes 30. Without a renderer the ground counts as 0.
      route->SetReference(static_cast<unsigned>(kind), at[0], at[1] - ground, at[2], d, pitch);
      route->SetPatternRouteElevation(p.m_dHeight);
    }
    p.SetCurrentPlay(object);
    return 1;
  }
  p.Stop();
  if (route) route->SetTemporaryRoute(1, 0);
  OnMotionStart(kind);
  // The popup point stands in for the click that the motion mode would wait for, and
  // SetInputMode(0) below ends that wait.
  p.SetMode(CPlane::kModeRoute, kind, 0, m_ptPopup.x, m_ptPopup.y);
  if (route) route->Play();
  SetInputMode(0);
  // The cast gives null when the control data is absent or of another type, and the tree is then
  // left alone.
  if (auto* tree = dynamic_cast<CInfoTree*>(AppServices().GetControlData(1))) tree->m_TreeCtrl.SelectItem(0);
  return 1;
}

// A call with second equal to 1 is swallowed and also cancels the call after it. With the values
// 1, 0, 0 the first call sets the flag, the second clears it, and only the third returns to
// navigation. The flag is static, so all windows of this class share it.
void CRenderWnd::OnInternalSetCameraMode(int, int second) {
  static int bIgnore = 0;
  if (bIgnore) {
    bIgnore = 0;
    return;
  }
  if (second == 1) {
    bIgnore = 1;
    return;
  }
  const int previous = m_nInputMode;
  CloseCurrentInputMode();
  m_nInputMode = 0;
  m_Cursor.m_DefaultCursor = kCursorView;
  SetModeCursor();
  if (previous != 0) AppServices().NotifyInputMode(kPageInputNavigation);
}

// Posted messages are delivered nowhere on this platform.
void CRenderWnd::SetCameraModeWithoutClosingPS() {}

// Requests are dropped unless the pointer is over the view or this window holds the capture, which
// keeps other windows' cursors untouched. While the middle button pans, every requested kind
// becomes the pan cursor.
void CRenderWnd::SetCursor(int kind) {
  if (!IsCursorAboveRender() && GetCapture() != this) return;
  if (m_nNavMode == kNavPan && m_Cursor.m_bMiddleSteering) kind = kCursorPan;
  m_Cursor.SetCursor(static_cast<CURSOR_TYPE>(kind));
}

// The head-up display chooses first, and a nonzero answer ends the matter. When an object has the
// mouse and no measurement brings its own cursor, the current cursor stays.
void CRenderWnd::SetModeCursor() {
  const CPoint at = CursorInWindow();
  if (m_pHud && m_pHud->HandleCursor(at.x, at.y)) return;
  switch (m_nInputMode) {
    case 0:
      if (!m_pPlane || m_pPlane->m_PlaneMode == CPlane::kModeFree) {
        if (!TrySetMovementCursor()) m_Cursor.SetViewCursor();
      } else {
        SetCursor(kCursorBusy);
      }
      break;
    case kInputObject:
      if (const int own = MeasurementCursor()) SetCursor(own);
      break;
    case 11:
      SetCursor(kCursorClient);
      break;
    default:
      SetCursor(kCursorMark);
      break;
  }
}

// 0 means no cursor of its own, and callers then fall back to their usual choice.
int CRenderWnd::MeasurementCursor() const {
  if (!m_bMeasuring) return 0;
  if (m_nMeasurementMode == kMeasureLocationMode) return kCursorLocation;
  if (m_nMeasurementMode == kMeasureOwnCursor) return kCursorMeasureOwn;
  return 0;
}

// Returns 0 for a navigation mode without a cursor of its own, so SetModeCursor shows the view
// cursor instead.
int CRenderWnd::TrySetMovementCursor() {
  const bool steering = m_Cursor.m_bLeftSteering || m_Cursor.m_bMiddleSteering;
  switch (m_nNavMode) {
    case kNavSteer:
      m_Cursor.SetViewCursor();
      return 1;
    case kNavPoi:
      SetCursor(kCursorPoi);
      return 1;
    case kNavPan:
      SetCursor(kCursorPan);
      return 1;
    case kNavDrag:
      // The cursor for a pressed button is the next kind: 29 becomes 30 here, and 31 becomes 32
      // for rotation.
      SetCursor(steering ? kCursorDrag + 1 : kCursorDrag);
      return 1;
    case kNavRotateAround:
      SetCursor(steering ? kCursorRotate + 1 : kCursorRotate);
      return 1;
    default:
      return 0;
  }
}

void CRenderWnd::SetCOMClientCursor(void* cursor) {
  m_Cursor.SetCOMClientCursor(cursor);
  SetCursor(kCursorClient);
}

void CRenderWnd::SendMessageToMoveable(IArmyMan* object, unsigned message, unsigned wParam, unsigned lParam) {
  if (object) object->OnMessage(message, static_cast<int>(wParam), static_cast<int>(lParam));
}
