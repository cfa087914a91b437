// The drawing-port and region records of the browser's window, as the host
// sets them and the plug-in reads them. Coordinates are 16-bit, as in the
// original toolbox records.
#pragma once

#include <cstdint>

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

// A drawing port: its bounds give the origin and size of the window content.
struct GrafPort {
  QDRect portBounds;
};
typedef GrafPort* CGrafPtr;

// A region; only rectangular regions exist here.
struct QDRegion {
  QDRect bounds;
  bool empty = true;
};
typedef QDRegion* RgnHandle;
