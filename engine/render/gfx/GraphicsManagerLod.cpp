// Level-of-detail model packages: copying a package with its level files
// into a folder, and unpacking its last level.
#include "engine/render/gfx/GraphicsManager.h"

int CGraphicsManager::CopyLODXFile(const char*, const char*) { return -1; }

int CGraphicsManager::UncompressLODXFile(const char*, const char*) { return -1; }
