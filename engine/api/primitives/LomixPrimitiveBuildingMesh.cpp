#include "engine/api/primitives/LomixPrimitiveBuildingMesh.h"

#include "engine/models/building/BuildingParser.h"
#include "engine/models/mesh/Mesh.h"

namespace {

constexpr int kBuildingNullHandle = 20005;

// A built parser with one reference, or null with the error in *code.
CBuildingParser* Build(int n, double* points, LomixFaceMaterial** faces, int* code) {
  if (n < 6 || n % 2 != 0) {
    *code = kBuildingPointsError;
    return nullptr;
  }
  auto* parser = new CBuildingParser();
  if (!parser->LoadBuildingMesh(n, points, faces)) {
    parser->Release();
    *code = kModelLoadError;
    return nullptr;
  }
  return parser;
}

}  // namespace

int LomixPrimitiveLoadBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces) {
  if (!handle) return kBuildingNullHandle;
  int code = 0;
  CBuildingParser* parser = Build(n, points, faces, &code);
  if (!parser) return code;
  *handle = parser;
  return 0;
}

int LomixPrimitiveAddBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces) {
  if (!handle) return kBuildingNullHandle;
  int code = 0;
  CBuildingParser* parser = Build(n, points, faces, &code);
  if (!parser) return code;
  CMesh* mesh = parser->CreateNewMesh();
  // The mesh keeps its parser alive for its rebuilds; the entry's own
  // reference goes.
  mesh->HoldReader();
  parser->Release();
  const int result = mesh->InitMesh();
  if (result != 0) {
    delete mesh;
    return result;
  }
  *handle = mesh;
  return 0;
}
