// The model family of the engine interface: loads 3D model types, places
// them as objects and drives those objects (position, orientation, scale,
// visibility, shadows, level of detail, exposure time, boxes), and registers
// the loading-completed callback, the texture-loading callback and the model
// converter with the graphics manager.
//
// Every call takes one of two routes. The model route hands the work to the
// graphics manager's own model objects; it runs only with model support
// (g_bUseGMXFile) and for a model file (IsXFile) or a model or light object.
// Everything else takes the mesh route: a model is loaded as a mesh type and
// placed as a mesh primitive through the primitive entries, and the object
// calls go to the primitive. This platform's graphics manager makes no model
// objects, so with model support a model load gives 20002 and an add 40030.
//
// Codes: 20002 no model loaded, 20004 a null object (or output), 20005 a
// null type, 20032 no exposure time, 40030 no model object made, 40068 the
// object may not be unloaded.
//
// Threads: the browser's thread only; the loading-completed callback is
// called on it too, by the world manager's frame, for every download that
// ends, failed ones included.
#pragma once

#include "engine/api/models/LomixLights.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/base/Win32Types.h"

// 1 when the file name is a model for the model route: the text after its
// last '.' (the whole name without one) starts with 'x' or 'X' or is "dae"
// in any case; a name whose last '.' is its first character is none. Null: 0.
int IsXFile(const char* name);

// ---- Types (a null type gives 20005) ----

// Loads a model type into *type. A video file or stream address
// (IsVideoName) loads as a video type whatever the route (40210 for a local
// video file that is missing). Model route (support on and a model file):
// the types registry makes kind 2 or 3 as asked, any other kind as 1; none
// made gives the graphics manager's last model error, else 20002. Mesh
// route: LomixPrimitiveLoadMesh (0 or 40003).
int LomixD3DLoad(void** type, const char* folder, const char* name, int kind, int flag);
// Releases the caller's reference of the type; 0.
int LomixD3DUnload(void* type);
// Places the type as a new object in *object. A video type becomes a video
// object (CVideoObject: its camera line and projector, a primitive drawn in
// 3D). Model route: 40030 here (the graphics manager makes no model object).
// Mesh route: LomixPrimitiveAddMesh, the new object's parameters cleared;
// its result.
int LomixD3DAdd(void** object, void* type);
// Model types only (mesh route: nothing, 0).
int LomixD3DGetBoxSize(void* type, _LomixVec* size);
int LomixD3DScaleType(void* type, double x, double y, double z);
int LomixD3DSetQualityType(void* type, int quality);
// Either type null: 20005.
int LomixD3DAddToType(void* type, void* other);

// ---- Objects (a null object gives 20004 unless said otherwise) ----
// Angles in degrees. The model route runs the model object's operation and
// returns its non-zero result; the mesh route runs the primitive's and
// returns 0, asking for a whole-terrain refresh when the primitive is
// painted into the terrain.

int LomixD3DSetOrientation(void* object, double pitch, double yaw, double roll);
int LomixD3DRotate(void* object, double pitch, double yaw, double roll);
// Mesh route: SetOrientation(pitch, 360 - yaw, 360 - roll), in radians.
int LomixD3DRotateAngle(void* object, double pitch, double yaw, double roll);
int LomixD3DScale(void* object, double x, double y, double z);
int LomixD3DSetVisible(void* object, int visible);
int LomixD3DRotateMat(void* object, _MPTMATRIX* matrix);
int LomixD3DGetScreenBox(void* object, _RECT* box, int flag);
// Both outputs required (else 20004). Mesh route: the primitive's box
// without its rotation.
int LomixD3DGetWorldBox(void* object, _LomixVec* minimum, _LomixVec* maximum);
// Models only: a zero answer gives 20032.
int LomixD3DGetExposureTime(void* object, double* seconds);
int LomixD3DResetExposureTime(void* object);
int LomixD3DSetAnimationRate(void* object, double rate);
int LomixD3DPMSetLODTable(void* object, int count, double* table);
// A null object: 20005.
int LomixD3DDetachChild(void* object);
// Either null: 20005; else 0 (no object attaches another here).
int LomixD3DAttachChild(void* parent, void* child);
// Does nothing; 0.
int LomixD3DSetTextureLODLevel(void* object, int level);

// The object's own operation whatever its route; its result.
int LomixD3DSetObjectParams(void* object, unsigned long flags);
// Both required (else 20004).
int LomixD3DGetObjectParams(void* object, unsigned long* flags);
// Both required (else 20004): the type the object shows.
int LomixD3DGetObject(void* object, void** type);
int LomixD3DSetProgressiveMesh(void* object, double a, double b, int c);
int LomixD3DSetBestFitSize(void* object, double size);
int LomixD3DGetCurrentBFSize(void* object, double* size);
int LomixD3DHighlight(void* object, int on);
int LomixD3DSetLighting(void* object, int on);
// Whether the object shows a video (IsInstVideo) or a point cloud
// (IsInstCpt): 1 when the type it shows plays one, else 0; 0 for a null
// object, a model object and an object that shows no type.
int IsInstVideo(void* object);
int IsInstCpt(void* object);

// Shadows of models and primitives (whatever the model support); other
// objects: 0. Adding first makes the shadow manager (visual type 14).
int LomixD3DAddShadow(void* object);
int LomixD3DRemoveShadow(void* object);
int LomixD3DShowShadow(void* object, int show);

// A null object: 20004. With model support a model is removed by the
// graphics manager and a light through LomixD3DRemoveLight (0 either way).
// Otherwise the primitive leaves the world (a painted one asks for a
// whole-terrain refresh): the objects manager's result (40068 when kept).
int LomixD3DRemove(void* object);

// ---- Callbacks and the model converter ----

// Told when a queued model or image download ends: the waiting type, 0, 0,
// the result (0 for success, else the download's error code) and
// "folder/file" (the file alone without a folder).
typedef void (*tLomixLoadingCompleted)(void* type, int, int, int result, char* name);
typedef void (*tLomixTextureLoading)(char*, char*);
class IBVMemoryStream;
// Converts a model file (name, flag) into a memory stream the model reader
// reads.
typedef IBVMemoryStream* (*tLomixModelConvertor)(char* name, int flag);

// Each is kept in the graphics manager until replaced; without one (the
// engine not started) the call is refused with 20007 and nothing is kept.
// Stores the callback (null: none); 0.
int LomixSetLoadingCompletedCallBack(tLomixLoadingCompleted callback);
// Stores the callback, which nothing calls; 0.
int LomixSetTextureLoadingCallBack(tLomixTextureLoading callback);
// For the extension "dae" exactly: the converter is kept; 0. Any other: -1,
// nothing changed.
int LomixRegisterModelConvertor(const char* extension, tLomixModelConvertor convertor);
// The graphics manager's converter for "dae" (null: none, or no manager).
tLomixModelConvertor LomixModelConvertor();

// For tests: forgets the graphics manager's callbacks and converter.
void ResetLomixModels();
