// The engine's database functions: thin functions that forward to the
// database render object (g_pMPTRender) and return its result, -25 when
// there is none. MPTInitEngine also keeps the render object's terrain engine
// in g_pMPTEngine. All run on the browser's thread.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mapdata/AbortCallback.h"
#include "wximpl/base/Win32Types.h"

#include "engine/streaming/mptrender/MPTRender.h"

// Creates the render object (an existing one is kept); 0.
int MPTCreateInstance();
// -25 without a render object; otherwise deletes it (closing an open
// database) and clears g_pMPTRender and g_pMPTEngine; 0.
int MPTDeleteInstance();
// Opens a database with a pool of blocks x levels slots; callback is not
// used by the render object. engineTypes receives the supported engine
// types. A server name (PATH@SERVER, serverlist@LIST) streams through the
// process's network interface (SetMptNetInterface); without one it fails.
// The name as text is read once here; the record is the name as the engine's
// interface already read it.
int MPTOpen(const char* path, int blocks, void* callback, int* engineTypes);
int MPTOpen(const tDatabaseName& name, int blocks, void* callback, int* engineTypes);
// Why the last MPTOpen failed (see tOpenFailure) in *out: 0, or -25 without
// a render object (*out is then cleared).
int MPTGetOpenFailure(tOpenFailure* out);
// The name the last MPTOpen was given, as the engine read it, in *out: 0, or
// -25 without a render object (*out is then the empty name).
int MPTGetOpenName(tDatabaseName* out);
// Opening and closing leave g_pMPTEngine null: the terrain engine is live
// only from MPTInitEngine until the database closes.
int MPTClose();
// On return g_pMPTEngine is the render object's engine (null when none).
int MPTInitEngine(int type, int cacheBlocks);
int MPTSetNewPosition(const _MPTVIEWPOINT* viewpoint);
int MPTPause(int on);
int MPTCheckDllVersion(double version);
int MPTUseMPS(char** text, int* length);
int MPTGetGeoCoords(_MPTGEOCOORD* geo);
int MPTGetUserTag(int kind, void* type, int* length, char** text);
int MPTSetAbortCB(MPTAbortCallback callback);
// The text of a code; the empty text without a render object.
const char* MPTGetErrorString(int code);
// Stores the terrain graphics manager (needed by engine type 2). 0.
int MPTSetTerrainGM(void* gm);
// Stores the 16-byte identifier. 0.
int MPTSetNetGuid(const GUID* guid);
// The block disk cache: the size, and the path when not null, are kept in
// g_GlobalDiskCacheInit; an open database's manager opens its cache with
// them. 0.
int MPTDiskCacheOpen(const char* path, long long size);
int MPTDiskCacheClose();
// Copies the kept cache path (the default path when none was set) into out
// (at least 1,024 bytes) when out is not null. 0.
int MPTDiskCacheGetLocation(char* out);
// Waits for the thread that tells a server this client leaves (at most its
// wait, then stops and joins it). 0.
int MPTDllBeforeUnload();
