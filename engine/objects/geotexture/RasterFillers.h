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
// The fill under way keeps its tile request in the shared request state
// below, which it sets at its start and the tile lookup reads and answers
// through.
//
// Threads: the drawing thread only.
#pragma once

#include <cstdint>

#include "engine/objects/raster/PixelFillers.h"
#include "engine/objects/rasterpool/TilePool.h"

class CMyDualTexture;

// The record of the raster fillers: the context, the texture record, the
// texture of the record's image (the image fillers' third word; the raster
// fillers read the tiles instead) and the fill colour (its alpha is the
// opacity; its colour tints pixels outside the source).
struct tGeoTextureDrawParam {
  tdTodaySetting* setting = nullptr;
  CMyDualTexture* record = nullptr;
  ITexelSurfaces* texture = nullptr;
  uint32_t colour = 0xFF000000u;
};

// The tile key of (x, y) at level of source plugId, an index of the tile
// pool's key index (the remainders keep the sign of the dividend).
inline int PlugTileKey(int plugId, int level, int x, int y) {
  return ((plugId % 32) * 32 + level % 32) * 256 + ((x >> 8) % 16) + ((y >> 8) % 16) * 16;
}

void FillPixel_Texture2(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);
void FillPixel_Height2(uint32_t* colours, uint16_t* heights, int count, int column, int row, void* param);

// The tile request of the raster fill under way (one fill at a time, on the
// drawing thread; each fill sets it at its start).
extern int g_xn, g_yn;                 // the source pixel wanted, at g_level
extern int g_level;                    // the source level in use
extern int g_plugid;                   // the source's id
extern int g_sizex, g_sizey;           // the source's size in pixels at g_level
extern tGeoTextureDrawParam* g_data;   // the fill's record
extern const unsigned char* g_tmpbuf;  // the tile found (ChangeBlock -4)
// Set by the lookup when the tile found holds the finest data of its area;
// the fill clears it. 0 at start.
extern int g_bBlockFinal;
// 1: Add2Pool may fall back to coarser cached levels (colour fills), 0 not
// (elevation fills). 1 at start.
extern int g_ScaleFlag;

// Finds the tile of the current request: -4 when it is in g_tmpbuf (read
// now under kSettingLoadNow); -1 when it cannot be had (a failed read leaves
// the slot free and the index alone); otherwise Add2Pool's answer. The
// cached case is inline: the fillers call it at every change of tile.
inline int ChangeBlock();
// ChangeBlock when the index does not lead to the tile.
int ChangeBlockMissed(int key, int slot);
// Requests the tile of the current request from the update threads and
// looks for a coarser cached level holding the pixel: that level (1 or
// more), or -1.
int Add2Pool();

// The pool's tile (x, y) of level of source plugId, tile origins, when the
// key index leads to it ready: its slot record, its use stamp renewed; else
// null with the slot the index names (-1 none) in *slot.
inline tPlugs_Tile* LookupTile(int x, int y, int level, int plugId, int* slot) {
  *slot = gPLUGS_pool.GetIndex(PlugTileKey(plugId, level, x, y));
  if (*slot < 0) return nullptr;
  tPlugs_Tile& tile = gPLUGS_pool.GetTile(*slot);
  if (tile.TileKey() != tPlugs_TileKey{x, y, level, plugId} ||
      tile.nState.load(std::memory_order_acquire) != CPool::kTileReady)
    return nullptr;
  tile.nStamp = *gPLUGS_pool.GetClock();
  return &tile;
}

// A slot that the key names but that holds another tile (keys repeat every
// 16 tiles) is neither read nor stamped here: that tile's content flags say
// nothing of this one, and taking its "finest data" mark would clear the
// pending request, so the block would never be drawn again when the wanted
// tile arrives.
inline int ChangeBlock() {
  const int x = g_xn & ~0xFF, y = g_yn & ~0xFF;
  int slot = -1;
  if (tPlugs_Tile* tile = LookupTile(x, y, g_level, g_plugid, &slot)) {
    if (tile->nExtra == 1) g_bBlockFinal = 1;  // the finest data of its area
    g_tmpbuf = tile->pixels.data();
    return -4;
  }
  return ChangeBlockMissed(PlugTileKey(g_plugid, g_level, x, y), slot);
}
