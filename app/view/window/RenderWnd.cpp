// CRenderWnd's life cycle, frame, zoom centre and horizon point.
#include "app/view/window/RenderWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/geometry/Geometry.h"
#include "app/base/project/OVProfile.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Timing.h"
#include "app/base/units/Units.h"
#include "app/objects/store/Army2.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/view/Hud.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"
#include "app/view/render/Render.h"
#include "app/view/route/Route.h"
#include "wximpl/gdi/DC.h"
#include "wximpl/util/Win32Util.h"

double g_FrameRate = 0;
int g_bPause = 0;
int g_bShowDebug = 0;
int g_bInMainLoop = 0;
int bMouseInWindow = 0;

namespace {

// Frame events: loading finished, a frame begins.
constexpr int kEventLoadFinished = 0;
constexpr int kEventFrame = 2;
// The string-table texts: the control's name, the caption and the texts of
// the render results' boxes.
constexpr UINT kTextControlName = 20030;
constexpr UINT kTextCaption = 57861;
constexpr UINT kTextRenderError = 57964;
constexpr UINT kTextRenderWarning = 57965;
constexpr UINT kBoxOk = 0x80;
constexpr UINT kBoxError = 0x20;
// The location measurement's command.
constexpr unsigned kMeasureLocation = 33325;
// The message a measurement tool gets once per drawn frame.
constexpr int kMsgMeasureFrame = 24;
// The visibility timer.
constexpr UINT kTimerVisible = 4;
// A viewpoint change below this counts as none.
constexpr double kNoMovement = 1e-10;
// The sphere of the horizon and the degrees of a radian.
constexpr double kEarthRadius = 6378137.0;
constexpr double kDegrees = 57.29578778556;
// The length of the ray of the horizon point.
constexpr double kRayLength = 1000000.0;

// The debug ticks of the frame.
double g_DebugStart = 0, g_DebugEnd = 0, g_DebugStartM = 0, g_DebugEndM = 0;

}  // namespace

int NotifyOnFrame() {
  AppServices().NotifyEvent(kEventFrame);
  return 1;
}

unsigned long get_fpcw() { return 0; }
unsigned long set_fpcw(unsigned long) { return 0; }

Point3 V1V2Cross(const Point3& a, const Point3& b) {
  Point3 c;
  c.x = a.y * b.z - a.z * b.y;
  c.y = a.z * b.x - a.x * b.z;
  c.z = a.x * b.y - a.y * b.x;
  return c;
}

CRenderWnd::CRenderWnd() {
  m_nNavMode = kNavDrag;
  m_ToolTip.Bind(this, nullptr);
  LONGLONG frequency = 0;
  QueryPerformanceFrequency(&frequency);
  // The counter's frequency: its low 32 bits, unsigned.
  g_Frequency = static_cast<double>(static_cast<uint32_t>(frequency & 0xFFFFFFFF));
}

CRenderWnd::~CRenderWnd() {
  if (m_pRoute) m_pRoute->SetMotionStartHandler(nullptr);
  // The head-up display outlives the window (a project's controls go
  // first, the application's singletons after them).
  if (m_pHud) m_pHud->ForgetWindow(this);
  // The capture goes with the window: left set, the flag would keep the
  // next view (a page's next plug-in instance in the same process) from
  // ever taking the mouse when the cursor enters it.
  bMouseInWindow = 0;
}

int CRenderWnd::Init() {
  m_ToolTip.Bind(this, m_pArmy);
  m_ToolTip.Create();
  // The route manager reads its settings, and lets this window mark the
  // reference points of its patterns.
  if (CRoute* route = m_pPlane ? m_pPlane->GetRoute() : nullptr) {
    route->Init();
    route->SetMotionStartHandler([this](int kind) { OnMotionStart(kind); });
    m_pRoute = route;
  }
  if (m_pPlane) m_pPlane->Init();
  if (m_pHud) {
    m_pHud->SetView(this, m_pPlane, m_pRender);
    m_pHud->InitHud();
  }
  // The renderer: hardware unless the settings say otherwise. A stored
  // choice is written back as "no acceleration" until CleanUp confirms it,
  // so a run that crashes starts the next one without.
  int choice = 1;
  if (CRegistry* registry = AppServices().GetRegistry()) {
    int stored = 0;
    if (registry->Read(REGISTRY_GLOBAL, "UseHWAcceleration", stored)) {
      int old = 0;
      choice = stored;
      if (registry->Read(REGISTRY_GLOBAL, "OldUseHWAcceleration", old) && old == 1 && choice == 0) choice = 1;
      registry->Write(REGISTRY_GLOBAL, "UseHWAcceleration", 0);
      registry->Write(REGISTRY_GLOBAL, "OldUseHWAcceleration", choice);
    }
  }
  m_bUseHWAcceleration = choice;
  if (CLomixGeneral* general = AppServices().GetLomixGeneral()) general->SetForceHel(!choice);
  return 1;
}

