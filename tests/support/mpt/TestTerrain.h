// The synthetic terrain that test and benchmark databases are built from:
// a colour image and a height grid that are the same for the same size.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/mpt/mptbuild/ImageIO.h"

namespace orvtest {

// A w x h image whose pixels paint(x, y, rgb) sets (three bytes each).
mpt::CRgbImage PaintImage(int w, int h, const std::function<void(int x, int y, uint8_t* rgb)>& paint);

// A smooth image with edges and a checkerboard of 64-pixel squares: its
// coarse levels are busy, and it codes to sub-blocks of middling size.
mpt::CRgbImage MakeTestImage(int w, int h);

// Smooth synthetic heights from 0 to 3000 m for a w x h image.
mpt::CHeightGrid MakeTestHeights(int w, int h);

}  // namespace orvtest
