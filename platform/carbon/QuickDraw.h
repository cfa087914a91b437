// The drawing-port and region records of the browser's window, as the host
// sets them and the plug-in reads them. Coordinates are 16-bit, as in the
// original toolbox records.
#pragma once

#include <cstdint>
#include <vector>

struct QDRect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

struct QDPoint {
  int16_t v = 0;
  int16_t h = 0;
};

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

// The last frame swapped onto a port offscreen: rows top first, four bytes
// (red, green, blue, alpha) per pixel, and the number of frames swapped so far.
struct PortFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
  uint64_t frameCount = 0;
};

// A drawing port: its bounds give the origin and size of the window content
// in the port's own coordinates. A window's port knows its window and
// carries the frame that the OpenGL context layer last swapped onto it.
struct GrafPort {
  QDRect portBounds;
  WindowRef window = nullptr;
  PortFrame frame;
};
typedef GrafPort* CGrafPtr;

// A window on the screen: its content region's bounds in global (screen)
// coordinates, and its drawing port.
struct OpaqueWindowPtr {
  QDRect contentBounds;
  CGrafPtr port = nullptr;
};

// A region: a set of rectangles that do not overlap, with their bounding box.
// A region made from one rectangle holds that rectangle; the difference of
// two (Regions.h) may hold several.
struct QDRegion {
  QDRect bounds;
  bool empty = true;
  std::vector<QDRect> rects;
};
typedef QDRegion* RgnHandle;
