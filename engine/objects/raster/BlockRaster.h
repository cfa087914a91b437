// The records the terrain-block rasteriser works on.
//
// A colour block is 64 x 64 pixels, row 0 first, one 32-bit word a pixel laid
// out 0xTTRRGGBB (T the block codec's type byte). A height block is either
// 64 x 64 unsigned 16-bit heights (one a pixel) or, in float-height mode,
// 32 x 32 floats (pixel (c, k) owns cell (c / 2, k / 2)); it is always handed
// over as a pointer to 16-bit units.
//
// Block pixel coordinates are doubles, x to the right, y downward; pixel
// (c, k) is sampled at the point (c, k). Every polygon operation takes a
// polyline's capacity m_nSize as its number of points: callers allocate
// exactly as many slots as points.
#pragma once

#include <cstdint>

constexpr int kBlockSide = 64;
constexpr int kBlockPixels = kBlockSide * kBlockSide;
constexpr int kFloatBlockSide = 32;

// The height-format code of the polygon fillers: kHeightFormatFloat selects
// the float cells, any other value (callers use kHeightFormat16) the 16-bit
// heights.
constexpr int kHeightFormatFloat = 15;
constexpr int kHeightFormat16 = 240;

// Height fill modes of the polygon fillers: colour, a given height, or a
// height relative to the first pixel filled (any other value).
enum : int { kFillColour = 0, kFillHeight = 1, kFillRelative = 2 };

// The comparison DrawClippedPoly2 applies when it sets heights.
enum HEIGHT_MIN_MAX : int { kHeightWrite = 0, kHeightMax = 1, kHeightMin = 2 };

// A pixel filler paints count consecutive pixels of one row: both pointers
// are advanced to the first pixel (column, row), the height pointer as in the
// 16-bit format; param is the primitive's own record.
using tPixelFiller = void (*)(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
