// The view's side of the analysis objects' display (app/objects/analysis/
// AnalysisDisplay.h): the head-up display's message bar, the main window's
// focus and the last frame's time, as the application object holds them.
// The application object installs it when it makes the view (the head-up
// display, the camera, the render state) and removes it before they go.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/analysis/AnalysisDisplay.h"

class CViewAnalysisDisplay : public IAnalysisDisplay {
 public:
  // The head-up display's message bar; nothing without a head-up display.
  void UseMessageBar(int on, int keepTop) override;
  void ForceDrawMessageBar() override;
  // The application's main window takes the focus (when there is one).
  void FocusMainWindow() override;
  // The render window's frame time (g_nCycleCount).
  double FrameSeconds() override;
};
