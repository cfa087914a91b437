// GlbIndicesGrid: the fixed triangulations of the terrain box meshes, one
// table of 16-bit vertex indices per grid exponent t = 0 to 5, table t
// starting at entry t * kGlbGridStride of one array.
//
// t = 0 is the five-vertex layout (corners (0,0), (1,0), centre, (0,1),
// (1,1)) with four triangles around the centre. For t = 1 to 5 the grid has
// n = 2^t cells a side and (n + 1)^2 vertices numbered row by row; each
// quadrant's diagonals point at the grid's centre, so every triangle with
// two vertices on a side has its third vertex inside the grid.
//
// Threads: the table is built once, on first use, and only read afterwards;
// any thread may read it.
#pragma once

constexpr int kGlbGridExponents = 6;     // t = 0 to 5
constexpr int kGlbGridStride = 24576;    // entries reserved per table
constexpr int kGlbGridMaxVertices = 33 * 33;

// The whole table (kGlbGridExponents * kGlbGridStride entries).
const unsigned short* GlbIndicesGrid();

// The indices of grid exponent t (0 to 5), null for any other t.
const unsigned short* GlbGridIndices(int t);

// Triangles of grid t: 4 for t = 0, 2 n^2 for n = 2^t; 0 for any other t.
int GlbGridTriangles(int t);

// Vertices of grid t: 5 for t = 0, (n + 1)^2 for n = 2^t; 0 for any other t.
int GlbGridVertices(int t);
