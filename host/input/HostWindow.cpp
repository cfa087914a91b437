/*
 * Keeps the window, port and plug-in records in agreement. The constructor links them by pointer
 * once; the placing methods then rewrite their numbers, and the point conversions read those same
 * records, so they follow the latest placement.
 */
#include "host/input/HostWindow.h"

#include <cstdint>

namespace {

QDRect MakeRect(int left, int top, int right, int bottom) {
  QDRect r;
  r.top = static_cast<int16_t>(top);
  r.left = static_cast<int16_t>(left);
  r.bottom = static_cast<int16_t>(bottom);
  r.right = static_cast<int16_t>(right);
  return r;
}

}  // namespace

CHostWindow::CHostWindow() {
  m_window.port = &m_port;
  m_port.window = &m_window;
  m_npPort.port = &m_port;
  m_npWindow.window = &m_npPort;
  m_info.port = &m_port;
}

void CHostWindow::PlaceWindow(int left, int top, int width, int height) {
  m_window.contentBounds = MakeRect(left, top, left + width, top + height);
  m_port.portBounds = MakeRect(0, 0, width, height);
}

void CHostWindow::PlacePlugin(int x, int y, int width, int height) {
  NPRect clip;
  clip.top = static_cast<uint16_t>(y);
  clip.left = static_cast<uint16_t>(x);
  // The clip holds edges, not sizes: y 50 with height 400 gives bottom 450.
  clip.bottom = static_cast<uint16_t>(y + height);
  clip.right = static_cast<uint16_t>(x + width);
  PlacePlugin(x, y, width, height, clip);
}

void CHostWindow::PlacePlugin(int x, int y, int width, int height, const NPRect& clip) {
  // The plug-in's top-left corner lies at (-portx, -porty) in the port.
  m_npPort.portx = -x;
  m_npPort.porty = -y;
  m_npWindow.x = x;
  m_npWindow.y = y;
  m_npWindow.width = static_cast<uint32_t>(width);
  m_npWindow.height = static_cast<uint32_t>(height);
  m_npWindow.clipRect = clip;
  m_info.x = x;
  // Measured upwards from the port's bottom: in a port 600 high, y 50 and height 400 give 600 -
  // 450 = 150.
  m_info.y = (m_port.portBounds.bottom - m_port.portBounds.top) - (y + height);
  m_info.width = width;
  m_info.height = height;
}

HostPoint CHostWindow::PluginToScreen(HostPoint point) const {
  // With content at left 100 and the plug-in at x 20, portx is -20, so point 5 becomes 100 + 20 +
  // 5 = 125.
  return {m_window.contentBounds.left - m_npPort.portx + point.x, m_window.contentBounds.top - m_npPort.porty + point.y};
}

HostPoint CHostWindow::ScreenToPlugin(HostPoint point) const {
  return {point.x - (m_window.contentBounds.left - m_npPort.portx),
          point.y - (m_window.contentBounds.top - m_npPort.porty)};
}
