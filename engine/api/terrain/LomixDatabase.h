// The engine interface's terrain database: opening a database by file or
// server name, setting the terrain engine up for it, closing it, and the
// project bracket around it.
//
// States: no database (g_MPTOpened 0, g_MPTLoaded 0) -> LomixMPTOpen ->
// opened (1, 0) -> LomixMPTSetEngineType -> loaded (1, 1) -> LomixMPTUnload
// -> no database. The terrain engine (g_pMPTEngine) is live only while
// loaded; the forwarders answer -24 otherwise.
//
// Threads: the browser's thread only. Opening starts the database's update
// and read threads; unloading stops them.
#pragma once

#include "engine/core/lomix/Lomix.h"

// Analyses the name (-1 when it is refused, before anything opens); a
// database that is open is unloaded first; then opens it with
// g_nBlockManagerBlocks blocks. On success *engineTypes (may be null) holds
// the engine types the database and the graphics manager both support,
// g_MPTOpened is 1 and the render size is cleared so the next frame resizes.
int LomixMPTOpen(const char* name, int* engineTypes);
// Sets the terrain engine of type up for the opened database (-1 when none
// is open): terrain drawer and textures, the engine, its parameters with
// the wishes set before the load, depth scale, fog, the database's units
// and extent, the default light at its centre, the extra data and the
// terrain and sky visual objects. Each failure is returned at once; the
// database then stays opened until LomixMPTUnload.
int LomixMPTSetEngineType(int type);
// LomixMPTOpen, then LomixMPTSetEngineType(g_iEngineType).
int LomixMPTLoad(const char* name);
// Forgets the horizon and imagine-depth wishes, clears the extra data, stops
// the download and raster tile work, and closes a database that is opened
// or loaded (freeing the terrain textures): the close's result, else 0.
int LomixMPTUnload();
// With a database loaded, prepares the graphics manager's object tiles over
// its extent; 0. The path is not read.
int LomixProjectOpen(const char* path);
// Stops the download and raster tile work, forgets the raster sources'
// names and the primitives waiting for a refresh, clears the extra data and
// the world's objects, tiles and loadable types; 0.
int LomixProjectClose();
