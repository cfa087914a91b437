// Patterned lines into one terrain block's colours (see BlockRaster.h).
//
// A line steps one pixel at a time along its major axis in 16.16 fixed
// point; at every position the 32-bit dash pattern is rotated left by one bit
// and the pixel is painted when the bit that left the top was set, so the
// dashes keep their phase from pixel to pixel, also over the positions that
// lie outside the block.
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include <cstdint>

// Draws the line from (x0, y0) to (x1, y1) (16-bit pixel coordinates) with the
// pattern: alpha 255 writes the whole colour word (type byte 255), other
// alphas blend as light2; alpha 0 draws nothing. 1 when any pattern bit was
// set (whether or not its pixel lay in the block), else 0.
int DrawLine(uint32_t* colours, int x0, int y0, int x1, int y1, uint32_t colour, int unused, uint32_t pattern);
// The same line between points given in block pixels (pixel (c, k) is the
// square c .. c + 1, k .. k + 1): along the major axis, one pixel per
// column (or row), the one the line passes through at that column's centre
// (taken within the segment), and each end in the pixel that holds it. A
// polygon filled where the pixel centres lie inside thus never reaches past
// its outline drawn so.
int DrawLineThrough(uint32_t* colours, double x0, double y0, double x1, double y1, uint32_t colour, uint32_t pattern);
// Writes the colour into pixel (x, y) when both are below 64 (as unsigned).
void light(uint32_t* colours, uint32_t colour, int x, int y);
// Blends the colour into pixel (x, y) when both are below 64 (as unsigned):
// each channel becomes (pixel x (255 - a) + colour x a) >> 8; the type byte
// stays.
void light2(uint32_t* colours, uint32_t colour, int x, int y);
// Rotates the pattern left by one bit; the bit that left the top.
int __rotate_pattern(uint32_t* pattern);
// Clips the segment to the block 0..63 (Cohen-Sutherland, integer
// arithmetic): 0 when it lies wholly outside, else 1 with the ends moved onto
// the block.
int LineClipAndDraw(int& x0, int& y0, int& x1, int& y1);
