// PrimObj::AddMesh: the primitive manager's adder of model meshes. It lives
// with the meshes because the readers it asks for a mesh are of this layer.
#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/objects/primitive/PrimObj.h"

int PrimObj::AddMesh(CPrimitive** out, CMeshParser* parser) {
  if (!out) return kModelLoadError;
  *out = nullptr;
  if (!parser) return kModelLoadError;
  CMesh* mesh = parser->CreateNewMesh();
  *out = mesh;
  const int result = mesh ? mesh->InitMesh() : kModelLoadError;
  if (result != 0) {
    delete mesh;
    *out = nullptr;
    return result;
  }
  AddPrimitive(mesh, 1);
  const double* at = parser->m_dPosition;
  mesh->SetPosition(at[0], at[1], at[2]);
  return 0;
}
