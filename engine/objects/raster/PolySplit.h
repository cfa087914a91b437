// Cutting a polygon in two along a vertical or horizontal line, in block
// pixel coordinates.
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include "engine/core/geometry/PolyLine2D.h"

// When the vertical line at x crosses exactly two edges (strictly: an edge
// that only touches the line at a corner does not count), makes the two
// pieces on either side as new exactly sized polygons (the caller deletes
// them) and returns 2; otherwise 0 with nothing made. Each piece starts with
// one cut point (carrying the code of the edge it cuts) and ends with the
// other (code -1).
int DrawClippedPolyX(const PolyLine2D* polygon, double x, PolyLine2D** first, PolyLine2D** second);
// The same for the horizontal line at y.
int DrawClippedPolyY(const PolyLine2D* polygon, double y, PolyLine2D** first, PolyLine2D** second);
// Fills out (storage allocated by the caller) with p (the code of source
// point from), the source points after from up to and including to (modulo
// the source's count, with their codes), and q (code -1). 0 when out has no
// room for them.
int BuildOutPoly(const PolyLine2D* source, int from, int to, dPoint2D p, dPoint2D q, PolyLine2D* out);
