// The terrain refresh of terrain-drawn primitives: CPrimitive::ClipRefresh
// hands a primitive's outline, in the database's finest-level pixels, to the
// terrain engine, which marks the decoded blocks under it for decoding again.
// Between the programming interface's lock and unlock the requests are
// queued instead, one entry per primitive (the area a primitive leaves is
// redrawn at its first before-change request of the batch, since the unlock
// redraws only where it ends up); a batch of more than
// kMaxQueuedRefreshes distinct primitives becomes one refresh of the whole
// terrain (g_Refresh).
//
// Threads: the browser's thread only; the queue and its globals are not
// locked and not re-entrant.
#pragma once

#include "engine/objects/primitive/Primitive.h"
#include "wximpl/containers/TemplateArray.h"

// Refresh codes: the caller's code in the low byte, the kind of primitive
// and the redraw mark added by ClipRefresh.
enum : int {
  kRefreshAfterChange = 2,
  kRefreshBeforeChange = 4,
  kRefreshRemoval = 8,
  kRefreshAddMark = 0x10,
  kRefreshOrdinary = 0x1000,
  kRefreshElevation = 0x2000,
};

// Batch modes (g_nLockMode): none, batching, overflowed (a full refresh is
// due).
enum : int { kLockNone = 0, kLockBatching = 2, kLockOverflowed = 4, kLockRemoval = 8 };

constexpr int kMaxQueuedRefreshes = 200;

extern int g_nLockMode;
extern CTemplateArray<CPrimitive*, 500> g_pClipRefreshPrimitives;
extern int g_nCurrentPrimitive;

// Empties the queue and ends any batch (tests).
void ResetClipRefresh();
// Starts a batch in the mode given; kLockOverflowed also empties the queue.
void BeginClipRefreshBatch(int mode);
// Ends the batch: every queued primitive that is still there is refreshed
// with the code, from the last to the first, and the queue is emptied.
void EndClipRefreshBatch(int code);
// Clears the primitive's queue entries (a primitive being deleted).
void ForgetClipRefresh(const CPrimitive* primitive);

// What the refresh asks of the terrain engine: the mapping of ground
// coordinates to finest-level pixels, and the marking of the blocks under an
// outline. By default the current terrain engine answers (no engine: the
// parameters fail and nothing is marked); tests put their own in place.
struct tTerrainRefreshSeam {
  int (*getParams)(double* xOffset, double* xScale, double* zOffset, double* zScale) = nullptr;
  int (*refreshPoly)(double* points, int count, int filled, int flags, double width) = nullptr;
};
void SetTerrainRefreshSeam(const tTerrainRefreshSeam& seam);
// The seam in place (so that a test's seam can pass calls on to it).
tTerrainRefreshSeam GetTerrainRefreshSeam();
void ResetTerrainRefreshSeam();
