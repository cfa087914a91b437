// The texture files of a building's faces: resolving a name a record gives
// while the project loads, and copying the files to the folder a saved
// project keeps its resources in.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/primitives/building/Face.h"
#include "wximpl/string/String.h"

// Resolves a texture path in place: an empty path or a web address is left
// alone (1); a name relative to the project is looked up under the project's
// folder (ShapeTextureLookupName); a file found so or beside the project
// takes the located name, made absolute (1); a missing one stays as written
// (0). Throws the record error "Abort" when the controller gives up.
int ResolveBuildingTexture(CString& path);

// Copies every distinct texture file of the textured faces (roof first)
// that exists as named to folder + its file name, overwriting. Only regular
// files are copied. A failed copy is reported unless the destination exists
// and is read-only. Nothing happens for an empty folder.
void CopyBuildingTextures(const std::vector<CFace>& faces, const CString& folder);
