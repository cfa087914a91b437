// CRenderWnd: the render window, the application's control 0. It draws one
// frame of the open project per call of Draw: the page hears that a frame
// begins, the engine renders the viewpoint, the first frame of a project
// tells the page that loading finished, the render quality is reported, and
// the view is drawn. It also passes the mouse buttons on to the page.
// Threads: the browser's thread only.
#pragma once

#include <string>
#include <vector>

#include "app/objects/control/ControlData.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/window/Wnd.h"

class CPlane;

// The seconds between the last two drawn frames, clamped to 0.001 .. 0.3;
// every per-frame motion uses it.
extern double g_nCycleCount;

class CRenderWnd : public CWnd, public CControlData {
 public:
  static constexpr double kMinCycle = 0.001;
  static constexpr double kMaxCycle = 0.3;

  CRenderWnd() = default;
  ~CRenderWnd() override = default;

  // The camera whose viewpoint each frame renders; null draws the fixed
  // viewpoint below.
  void SetCamera(CPlane* plane) { m_pPlane = plane; }
  // Initialises the camera. 1 when the window is ready to draw.
  int Init();
  // A project opens: its first frame is still to come.
  int Load(COVProfile& profile, int flags) override;
  void UnLoad() override;
  // Closes the engine.
  void CleanUp();
  // One frame; nothing without an open project or while one loads.
  void Draw();

  unsigned long GetFrameCounter() const { return m_nFrameCounter; }
  bool WaitsForFirstFrame() const { return m_bFirstFrame; }

  // The viewpoint handed to the engine when there is no camera.
  _MPTVIEWPOINT m_Viewpoint{};

  // Mouse buttons: offered to the page, then nothing more yet.
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMButtonUp(UINT flags, CPoint point) override;

  // --- Least-form navigation and measurement state the page interface sets:
  // each operation records its call in m_Calls (as "Name(args)"); the
  // navigation and measurement tools replace them. ---
  // 0 steering, 1 rotating, 2 panning, 3 and 4 no steering by the mouse.
  int m_nNavigationMode = 0;
  int m_bMeasurementActive = 0;
  unsigned m_nMeasurementMode = 0;
  int m_nInputMode = 0;
  // The view centre used for zooming (x, height, y); all -1: none.
  double m_ZoomCentre[3] = {-1, -1, -1};
  std::vector<std::string> m_Calls;
  void SetInputMode(int mode);
  // -1 ends measuring; any other mode starts it.
  void SetMeasurementMode(unsigned mode);
  void EmulatePopupClick(CPoint point);
  void OnRoutePopupPatternCircle();
  // The view centre for zooming: x, height, y (all -1 when there is none).
  void GetTerrainCenterForZoom(double* centre) const;
  void TakeFocus();

 private:
  CPlane* m_pPlane = nullptr;
  unsigned long m_nFrameCounter = 0;
  bool m_bFirstFrame = false;
  double m_dLastFrameMs = 0;
};
