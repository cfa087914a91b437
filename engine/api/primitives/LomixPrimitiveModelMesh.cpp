#include "engine/api/primitives/LomixPrimitiveModelMesh.h"

#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/LoadMeshBuilder.h"
#include "engine/objects/primitive/PrimObj.h"

int LomixPrimitiveLoadMesh(void** type, const char* folder, const char* name) {
  CMeshParser* parser = LoadMeshBuilder(LomixPrimitiveMeshTypes(), folder, name);
  if (type) *type = parser;
  return parser ? 0 : LOMIX_ERR_MODEL_NOT_LOADED;
}

int LomixPrimitiveAddMesh(void** handle, void* type) {
  if (handle) *handle = nullptr;
  if (!type) return LOMIX_OBJECT_IS_NULL;
  PrimObj* meshes = LomixPrimitiveVisual(kVisualMeshes);
  if (!meshes) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  CPrimitive* mesh = nullptr;
  const int result = meshes->AddMesh(&mesh, static_cast<CMeshParser*>(type));
  if (result != 0) return result;
  if (!mesh) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  if (handle) *handle = mesh;
  return 0;
}

int LomixPrimitiveDestroyMesh(void* type) {
  if (!type) return 0;
  auto* loadable = static_cast<CLomixLoadable*>(static_cast<CMeshParser*>(type));
  if (CLomixTypesManager* registry = LomixPrimitiveMeshTypes()) registry->Release(loadable);
  else loadable->Release();
  return 0;
}
