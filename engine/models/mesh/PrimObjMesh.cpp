// PrimObj's adder of model meshes: it lives with the meshes and their
// readers, which build on the primitive library.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/objects/primitive/PrimObj.h"

int PrimObj::AddMesh(CPrimitive** out, CMeshParser* parser) {
  if (out) *out = nullptr;
  if (!parser) return LOMIX_OBJECT_IS_NULL;
  CMesh* mesh = parser->CreateNewMesh();
  if (!mesh) return LOMIX_ERR_MESH_NOT_BUILT;
  if (out) *out = mesh;
  const int rc = mesh->InitMesh();
  if (rc != 0) {
    delete mesh;
    if (out) *out = nullptr;
    return rc;
  }
  AddPrimitive(mesh, 1);
  mesh->SetPosition(parser->m_dPosition[0], parser->m_dPosition[1], parser->m_dPosition[2]);
  return 0;
}