int CRenderWnd::Load(COVProfile& profile, int) {
  if (!profile.SetSection("RENDER_WINDOW") || !LoadContainer(profile, 0)) SetControlData(2, CString("3D"), 0);
  m_bFirstFrame = 1;
  SetInputMode(0);
  return 1;
}

int CRenderWnd::Save(COVProfile& profile, const CString&) {
  if (GetContainerIndex() == kNoContainer) return 1;
  profile.StartWritingSection("RENDER_WINDOW");
  SaveContainer(profile);
  profile.EndWrittingSection();
  return 1;
}

void CRenderWnd::UnLoad() {
  // The measurement tool holds the closed project's marks and labels.
  m_pMeasurement.reset();
  RemoveAreaMeasure();
  // The store destroys every object of the project: ids kept from it would
  // name the next project's objects.
  m_nInputMoveable = kNone;
  m_nCameraTargetObject = kNone;
  m_bMeasuring = 0;
  m_nMeasurementMode = kNone;
  m_nAreaMeasureObject = kNone;
  m_bRenderErrorShown = 0;
  m_bRenderWarningShown = 0;
}

void CRenderWnd::CleanUp() {
  // The tool's marks go while the engine still stands.
  m_pMeasurement.reset();
  RemoveAreaMeasure();
  m_bMeasuring = 0;
  if (CRegistry* registry = AppServices().GetRegistry()) {
    if (m_bUseHWAcceleration) registry->Write(REGISTRY_GLOBAL, "UseHWAcceleration", 1);
    registry->Write(REGISTRY_GLOBAL, "OldUseHWAcceleration", m_bUseHWAcceleration);
  }
  if (CLomixGeneral* general = AppServices().GetLomixGeneral()) general->Close();
}

CString CRenderWnd::GetDefaultControlName() {
  CString name;
  name.LoadString(kTextControlName);
  return name;
}

CPoint CRenderWnd::CursorInWindow() const {
  tagPOINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(&p);
  return CPoint(p.x, p.y);
}

bool CRenderWnd::InClient(CPoint point) const {
  RECT client{};
  GetClientRect(&client);
  return point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom;
}

int CRenderWnd::IsCursorAboveRender() {
  tagPOINT p{0, 0};
  GetCursorPos(&p);
  CWnd* under = WindowFromPoint(p);
  return under && under->GetSafeHwnd() == GetSafeHwnd() ? 1 : 0;
}

int CRenderWnd::ActiveHudBlockInput() {
  if (m_nMouseState == 2 || !m_pHud) return 0;
  const CPoint p = CursorInWindow();
  if (m_pHud->IsPtInHudControl(p.x, p.y) || m_pHud->GetCapture()) return 1;
  return m_pHud->IsPtOnHudPanBar(p.x, p.y) && !m_Cursor.m_bLeftSteering ? 1 : 0;
}

void* CRenderWnd::InstanceChanged(void* instance) {
  if (m_pInstanceUnderCursor == instance) m_pInstanceUnderCursor = nullptr;
  return instance;
}

