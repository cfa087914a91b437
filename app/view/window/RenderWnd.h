// CRenderWnd: the render window, the application's control 0: the one
// window over the browser's plug-in area through which every frame is drawn
// and every mouse event of the view passes.
//
// Each idle event of the browser runs one frame (Draw): the object under the
// cursor is picked, the objects and the camera move, the page hears that a
// frame begins, the engine renders, the first frame of a project tells the
// page that loading finished, the terrain quality is reported and the frame
// is finished with the head-up display and the tooltip. The frame time
// comes from the frame itself (the view's clock, FrameClock.h).
//
// The mouse steers the camera as a joystick (navigation mode 0) or pans
// over the ground (2); the middle button rotates (4) while it is held; the
// wheel zooms towards the view centre; a quick click on an object with a
// hot link runs the link. The keyboard keeps a table of held keys that the
// camera reads once per frame; releases are queued and applied by the next
// frame, and the Control key switches the navigation mode while it is held.
//
// The browser delivers only button presses, releases and moves here; paint
// messages, timers, double-clicks, the wheel and keys never arrive, and
// their handlers are reached by tests alone.
//
// Sources: RenderWnd.cpp (life cycle, frame, zoom centre, horizon),
// RenderWndMouse.cpp (buttons, moves, wheel, steering), RenderWndKeys.cpp
// (the keyboard), RenderToolTip.cpp (the tooltip window).
// Threads: the browser's thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/objects/control/ControlData.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/hud/HudWindow.h"
#include "app/view/window/RenderToolTip.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/core/math/Point3.h"
#include "wximpl/window/Wnd.h"

class CArmy2;
class CHud;
class CMoveable2;
class IArmyMan;
class CPlane;
class CRender;
class CRoute;
class COVProfile;

// The duration of the last frame in seconds (ViewInput.h: g_nCycleCount),
// the frames per second recomputed every half second, the counter's
// frequency, and the switches of the frame: pause the movement of objects
// and camera, the debug timings, a frame is running.
extern double g_FrameRate;
extern int g_bPause;
extern int g_bShowDebug;
extern int g_bInMainLoop;
// The window holds the mouse capture because the cursor entered it.
extern int bMouseInWindow;

// Fires the page's OnFrame; 1. No caller.
int NotifyOnFrame();
// The floating-point control word cannot be read or set on this platform:
// both answer 0 (not supported). No caller.
unsigned long get_fpcw();
unsigned long set_fpcw(unsigned long word);
// The cross product of a and b. No caller.
Point3 V1V2Cross(const Point3& a, const Point3& b);

// The measurement tool as the render window drives it: its mode, whether
// it measures now, its stop, and the messages of the right button.
class IMeasurementTool {
 public:
  virtual ~IMeasurementTool() = default;
  virtual void SetMode(unsigned mode) = 0;
  virtual int IsMeasuring() = 0;
  virtual void Stop() = 0;
  virtual void Draw(int message) = 0;
};

class CRenderWnd;

// Makes the measurement tools: the tool of the distance and location
// measurements, and the area polygon, an object of the store that starts
// its editing at once (taking the mouse through RegisterInputMoveable).
// Without a factory no tool is made.
class IMeasurementFactory {
 public:
  virtual ~IMeasurementFactory() = default;
  virtual std::unique_ptr<IMeasurementTool> CreateMeasurement(CRenderWnd& window) = 0;
  // The area polygon's identifier, -1 when none was made.
  virtual unsigned CreateAreaMeasure(CRenderWnd& window) = 0;
};

