// The engine interface's entries for extruded buildings. They reach the
// process's objects manager, which the world's owner installs
// (SetLomixPrimitiveObjects) when it makes the engine's managers.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/visual/UvisObj.h"

class CLomixObjectsManager;
class PrimObj;

// The objects manager the primitive entries use (null: none; the entries
// then make nothing).
void SetLomixPrimitiveObjects(CLomixObjectsManager* objects);
CLomixObjectsManager* GetLomixPrimitiveObjects();
// The installed objects manager's primitive manager of a visual type (5, 6,
// 7 or 9), made on first use; null without an objects manager.
PrimObj* LomixPrimitiveVisual(tVisualType type);

// A building of n points (x, y, z; the first n / 2 the roof outline, the
// rest the base corners under them) with every wall, filed in the global
// tile of the buildings drawn in 3D; its parameter flags 1 (height queries
// and the black-and-white display). 0 and the building in *handle;
// LOMIX_ERR_BUILDING_VERTICES for n below 6 or odd; LOMIX_COULD_NOT_ADD_PRIMITIVE
// when no building was made. *handle is null on every failure. The caller's
// points end as given.
int LomixPrimitiveAddBuilding(void** handle, int n, double* points);

// A building from n points and indexed outlines (an int and two int arrays
// whose meaning is open): LOMIX_ERR_BUILDING_VERTICES for n below 6 or odd,
// else the layer's indexed filing, which makes nothing on this platform, and
// LOMIX_COULD_NOT_ADD_PRIMITIVE. *handle is set to null before the building is
// made, so a value it already held is never reported as a new building.
int LomixPrimitiveAddIndexedBuilding(void** handle, int n, double* points, int count, int* first, int* second);
