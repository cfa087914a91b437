/*
 * Runs the render window's frame and passes mouse input to the application services. Load arms a
 * first-frame flag, and the first completed Draw uses it to announce that loading has finished.
 * Each Draw moves the objects, then the camera, renders, reports quality and shows the view. Mouse
 * buttons go out as page event kinds, while the mode, popup and focus calls are recorded as text
 * in m_Calls.
 */
#include "app/view/RenderWnd.h"

#include <string>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/objects/store/Army2.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/FrameClock.h"

namespace {

// The page's mouse kinds.
constexpr int kMouseLeftUp = 4;
constexpr int kMouseLeftDown = 6;
constexpr int kMouseMiddleUp = 7;
constexpr int kMouseMiddleDown = 10;
constexpr int kMouseRightDown = 12;
// Frame events: a frame begins, loading finished.
constexpr int kEventFrame = 2;
constexpr int kEventLoadFinished = 0;
// The engine parameters of the quality report.
constexpr int kParamTransferRate = 23;
constexpr int kParamResolutionPercent = 24;

void OfferMouse(int kind, UINT flags, CPoint point) { AppServices().NotifyMouse(kind, flags, point.x, point.y, 0); }

}  // namespace

int CRenderWnd::Init() {
  if (m_pPlane) m_pPlane->Init();
  return 1;
}

int CRenderWnd::Load(COVProfile&, int) {
  m_bFirstFrame = true;
  return 1;
}

// Disarms the flag, so a project unloaded before its first frame never reports loading finished.
void CRenderWnd::UnLoad() { m_bFirstFrame = false; }

void CRenderWnd::CleanUp() {
  if (CLomixGeneral* general = AppServices().GetLomixGeneral()) general->Close();
}

void CRenderWnd::Draw() {
  IAppServices& app = AppServices();
  // An early return here skips the whole frame: no object or camera moves, no event goes out, and
  // neither the frame counter nor the frame time advances.
  if (app.GetTerrainPath().IsEmpty() || app.IsLoading()) return;
  CLomixGeneral* general = app.GetLomixGeneral();
  if (!general) return;

  _MPTVIEWPOINT* viewpoint = &m_Viewpoint;
  // The objects move before the camera, which may follow one of them.
  if (m_pArmy) m_pArmy->MoveAll();
  if (m_pPlane) {
    m_pPlane->MainLoop();
    // The window's own m_Viewpoint remains the fallback when there is no plane or it has no
    // viewpoint.
    if (m_pPlane->GetViewPoint()) viewpoint = m_pPlane->GetViewPoint();
  }
  app.NotifyEvent(kEventFrame);
  general->Render(viewpoint, nullptr);
  ++m_nFrameCounter;
  // Runs after Render, so the page hears that loading finished only once a frame has been
  // rendered. Clearing the flag first keeps the report to one per Load.
  if (m_bFirstFrame) {
    m_bFirstFrame = false;
    app.NotifyEvent(kEventLoadFinished);
    general->SetLomixSetAbortCB(nullptr);
  }

  double resolution = 0;
  double rate = 0;
  general->GetTerrainResolutionPercent(&resolution);
  general->GetTerrainActualTransferRate(&rate);
  // A resolution short of complete is reported a tenth lower, so the page
  // sees 100 only once the view is complete.
  double quality = resolution == 100.0 ? resolution : resolution * 0.9;
  // The casts drop fractions: a resolution of 99 becomes 89.1 and is sent as 89, so incomplete
  // views stay below 90.
  app.SetTerrainQualityAndStream(static_cast<int>(quality), static_cast<int>(rate));

  general->DrawView(0);

  // The next frame's camera step moves by the time this one took.
  EndFrameTime();
}

void CRenderWnd::OnLButtonDown(UINT flags, CPoint point) { OfferMouse(kMouseLeftDown, flags, point); }
void CRenderWnd::OnLButtonUp(UINT flags, CPoint point) { OfferMouse(kMouseLeftUp, flags, point); }
void CRenderWnd::OnRButtonDown(UINT flags, CPoint point) { OfferMouse(kMouseRightDown, flags, point); }
void CRenderWnd::OnMButtonDown(UINT flags, CPoint point) { OfferMouse(kMouseMiddleDown, flags, point); }
void CRenderWnd::OnMButtonUp(UINT flags, CPoint point) { OfferMouse(kMouseMiddleUp, flags, point); }

void CRenderWnd::SetInputMode(int mode) {
  m_nInputMode = mode;
  m_Calls.push_back("SetInputMode(" + std::to_string(mode) + ")");
}

void CRenderWnd::SetMeasurementMode(unsigned mode) {
  // The value -1, passed as unsigned, switches measuring off. m_nMeasurementMode then keeps the
  // last real mode, so test m_bMeasurementActive before relying on it.
  m_bMeasurementActive = mode != static_cast<unsigned>(-1);
  if (m_bMeasurementActive) m_nMeasurementMode = mode;
  // The cast back to int records the off value as -1 instead of a large unsigned number.
  m_Calls.push_back("SetMeasurementMode(" + std::to_string(static_cast<int>(mode)) + ")");
}

void CRenderWnd::EmulatePopupClick(CPoint point) {
  m_Calls.push_back("EmulatePopupClick(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")");
}

void CRenderWnd::OnRoutePopupPatternCircle() { m_Calls.push_back("OnRoutePopupPatternCircle()"); }

void CRenderWnd::TakeFocus() { m_Calls.push_back("SetFocus()"); }
