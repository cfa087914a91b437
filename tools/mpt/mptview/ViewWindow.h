// The window that mptview draws into: a window record of the requested size
// with its drawing port and a visible region covering the whole area, as the
// browser keeps them for the plug-in. Nothing is shown on a screen: the
// OpenGL context layer draws into a pbuffer and copies each swapped frame
// into the port, where the tool reads it.
//
// Threads: the tool's main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/carbon/PluginWindowInfo.h"

class CViewWindow {
 public:
  CViewWindow(int width, int height);
  CViewWindow(const CViewWindow&) = delete;
  CViewWindow& operator=(const CViewWindow&) = delete;

  PluginWindowInfo* Info() { return &m_info; }
  int Width() const { return m_info.width; }
  int Height() const { return m_info.height; }
  // How many frames were swapped onto the port.
  uint64_t SwappedFrames() const { return m_port.frame.frameCount; }
  // The last swapped frame as rows top first, red, green, blue; empty when
  // none was swapped.
  std::vector<uint8_t> FrameRgb() const;

 private:
  OpaqueWindowPtr m_window;
  GrafPort m_port;
  QDRegion m_region;
  PluginWindowInfo m_info;
};
