// Invariants of a polygon clip result, for tests and the fuzz target. Each
// check returns an empty text when it holds, else what is wrong.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolyLine3D.h"
#include "engine/core/geometry/Geometry2D.h"

namespace clipcheck {

// Shoelace area, positive for a counter-clockwise ring (y up).
double SignedArea(const dPoint2D* p, int n);
double SignedArea(const dPoint3D* p, int n);

// For a polygon whose point i carries code i (or no codes: every code 0):
// every piece is exactly sized; every point lies in the rectangle; every
// segment's code is an input code whose input segment holds it, or -(e + 1)
// with the segment on rectangle edge e; a piece with an input edge keeps the
// input's orientation.
// For a polygon that may cross itself, orientation is not checked.
std::string CheckPieces(const std::vector<dPoint2D>& polygon, bool indexCodes, const dRect2D& r,
                        const PolyLine2D* pieces, int count, bool simple = true);
std::string CheckPieces(const std::vector<dPoint3D>& polygon, bool indexCodes, const dRect2D& r,
                        const PolyLine3D* pieces, int count, bool simple = true);

// The area of polygon and rectangle in common, by cutting the polygon against
// the rectangle's four half-planes in turn (exact for any simple polygon).
double IntersectionArea(const std::vector<dPoint2D>& polygon, const dRect2D& r);

}  // namespace clipcheck
