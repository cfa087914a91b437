// The engine's process-wide pool of raster sources, as the plug-in's unload
// sees it: GlobalPoolFree frees the raster tile pool (gPLUGS_pool) at each
// unload: it stops the update threads and waits for them, frees the open
// sources' plug-in copies (unloading their libraries) and the tiles. A pool
// used again after a free (a later load) is freed again by the next call.
// Threads: the browser's thread (the toolkit application object's exit hook).
#pragma once

// Frees the pool. 1 when it did; 0 at once when it was already freed and
// has not been used since.
int GlobalPoolFree();

// How many times the pool was released since the last reset (for tests).
int GlobalPoolFreeCount();
// Makes the pool new and clears the count. For tests.
void GlobalPoolReset();