void CRenderWnd::Draw() {
  IAppServices& app = AppServices();
  // 1-2: the first frame picks nothing; nothing without a project.
  if (m_bFirstFrame) {
    m_pInstanceUnderCursor = nullptr;
    m_nObjectUnderCursor = kNone;
  }
  if (app.GetProjectPath().IsEmpty() || app.IsLoading()) return;
  CLomixGeneral* general = app.GetLomixGeneral();
  // 3: the cursor of the frame.
  const bool measuringLocation = m_nInputMode == kInputObject && m_bMeasuring && m_nMeasurementMode == kMeasureLocation;
  if (m_bWaitCursor)
    BeginWaitCursor();
  else if (measuringLocation && !ActiveHudBlockInput())
    SetCursor(21);
  // 4: where the cursor is.
  const CPoint cursor = CursorInWindow();
  const bool overThis = IsCursorAboveRender() != 0;
  m_ptWorldUnderCursor[0] = m_ptWorldUnderCursor[1] = m_ptWorldUnderCursor[2] = 0;
  // 5: picking.
  if (!m_bFirstFrame) {
    if (!overThis || ActiveHudBlockInput()) {
      m_nObjectUnderCursor = kNone;
    } else {
      m_pInstanceUnderCursor = nullptr;
      m_nPickMask = m_bMeasuring && m_nMeasurementMode == kMeasureLocation ? kPickMaskMeasuring : kPickMask;
      int mask = static_cast<int>(m_nPickMask);
      unsigned object = kNone;
      double* w = m_ptWorldUnderCursor;
      if (!m_pRender || !m_pRender->Screen2World(cursor.x, cursor.y, &w[0], &w[2], &w[1], &mask, object,
                                                  &m_pInstanceUnderCursor))
        object = kNone;
      m_nPickMask = static_cast<unsigned>(mask);
      m_nObjectUnderCursor = object;
      m_PickedPoint[0] = w[0];
      m_PickedPoint[1] = w[1];
      m_PickedPoint[2] = w[2];
    }
    // 6: the hover cursor.
    if (m_nObjectUnderCursor != kNone && m_nInputMoveable == kNone && m_nMouseState != 2) {
      if (HotLinkMessage(m_nObjectUnderCursor) != -1) {
        if (m_nInputMode == kInputObject) {
        } else if (m_nInputMode == 11) {
          SetModeCursor();
        } else if (m_nMouseState == 0) {
          SetCursor(10);
        } else if (!m_bHotLinkPressed || ViewTickCount() - m_dwMouseDownTick > kClickMs) {
          SetModeCursor();
        } else {
          SetCursor(10);
        }
      }
    } else if (overThis && m_nInputMode == 0 && (!m_pPlane || m_pPlane->m_PlaneMode == CPlane::kModeFree)) {
      SetModeCursor();
    }
  }
  // 7: objects and camera move; the objects first, since the camera may
  // follow one of them. The project's first frame shows the objects where
  // the project put them.
  if (!g_bPause) {
    if (m_pArmy && !m_bFirstFrame) m_pArmy->MoveAll();
    if (m_pPlane) m_pPlane->MainLoop();
  }
  // 8: the camera's change since the previous frame.
  // The engine renders the camera's own record (the previous one without a
  // camera).
  _MPTVIEWPOINT still = m_vpPrev;
  _MPTVIEWPOINT& viewpoint = m_pPlane && m_pPlane->GetViewPoint() ? *m_pPlane->GetViewPoint() : still;
  const double now[6] = {viewpoint.x, viewpoint.height, viewpoint.y, viewpoint.pitch, viewpoint.yaw, viewpoint.roll};
  const double prev[6] = {m_vpPrev.x, m_vpPrev.height, m_vpPrev.y, m_vpPrev.pitch, m_vpPrev.yaw, m_vpPrev.roll};
  bool moved = false;
  for (int k = 0; k < 6; ++k) {
    const double d = now[k] - prev[k];
    m_dCameraDelta[k] = std::fabs(d) < kNoMovement ? 0 : d;
    if (m_dCameraDelta[k] != 0) moved = true;
  }
  // 9: the keys released since the last frame.
  ApplyReleases();
  // 10: debug timings.
  if (g_bShowDebug) {
    g_DebugEndM = ViewTickCount();
    m_nDebugFrameTime = static_cast<int>(g_DebugEndM - g_DebugStartM);
    g_DebugStart = ViewTickCount();
  }
  // 11: a moved camera forgets the zoom centre unless a movement or the
  // direct zoom moved it.
  if (moved && !(m_pPlane && m_pPlane->m_bMovedByProgram)) ForgetZoomCentre();
  if (m_pPlane) m_pPlane->m_bMovedByProgram = 0;
  // 12: the location measurement hears the frame.
  if (measuringLocation && m_pMeasurement && !ActiveHudBlockInput()) m_pMeasurement->Draw(kMsgMeasureFrame);
  // 13: the page hears the frame.
  app.NotifyEvent(kEventFrame);
  // 14: render.
  int result = 0;
  if (general) result = general->Render(&viewpoint, nullptr);
  ++m_nFrameCount;
  KillTimer(kTimerVisible);
  SetTimer(kTimerVisible, 200, nullptr);
  OnLomixRenderVisible(1);
  // 15: the project's first frame.
  if (m_bFirstFrame) {
    // The mark is cleared before the page hears the event: a handler that
    // opens another project sets it again for that project's first frame,
    // which must send its own event. Cleared after, the new project's mark
    // was wiped and the page heard one event for two loads.
    m_bFirstFrame = 0;
    app.NotifyEvent(kEventLoadFinished);
    SetModeCursor();
    SetFocus();
    if (general) {
      if (m_bUseHWAcceleration != general->IsUsingHardwareAccel()) {
        if (m_bUseHWAcceleration)
          general->Go2Hal();
        else
          general->Go2Hel();
      }
      general->SetLomixSetAbortCB(nullptr);
    }
  }
  // 16-17.
  if (g_bShowDebug) {
    g_DebugEnd = ViewTickCount();
    g_DebugStartM = ViewTickCount();
    m_nDebugRenderTime = static_cast<int>(g_DebugEnd - g_DebugStart);
  }
  m_vpPrev = viewpoint;
  // 18: the render results' boxes, once each per project.
  if (result == kRenderError && !m_bRenderErrorShown) {
    m_bRenderErrorShown = 1;
    OvMessageBox(kTextRenderError, kTextCaption, kBoxOk);
  } else if (result == kRenderWarning && !m_bRenderWarningShown) {
    m_bRenderWarningShown = 1;
    OvMessageBox(kTextRenderWarning, kTextCaption, kBoxError);
  }
  // 19: quality and stream. A resolution short of complete is reported a
  // tenth lower, so the page sees 100 only once the view is complete. A
  // read the engine refuses reports nothing new.
  if (general) {
    double percent = 0, rate = 0;
    const int percentCode = general->GetTerrainResolutionPercent(&percent);
    general->GetTerrainActualTransferRate(&rate);
    if (percentCode == 0 && std::isfinite(percent) && std::isfinite(rate)) {
      if (percent != 100.0) percent *= 0.9;
      const auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)); };
      app.SetTerrainQualityAndStream(toInt(percent), toInt(rate));
    }
    // 20: head-up display, tooltip and swap.
    general->DrawView(0);
  }
  // 21-22: the frame time and the rate.
  EndFrameTime();
  g_FrameRate = CalcFrameRate();
  // 23.
  if (m_bWaitCursor) {
    m_bWaitCursor = 0;
    EndWaitCursor();
  }
}

