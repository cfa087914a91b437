// A 3D shape on a globe drawn along the curve of the globe at its height: a
// straight chord between two vertices far apart passes under the sphere
// through them (25 degrees apart, some 150 km), so a shape 30 km above the
// ground would be drawn under it. Its edges and faces are cut into pieces
// whose chords sag below the arc by no more than a tolerance; each piece's
// points lie on the arc, at the height blended from the corners'.
//
// Points are in a frame centred on the globe's centre.
#pragma once

namespace curvedshape {

// How far a chord may sag below the curve, in metres.
constexpr double kSagTolerance = 20.0;
// At most so many pieces to an edge (a quarter of the globe then sags by
// about 48 m): the pieces of a face grow with the square.
constexpr int kMostPieces = 128;

// The pieces the arc between a and b needs so that no piece's chord sags
// more than tolerance below it: 1 when the chord itself does not.
int ArcPieces(const double a[3], const double b[3], double tolerance);

// The point at integer weights m0, m1, m2 (summing to k) of corners c0, c1,
// c2: the direction of the weighted chord point at the weighted radius of
// the corners. The sum runs in the order given: callers that want the same
// point from two faces sharing an edge pass the corners in one order.
void ArcBlend(const double* c0, int m0, const double* c1, int m1, const double* c2, int m2, int k, double out[3]);

}  // namespace curvedshape
