// The fillers that paint a geo-referenced raster source into a terrain block
// from the tile pool's 256 x 256 tiles: FillPixel_Texture2 (colour) and
// FillPixel_Height2 (elevation, float-height mode), and the tile lookup that
// feeds them (ChangeBlock, with Add2Pool for tiles not yet cached).
//
// A fill walks its span with constant texel steps at the source level that
// matches the block's resolution, keeps the current tile while the tile key
// is unchanged, and reports through the context's flags: a tile request
// pending (kSettingTilePending, with the key in m_nTileRequest), a coarser
// cached level in use (kSettingCoarserLevel, m_nTileLevel), no finer data
// (kSettingFinal). With kSettingLoadNow a missing tile is read at once on the
// drawing thread; otherwise it is requested from the pool's update threads
// and the span ends (or draws from a coarser cached tile).
//
// Threads: the drawing thread only; the request state below is process-wide
// and not locked (one fill at a time).
#pragma once

#include <cstdint>

#include "engine/objects/raster/PixelFillers.h"

class CMyDualTexture;

// The record of the raster fillers: the context, the texture record and the
// fill colour (its alpha is the opacity; its colour tints pixels outside the
// source).
struct tGeoTextureDrawParam {
  tdTodaySetting* setting = nullptr;
  CMyDualTexture* record = nullptr;
  uint32_t colour = 0xFF000000u;
};

// The tile key of (x, y) at level of source plugId, an index of the tile
// pool's key index.
int PlugTileKey(int plugId, int level, int x, int y);

void FillPixel_Texture2(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_Height2(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);

// The current tile request of a fill.
extern int g_xn, g_yn, g_level, g_plugid, g_sizex, g_sizey;
extern tGeoTextureDrawParam* g_data;
extern const unsigned char* g_tmpbuf;
extern int g_bBlockFinal;
extern int g_ScaleFlag;

// Finds the tile of the current request: -4 when it is in g_tmpbuf (read now
// under kSettingLoadNow); -1 when it cannot be had (a failed read leaves the
// slot free and the index alone); otherwise Add2Pool's answer.
int ChangeBlock();
// Requests the tile from the update threads and looks for a coarser cached
// level holding the pixel: that level (1 or more), or -1.
int Add2Pool();
