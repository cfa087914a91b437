// Fuzz target of the terrain-textured building builder: the bytes become a
// building as the page hands it (faces with corner counts and texture
// offsets, vertices, corner lists, ground pairs), built over a flat terrain
// double; every result must be a known code, a mesh exactly with 0 and the
// warnings, and nothing read outside the arrays. Face texture coordinates
// are asked of the same corners.
//
// Byte 0: faces (1 to 8); byte 1: vertices (0 to 31); byte 2: ground pairs
// (0 to 31); byte 3: bit 0 the index count off by one, bit 1 flat walls.
// Then per face: corner count (0 to 7) and texture offset (a byte: 255 none,
// else the value as an offset in doubles); per vertex three bytes; per
// ground pair two bytes; then the corner list, a byte each. Coordinates are
// small grid values over the terrain's pixels (100 to 163), heights 0 to 7.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"

namespace {

int FlatTerrain(TerrainBuildingParams* out) {
  *out = TerrainBuildingParams{};
  out->depth = 20;
  out->metresPerPixel = 1;
  return 0;
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int Byte() { return at < size ? data[at++] : 0; }
};

bool Known(int code) {
  return code == 0 || code == LOMIX_WARN_BUILDING_TEXTURES || code == LOMIX_WARN_BUILDING_TEXTURE_DATA ||
         code == LOMIX_WARN_BUILDING_FACES_COLOURED || code == LOMIX_WARN_BUILDING_TOO_MANY_VERTICES ||
         code == LOMIX_OUT_OF_RANGE || code == LOMIX_ERR_MISSING_ARGUMENT || code == LOMIX_ERR_MESH_NOT_BUILT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  CTerrainBuildingParser::SetTerrainParamsSource(&FlatTerrain);
  CTerrainBuildingParser::SetTerrainTexturesEnabled([] { return 1; });
  Reader r{data, size};
  const int F = 1 + r.Byte() % 8, V = r.Byte() % 32, U = r.Byte() % 32, flags = r.Byte();
  // The arrays are exactly sized, so that ASan sees any read past them.
  std::vector<LomixFaceMaterial2> materials(static_cast<size_t>(F));
  int corners = 0;
  for (auto& m : materials) {
    m.red = m.green = m.blue = m.alpha = 0.5;
    m.corners = r.Byte() % 8;
    const int offset = r.Byte();
    m.texCoordOffset = offset == 255 ? -1 : offset % 70;
    corners += m.corners;
  }
  std::vector<double> vertices(3 * static_cast<size_t>(V));
  for (int i = 0; i < V; ++i) {
    vertices[3 * size_t(i)] = 100 + r.Byte() % 64;
    vertices[3 * size_t(i) + 1] = (flags & 2) ? 0 : r.Byte() % 8;
    vertices[3 * size_t(i) + 2] = 100 + r.Byte() % 64;
  }
  std::vector<double> uvs(2 * static_cast<size_t>(U));
  for (double& u : uvs) u = 100 + r.Byte() % 64;
  const int indexCount = corners + (flags & 1);
  std::vector<unsigned short> indices(static_cast<size_t>(indexCount));
  for (auto& i : indices) i = static_cast<unsigned short>(r.Byte() % 40);
  std::vector<LomixFaceMaterial2*> faces;
  for (auto& m : materials) faces.push_back(&m);
  double pivot[3] = {130, 0, 130};
  CTerrainBuildingParser parser;
  CPrimitive* mesh = nullptr;
  const int code = parser.LoadBuildingMesh2(&mesh, F, faces.data(), V, vertices.empty() ? nullptr : vertices.data(),
                                            indexCount, indices.empty() ? nullptr : indices.data(), U,
                                            uvs.empty() ? nullptr : uvs.data(), pivot);
  const bool built = code == 0 || (code >= 22000 && code <= 22199);
  if (!Known(code) || built != (mesh != nullptr)) {
    std::fprintf(stderr, "terrainbuilding: result %d with mesh %p\n", code, static_cast<void*>(mesh));
    std::abort();
  }
  delete mesh;
  // Texture coordinates of the first face's corners, when they name vertices.
  if (!materials.empty() && materials[0].corners >= 3 && indexCount >= materials[0].corners) {
    bool inside = true;
    for (int i = 0; i < materials[0].corners; ++i) inside = inside && indices[size_t(i)] < V;
    if (inside) {
      std::vector<double> uv(2 * size_t(materials[0].corners));
      const int rc = CTerrainBuildingParser::GetFaceUV(2, 1, 30, materials[0].corners, vertices.data(),
                                                       indices.data(), uv.data(), tParserServices{});
      if (rc != 0 && rc != LOMIX_ERR_MISSING_ARGUMENT) {
        std::fprintf(stderr, "terrainbuilding: face coordinates %d\n", rc);
        std::abort();
      }
    }
  }
  return 0;
}
