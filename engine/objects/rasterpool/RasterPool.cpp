/*
 * Frees the shared tile pool and counts the calls that did so; a call on an already freed pool is
 * not counted.
 */
#include "engine/objects/rasterpool/RasterPool.h"

#include "engine/objects/rasterpool/TilePool.h"

namespace {

int g_freeCount = 0;

}  // namespace

int GlobalPoolFree() {
  if (!gPLUGS_pool.gFree()) return 0;
  ++g_freeCount;
  return 1;
}

int GlobalPoolFreeCount() { return g_freeCount; }

void GlobalPoolReset() {
  g_freeCount = 0;
  gPLUGS_pool.ResetForTests();
}
