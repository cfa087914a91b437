// The engine interface's entries over a terrain database: its units and
// extent, tags, heights and height grids, the block grid, the terrain
// drawing switches, the database callbacks, the block disk cache and the
// headers of databases that are not loaded.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/mapdata/AbortCallback.h"
#include "wximpl/base/Win32Types.h"

// Data of the open database (the forwarders' codes: -23 nothing open, -24
// no terrain engine, -25 no render object).
int LomixMPTGetGeoCoords(_MPTGEOCOORD* geo);
// -1 without a loaded database; else type 3: the coordinate-system text,
// type 2: the builder's id ("PMID"); -1 for other types.
int LomixMPTGetTag(int type, void* tagType, int* length, char** data);
// The terrain height; with objectKinds, the height including the objects of
// those kinds (the objects manager's answer).
int LomixMPTGetHeight(_MPTVIEWPOINT* at, double* height, int mode, double resolution, double* out,
                      unsigned long objectKinds, int* kind, void** object);
int LomixMPTGetHeightsMap(_MPTHEIGHTMAP* map);
int LomixMPTReleaseHeightsMap(_MPTHEIGHTMAP* map);
// The cell of the block grid of level holding (x, y); outputs untouched
// without a loaded database. 0.
int LomixAlignToGrid(double x, double y, double* x0, double* y0, double* x1, double* y1, int level);
int LomixMPTGetType(_MPTVIEWPOINT* at, unsigned char* type);  // 0, nothing given

// Terrain drawing switches (each needs an initialised engine).
// A value <= 0 becomes 1; <= 94 draws the terrain translucent. 0.
int LomixSetTerrainOpacity(int percent);
int LomixSetUnderground(int on);
int LomixSetUndergroundSurface(float value);
int LomixMPTSetTerrainTextureMorph(int on);
int LomixMPTIsTerrainTextureMorphAvailable(int* available);
int TerrainOptimizationMode(int mode);
// The terrain engine and the labels fetch their data before the frame. 0.
int LomixMPTGetDataFromDisk(int on);

// Callbacks and settings handed to the database layer.
int LomixSetAbortCB(MPTAbortCallback callback);  // 0
int LomixMPTSetStaticImageCB(void (*callback)(void* colour, int x, int y, int level));
int LomixMPTSetNetGuid(GUID* guid);  // 0
int LomixMPTSetRenderState(int mode, int value);

// The block disk cache. Each returns 0.
int LomixDiskCacheOpen(const char* path, int size);
int LomixDiskCacheClose();
// Copies the cache's path (at least 1,024 bytes) when out is not null.
int LomixDiskCacheGetLocation(char* out);

// Headers of databases that are not loaded. The handle is the header.
// -1 for a refused name; else UnloadedMPTOpen's result.
int LomixUnloadedMPTOpen(const char* name, void** header);
// -25 for a null header; -32 for a type other than 2 and 3 or a null
// output; else *length and *data: type 3 the "GeoCoordSys" text, type 2 the
// "PMID" bytes (null and 0 when missing; the bytes are the caller's to free).
int LomixUnloadedMPTGetTag(void* header, int type, void* tagType, int* length, char** data);
// The units and corners from the header's "Header\GeoCoords" keys; -1 when
// one is missing.
int LomixUnloadedMPTGetGeoCoords(void* header, _MPTGEOCOORD* geo);
// Destroys the header (null is ignored); 0.
int LomixUnloadedMPTClose(void* header);

// Entries that give nothing on this platform; each returns 0.
int LomixBuildVRML(void* info, void* callback);
int LomixBuildMPT(char* name, int flags, _MPTPOLYGON* polygon, void* callback);
int LomixBuildMPTEstimate(int count, _MPTPOLYGON* polygons, int flags, int* estimate, void* callback);
