// Widening of polygons and polylines by a half width, in block pixel
// coordinates.
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include "engine/core/geometry/PolyLine2D.h"

// Stores in slot i of offsets the vector that moves vertex i of the polygon
// (n points, turning in direction winding, as TriPoly reports it) outward by
// h: to where its two edges meet once each is shifted by h to the (-y, x)
// side of its walking direction (a miter join); exactly h along the normal at
// a vertex where the outline runs straight on, and (0, 0) at a spike, where
// the outline doubles back on itself. Nothing is stored when slot i is not
// in offsets' capacity or i is not a vertex.
void EnlargePolygonPoint(int i, double h, int winding, const PolyLine2D* polygon, int n, PolyLine2D* offsets);
// The normal of the segment from point i to point j scaled to h, into *ox and
// *oy; (0, 0) for a segment of no length.
void EnlargePolylineEdge(int i, int j, double h, const PolyLine2D* polyline, double* ox, double* oy);
