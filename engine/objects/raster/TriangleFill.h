// Triangles with heights into one terrain block (see BlockRaster.h): corners
// are truncated to whole pixels, rows clipped to 0..63 with the edge values
// advanced over the rows cut off, and every row is filled between its two
// edges with the height interpolated along the row.
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include <cstdint>

#include "engine/core/geometry/PolyLine3D.h"

// Fills the triangle (three points x, y and height z) into the 16-bit heights
// with z interpolated linearly; 1.
int DrawClippedTriangle(uint16_t* heights, const PolyLine3D* triangle);
// Blends the triangle's z into the float cells: each corner's weight is its
// point code (1 takes the triangle's height, 0 keeps the terrain; weight 1
// without codes). Mode 1 sets z w + source (1 - w), 2 keeps the larger of that
// and the source, 3 the smaller; other modes write nothing. *touched
// (optional) becomes 1 when the triangle reaches the block. 1.
int DrawClippedTriangle2(const float* source, float* destination, const PolyLine3D* triangle, int mode, int* touched);
// One row of the 16-bit fill: columns xa .. xb (either order, clipped to the
// block) get the value running from va to vb, truncated.
void HGradientLine(uint16_t* heights, int row, int xa, int xb, double va, double vb);
// One row of the float blend: z and the weight run from (z0, w0) at x0 to
// (z1, w1) at x1; each column writes the cell it lies in.
void HGradientLine2(const float* source, float* destination, int row, int x0, int x1, double z0, double z1, double w0,
                    double w1, int mode);
