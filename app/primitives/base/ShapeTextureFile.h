// The texture files that shape records name, as a file the engine can open.
// A project names its files relative to its own folder ("chk.png" or
// ".\chk.png" beside the project file); the viewer never makes that folder
// the process's current one, so such a name is taken under the open
// project's folder here, before it is looked up or handed to the engine.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

// The name under which a texture named by a record is looked up: an empty
// name, a web address, a drawn text ("&&...") or an inline source ("<...")
// unchanged; an absolute path unchanged; any other name under the open
// project's folder (its leading ".\" or "./" dropped, its backslashes taken
// as folder separators). Without an open project the name comes back as
// OvConvertRelativeToAbsolutPath gives it.
CString ShapeTextureLookupName(const CString& name);

// A polygon's texture file as its record names it: the name taken under
// the project's folder (ShapeTextureLookupName) when a file is there, else
// left as written. Answers whether the file was found.
bool ResolveShapeTextureFile(CString& name);
