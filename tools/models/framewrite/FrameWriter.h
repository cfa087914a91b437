// Label frame images: a border image holding one frame, its pieces marked
// by marker pixels as the label's border type reads them (row 0 marks the
// corners' columns, column 0 and the right ruler column the corners' rows,
// the bottom ruler row the bottom corners' columns). Every edge piece is two
// pixels long and marked as stretched, so the frame is a solid band of the
// corners' width around whatever it frames.
#pragma once

#include <cstdint>

#include "tools/mpt/cli/ImageIO.h"

namespace framewrite {

// The marker colour (pixel (0, 0)) and the colour of the unused pixels.
constexpr uint32_t kMarkerRgb = 0xF800F8;
constexpr uint32_t kSpareRgb = 0x808080;

// One frame whose corners are corner x corner pixels (1 to 64) of colour
// rgb (0xRRGGBB, not the marker colour), its edges of the same colour.
mpt::CRgbImage FrameImage(int corner, uint32_t rgb);

}  // namespace framewrite
