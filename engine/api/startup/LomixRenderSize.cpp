/*
 * Tracks the size the engine renders at and tells when it changes. SetData stores what the caller
 * wants; NeedResize then compares that, or the window, with m_Width and m_Height and takes the new
 * size, so a second call with nothing changed returns 0.
 */
#include "engine/api/startup/LomixRenderSize.h"

#include "wximpl/util/Win32Util.h"

LomixRenderSize g_cLomixRenderSize;

namespace {
constexpr int kSmallestSide = 128;
}

void LomixRenderSize::SetData(const _LomixInit* init) {
  if (init == nullptr) return;
  if (init->window != nullptr) m_pWindow = init->window;
  m_CustomWidth = init->renderWidth;
  m_CustomHeight = init->renderHeight;
  const bool same = (init->flags & 0x1u) == (m_Init.flags & 0x1u) && init->stretchX == m_Init.stretchX &&
                    init->stretchY == m_Init.stretchY;
  // 0 x 0 matches neither a custom size nor a window, whose empty case counts as 128 x 128.
  if (!same) m_Width = m_Height = 0;
  // Copied last, because the comparison above needs the previous record.
  m_Init = *init;
}

bool LomixRenderSize::ClientSize(int* width, int* height) const {
  RECT client{};
  if (m_pWindow == nullptr || !GetClientRect(m_pWindow, &client)) return false;
  *width = client.right - client.left;
  *height = client.bottom - client.top;
  return true;
}

int LomixRenderSize::NeedResize() {
  if (m_CustomWidth != 0 || m_CustomHeight != 0) {
    if (m_Width == m_CustomWidth && m_Height == m_CustomHeight) return 0;
    m_Width = m_CustomWidth;
    m_Height = m_CustomHeight;
    return 1;
  }
  int width = 0, height = 0;
  if (!ClientSize(&width, &height)) return 0;
  // An empty window counts as 128 x 128 before it is compared: compared as
  // it is, it would differ from the size taken and resize every frame.
  if (width == 0 || height == 0) width = height = kSmallestSide;
  if (width == m_Width && height == m_Height) return 0;
  m_Width = width;
  m_Height = height;
  return 1;
}

// Repeats NeedResize's choice of size without storing it, so a change to the rules there belongs
// here too.
int LomixRenderSize::CheckResize() const {
  if (m_CustomWidth != 0 || m_CustomHeight != 0) return m_Width != m_CustomWidth || m_Height != m_CustomHeight;
  int width = 0, height = 0;
  if (!ClientSize(&width, &height)) return 1;
  if (width == 0 || height == 0) width = height = kSmallestSide;
  return width != m_Width || height != m_Height;
}
