// Colours and pixel depths of the bitmaps that label texts and font atlases
// are drawn into.
//
// Colours handed to the text routines are 0x00BBGGRR; each channel is the low
// byte of the value (0 to 1) times 255, truncated, negative values giving 0.
// The packed background of a label is ARGB with the opacity in the top byte.
//
// The bitmaps are made in the graphics manager's texture depth; the toolkit
// moves pixels of 16 and 24 bits only, so any other depth draws in 24 bits.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/core/math/Saturate.h"

#include "engine/render/gfx/GraphicsManager.h"

inline uint32_t LabelChannel(double value) {
  const int v = SaturateCast<int>(value * 255);
  return v < 0 ? 0 : static_cast<uint32_t>(v) & 0xFF;
}

inline uint32_t LabelBgr(double red, double green, double blue) {
  return LabelChannel(red) | LabelChannel(green) << 8 | LabelChannel(blue) << 16;
}

inline uint32_t LabelArgb(double opacity, double red, double green, double blue) {
  return LabelChannel(opacity) << 24 | LabelChannel(red) << 16 | LabelChannel(green) << 8 | LabelChannel(blue);
}

// The depth of label and atlas bitmaps: 16 on a 16-bit texture device, else 24.
inline int LabelBitmapDepth() {
  return g_pGraphicsManager && g_pGraphicsManager->m_TextureDepth == 16 ? 16 : 24;
}

// The largest texture side the device takes: the smaller of the graphics
// manager's maximum width and height, 1024 when unknown.
inline int DeviceMaxTextureSize() {
  constexpr int kUnknown = 1024;
  const CGraphicsManager* manager = g_pGraphicsManager;
  if (manager == nullptr || manager->m_MaxTexWidth <= 0 || manager->m_MaxTexHeight <= 0) return kUnknown;
  return manager->m_MaxTexWidth < manager->m_MaxTexHeight ? manager->m_MaxTexWidth : manager->m_MaxTexHeight;
}
