// Checks of a drawn frame against what the sky must show there: the sun's
// picture at the sun's screen place and radius, the band above the horizon
// fading to the clear colour upwards, and the halo centred on the sun. They
// read only the frame, the sky's state of the frame and the graphics
// manager's projection, so they apply to any frame the sky was drawn in
// (alone or over terrain).
// Threads: the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/gl/SwappedFrame.h"

class CGraphicsManager;
class CSkyObj;

namespace orvtest {

// 0xAARRGGBB as a pixel.
Rgba RgbaOfArgb(uint32_t argb);

// The band's inner point on a flat map in the camera's horizontal forward
// direction (forwardX, forwardZ), on screen, with the band's screen width
// there (pixels); depth <= 0 when it is behind the camera.
struct tHorizonPoint {
  double x = 0, y = 0, depth = 0, width = 0;
};
tHorizonPoint FlatHorizonAhead(CGraphicsManager& manager, double forwardX, double forwardZ);

// The ground disc's centre on a globe (the horizon circle's centre, below
// the camera) on screen; width is not used.
tHorizonPoint GlobeDiscCentre(CGraphicsManager& manager);

// Just above the horizon point the pixel has the band colour (when band is
// given; faded by the two pixels' share of the width) or at least differs
// from the clear colour; going up, the colour
// nears the clear colour step by step and reaches it past the band's width.
::testing::AssertionResult BandFadesUpwards(const SwappedFrame& frame, const tHorizonPoint& at, Rgba clear,
                                            const Rgba* band);

// The sun's picture colour (red, green, blue) at the sun's screen place and
// just inside its radius, and not just outside it.
::testing::AssertionResult SunDrawnAtItsPlace(const SwappedFrame& frame, const CSkyObj& sky, Rgba colour);

// The halo is centred on the sun's screen place: the pixels at distance d
// left and right of it agree, and so do those above and below it when
// vertical is set (a band or ground crossing the halo breaks that symmetry).
::testing::AssertionResult HaloCentredOnTheSun(const SwappedFrame& frame, const CSkyObj& sky, int d, bool vertical);

}  // namespace orvtest
