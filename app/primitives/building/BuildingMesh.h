// The face mesh of a building drawn in building style 1: four-cornered
// walls, a flat roof polygon or a pitched roof's slope triangles and
// roof-top pieces, one engine material per distinct look, and the texture
// coordinates of textured and terrain-textured faces.
//
// The mesh is built from a tBuildingMeshSource, a view of the building's
// own lists; BuildMesh is the assembly, the other operations its steps.
// Texture coordinates are pairs of doubles; a material's first coordinate
// counts doubles (two per pair). The walls take pairs 0 to 4n-1 (wall c at
// 4c), the roof's pairs follow from pair 4n.
// Threads: the browser's thread only.
#pragma once

#include <deque>
#include <vector>

#include "app/primitives/building/BuildingRoof.h"
#include "app/primitives/building/Face.h"
#include "engine/core/lomix/Lomix.h"

namespace BuildingMesh {

// The engine's mesh reader skips meshes beyond these sizes (with a warning
// that counts as success), so a mesh larger than that is never handed over.
constexpr int kMaxFaces = kLomixMeshMaxFaces;
constexpr int kMaxVertices = kLomixMeshMaxVertices;
constexpr int kMaxPairs = kLomixMeshMaxPairs;

struct tBuildingMeshSource {
  int n = 0;                         // corners, at least 3
  const double* vertices = nullptr;  // 2n (x, y, z): top ring, then base ring
  CFace* faces = nullptr;            // n + 1: the roof, then wall c at c + 1; scales of 0 become 1
  const double* xz = nullptr;        // n (x, z): the XZ footprint
  const int* marks = nullptr;        // n terrain-texture marks, -1 for none; null: none
  int terrainTextureCount = 0;
  bool pitched = false;       // a pitched roof with an outline of n points
  double* outline = nullptr;  // n (x, z): the roof outline; close points are merged in place
  double top = 0;             // height of the roof outline: building height + rooftop height
  double buildingHeight = 0;
  double resolution = 0;
  double roofRotation = 0;
};

// The slope triangles and roof-top pieces of one drawing (empty for a flat
// roof).
struct tRoofParts {
  std::vector<BuildingRoof::tSlope> slopes;
  BuildingRoof::tRoofPieces pieces;
};

struct tBuildingMesh {
  std::deque<LomixFaceMaterial2> materials;  // stable addresses for the face pointers
  std::vector<LomixFaceMaterial2*> faces;    // one per face of the index list, in its order
  std::vector<double> vertices;              // (x, y, z)
  std::vector<unsigned short> indices;
  std::vector<double> pairs;  // texture coordinates
  int PairCount() const { return int(pairs.size() / 2); }
  int VertexCount() const { return int(vertices.size() / 3); }
};

// Room of each list for n corners.
int IndexRoom(int n, bool pitched);
int PairRoom(int n, bool pitched, int roofFillType);
int FaceRoom(int n, bool pitched, int pieces);
// The vertex count of the mesh.
inline int VertexCount(int n, bool pitched) { return (pitched ? 3 : 2) * n; }

// Fills a material from face f (0 the roof); a scale of 0 in the face
// becomes 1.
void InitMaterial(const tBuildingMeshSource& src, LomixFaceMaterial2& material, int f);
// The index list: walls (base c, base c+1, top c+1, top c), then the roof
// polygon or the slope triangles and pieces of at least 3 points.
void BuildIndices(const tBuildingMeshSource& src, const tRoofParts& roof, std::vector<unsigned short>& indices);
// The texture coordinates of the walls' terrain strips and of the roof.
void BuildSidesXZVertices(const tBuildingMeshSource& src, const tRoofParts& roof, std::vector<double>& pairs);
// The coordinates of textured face f (the roof only when flat).
void BuildUV(const tBuildingMeshSource& src, std::vector<double>& pairs, int f);
// Wall w (0 to n-1) shows the start of wall s's terrain strip at its scale.
void NormalizeXZ(const tBuildingMeshSource& src, int s, int w, std::vector<double>& pairs);

// The whole mesh: false when the corners are too few or too many for
// 16-bit indices.
bool BuildMesh(const tBuildingMeshSource& src, tBuildingMesh& mesh);
// Whether the engine's mesh reader takes the mesh.
inline bool WithinEngineLimits(const tBuildingMesh& mesh) {
  return int(mesh.faces.size()) <= kMaxFaces && mesh.VertexCount() <= kMaxVertices && mesh.PairCount() <= kMaxPairs;
}

}  // namespace BuildingMesh
