// Checks of a drawn frame against what the sky must show there: the sun's
// picture at the sun's screen place and radius, the band above the horizon
// fading to the clear colour upwards, and the halo centred on the sun. They
// read only the pixels, where the sky put the sun and the graphics manager's
// projection, so they apply to any frame the sky was drawn in (alone or over
// terrain, swapped offscreen or written by mptview).
// Threads: the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/gl/SwappedFrame.h"

class CGraphicsManager;
class CSkyObj;

namespace orvtest {

// 0xAARRGGBB as a pixel.
Rgba RgbaOfArgb(uint32_t argb);

// The pixels a check reads, (0, 0) at the top left.
struct tPixels {
  int width = 0, height = 0;
  std::function<Rgba(int x, int y)> at;
};
// A swapped frame's pixels; the frame must outlive them.
tPixels PixelsOf(const SwappedFrame& frame);
// Rows top first of red, green and blue bytes; rgb must outlive them.
tPixels PixelsOfRgb(int width, int height, const std::vector<uint8_t>& rgb);

// Where the sky put the sun in the frame: screen place, depth (> 0 in front
// of the camera) and radius, pixels.
struct tSunShot {
  double x = 0, y = 0, depth = 0, radius = 0;
};
tSunShot SunShotOf(const CSkyObj& sky);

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
::testing::AssertionResult BandFadesUpwards(const tPixels& frame, const tHorizonPoint& at, Rgba clear,
                                            const Rgba* band);

// The sun's picture colour (red, green, blue) at the sun's screen place and
// just inside its radius, and not just outside it.
::testing::AssertionResult SunDrawnAtItsPlace(const tPixels& frame, const tSunShot& sun, Rgba colour);

// The halo is centred on the sun's screen place: the pixels at distance d
// left and right of it agree, and so do those above and below it when
// vertical is set (a band or ground crossing the halo breaks that symmetry).
::testing::AssertionResult HaloCentredOnTheSun(const tPixels& frame, const tSunShot& sun, int d, bool vertical);

}  // namespace orvtest
