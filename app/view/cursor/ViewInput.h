// CViewInput: what the render window tells the camera each frame: the held
// keys, the mouse's navigation input through the cursor, the navigation
// mode, the point of interest of the rotate navigation, the zoom point, the
// first-frame and paint flags, the picked point and the frame counter. The
// render window is one and overrides the queries; tests of the camera fill
// the entries of this base directly.
// Threads: the browser's thread only.
#pragma once

#include "app/view/cursor/MyCursor.h"

// The seconds between the last two drawn frames, clamped to 0.001 .. 0.3,
// as the frame clock measured them (EndFrameTime, FrameClock.h); every
// per-frame motion uses it.
extern double g_nCycleCount;
// While non-zero the mouse does not steer the camera; stopping the camera
// sets it, the next mouse action clears it.
extern int g_bMousePause;

class CViewInput {
 public:
  static constexpr int kKeyCount = 256;
  // The navigation modes: steering, rotating around the point of interest,
  // panning; 3 and 4 leave the camera to the page.
  static constexpr int kNavSteer = 0;
  static constexpr int kNavRotate = 1;
  static constexpr int kNavPan = 2;
  // GetMouseInfo's codes.
  static constexpr int kMouseNone = 0;
  static constexpr int kMouseSteer = 1;
  static constexpr int kMousePanBar = 2;

  CViewInput() { m_Cursor.Init(); }
  virtual ~CViewInput() = default;

  // Non-zero while the key with that virtual-key code is held.
  virtual int GetKeyboard(int key) { return key >= 0 && key < kKeyCount ? m_Keyboard[key] : 0; }
  void SetKey(int key, bool down) {
    if (key >= 0 && key < kKeyCount) m_Keyboard[key] = down ? 1 : 0;
  }
  // The navigation input: in steering mode, while a button steers, the
  // cursor's (1); otherwise 0 with zero inputs.
  virtual int GetMouseInfo(double* pitchInput, double* yawInput, double* third, int force);
  // The point of interest and the rotation radius; 0 when the inputs are to
  // be ignored. The render window computes them, turning the camera towards
  // the point first.
  virtual int GetPOIForRotateSubMode(double& x, double& y, double& height, double& radius);
  // The view centre for zooming: x, height, y (all -1 when there is none).
  virtual double* GetTerrainCenterForZoom() { return m_ptZoomCenter; }
  void GetTerrainCenterForZoom(double* centre) {
    const double* c = GetTerrainCenterForZoom();
    for (int k = 0; k < 3; ++k) centre[k] = c[k];
  }
  void ForgetZoomCentre() { m_ptZoomCenter[0] = m_ptZoomCenter[1] = m_ptZoomCenter[2] = -1; }
  // The window's input mode (0 navigation, 11 an editing mode); setting it
  // closes the current one. The render window keeps it.
  virtual int GetInputMode() { return 0; }
  virtual void SetInputMode(int /*mode*/) {}

  int m_Keyboard[kKeyCount] = {};
  int m_nNavMode = kNavSteer;
  CMyCursor m_Cursor;
  // The view centre used for zooming (x, height, y); all -1: none.
  double m_ptZoomCenter[3] = {-1, -1, -1};
  // The rotate navigation's point (x, y, height) and radius, and whether the
  // inputs count.
  double m_POI[4] = {0, 0, 0, 0};
  int m_bPOIValid = 1;
  // Set when the window drew its picture; a viewpoint handed to the engine
  // clears it.
  int m_bPaint = 0;
  // The world point under the cursor this frame (x, height, y).
  double m_PickedPoint[3] = {0, 0, 0};
};
