// The engine's process-wide pool of raster texture sources, as far as the
// plug-in's unload needs it: GlobalPoolFree releases the pool once. The
// tile slots, the loaded raster plug-ins and the update threads join it
// here as they are built; until then there is nothing to release.
// Threads: the browser's thread (the toolkit application object's exit hook).
#pragma once

// Releases the pool: marks it closed and frees what it holds. Works once:
// 1 when it released the pool, 0 at once on any later call.
int GlobalPoolFree();

// How many times the pool was released since the last reset (for tests).
int GlobalPoolFreeCount();
// Opens the pool again and clears the count. For tests.
void GlobalPoolReset();
