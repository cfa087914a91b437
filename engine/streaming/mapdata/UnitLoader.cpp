/*
 * Neither stub touches its arguments, so *object keeps the caller's value.
 */
#include "engine/streaming/mapdata/UnitLoader.h"

int TryMyLoadLibrary(const char*) { return 0; }

int CreateUnitInstanse(const char*, REFCLSID, REFIID, void**) { return 0; }
