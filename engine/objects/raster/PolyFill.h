// Polygon filling into one terrain block (see BlockRaster.h for the records).
//
// The scan works in half pixels with integers: corners are doubled and
// truncated, edges whose ends fall in the same row band are dropped, and each
// edge steps with an error term. A pixel row k lies between the edges with
// top <= 2k < bottom (the top row included, the bottom one excluded), and a
// span reaches from the first column at or right of the left edge to the last
// column left of the right edge; polygons that share an edge therefore paint
// every pixel along it exactly once. Spans are clamped to columns 0..63 and
// rows to 0..63.
//
// A polygon of exactly four points whose four codes sum to 0 is the whole
// block square, whatever its coordinates: the fillers then take the
// full-block path.
//
// Thread rules: no state; any thread may call any function (a filler may keep
// state of its own).
#pragma once

#include <cstdint>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/objects/raster/BlockRaster.h"

// Scan-converts the polygon and calls the filler once per span. 1, or 0 when
// no edge crosses a pixel row. *out (optional) becomes 1 when the full-block
// path ran or any span had more than one pixel, else 0.
int DrawClippedPolyParam(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, void* param,
                         tPixelFiller filler, int* out);
// Calls the filler with every whole row (count 64, column 0); 1.
int DrawRectPolyParam(uint32_t* colours, uint16_t* heights, void* param, tPixelFiller filler);

// Fills colour (mode kFillColour) or heights (kFillHeight: *value;
// otherwise relative: the first pixel written becomes its old height plus
// *value, clamped to 0..65535, which is written back through value and given
// to every later pixel). *format is read (kHeightFormatFloat: float cells,
// written on even rows only), then set to 0, and to 1 when a colour span of
// more than one pixel (or the whole block) was painted. 1 when heights were
// written (kFillHeight once an edge exists, relative once a pixel was
// written), else 0.
int DrawClippedPoly(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, uint32_t colour, int mode,
                    int* value, int* format);
// As DrawClippedPoly, with heights compared with the old ones by minMax
// (kHeightMax keeps the larger, kHeightMin the smaller) in kFillHeight, and a
// relative fill that gives each pixel its height in source (16-bit, or float
// cells) plus *value, clamped to 0..65535 and compared the same way (*value is
// left alone). *format collects bit 0 (a span of more than one pixel) and
// bit 1 (a height span of more than one pixel).
int DrawClippedPoly2(uint32_t* colours, uint16_t* heights, const PolyLine2D* polygon, uint32_t colour, int mode,
                     int* value, int* format, const uint16_t* source, int minMax);

// Paints count pixels: alpha 255 writes the colour's red, green and blue,
// else each channel becomes (colour x a + pixel x (256 - a)) >> 8; the type
// byte becomes 0 either way.
void FillColor(uint32_t* pixels, int count, uint32_t colour);
// The full-block fills in the 16-bit and the float format. Mode kFillColour
// paints every pixel (result 0); kFillHeight sets every height to *value
// (clamped to 0..65535 in the 16-bit format); a relative fill raises the
// first height by *value (clamped to 0..65535 in the 16-bit format), writes
// the result back through value and gives it to every height (result 1).
int DrawRectPoly(uint32_t* colours, uint16_t* heights, uint32_t colour, int mode, int* value);
int DrawRectPolyHeightsFloat(uint32_t* colours, float* heights, uint32_t colour, int mode, int* value);
