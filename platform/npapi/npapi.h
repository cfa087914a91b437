// The browser plug-in interface's window records, as the browser hands them
// to the plug-in: the drawing port with its offsets, and the window that
// places the plug-in area in that port. The host fills them; the plug-in
// keeps a copy. Browser's thread only.
#pragma once

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

// The browser's drawing port and where the plug-in sits in it: the plug-in's
// top-left corner lies at (-portx, -porty) of the port's own coordinates, so
// making (portx, porty) the port's origin puts that corner at local (0, 0).
struct NP_Port {
  CGrafPtr port = nullptr;
  int32_t portx = 0;
  int32_t porty = 0;
};

// A rectangle in port coordinates, 16-bit unsigned as the interface has it.
struct NPRect {
  uint16_t top = 0;
  uint16_t left = 0;
  uint16_t bottom = 0;
  uint16_t right = 0;
};

enum NPWindowType {
  NPWindowTypeWindow = 1,
  NPWindowTypeDrawable = 2,
};

// The plug-in area: its port, its position and size in the port, and the
// part of it that is visible (the clip rectangle, in port coordinates).
struct NPWindow {
  NP_Port* window = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  NPRect clipRect;
  NPWindowType type = NPWindowTypeWindow;
};
