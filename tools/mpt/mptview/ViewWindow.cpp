/*
 * Links the window, port, visible region and info records by the addresses of this object's own
 * members, and repacks the port's last RGBA frame as RGB.
 */
#include "tools/mpt/mptview/ViewWindow.h"

#include <cstddef>

CViewWindow::CViewWindow(int width, int height) {
  // The height comes before the width here, and both must fit 16 bits.
  const QDRect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  m_window.port = &m_port;
  m_window.contentBounds = bounds;
  m_port.window = &m_window;
  m_port.portBounds = bounds;
  m_region.bounds = bounds;
  m_region.empty = width <= 0 || height <= 0;
  m_info.port = &m_port;
  m_info.visibleRegion = &m_region;
  m_info.width = width;
  m_info.height = height;
}

std::vector<uint8_t> CViewWindow::FrameRgb() const {
  const PortFrame& f = m_port.frame;
  std::vector<uint8_t> rgb;
  // Also covers a buffer too short for its stated size, which the loop would overrun.
  if (f.frameCount == 0 || f.rgba.size() < size_t(f.width) * size_t(f.height) * 4) return rgb;
  rgb.resize(size_t(f.width) * size_t(f.height) * 3);
  for (size_t i = 0, n = size_t(f.width) * size_t(f.height); i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = f.rgba[i * 4 + size_t(c)];
  return rgb;
}
