/*
 * Loads model files into reader types, makes meshes from those types and drops references to them.
 * Loading and release use the same installed registry, while a new mesh is filed in the meshes'
 * visual object.
 */
#include "engine/api/primitives/LomixPrimitiveModelMesh.h"

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/mesh/LoadMeshBuilder.h"
#include "engine/objects/primitive/PrimObj.h"

int LomixPrimitiveLoadMesh(void** type, const char* folder, const char* name) {
  CMeshParser* parser = LoadMeshBuilder(LomixPrimitiveMeshTypes(), folder, name);
  if (type) *type = parser;
  return parser ? 0 : LOMIX_ERR_MODEL_NOT_LOADED;
}

int LomixPrimitiveAddMesh(void** handle, void* type) {
  if (handle) *handle = nullptr;
  // Two filters apply: the handle must name a live loadable, and that loadable must be a mesh
  // parser. A loadable of another class therefore gets the same code as a null handle.
  auto* parser = dynamic_cast<CMeshParser*>(LomixLoadableFromHandle(type));
  if (!parser) return LOMIX_OBJECT_IS_NULL;
  PrimObj* meshes = LomixPrimitiveVisual(kVisualMeshes);
  if (!meshes) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  CPrimitive* mesh = nullptr;
  const int result = meshes->AddMesh(&mesh, parser);
  if (result != 0) return result;
  // A zero result alone is not taken as proof: 0 is answered only when a mesh really came back.
  if (!mesh) return LOMIX_COULD_NOT_ADD_PRIMITIVE;
  if (handle) *handle = mesh;
  return 0;
}

int LomixPrimitiveDestroyMesh(void* type) {
  // Only a live mesh type is released; anything else is left alone.
  CLomixLoadable* loadable = dynamic_cast<CMeshParser*>(LomixLoadableFromHandle(type));
  // Null, stale and non-mesh handles answer 0 too, so the result does not tell whether a reference
  // was dropped.
  if (!loadable) return 0;
  if (CLomixTypesManager* registry = LomixPrimitiveMeshTypes()) registry->Release(loadable);
  else loadable->Release();
  return 0;
}
