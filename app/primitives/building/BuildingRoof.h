// The pitched roof of a building, as operations on its point lists: the
// roof outline inset from the footprint (InitAngularTop), raised into mesh
// vertices (CreateTopVers), cleaned of close points and split into roof-top
// pieces where it touches itself (MinimizeRoof, DivideRoofIsland), and the
// sloping triangles that join it to the tops of the walls.
//
// Point lists of a building with n corners: the vertex list holds 2n
// vertices (x, y, z), the top ring then the base ring; the XZ footprint and
// the roof outline hold n points (x, z) in terrain coordinates. Distances
// and moves are ground metres through the engine's geodesy. The footprint
// is kept with TriPoly not negative (clockwise seen from above with x east
// and z north), so the right-hand normal of every wall points inside.
// Threads: the browser's thread only.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace BuildingRoof {

// Whether the closed outline of n vertices (x, y, z) crosses itself.
using tCrossTest = std::function<bool(int n, const double* vertices)>;

// Roof-top pieces of one drawing: rings of roof outline point numbers,
// ring 0 the whole outline, further rings split off it; a ring of fewer
// than 3 numbers is an empty piece.
struct tRoofPieces {
  std::vector<std::vector<int>> rings;
};

// One sloping triangle: three vertex numbers of the raised vertex list
// (corner j is the top of wall corner j, 2n + j raised outline point j).
using tSlope = std::array<int, 3>;

// Moves (x, z) a metres along x and b metres along z at height 0.
void GeoMove(double& x, double& z, double a, double b);
// The metre offsets along x and along z from point 1 to point 2.
void Offsets(double x1, double z1, double x2, double z2, double& dx, double& dz);

// The roof outline: the n footprint points inset by d (the bounding box's
// diagonal / 20, halved after each failed attempt, at most ten attempts),
// each at distance d from the two walls meeting at its corner. False, and
// the outline untouched, without a footprint or with fewer than three
// corners (there is no roof to pitch).
bool InitAngularTop(const double* xz, int n, const tCrossTest& crosses, std::vector<double>& outline);

// The 3n vertices of a pitched roof's mesh: the 2n corners, then every
// outline point at height top moved by the offset of corner 0 from
// footprint point 0 (how far the building moved since the roof was made).
void CreateTopVers(const double* vertices, int n, const double* xz, const double* outline, double top,
                   std::vector<double>& out);

// Merges outline points closer than 0.5 m to an earlier point (in place),
// makes ring 0 and splits it into pieces.
void MinimizeRoof(double* outline, int n, tRoofPieces& pieces);
// Splits ring k where it touches itself, and every ring split off it.
void DivideRoofIsland(int k, tRoofPieces& pieces);
// Drops the ring's points that lie on the line through their neighbours.
void MinimizeRooftopLines(const double* outline, std::vector<int>& ring);

// The sloping triangles of every wall top j to j+1: one when outline
// points j and j+1 coincide, else two split along the diagonal that the
// turn of (footprint point j+1, outline j+1, outline j) picks.
std::vector<tSlope> SlopeTriangles(const double* xz, const double* outline, int n);

}  // namespace BuildingRoof