class CRenderWnd : public CWnd, public CControlData, public CViewInput, public IHudWindow {
 public:
  // Identifiers are unsigned with -1 meaning none.
  static constexpr unsigned kNone = static_cast<unsigned>(-1);
  // The pick masks: every kind, and while the location measurement runs.
  static constexpr unsigned kPickMask = 0x8000019f;
  static constexpr unsigned kPickMaskMeasuring = 0x8000015f;
  // The kind a pick answers when it hit nothing but sky.
  static constexpr int kPickSky = 32;
  // A press younger than this (ms) on a hot link is a click, and the
  // steering waits for it.
  static constexpr double kClickMs = 249;
  // The render results that show a message box once per project.
  static constexpr int kRenderError = 42;
  static constexpr int kRenderWarning = 40066;
  // Navigation modes.
  static constexpr int kNavPoi = 1;
  static constexpr int kNavDrag = 3;
  static constexpr int kNavRotateAround = 4;
  // The release queue's size per frame.
  static constexpr int kReleaseQueue = 20;
  // The input mode of object input (an object holds the mouse).
  static constexpr int kInputObject = 5;
  // The measurement modes with a cursor of their own, and those cursors.
  static constexpr unsigned kModeMeasureLocation = 33325;
  static constexpr unsigned kModeMeasureOwnCursor = 33335;
  static constexpr int kCursorMeasureLocation = 21;
  static constexpr int kCursorMeasureOwnMode = 34;
  // The cursors of the input modes: jumping to the ground, picking a point
  // (and the sea level), marking a point, the page's own cursor.
  static constexpr int kCursorJump = 9;
  static constexpr int kCursorPick = 11;
  static constexpr int kCursorMark = 15;
  static constexpr int kCursorClient = 26;

  CRenderWnd();
  ~CRenderWnd() override;
  CRenderWnd(const CRenderWnd&) = delete;
  CRenderWnd& operator=(const CRenderWnd&) = delete;

  // What the window works with (each may be null): the camera, the render
  // settings (picking), the object store and the head-up display.
  void SetCamera(CPlane* plane) { m_pPlane = plane; }
  void SetScene(CRender* render, CArmy2* army, CHud* hud) {
    m_pRender = render;
    m_pArmy = army;
    m_pHud = hud;
  }

  // --- Life cycle and frame (RenderWnd.cpp) ---
  // Creates the tooltip, initialises the camera, the head-up display and
  // chooses the renderer. 1.
  int Init();
  // Reads "RENDER_WINDOW"; the next frame is the project's first. 1.
  int Load(COVProfile& profile, int flags) override;
  int Save(COVProfile& profile, const CString& unused) override;
  // Forgets the project's view state (message boxes shown, measurement).
  void UnLoad() override;
  // The application closes: the renderer choice is stored, the engine
  // closed.
  void CleanUp();
  // One frame; nothing without an open project or while one loads.
  void Draw();
  double CalcFrameRate();
  // The zoom centre (x, height, y): the pick at the view middle while
  // unset, the ideal point over the sky. A failed pick leaves it as it was;
  // all -1 means there is none.
  double* GetTerrainCenterForZoom() override;
  using CViewInput::GetTerrainCenterForZoom;
  // The point where the view's ray through the window point meets the
  // horizon of the sphere under the camera.
  void GetHorizonPoint(CPoint point, Point3& out);
  // Whether the head-up display takes the mouse now.
  int ActiveHudBlockInput();
  // Whether the window under the screen cursor is this one.
  int IsCursorAboveRender();
  // An engine instance was replaced: forget it when it is under the cursor.
  void* InstanceChanged(void* instance);
  int GetDefaultContainer() override { return 2; }
  CString GetDefaultControlName() override;
  // Never called on this platform. With no project open, and the page
  // module's flag for it set, paints the empty view's texts.
  void OnPaint();
  virtual BOOL OnExitSizeMove();
  virtual void OnNcPaint();
  virtual void OnEditCopy();
  virtual void OnEditPaste();
  virtual void OnEditCut();
  virtual void OnAppAbout();
  virtual void OnVideoObjectMessage();
  virtual void OnAddTerrainTiePoint();
  virtual void OnCancelTiePointMode();
  virtual void On3dPopupDeleteVertex();
  void Print();
  int HighlightObjectUnderCursor();
  void OnTimer(UINT id) override;
  void OnLomixRenderVisible(int visible);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

  unsigned long GetFrameCounter() const { return static_cast<unsigned long>(m_nFrameCount); }
  bool WaitsForFirstFrame() const { return m_bFirstFrame != 0; }