double CRenderWnd::CalcFrameRate() {
  static double frameCount = 0;
  static double lastDisplayMs = 0;
  static double rate = 0;
  // Read from the view's clock: a fixed test clock gives 1 / dt exactly.
  const double now = ViewTickCount();
  frameCount += 1;
  const double elapsed = now - lastDisplayMs;
  if (elapsed < 0) {
    // Another clock went in (a test's): measure afresh from now.
    frameCount = 0;
    lastDisplayMs = now;
  } else if (elapsed > 500.0) {
    rate = frameCount * 1000.0 / elapsed;
    frameCount = 0;
    lastDisplayMs = now;
  }
  return rate;
}

double* CRenderWnd::GetTerrainCenterForZoom() {
  RECT client{};
  GetClientRect(&client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  int kind = 0;
  unsigned object = kNone;
  double x = 0, y = 0, height = 0;
  // A failed pick (engine refusal, a view of no size) leaves the centre as
  // it was: its point is no point of the terrain.
  if (!m_pRender || !m_pRender->Screen2World(w / 2, h / 2, &x, &y, &height, &kind, object, nullptr))
    return m_ptZoomCenter;
  if (kind == kPickSky) {
    int type = kPickSky;
    const _LomixVec ideal = OvGetIdealWorldPointFromRenderWindow(w / 2, h / 2, &type);
    m_ptZoomCenter[0] = ideal.x;
    m_ptZoomCenter[1] = ideal.y;
    m_ptZoomCenter[2] = ideal.z;
  } else if (m_ptZoomCenter[0] == -1 && m_ptZoomCenter[1] == -1 && m_ptZoomCenter[2] == -1) {
    m_ptZoomCenter[0] = x;
    m_ptZoomCenter[1] = height;
    m_ptZoomCenter[2] = y;
  }
  return m_ptZoomCenter;
}

void CRenderWnd::GetHorizonPoint(CPoint point, Point3& out) {
  tagPOINT screen{point.x, point.y};
  ClientToScreen(&screen);
  double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0};
  OvGetCameraToCursorRay(screen.x, screen.y, kRayLength, p0, p1);
  const double ground = m_pPlane ? m_pPlane->m_dHeight - m_pPlane->GetHeightAboveGroundObjectExluded() : 0;
  double pitch = 0, heading = 0;
  OvLomixGeoAim(p0[0], ground, p0[2], p1[0], ground, p1[2], &pitch, &heading, 0);
  double r = kEarthRadius;
  if (m_pRender && m_pRender->m_bGlobe) {
    double mx = 0, my = 0, mz = 0;
    Lx().GeoLatLong2Metric(p0[0], p0[1], p0[2], &mx, &my, &mz, nullptr);
    r = std::sqrt(mx * mx + my * my + mz * mz);
  }
  double dip = std::acos(std::clamp(kEarthRadius / r, -1.0, 1.0)) * kDegrees;
  if (!(dip >= 0.001) || !std::isfinite(dip)) dip = 0;
  double x = p0[0], height = p0[1], y = p0[2];
  OvLomixGeoMove(&x, &height, &y, -dip, &heading, 0, 0, 0, r * CUnits::DSIN(dip), 0);
  out.x = x;
  out.y = height;
  out.z = y;
}

void CRenderWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  IAppServices& app = AppServices();
  if (m_bPainted && !g_bInMainLoop) {
    if (CLomixGeneral* general = app.GetLomixGeneral()) general->DrawView(1);
    if (app.IsClosing() && m_pHud) m_pHud->ShowUnloadMessage();
  }
  m_bPainted = 1;
  if (!app.GetProjectPath().IsEmpty() || !app.ShowsEmptyViewTexts()) return;
  // The empty view: a grey ground with the player's name over its middle.
  dc.FillSolidRect(&client, 0xBEBEBE);
  const int width = client.right - client.left, height = client.bottom - client.top;
  const struct {
    const char* text;
    int dy;
  } lines[] = {{"Orvandel Player", -15}, {"3D Window", 15}};
  for (const auto& line : lines) {
    const CString text(line.text);
    const CSize extent = dc.GetTextExtent(text);
    dc.TextOut(width / 2 - extent.cx / 2, height / 2 - extent.cy / 2 + line.dy, text);
  }
}

// Entries of other platforms' menus and messages that do nothing here.
BOOL CRenderWnd::OnExitSizeMove() { return 0; }
// Posts message 27 to the main window; posted messages go nowhere here.
void CRenderWnd::OnNcPaint() {}
void CRenderWnd::OnEditCopy() {}
void CRenderWnd::OnEditPaste() {}
void CRenderWnd::OnEditCut() {}
void CRenderWnd::OnAppAbout() {}
void CRenderWnd::OnVideoObjectMessage() {}
void CRenderWnd::OnAddTerrainTiePoint() {}
void CRenderWnd::OnCancelTiePointMode() {}
void CRenderWnd::On3dPopupDeleteVertex() {}
void CRenderWnd::Print() {}
int CRenderWnd::HighlightObjectUnderCursor() { return 0; }

void CRenderWnd::OnTimer(UINT id) {
  if (id == kTimerVisible) {
    KillTimer(kTimerVisible);
    CLomixGeneral* general = AppServices().GetLomixGeneral();
    if (general && general->IsClipperEmpty())
      OnLomixRenderVisible(0);
    else
      SetTimer(kTimerVisible, 1000, nullptr);
  }
  CWnd::OnTimer(id);
}

void CRenderWnd::OnLomixRenderVisible(int visible) { m_bRenderVisible = visible; }

BOOL CRenderWnd::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (message == 0) return 1;
  return CWnd::OnSetCursor(window, hitTest, message);
}

int CRenderWnd::HotLinkMessage(unsigned object) const {
  if (object == kNone || !m_pArmy) return -1;
  IArmyMan* entry = m_pArmy->GetArmyMan(object);
  return entry ? entry->GetHotLinkMessage() : -1;
}
