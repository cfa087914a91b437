// The programming interface's entries for terrain-textured buildings.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class CLomixObjectsManager;

// The objects manager that receives the buildings' meshes (the world's,
// installed at start; null: meshes are made but not entered). Also connects
// the terrain-textured building builder to the terrain engine's parameters.
void LomixPrimitiveSetBuildingObjects(CLomixObjectsManager* objects);

class PrimObj;

// The installed objects manager's building-mesh visual object (type 9),
// made on demand; null when no objects manager is installed.
PrimObj* LomixPrimitiveBuildingMeshObjects();

// Builds a building's mesh from its faces: 0 or a warning (22000 to 22199)
// with the primitive in *handle and entered in the building-mesh visual
// object, or an error code (40055 bad input, 40056 nothing could be built,
// 20013 the building lies off the terrain's pixel grid) with *handle null.
int LomixPrimitiveAddBuildingMesh2(void** handle, int F, LomixFaceMaterial2** faces, int V, double* vertices,
                                   int indexCount, unsigned short* indices, int U, double* uvs, double* pivot);

// Texture coordinates of one face (count corners vertices[indices[i]]) for
// a texture of su by sv repeats laid at angle degrees: 0, 40055 or 40056.
int LomixPrimitiveGetMeshFaceUV(double su, double sv, double angle, int count, double* vertices,
                                unsigned short* indices, double* uv);
