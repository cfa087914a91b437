/*
 * Connects the builder of terrain-textured buildings to the objects manager and the terrain
 * engine. Installing a manager also installs TerrainParams as the builder's source of grid values,
 * and a null manager takes both away. Adding a mesh runs a parser for the length of the call and
 * files the result when a manager is there; the texture coordinate entry uses the parser's static
 * method and files nothing.
 */
#include "engine/api/primitives/LomixPrimitiveBuilding.h"

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/building/terrain/TerrainBuildingParser.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/world/LoadableMakers.h"

namespace {

CLomixObjectsManager* g_BuildingObjects = nullptr;

// The terrain engine's extra-data conversion, depth and metres per pixel.
int TerrainParams(TerrainBuildingParams* out) {
  CMPTEngine* engine = MPTTerrainEngine();
  if (!engine) return -24;
  // Filled by the conversion call but not copied to out.
  double zoffsetScale[2] = {1, 0};
  const int rc = MPTGetExtraDataParams(&out->basex, &out->flipx, &out->basey, &out->flipy, &zoffsetScale[0],
                                       &zoffsetScale[1], &out->levelShift);
  if (rc != 0) return rc;
  _MPTPARAMSTRUCT params{};
  engine->GetParam(&params);
  out->depth = int(params.param[kMptParamMaxDepth]);
  out->metresPerPixel = params.param[kMptParamMetersPerPixel];
  return 0;
}

}  // namespace

void LomixPrimitiveSetBuildingObjects(CLomixObjectsManager* objects) {
  g_BuildingObjects = objects;
  CTerrainBuildingParser::SetTerrainParamsSource(objects ? &TerrainParams : nullptr);
}

PrimObj* LomixPrimitiveBuildingMeshObjects() {
  // The cast is unchecked: it relies on the manager keeping a PrimObj under kVisualBuildingMeshes.
  return g_BuildingObjects ? static_cast<PrimObj*>(g_BuildingObjects->GetObject(kVisualBuildingMeshes, 1)) : nullptr;
}

int LomixPrimitiveAddBuildingMesh2(void** handle, int F, LomixFaceMaterial2** faces, int V, double* vertices,
                                   int indexCount, unsigned short* indices, int U, double* uvs, double* pivot) {
  if (!handle) return LOMIX_ERR_MISSING_ARGUMENT;
  *handle = nullptr;
  auto* parser = new CTerrainBuildingParser(&CurrentParserServices);
  CPrimitive* mesh = nullptr;
  const int result = parser->LoadBuildingMesh2(&mesh, F, faces, V, vertices, indexCount, indices, U, uvs, pivot);
  // The entry's reference goes before the result is looked at, so the error return below has
  // nothing left to release.
  parser->Release();
  // A warning still comes with a mesh: 22000 goes on and is returned at the end, while 21999 or
  // 22200 leaves here with *handle still null.
  if (result != 0 && (result < 22000 || result > 22199)) return result;
  if (PrimObj* meshes = LomixPrimitiveBuildingMeshObjects()) {
    meshes->AddPrimitive(mesh, 1);
    mesh->SetParam(1);
  }
  // Set on both paths, so a mesh that was not filed carries the kind too.
  mesh->m_nKind = kPrimBuildingMesh;
  *handle = mesh;
  return result;
}

int LomixPrimitiveGetMeshFaceUV(double su, double sv, double angle, int count, double* vertices,
                                unsigned short* indices, double* uv) {
  if (count == 0 || !vertices || !indices || !uv) return LOMIX_ERR_MISSING_ARGUMENT;
  return CTerrainBuildingParser::GetFaceUV(su, sv, angle, count, vertices, indices, uv, CurrentParserServices());
}
