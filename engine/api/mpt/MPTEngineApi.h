// The engine's terrain functions: thin functions that forward to the terrain
// engine kept in g_pMPTEngine and return its result, -24 when there is no
// terrain engine (none, or the stand-in of the tools without GL). All run on
// the browser's thread.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/render/terrain/engine/BlockInsidePolygon.h"

struct _ExtraDataCBStruct;
struct tJPEGCacheBlock;

class CMPTEngine;

// g_pMPTEngine as the terrain engine, or null.
CMPTEngine* MPTTerrainEngine();

// The frame: the engine's Render, and the drawing of its model.
int MPTRender(_MPTVIEWPOINT* viewpoint, _MPTWORKSURFACE* surface);
int MPTDrawPrimitive();
int MPTSetFrontBackClip(double nearDistance, double farDistance);
int MPTGetFrontBackClip(double* nearDistance, double* farDistance);
// x offset, x scale, y offset, y scale of engine pixels per database unit,
// metres per height unit, the height offset, and the sub-level shift.
int MPTGetExtraDataParams(double* a, double* b, double* c, double* d, double* e, double* f, int* levels);
// The terrain height under the point's x and third coordinate (longitude and
// latitude on a globe) at a level of detail; 0, or non-zero when no height is
// available.
int MPTGetHeight(_MPTVIEWPOINT* point, double* height, int level, double spacing, double* cellSize);
// The per-block height scale and offset: 1.0 and 0.0 for every block; -25
// without a database render object.
int MPTGetBlockScaleAndOffsetAsDouble(int block, double* scale, double* offset);
// The texture number of the decoded block at terrain pixel (x, y) on the
// level, -1 in *index when the block has none; 0.
int MPTGetBlockIndex(unsigned x, unsigned y, int level, int mode, char* channels, int* index);
// Marks the decoded blocks under the outline (count x, y pairs) for decoding
// again; 0 (also without an engine, when there is nothing to mark).
int MPTRefreshPoly(double* points, int count, int filled, int flags, double width);
// The world point under a pixel: 0, or -20 when the ray meets no terrain.
int MPTScreenToWorld(double* pixel, double* world);

// Connects the terrain engine to this interface: its disk-cache size
// (parameter 20) goes through MPTDiskCacheOpen. Called once when the render
// library installs its engine factory.
void MPTConnectEngine();

// The remaining forwarders to the terrain engine, each its result or -24
// without one.
int MPTSetParam(_MPTPARAMSTRUCT* parameters);
int MPTGetParam(_MPTPARAMSTRUCT* parameters);
int MPTSetRenderState(int mode, int value);
int MPTGetHeightsMap(_MPTHEIGHTMAP* map);
int MPTReleaseHeightsMap(_MPTHEIGHTMAP* map);
int MPTSetStaticImageCB(void (*callback)(void* colour, int x, int y, int level));
int MPTSetRemoveBlockCB(void (*callback)(int x, int y, int level, int index));
int MPTSetAddExtraDataCB(int (*callback)(_ExtraDataCBStruct*));
int MPTSetRemoveExtraDataCB(void (*callback)(tJPEGCacheBlock*));
int MPTSetMatrix(_MPTMATRIX* matrix);
int MPVLoad(void** out, char* name, unsigned char** data, int* size);
int MPVUnload(void* handle);
int MPTSetLight(double red, double green, double blue, int on);
int MPTSetLightPosition(double x, double y, double z);
int MPTSetFrameRate(double rate);
int MPTSetCameraLookAt(float ex, float ey, float ez, float tx, float ty, float tz);
int MPTGetRange(_MPTVIEWPOINT* viewpoint, double distance, double* range);
int MPTGetVideoIntersect(double* point, void** out);
int MPTSetVideoObjectList(void* list);
int MPTGetDataFromDisk(int on);
int MPTRefreshVertexDevice();
int MPTSetTextureFadeIn(int on);
// The decoded-block cache's new-block callback; 0.
int MPTSetNewBlockCB(void (*callback)());
// Modes 10 and 11 switch the earth model's stop-recursion flag off and on;
// 12 to 20 do nothing; any other mode becomes its optimisation mode. 0.
int MPTTerrainOptimizationMode(int mode);