  // --- What the head-up display asks of the window (RenderWndHud.cpp) ---
  bool IsHudWindowValid() override;
  void GetHudClientSize(int& width, int& height) override;
  void GetHudCursor(int& x, int& y) override;
  void HudClientToScreen(int& x, int& y) override;
  bool IsHudCursorOverWindow() override { return IsCursorAboveRender() != 0; }
  bool IsHudWindowUnderPoint(int x, int y) override;
  void HudSetCapture() override { SetCapture(); }
  bool HudHasCapture() override { return CWnd::GetCapture() == this; }
  void HudReleaseCapture() override;
  void HudTakeFocus() override { TakeFocus(); }
  void HudSetCursor(int kind) override { SetCursor(kind); }
  int GetHudNavMode() override { return m_nNavMode; }
  void GetHudViewCentre(double* centre) override { CViewInput::GetTerrainCenterForZoom(centre); }
  void HudInvalidateTop(int rows) override;
  bool GetHudWorldUnderCursor(double* point) override;

  // --- The mouse (RenderWndMouse.cpp) ---
  BOOL PreTranslateMessage(MSG* message) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMButtonUp(UINT flags, CPoint point) override;
  void OnMButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  // The steering of this frame: 0 nothing, 1 outputs set, 2 on a pan bar.
  int GetMouseInfo(double* pitchInput, double* yawInput, double* third, int force) override;
  void SetNavMode(int mode);
  void SetPrevNavMode() { SetNavMode(m_nPrevNavMode); }
  void AbnormalMButtonDownRelease();
  int OnMouseClick();
  int OnMouseDragBegin();
  int OnMouseDragEnd();
  int OnMouseDragMove() { return 0; }
  int HandlePanMode(CPoint point, double* pitchInput, double* yawInput);
  int HandlePanBars(CPoint point, double* pitchInput, double* yawInput);

  // --- The keyboard (RenderWndKeys.cpp) ---
  void SetKeyboard(int code);
  int GetKeyboard(int code) override;
  void OnKeyDown(UINT code, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT code, UINT repeat, UINT flags) override;
  void OnControlKey(int pressed);
  void ClearKeyboard();
  void OnKillFocus(CWnd* window) override;

  // --- Navigation by a world point (RenderWndNav.cpp) ---
  // Navigation mode 3: the grabbed world point (x, height, y), the drag
  // velocity (x, height, y; metres a frame, earth-centred on a globe), the
  // last window point, whether the grabbed point lies on the terrain, and
  // whether a drag runs.
  struct DRAG_INFO {
    double ptGrab[3] = {0, 0, 0};
    double velocity[3] = {0, 0, 0};
    CPoint ptLast{0, 0};
    int bOnTerrain = 0;
    int bActive = 0;
  };
  // Navigation mode 4: the pivot (x, height, y), the camera at the press
  // (x, y, height), the last window x and the press y, the pitch and the
  // heading from the pivot to the camera at the press, the straight
  // distance, the vertical sign, the velocity (x, height, y), the last
  // window point, the horizontal direction sign, the pitch offset, and
  // whether a rotation runs.
  struct DRAG_ROTATE_INFO {
    double ptPivot[3] = {0, 0, 0};
    double ptCamera[3] = {0, 0, 0};
    int nLastX = 0, nPressY = 0;
    double dPitch = 0, dHeading = 0;
    double dDistance = 0;
    int nVerticalSign = 1;
    double velocity[3] = {0, 0, 0};
    CPoint ptLast{0, 0};
    double dDirection = 1;
    double dPitchOffset = 0;
    int bActive = 0;
  };
  // Keeps a world point under the cursor while a vertical measurement is
  // drawn: type 1 moves the point along its vertical to the cursor's row;
  // type 0 follows the terrain or object under the cursor with an object.
  class CScreenToWorldSync {
   public:
    // 0: follow the terrain or object under the cursor; 1: move along a
    // vertical line.
    enum SyncType : int { kSyncFollow = 0, kSyncVertical = 1 };

    explicit CScreenToWorldSync(CRenderWnd* window) : m_pWindow(window) {}
    // Type 1 answers 0; type 0 the pick's result at the press point.
    int Init(int type, double x, double height, double y, double heightOffset, double pressX, double pressY,
             CMoveable2* object);
    // The cursor's window point in, the new point's window point out; 0
    // for a view without size.
    int Update(double* x, double* y);
    void SetInitialPivotPoint(double x, double height, double y);

