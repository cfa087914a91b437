// The programming interface's entries for building meshes: textured meshes
// built from a building's outline, heights and face materials.
//
// Threads: the browser's thread only.
#pragma once

struct LomixFaceMaterial;

// Builds a building mesh parser from n points (n / 2 top points, then the
// bottom points under them) and n / 2 + 1 face materials (walls, then the
// roof): 0 with the parser in *handle (the caller's; not entered in the
// types registry), 20005 for a null handle, 20013 for a coordinate that is
// not finite, 40003 when the build fails (an odd n or one below 6, a textured
// roof with a scale of 0).
int LomixPrimitiveLoadBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces);

// The same build, made into a mesh of kind 5 by the building-mesh visual
// object of the installed objects manager (LomixPrimitiveSetBuildingObjects),
// filed there with its parameter 1 and placed at the bottom outline's
// centre: 0 with the mesh (a CMesh) in *handle, which is null on every
// failure. 20010 when no objects manager is installed; the mesh fill's
// error when the mesh cannot be filled. The mesh holds the only reference
// to its parser, which lives as long as the mesh.
int LomixPrimitiveAddBuildingMesh(void** handle, int n, double* points, LomixFaceMaterial** faces);
