// The programming interface's entries that move a primitive between 3D
// drawing and painting into the terrain, remove it, and batch the terrain
// redraws of many changes.
//
// A batch (lock ... unlock) queues the terrain-drawn primitives that change
// and redraws each once at the outermost unlock; past 200 distinct
// primitives, or in mode 4 from the start, one whole-terrain refresh
// replaces them. Batches nest by count.
//
// Threads: the browser's thread only; the batch state is not locked.
#pragma once

// The number of open batches.
extern int g_nLockRef;

// Sets the drawing mode (0 in 3D, 1 to 3 painted into the terrain) through
// the objects manager, which may refuse (the mode then stays): painting
// starts with the area redrawn after, leaving it with the area redrawn
// before; a change to or from mode 3 also asks for a whole refresh
// (g_Refresh2). 20004 for a null handle, else 0.
int LomixPrimitiveSetDrawingMode(void* handle, int mode);

// Redraws the terrain under a terrain-drawn primitive or terrain
// modification, then deletes the primitive (leaving any batch queue). 20004
// for a null handle, else 0.
int LomixPrimitiveRemove(void* handle);

// Opens a batch: mode 2 queues, mode 4 refreshes everything (the queue
// emptied unredrawn), 32 does nothing at all, any other mode only counts.
// The handle and kind are not used. 0.
int LomixPrimitiveSetLockMode(void* handle, int mode, int kind);

// Closes a batch; the outermost close (or one without a batch) redraws every
// queued primitive once with the kind, the last queued first, and empties
// the queue. The handle and mode are not used. 0.
int LomixPrimitiveUnSetLockMode(void* handle, int mode, int kind);

// For tests: no batch open, the queue empty.
void ResetLomixPrimitiveBatch();