    CRenderWnd* m_pWindow;
    double m_ptSync[3] = {0, 0, 0};
    double m_ptPress[2] = {0, 0};
    double m_dHeightOffset = 0;
    double m_dPressAngle = 0;
    double m_dPixelSize = 0;
    double m_dFovTan = 0;
    SyncType m_nType = kSyncVertical;
    double m_dDistance = 0;
    double m_dPivotOffset[3] = {0, 0, 0};
    CMoveable2* m_pObject = nullptr;
    double m_ptLast[3] = {0, 0, 0};
    double m_dLastAboveGround = 0;
  };

  int SetPoiParameters(CPoint point);
  // The orbit centre of mode 1 (x, y, height) and the distance; 0 with all
  // outputs 0 while the camera still turns towards the point.
  int GetPOIForRotateSubMode(double& x, double& y, double& height, double& radius) override;
  int SetDragParameters(CPoint point);
  int HandleDragMode(CPoint point);
  int SetDragRotateParameters(CPoint point);
  int HandleDragRotateMode(CPoint point);
  // The ground point seen best: picked at the view centre (looking down
  // more than 30 degrees), else three quarters down, else at the bottom row;
  // the camera's place when none hits ground. *pixel, when given, is the
  // pixel it was picked at, (-1, -1) for the camera's place.
  int GetBestViewPoint(double* x, double* y, CPoint* pixel = nullptr);
  int TryEnterDrift();

  // --- Input modes, object editing and commands (RenderWndInput.cpp) ---
  void SetInputMode(int mode) override;
  int GetInputMode() override { return m_nInputMode; }
  void CloseCurrentInputMode();
  int RegisterInputMoveable(unsigned id);
  int UnRegisterInputMoveable(unsigned id);
  void SetMeasurementMode(unsigned mode);
  void OnMotionStart(int kind);
  void EmulatePopupClick(CPoint point);
  virtual void On3dPopupFlyto();
  virtual void On3dPopupFlyOut();
  virtual void On3dPopupJumpIn();
  virtual void On3dPopupJumpOut();
  virtual void On3dPopupFlytoObject();
  virtual void On3dPopupJumpToObject();
  virtual void OnMotionStop();
  virtual void OnRoutePopupPatternCircle();
  virtual void OnRoutePopupPatternRacetrack();
  virtual void OnRoutePopupPatternLine();
  virtual void OnRoutePopupPatternArc();
  virtual void On3dPopupEdit();
  virtual void On3dPopupViewObject(unsigned command);
  // Starts pattern kind at the popup point or around the popup object; 0
  // when the object vanished or the pick failed.
  int RouteRange(int kind, int onObject);
  void OnInternalSetCameraMode(int first, int second);
  void SetCameraModeWithoutClosingPS();
  // The left press of an input mode (modes 1-4, 6, 7 and 9).
  void InputModeLeftDown(CPoint point);
  void TakeFocus() { SetFocus(); }
  void SetCursor(int kind);
  void SetModeCursor();
  // The cursor of a moving mouse over the view in an input mode other
  // than 0.
  void SetMoveCursor();
  // The kind of a running measurement with a cursor of its own (location,
  // its own cursor); 0 for any other or none.
  int MeasurementCursor() const;
  int TrySetMovementCursor();
  void SetCOMClientCursor(void* cursor);
  void SendMessageToMoveable(IArmyMan* object, unsigned message, unsigned wParam, unsigned lParam);
  // What the window works with, for the measurement tools (each may be
  // null).
  CPlane* GetPlane() const { return m_pPlane; }
  CRender* GetRender() const { return m_pRender; }
  CArmy2* GetArmy() const { return m_pArmy; }
  CHud* GetHud() const { return m_pHud; }
  // The maker of the measurement tools (not owned; null: none).
  void SetMeasurementFactory(IMeasurementFactory* factory) { m_pMeasureFactory = factory; }
  IMeasurementTool* GetMeasurement() const { return m_pMeasurement.get(); }

