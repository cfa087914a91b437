// Flat polygons of one colour drawn straight onto the screen over the scene,
// in pixels, blended by the colour's alpha. A batch is drawn as PreRender,
// any number of Render calls, then PostRender, inside a frame; each Render
// makes and removes its own vertex object on the graphics manager's render
// device (g_pGraphicsManager). Keeps no state.
//
// Threads: the browser's thread only, inside a frame.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"

#include <cstdint>

// A screen point in pixels.
struct _LomixPoint {
  int32_t x;
  int32_t y;
};

class CLomix2DPolygon {
 public:
  static int PreRender();
  // Fills the points as a triangle strip (so they come alternating between
  // the two sides of the shape) in the colour (0xAARRGGBB). DrawPrimitive's
  // result (0), or LOMIX_ERR_CANNOT_CREATE.
  static int Render(int count, uint32_t colour, const _LomixPoint* points);
  static int PostRender();
};
