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

// A built parser with one reference, or null with the error in *code.
CBuildingParser* Build(int n, double* points, LomixFaceMaterial** faces, int* code) {
  // Both entries refuse what the builder cannot build (fewer than three
  // sides, an outline without its pairs) with the points error, rather than
  // the load entry failing as if a texture were at fault.
  if (n < 6 || n % 2 != 0) {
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
  CBuildingParser* parser = Build(n, points, faces, &code);
  if (!parser) return code;
  *handle = parser;
  return 0;
}

int LomixPrimitiveAddBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces) {
  if (!handle) return LOMIX_OBJECT_IS_NULL;
  *handle = nullptr;
  int code = 0;
  CBuildingParser* parser = Build(n, points, faces, &code);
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
