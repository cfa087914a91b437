// The bilinear texel samplers of the image and raster fillers, in 11-bit
// fixed point: each corner channel is scaled by 2048, the fractions are the
// 11 bits below the texel position, and the result is truncated.
//
// The corner values of the last cell sampled stay in one shared cache and
// serve again while consecutive samples fall into the same cell of the same
// source buffer: the cache is keyed by the buffer and a generation number as
// well as by the cell, so a fill that moves to another texture or tile never
// reuses another image's corners, nor does a new texture whose buffer sits
// at a released one's address (a release starts a new generation).
//
// Thread rules: the cache is process-wide and not locked; samplers run on
// the block-decoding thread only.
#pragma once

#include <cstdint>

// The colour between texel centres of a texture of 16-bit texels (bit 15
// opaque, 10-14 red, 5-9 green, 0-4 blue), the texture repeating in both
// directions: 0xAARRGGBB with alpha 0 or 255 per texel, interpolated.
uint32_t SAMPLER_16(const unsigned char* pixels, double x, double y, int width, int height, unsigned long pitch);
// The same for a texture that does not repeat: x is held within 0 .. width
// and y within 0 .. height, and a sample less than half a texel from the
// border takes the border texels only (no blend with the opposite side).
uint32_t SAMPLER_16_Clamped(const unsigned char* pixels, double x, double y, int width, int height,
                            unsigned long pitch);
// The same within one surface of a texture cut into surfaces: the cell's
// corner (xs, ys) within the surface, the full position (x, y) for the
// fractions, the surface's size.
uint32_t SAMPLER_16b(const unsigned char* pixels, int xs, int ys, double x, double y, int width, int height,
                     unsigned long pitch);
// The colour between four 16-bit texels gathered by the caller (corner 00,
// 10, 01 and 11), at the 11-bit fractions fx and fy (0 .. 2047): the blend
// of the samplers above for a cell whose texels lie in different surfaces.
// It does not touch the cell cache.
uint32_t BlendTexels16(const uint16_t corners[4], int fx, int fy);
// The colour at (x, y) of a 256 x 256 tile of 3-byte pixels (byte 0 the low
// byte of the result): 0x00RRGGBB, interpolated between (x, y) and the next
// column and row; the last column and row give the pixel itself.
uint32_t SAMPLER(const unsigned char* tile, double x, double y);

// The height at (x, y) of a 256 x 256 tile of floats, interpolated in single
// precision between (x, y) and the next column and row; the last column and
// row give the value itself. When any of the four corners equals NullValue
// bit for bit, the result is NullValue.
float SAMPLER_H(const float* tile, double x, double y);
// The elevation null value of the current elevation fill (a quiet NaN
// pattern that no source writes when no null value is in force).
extern float NullValue;
// NullValue's value when no null value is in force.
float NoNullValue();

// The two alpha values of a texel's opaque bit.
extern const int MaskOr[2];
// The corner (column, row) of the last cell sampled; -1 when none.
extern int hh_lx, hh_ly;

// Forgets the cached cell and starts a new generation.
void ResetSamplerCache();
// The same, called when a sampled texture releases its pixels: no cell of
// it, nor of a buffer later allocated at its address, matches again.
void SamplerSourceReleased();
