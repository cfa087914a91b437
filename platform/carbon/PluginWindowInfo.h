// The native window record that stands for the browser's window. The plug-in
// instance owns it and refreshes it before each event and frame; its address
// is the window handle (HWND) that the platform layer and the engine read.
#pragma once

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

struct PluginWindowInfo {
  CGrafPtr port = nullptr;          // the browser's drawing port
  RgnHandle visibleRegion = nullptr; // the part of the plug-in that may be drawn
  int32_t x = 0;                    // left edge in the port
  int32_t y = 0;                    // bottom edge's distance from the port's bottom
  int32_t width = 0;                // plug-in area in pixels
  int32_t height = 0;
};
