// The resamplers of block enlargement: where the area covering a block starts
// inside a coarser block (CalculateStart), and the bilinear enlargement of
// colour (fixed point, 11 fraction bits) and heights (floats) by 2^i.
//
// Threads: pure functions.
#pragma once

#include <cstdint>

// The first sample, inside a block i levels coarser whose side holds 2^log2Size
// samples, of the area that covers block (bx, by).
void CalculateStart(int bx, int by, int log2Size, int i, int* sx, int* sy);

// 64 x 64 colour pixels (blue, green, red, top byte 0) from the work area
// (row stride 64; rows and columns up to 64 >> i, plus one) enlarged by 2^i,
// starting at the sub-sample fraction (fx, fy).
void scale_color(uint32_t* dst, const uint32_t* src, int i, float fx, float fy);

// 32 x 32 heights from the work area (row stride 32) enlarged by 2^i.
void scale_height(float* dst, const float* src, int i, float fx, float fy);

// The four bytes of a 16-bit texel: 5-5-5 (is555) or 5-6-5.
uint32_t ExpandTexel(uint16_t t, bool is555);
