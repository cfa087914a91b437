// The programming interface's entries for meshes the caller computes itself.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/models/mesh/MeshParser.h"

class CLomixTypesManager;

// The registry through which user meshes, building meshes and the texture-
// image faces of terrain-textured buildings load the images their materials
// name (the world's, installed at start; null: named textures are not
// loaded); also connects terrain-textured meshes to the terrain engine's
// block textures.
void LomixPrimitiveSetMeshTypes(CLomixTypesManager* registry);
// The registry installed above (may be null).
CLomixTypesManager* LomixPrimitiveMeshTypes();

// Makes a user mesh from the caller's arrays (vertices and texture
// coordinates per vertex, three indices per triangle, one material per
// triangle): 0 with the parser in *handle (the caller's; not entered in the
// types registry), 20005 for a null handle, 20013 when a vertex coordinate
// is not finite, or 40003 when the arrays break the mesh's invariants (an
// index past the vertex count, a material past the list, an index count that
// is no multiple of 3).
int LomixPrimitiveLoadUserMesh(void** handle, int vertexCount, double* vertices, int indexCount,
                               unsigned short* indices, double* uvs, int materialCount, int* faceMaterials,
                               _LomixMaterial* materials);
