// The application's resources from the resource index, and the raster
// plug-in lists with their file filters.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

// The resource of numeric id and type name from the resource index: a new
// array (delete[] by the caller) one byte longer than the resource, holding
// its bytes and a terminating zero byte, and the resource's length. False,
// with buffer null and length 0, when it is missing or cannot be read.
bool OvGetResource(const char* type, int id, unsigned char*& buffer, DWORD& length);
// Once per process: initialises the colour and the height raster plug-in
// lists from folder, or from the import plug-in folder + "/" when folder is
// empty.
void OvInitPMPlugs(const char* folder);
// The file-filter text of the raster plug-ins of kind (3 colour, 4 height),
// after OvInitPMPlugs with an empty folder; empty when there is none.
CString OvGetPlugFilter(int kind);
// Forgets that the plug-in lists were initialised. For tests.
void ResetPMPlugsForTests();
