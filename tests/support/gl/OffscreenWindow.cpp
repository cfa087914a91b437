/*
 * Links a window, its port, its region and its plug-in record once by address, then lets Resize
 * write one size into each of them so that they agree.
 */
#include "tests/support/gl/OffscreenWindow.h"

OffscreenWindow::OffscreenWindow(int width, int height) {
  m_window.port = &m_port;
  m_port.window = &m_window;
  m_info.port = &m_port;
  m_info.visibleRegion = &m_region;
  Resize(width, height);
}

void OffscreenWindow::Resize(int width, int height) {
  // The height comes before the width: 640 by 480 gives {0, 0, 480, 640}.
  const QDRect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  m_window.contentBounds = bounds;
  m_port.portBounds = bounds;
  m_region.bounds = bounds;
  m_region.empty = width <= 0 || height <= 0;
  m_info.x = 0;
  m_info.y = 0;
  m_info.width = width;
  m_info.height = height;
}

void OffscreenWindow::BufferRect(int rect[4]) const {
  rect[0] = m_info.x;
  rect[1] = m_info.y;
  rect[2] = m_info.width;
  rect[3] = m_info.height;
}
