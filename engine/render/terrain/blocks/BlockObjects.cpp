// The installed handler of the block tree's objects.
#include "engine/render/terrain/blocks/BlockObjects.h"

namespace {

CBlockObjects g_DefaultObjects;
CBlockObjects* g_pObjects = &g_DefaultObjects;

}  // namespace

CBlockObjects* GetBlockObjects() { return g_pObjects; }

void SetBlockObjects(CBlockObjects* objects) { g_pObjects = objects ? objects : &g_DefaultObjects; }
