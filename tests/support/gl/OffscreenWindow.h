// A window record of a given size for GL tests: a window, its drawing port,
// a visible region covering the whole area and the plug-in's window record
// over them, as the host would keep them. The OpenGL context layer swaps its
// frames into the port.
// Threads: the test's thread only.
#pragma once

#include "platform/carbon/PluginWindowInfo.h"

class OffscreenWindow {
public:
  OffscreenWindow(int width, int height);
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  // A new size for the window, its port, its region and its record.
  void Resize(int width, int height);

  PluginWindowInfo* Info() { return &m_info; }
  CGrafPtr Port() { return &m_port; }
  RgnHandle VisibleRegion() { return &m_region; }
  // The buffer rectangle of the record: x, y (from the bottom), width, height.
  void BufferRect(int rect[4]) const;

private:
  OpaqueWindowPtr m_window;
  GrafPort m_port;
  QDRegion m_region;
  PluginWindowInfo m_info;
};
