// The seam through which the analysis objects reach the view's message bar
// and the main window, which lie above this layer: a threat dome's
// computation turns the bar on, reports its progress there and turns it off
// again; a video seeks by the last frame's duration. The application object
// installs the view's display (app/core/ViewAnalysisDisplay.h) as it makes
// the view and removes it before the view goes; without one nothing is shown
// and a frame lasts 0.1 s.
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

class IAnalysisDisplay {
 public:
  virtual ~IAnalysisDisplay() = default;
  // Turns the message bar on (keeping the view's top for it) or off.
  virtual void UseMessageBar(int /*on*/, int /*keepTop*/) {}
  // Draws the message bar at once.
  virtual void ForceDrawMessageBar() {}
  // The main window takes the keyboard focus.
  virtual void FocusMainWindow() {}
  // The duration of the last frame in seconds (a video's seek moves by one
  // frame's worth).
  virtual double FrameSeconds() { return 0.1; }
};

// The installed display, or the default; never null.
IAnalysisDisplay& AnalysisDisplay();
void InstallAnalysisDisplay(IAnalysisDisplay* display);
