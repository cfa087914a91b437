// The graphics manager's services outside the frame road: pictures drawn
// over the view (external textures), flat polygons on the screen, the
// pictures, times and scales of the sky's bodies, the object tiles, the
// exposure clock, video memory and posters.
//
// Pictures: LomixCreateTexture loads PNG bytes into a new external texture
// listed in the loadable-types registry; LomixDeleteTexture unloads and
// deletes it. Sky pictures are the sky's own: LomixLoadSkyImage hands the
// sky a new picture that it deletes when another picture or none takes its
// place, when its pictures are cleared (a project's close) or when it is
// deleted (the shut-down), so every sky picture is freed once, the way it
// was made.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/render/gfx/Tile.h"
#include "engine/render/screen/Lomix2DPolygon.h"
#include "engine/render/screen/LomixExternalTexture.h"
#include "engine/render/sky/dome/SkyObj.h"

class IAviWriter;

// External textures.
// 20004 for a null data or texture output; 20003 when no texture object can
// be made; the load's code when the bytes are not a picture or no texture
// could be made (nothing is left); else 0 with *texture, and the picture's
// width and height when those outputs are given.
int LomixCreateTexture(unsigned char* data, int size, int* width, int* height, void** texture);
// 20004 for null; unloads the texture and, when that succeeds, deletes it;
// the unload's code.
int LomixDeleteTexture(void* texture);
// 20004 for a null texture or placement; the texture's Render(placement, mode).
int LomixRenderTexture(void* texture, _LomixTextureParams* placement, int mode);
// The common set-up before and the restore after a group of
// LomixRenderTexture calls; 0.
int LomixPreRenderTexture();
int LomixPostRenderTexture();

// Flat polygons on the screen: the drawer's results.
int Lomix2DPolygonPreRender();
int Lomix2DPolygonPostRender();
int Lomix2DPolygonRender(int count, unsigned long colour, _LomixPoint* points);
// The optional 2D drawing library is not available on this platform: 0.
int LomixHaveGDIPLUS();

// Sky bodies (the sky exists while a database is loaded).
// 20011 without a sky or a loaded database, nothing made; 20013 for a kind outside the sky's
// pictures; 20004 for null data; 20003 when no texture object can be made;
// the load's code when the bytes are not a picture (the body keeps its
// picture); else 0, the body's previous picture freed.
int LomixLoadSkyImage(unsigned char* data, int size, tLomixSkyObject kind);
// Without a sky 0; otherwise the body's picture, if any, is freed and the
// body has none; 0.
int LomixRemoveSkyImage(tLomixSkyObject kind);
// Set a body's time (seconds since 1970), a body's scale or the sky's map
// longitude when the sky exists; always 0.
int LomixSetSkyTime(tLomixSkyObject kind, long long time);
int LomixSetSkyScale(tLomixSkyObject kind, float scale);
int LomixSetSkyMapLong(double longitude);
// The sky of the loaded database (null when none).
CSkyObj* LomixSky();

// Object tiles: the graphics manager's tile tree (nulls and 0 without a
// graphics manager); always 0.
int LomixGetRootTile(tTile** tile);
int LomixGetListTileFree(tTile** tile);
int LomixGetTilesMaxLevels(int* levels);
// The objects manager's objects of the tiles out of view longest, of the
// kinds of flags (1 models, 2 labels, 4 primitives, 16 buildings): *count in
// (the limit: 20 unless 1 to 100) and out, *objects the manager's array,
// valid until its next such question. A non-zero filter lets the limit
// apply to each manager's share. Without an objects manager nothing is
// written; always 0.
int LomixGetTilePrimitives(tTile* tile, int filter, int flags, void*** objects, int* count);
// With a world manager, its visual objects restart their exposure clocks; 0.
int LomixResetExposureTime();

// 40004 without a graphics manager, else its answer.
int LomixGetAvailableVideoMemory(unsigned long* total, unsigned long* free);
// 40004 without a graphics manager; otherwise its video writer (none on this
// platform) is written when the output is given; 0.
int LomixGetAviWriter(IAviWriter** writer);

// Posters are not made on this platform: 0, nothing done.
typedef int (*tLomixPosterCallback)(int stage, void* data);
int LomixCreatePoster(int width, int height, int tiles, char* path, tLomixPosterCallback callback);
// The block-arrival hook of poster making: tells the poster callback how
// many blocks have arrived and keeps a non-zero answer as the poster's abort
// value. Since no poster is made, no callback is ever registered and the
// hook itself is never installed: it tells no one.
void NewBlockCB();
// The abort value the poster callback last answered (0: none).
int LomixPosterAbortValue();
