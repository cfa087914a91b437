#include "engine/objects/rasterpool/RasterPool.h"

#include "engine/objects/rasterpool/TilePool.h"

namespace {

bool g_closed = false;
int g_freeCount = 0;

}  // namespace

int GlobalPoolFree() {
  if (g_closed) return 0;
  g_closed = true;
  ++g_freeCount;
  gPLUGS_pool.gFree();
  return 1;
}

int GlobalPoolFreeCount() { return g_freeCount; }

void GlobalPoolReset() {
  g_closed = false;
  g_freeCount = 0;
  gPLUGS_pool.ResetForTests();
}
