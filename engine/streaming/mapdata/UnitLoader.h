// Loadable unit libraries: there are none on this platform, so loading one
// and creating a unit from one both do nothing and return 0; every unit comes
// from the unit factory (CreateLightObject).
#pragma once

#include "wximpl/base/Win32Types.h"

int TryMyLoadLibrary(const char* name);
int CreateUnitInstanse(const char* name, REFCLSID clsid, REFIID iid, void** object);
