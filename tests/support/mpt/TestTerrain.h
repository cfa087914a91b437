// The synthetic terrain that test and benchmark databases are built from:
// a colour image and a height grid that are the same for the same size.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/mpt/cli/ImageIO.h"

namespace orvtest {

// A w x h image whose pixels paint(x, y, rgb) sets (three bytes each).
mpt::CRgbImage PaintImage(int w, int h, const std::function<void(int x, int y, uint8_t* rgb)>& paint);

// A smooth image with edges and a checkerboard of 64-pixel squares: its
// coarse levels are busy, and it codes to sub-blocks of middling size.
mpt::CRgbImage MakeTestImage(int w, int h);

// Smooth synthetic heights from 0 to 3000 m for a w x h image.
mpt::CHeightGrid MakeTestHeights(int w, int h);

// A w x h image of square cells of cell pixels, each of one colour that a
// 16-bit (5-6-5) texture holds exactly: every channel is a 5- or 6-bit value
// expanded to 8 bits, so a texel shows the source colour again. Neighbouring
// cells differ by far more than a probe's tolerance, and no cell is black.
mpt::CRgbImage MakeCellImage(int w, int h, int cell);
// The colour of the cell holding image pixel (x, y) of MakeCellImage.
void CellColour(int x, int y, int cell, uint8_t* rgb);

// Heights rising evenly from low metres at the west edge to high at the east
// edge, the same down every column.
mpt::CHeightGrid MakeRampHeights(int w, int h, int low, int high);

}  // namespace orvtest
