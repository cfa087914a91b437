// The source-name list: every raster source gets a small id, the index of
// its name in gPLUGS_SourceNames. Entry 0 is a placeholder, so ids start at 1;
// names are compared without case, so a name differing only in case is the
// same source. The ids key the tile pool's tiles (with the level and the tile
// position), so that tiles of a source survive its record and are found again
// when the source is opened anew.
//
// Threads: the browser's thread only.
#pragma once

#include <string>
#include <vector>

// Owned texts in a vector, not duplicated pointers in a fixed-step array:
// growing by a fixed step would copy the list once a step, a cost that grows
// with the square of the number of sources.
extern std::vector<std::string> gPLUGS_SourceNames;

// The id of name (1 or more), adding the name when it is new; 0 for a null
// or empty name.
int CreatePlugHash(const char* name);
// Forgets every name (the engine interface's unload): ids start again at 1.
void FreeSourceNames();
