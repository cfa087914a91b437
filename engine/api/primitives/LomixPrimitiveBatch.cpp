/*
 * Turns changes in how a primitive meets the terrain into redraw requests. The mode change and the
 * removal call the primitive's ClipRefresh, while the lock and unlock entries count the nesting
 * and open or close the refresh batch. The count here and the refresh state kept elsewhere belong
 * together, so the reset clears both.
 */
#include "engine/api/primitives/LomixPrimitiveBatch.h"

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/TerrainRefresh.h"
#include "engine/render/visual/UvisObj.h"
#include "engine/scene/LomixObjectsManager.h"

int g_nLockRef = 0;

namespace {

constexpr int kModeWholeRefresh = 3;  // painted, and refreshed whole on every change of presence
constexpr int kLockIgnored = 32;

}  // namespace

int LomixPrimitiveSetDrawingMode(void* handle, int mode) {
  CPrimitive* primitive = LomixPrimitiveFromHandle(handle);
  if (!primitive) return LOMIX_INSTANCE_IS_NULL;
  const int old = primitive->m_nDrawingMode;
  if (CLomixObjectsManager* objects = GetLomixPrimitiveObjects())
    objects->PrimitiveSetDrawingMode(primitive, mode);
  // The mode is read back, not taken from the argument: with no manager, or one that refuses, now
  // equals old and nothing is redrawn.
  const int now = primitive->m_nDrawingMode;
  if (now == old) return 0;
  // Going from 0 to 3 asks for the after refresh and sets g_Refresh2; going from 1 to 2 does
  // neither.
  if (now == kDrawIn3D) primitive->ClipRefresh(kRefreshAfterChange);
  if (old == kDrawIn3D) primitive->ClipRefresh(kRefreshBeforeChange);
  if (old == kModeWholeRefresh || now == kModeWholeRefresh) g_Refresh2 = 1;
  return 0;
}

int LomixPrimitiveRemove(void* handle) {
  CPrimitive* primitive = LomixPrimitiveFromHandle(handle);
  if (!primitive) return LOMIX_INSTANCE_IS_NULL;
  // A terrain modification is redrawn even when its mode is 3D. The call needs a living primitive,
  // so it comes before the removal.
  if (primitive->m_nDrawingMode != kDrawIn3D || primitive->m_nKind == kPrimTerrainModification)
    primitive->ClipRefresh(kRefreshRemoval);
  if (primitive->m_nDrawingMode == kModeWholeRefresh) g_Refresh2 = 1;
  // Deleting the primitive also takes it out of a batch's queue, so the
  // unlock never reaches it.
  if (CLomixObjectsManager* objects = GetLomixPrimitiveObjects()) {
    objects->PrimitiveRemove(primitive);
  } else {
    if (UvisObj* manager = primitive->GetObjManager()) manager->RemoveObject(primitive);
    delete primitive;
  }
  return 0;
}

int LomixPrimitiveSetLockMode(void*, int mode, int) {
  // Returns before the count, so this lock takes no unlock of its own.
  if (mode == kLockIgnored) return 0;
  ++g_nLockRef;
  // The mode is passed on at every depth, so a nested lock in mode 4 still reaches a batch opened
  // in mode 2.
  if (mode == kLockOverflowed || mode == kLockBatching) BeginClipRefreshBatch(mode);
  return 0;
}

int LomixPrimitiveUnSetLockMode(void*, int, int kind) {
  // After two locks the first unlock goes from 2 to 1 and returns; the second reaches 0 and ends
  // the batch with its own kind. Without a lock the count falls to -1, which also ends the batch,
  // and is then put back to 0.
  if (--g_nLockRef > 0) return 0;
  EndClipRefreshBatch(kind);
  g_nLockRef = 0;
  return 0;
}

void ResetLomixPrimitiveBatch() {
  g_nLockRef = 0;
  ResetClipRefresh();
}
