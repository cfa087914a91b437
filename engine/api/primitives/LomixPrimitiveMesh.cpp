/*
 * Turns arrays computed by the caller into a mesh parser, and keeps the one types registry that
 * the mesh entries share. The registry should be installed first, because a parser is given
 * whatever pointer is stored at the moment it is made.
 */
#include "engine/api/primitives/LomixPrimitiveMesh.h"

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"
#include "engine/models/mesh/MeshTerrain.h"

namespace {

CLomixTypesManager* g_MeshTypes = nullptr;

}  // namespace

void LomixPrimitiveSetMeshTypes(CLomixTypesManager* registry) {
  g_MeshTypes = registry;
  // Terrain-textured meshes ask the terrain engine for block textures, and
  // load the images of their texture-image faces through the registry.
  CMeshTerrain::SetBlockIndexLookup(registry ? &MPTGetBlockIndex : nullptr);
  // Null is handed on here as well, so one call with null withdraws both the block lookup and the
  // texture types.
  CTerrainBuildingParser::SetTextureTypes(registry);
}

CLomixTypesManager* LomixPrimitiveMeshTypes() { return g_MeshTypes; }

int LomixPrimitiveLoadUserMesh(void** handle, int vertexCount, double* vertices, int indexCount,
                               unsigned short* indices, double* uvs, int materialCount, int* faceMaterials,
                               _LomixMaterial* materials) {
  if (!handle) return LOMIX_OBJECT_IS_NULL;
  // 3LL widens the product before it is formed: 800,000,000 vertices have 2,400,000,000
  // coordinates, more than a 32-bit int holds.
  if (vertexCount > 0 && !AllFinite(vertices, 3LL * vertexCount)) return LOMIX_OUT_OF_RANGE;
  auto* parser = new CUserParser(g_MeshTypes);
  if (!parser->LoadUserMesh(vertexCount, vertices, indexCount, indices, uvs, materialCount, faceMaterials,
                            materials)) {
    // This parser was never handed out, so its reference is dropped here; *handle keeps the value
    // it had before the call.
    parser->Release();
    return LOMIX_ERR_MODEL_NOT_LOADED;
  }
  *handle = parser;
  return 0;
}
