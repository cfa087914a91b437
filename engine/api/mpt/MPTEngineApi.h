// The engine's terrain functions: thin functions that forward to the terrain
// engine kept in g_pMPTEngine and return its result, -24 when there is no
// terrain engine (none, or the stand-in of the tools without GL). All run on
// the browser's thread.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/render/terrain/engine/BlockInsidePolygon.h"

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
// The world point under a pixel: 0, or -20 when the ray meets no terrain.
int MPTScreenToWorld(double* pixel, double* world);

// Connects the terrain engine to this interface: its disk-cache size
// (parameter 20) goes through MPTDiskCacheOpen. Called once when the render
// library installs its engine factory.
void MPTConnectEngine();
