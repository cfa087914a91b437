#include "engine/api/primitives/LomixPrimitiveBuildingMesh.h"

#include "engine/api/primitives/LomixPrimitiveBuilding.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/building/BuildingParser.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/world/LoadableMakers.h"

namespace {

// A built parser with one reference, or null with the error in *code. With
// checkPoints, fewer than six points or an odd count give the points error;
// without, the builder refuses them and the load fails as any other (40003).
CBuildingParser* Build(int n, double* points, LomixFaceMaterial** faces, int* code, bool checkPoints) {
  if (checkPoints && (n < 6 || n % 2 != 0)) {
    *code = LOMIX_ERR_BUILDING_VERTICES;
    return nullptr;
  }
  if (!AllFinite(points, 3LL * n)) {
    *code = LOMIX_OUT_OF_RANGE;
    return nullptr;
  }
  auto* parser = new CBuildingParser(LomixPrimitiveMeshTypes(), &CurrentParserServices);
  if (!parser->LoadBuildingMesh(n, points, faces)) {
    parser->Release();
    *code = LOMIX_ERR_MODEL_NOT_LOADED;
    return nullptr;
  }
  return parser;
}

}  // namespace

int LomixPrimitiveLoadBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces) {
  if (!handle) return LOMIX_OBJECT_IS_NULL;
  int code = 0;
  CBuildingParser* parser = Build(n, points, faces, &code, false);
  if (!parser) return code;
  *handle = parser;
  return 0;
}

int LomixPrimitiveAddBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces) {
  if (!handle) return LOMIX_OBJECT_IS_NULL;
  *handle = nullptr;
  int code = 0;
  CBuildingParser* parser = Build(n, points, faces, &code, true);
  if (!parser) return code;
  CPrimitive* mesh = nullptr;
  if (PrimObj* meshes = LomixPrimitiveBuildingMeshObjects()) {
    const int result = meshes->AddMesh(&mesh, parser);
    if (result != 0) {
      parser->Release();
      return result;
    }
    mesh->SetParam(1);
    // The mesh rebuilds from its parser (a reload, a texture that arrives),
    // so it keeps the parser alive; the entry's own reference goes.
    static_cast<CMesh*>(mesh)->HoldReader();
  }
  parser->Release();
  if (!mesh) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  *handle = mesh;
  return 0;
}