  // The fields of the window (identifiers -1 for none).
  unsigned m_nObjectUnderCursor = kNone;
  void* m_pInstanceUnderCursor = nullptr;
  double m_ptWorldUnderCursor[3] = {0, 0, 0};
  unsigned m_nPickMask = kPickMask;
  int m_bFirstFrame = 0;
  int m_bPainted = 0;
  int m_bUseHWAcceleration = 0;
  int m_bHotLinkPressed = 0;
  int m_nMouseState = 0;
  CPoint m_ptMouseDown{0, 0};
  int m_bControlToggled = 0;
  int m_bWaitCursor = 0;
  int m_nFrameCount = 0;
  int m_bMButtonDown = 0;
  double m_dwMouseDownTick = 0;
  int m_nPrevNavMode = kNavDrag;
  // Navigation mode 1 (point of interest).
  double m_dPoiDistance = 0;
  double m_ptPoiPoint[3] = {0, 0, 0};
  double m_ptPoiCenter[3] = {0, 0, 0};
  double m_dPoiRatio = 0;
  unsigned m_nPoiObject = kNone;
  double m_ptPoiPress[2] = {0, 0};
  double m_dPoiPitch = 0, m_dPoiTargetPitch = 0;
  double m_dPoiYaw = 0, m_dPoiTargetYaw = 0;
  double m_dPoiYawSpeed = 0, m_dPoiPitchSpeed = 0;
  int m_bPoiActive = 0;
  DRAG_INFO m_DragInfo;
  DRAG_ROTATE_INFO m_DragRotateInfo;
  CScreenToWorldSync m_ScreenToWorldSync{this};
  int m_bRButtonPending = 0;
  CRenderToolTip m_ToolTip;
  int m_nEditVertex = -1;
  // The measurement mode (-1 none) and whether measuring is on.
  unsigned m_nMeasurementMode = kNone;
  int m_bMeasuring = 0;
  CPoint m_ptPopup{0, 0};
  unsigned m_nPopupObject = kNone;
  int m_nInputMode = 0;
  double m_dCameraDelta[6] = {0, 0, 0, 0, 0, 0};
  _MPTVIEWPOINT m_vpPrev{};
  int m_nDebugFrameTime = 0, m_nDebugRenderTime = 0;
  unsigned m_nInputMoveable = kNone;
  int m_ReleasedKeys[kReleaseQueue] = {};
  int m_nReleasedKeys = 0;
  int m_bRenderErrorShown = 0, m_bRenderWarningShown = 0;
  unsigned m_nAreaMeasureObject = kNone;
  unsigned m_nCameraTargetObject = kNone;
  CString m_strInputPrompt{" "};

 private:
  // The cursor in window coordinates.
  CPoint CursorInWindow() const;
  // Whether (x, y) lies in the client area.
  bool InClient(CPoint point) const;
  // Applies the release queue (frame step 9, ClearKeyboard).
  void ApplyReleases();
  // Queues the release of code for the next frame.
  void QueueRelease(int code);
  // The page's mouse event of kind.
  static void TellPage(int kind, UINT flags, CPoint point, int wheel = 0);
  // The hot link's message of the object (-1 when it has none).
  int HotLinkMessage(unsigned object) const;
  // The object holding the input hears the message.
  void SendToInputObject(unsigned message, UINT flags, CPoint point);
  // The camera's movement ends (kinds as the camera's StopMovement).
  void StopCamera(unsigned kinds);
  // The end of a press: the three active flags clear, no button.
  void EndPress();
  // The client size.
  void ClientSize(int* width, int* height) const;
  // A pick at the window point: 1 with the point (x, height, y), the
  // object (-1 none) and the kind hit.
  int Pick(CPoint point, unsigned mask, double* p, unsigned* object, int* kind);
  // Whether the object is one that moves (attached, or created and not
  // standing still), with its point (x, y, height).
  bool MovingObjectPoint(unsigned id, double* point);

  CPlane* m_pPlane = nullptr;
  CRender* m_pRender = nullptr;
  CArmy2* m_pArmy = nullptr;
  CHud* m_pHud = nullptr;
  // The visibility recorded last (OnLomixRenderVisible).
  int m_bRenderVisible = 1;
  // The route manager whose pattern starts this window marks.
  CRoute* m_pRoute = nullptr;
  IMeasurementFactory* m_pMeasureFactory = nullptr;
  std::unique_ptr<IMeasurementTool> m_pMeasurement;
  // Shows the status text.
  void SetStatus(const CString& text);
  // Removes the area polygon from the store.
  void RemoveAreaMeasure();
};
