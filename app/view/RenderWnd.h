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
#include "app/view/cursor/ViewInput.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/window/Wnd.h"

class CArmy2;
class CPlane;

class CRenderWnd : public CWnd, public CControlData, public CViewInput {
 public:
  CRenderWnd() = default;
  ~CRenderWnd() override = default;

  // The camera whose viewpoint each frame renders; null draws the fixed
  // viewpoint below.
  void SetCamera(CPlane* plane) { m_pPlane = plane; }
  // The object store whose dynamic and attached objects each frame steps.
  void SetArmy(CArmy2* army) { m_pArmy = army; }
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
  int m_bMeasurementActive = 0;
  unsigned m_nMeasurementMode = 0;
  int m_nInputMode = 0;
  std::vector<std::string> m_Calls;
  void SetInputMode(int mode) override;
  int GetInputMode() override { return m_nInputMode; }
  // -1 ends measuring; any other mode starts it.
  void SetMeasurementMode(unsigned mode);
  void EmulatePopupClick(CPoint point);
  void OnRoutePopupPatternCircle();
  void TakeFocus();

 private:
  CPlane* m_pPlane = nullptr;
  CArmy2* m_pArmy = nullptr;
  unsigned long m_nFrameCounter = 0;
  bool m_bFirstFrame = false;
};
