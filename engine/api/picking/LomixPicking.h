// What lies under a pixel of the view: the world point where the pixel's
// view ray meets the terrain (or a far point along the view when it meets
// only sky), and the nearest engine object along the ray, drawn in 3D (the
// objects manager's test) or draped on the terrain (the extra-data
// manager's test), with its kind. The answers are those of the last
// rendered frame.
//
// Kinds (the type's mask on entry, the kind hit on return): 0x1 3D objects
// and model meshes (1, or 256 for a model mesh), 0x2 labels (2), 0x4
// primitives (4), 0x10 buildings (16); 32 the sky; 0 nothing.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

// Bit of the type's mask asking for the hit point on the object; it is
// taken off the caller's value on entry and set on the kind of a 3D hit.
constexpr int kPickPointOnObject = 0x40000000;
// The kind answered when the ray meets no terrain.
constexpr int kPickSky = 32;
// Flags: 0x1 goes to the objects manager's tests; 0x4 skips the draped test.
constexpr unsigned long kPickSkipDraped = 0x4;
// Distance along the view of the point answered for the sky.
constexpr double kPickSkyDistance = 63781370.0;

// 0, or -32 for a pixel outside the view (no output changed), 20007 without
// a graphics manager, or the failure of the graphics manager (engine type 1)
// or of an object manager (outputs written before stay). While the view
// waits for a resize: 0 with a zero point and no object.
//
// point: (x, height, y), on a globe (longitude, height, latitude), with
// a longitude below -180 brought back by 360; for the sky, the view direction in world
// metres times kPickSkyDistance. type (may be null: no object kinds are
// looked for and only the draped test may set the object, type unwritten):
// 0 or 32 on entry answers the terrain only. object: may be null when type
// is null or asks for the terrain only.
int LomixScreenToWorld(int x, int y, _LomixVec* point, int* type, void** object, unsigned long flags);
// LomixScreenToWorld with a point of its own and flags 0.
int LomixGetObjectAtScreenCoord(int x, int y, int* type, void** object);
// LomixScreenToWorld with flags 0, looking for 3D objects only (mask 1) when
// object is given, else for the terrain only.
int LomixScreenTo3DFirst(int x, int y, _LomixVec* point, void** object);
// The graphics manager's next 3D object under the pixel of the last
// LomixScreenTo3DFirst: none on this platform, 0 and nothing written. 20007
// without a graphics manager.
int LomixScreenTo3DNext(void** object);
