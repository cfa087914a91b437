// The one table of engine entry points through which the application's
// bridges reach the engine. It starts as the engine's own Lomix* functions;
// tests install a table of their own to record single calls or make them
// fail, and install null to go back to the engine's.
// Threads: the browser's thread only.
#pragma once

#include "engine/api/stubs/LomixStubs.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/mapdata/AbortCallback.h"

struct tLomixEntries {
  // Start and shut-down.
  int (*Initialize)(_LomixInit* init);
  int (*UnInit)();
  int (*ReSetInitParameters)(_LomixInit* init);
  int (*GetActiveGraphicLib)(int* id);
  int (*IsWorkingWithHW)(int* hardware, int* other);
  char* (*GetErrorString)(int code);
  // The terrain database and the project.
  int (*MPTOpen)(const char* name, int* engineTypes);
  int (*MPTSetEngineType)(int type);
  int (*MPTUnload)();
  int (*MPTSetTerrainTextureMorph)(int on);
  int (*ProjectOpen)(const char* path);
  int (*ProjectClose)();
  int (*MPTGetGeoCoords)(_MPTGEOCOORD* geo);
  int (*MPTGetHeight)(_MPTVIEWPOINT* at, double* height, int mode, double resolution, double* out,
                      unsigned long objectKinds, int* kind, void** object);
  int (*MPTGetType)(_MPTVIEWPOINT* at, unsigned char* type);
  int (*SetAbortCB)(MPTAbortCallback callback);
  // Parameters.
  int (*GetParam)(int id, double* value);
  int (*SetParam)(int id, double value);
  // Frames and views.
  int (*Render)(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix, double minNearClip);
  int (*ViewRender)();
  int (*SetCameraPosition)(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix);
  int (*World2Screen)(_Vec4D* in, _Vec4D* out);
  int (*ScreenToWorld)(int x, int y, _LomixVec* point, int* type, void** object, unsigned long flags);
  int (*LockZbuffer)();
  int (*UnLockZbuffer)();
  int (*GetZbufferValue)(int x, int y, double* value);
  int (*GetZbuffer)(_LomixInit* init, double* values);
  int (*GetRenderDC)(void** dc);
  int (*ReleaseRenderDC)(void* dc);
  int (*IsRenderVisible)(int* visible);
  int (*SetExposureTimeParams)(int count, int* thresholds, int flag);
  int (*ResetExposureTime)();
  int (*SetProgressCB)(tLomixProgressCallback callback);
  // Labels, primitives and models.
  int (*LabelAddText)(void** label, _LomixLabel* record, double* position, int alignV, int alignH, double scale,
                      LomixLabelFrame* frame);
  int (*LabelSetVisible)(void* label, int visible);
  int (*LabelRemove)(void* label);
  int (*PrimitiveSetUserData)(void* handle, void* data);
  int (*PrimitiveSetMinMaxVisibilityDistance)(void* handle, double minimum, double maximum);
  int (*D3DGetObjectParams)(void* object, unsigned long* flags);
  int (*D3DSetObjectParams)(void* object, unsigned long flags);
  // Geodesy.
  int (*GeoDist)(double* distance, const double* first, const double* second, void* handle);
  int (*GeoAim)(const double* first, const double* second, double* pitch, double* yaw, void* handle);
  int (*GeoMove)(double* x, double* y, double* z, double pitch, double* yaw, double roll, double a, double b,
                 double c, void* handle);
  int (*GeoCreateCoordSys)(void** handle, const char* group, const char* name, const char* datum, const char* unit,
                           const double* basePoint);
  int (*GeoReleaseCoordSys)(void* handle);
  int (*GeoLatLong2Metric)(double longitude, double height, double latitude, double* x, double* y, double* z,
                           void* handle);
};

// The engine's own functions.
const tLomixEntries& LomixEngineEntries();
// The table in use: the installed one, else the engine's.
const tLomixEntries& Lx();
// Installs a table (kept by pointer: the installer keeps it alive until it
// installs null, which restores the engine's).
void SetLomixEntries(const tLomixEntries* entries);
