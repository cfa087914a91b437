// The ring-and-meridian mesh of an ellipsoid around its centre: its sizes
// from a vertex count and a style, and the vertices with a triangle list and
// a line list written into arrays of those sizes.
//
// From the count N: M = the integer square root of N / 2 (integer
// division), C = 2M meridians; the whole ellipsoid has n = M rings and
// n·C + 2 vertices (both poles), a half has n = (M + 1) / 2 rings and
// n·C + 1 vertices (its top pole), one more for a closed half (the centre of
// its flat cap). Vertices are (x east, y up, z north) in metres around the
// centre; indices are 16-bit, triangles wound as the prism of the solid
// meshing winds them ((B - A) x (C - A) points into the solid).
// Threads: any; no state.
#pragma once

// Which part of the ellipsoid is drawn.
enum SphereStyle : int {
  kSphereWhole = 0,        // closed at both poles
  kSphereDome = 1,         // the upper half, open at the bottom
  kSphereBowl = 2,         // the dome turned over, open at the top
  kSphereClosedDome = 3,   // the dome with a flat cap at the cut
  kSphereClosedBowl = 4,   // the closed dome turned over
};

struct tEllipsoidSizes {
  int meridians = 0;        // C
  int rings = 0;            // n
  int vertices = 0;         // P
  int triangleIndices = 0;  // three per triangle
  int lineIndices = 0;      // two per segment
};

// Any style but 0 is a half; 3 and 4 are closed, 2 and 4 turned over.
inline bool IsHalfStyle(int style) { return style != kSphereWhole; }
inline bool IsClosedHalfStyle(int style) { return style == kSphereClosedDome || style == kSphereClosedBowl; }
inline bool IsTurnedStyle(int style) { return style == kSphereBowl || style == kSphereClosedBowl; }

// The sizes a vertex count and a style give (all 0 for a count below 2).
tEllipsoidSizes EllipsoidSizes(int count, int style);
// Whether such a mesh can be handed to the engine: at least two meridians
// and every vertex number within 16 bits.
bool EllipsoidFits(const tEllipsoidSizes& sizes);

// Writes sizes.vertices vertices (3 doubles each), sizes.triangleIndices
// and sizes.lineIndices indices for half-axes radiusX (east), height / 2
// (up) and radiusZ (north). Nothing is written beyond those sizes; the
// answer is whether exactly those many were written (always, for sizes
// from EllipsoidSizes with the same style that fit).
bool BuildEllipsoidMesh(const tEllipsoidSizes& sizes, int style, double radiusX, double radiusZ, double height,
                        double* vertices, unsigned short* triangles, unsigned short* lines);
