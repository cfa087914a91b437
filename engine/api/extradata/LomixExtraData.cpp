/*
 * Connects the terrain engine's blocks to the extra-data manager. Set-up reads the open database's
 * parameters, hands them to the manager and then registers the two forwarding functions. These
 * look the manager up again on each call, so a missing one makes them do nothing.
 */
#include "engine/api/extradata/LomixExtraData.h"

#include <cmath>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/render/terrain/blocks/CacheRecords.h"
#include "engine/render/terrain/engine/MPTEngine.h"

int LomixAddExtraDataCB(_ExtraDataCBStruct* record) {
  CExtraDataManager* manager = GetExtraDataManager();
  return manager != nullptr ? manager->AddExtraDataCB(record) : 0;
}

void LomixRemoveExtraDataCB(tJPEGCacheBlock* block) {
  if (CExtraDataManager* manager = GetExtraDataManager()) manager->RemoveExtraDataCB(block);
}

int LomixSetUpExtraData(bool latLong, bool floatHeights) {
  CMPTEngine* engine = MPTTerrainEngine();
  if (engine == nullptr) return -24;
  CExtraDataManager* manager = GetExtraDataManager();
  if (manager == nullptr) return LOMIX_OBJECT_IS_NULL;
  double xOffset = 0, xScale = 1, zOffset = 0, zScale = 1, heightScale = 1, heightOffset = 0;
  // Used as a power of two: 4 metres per pixel at zoom 1 with shift 2 give a pixel size of 4 x 1 /
  // 2^2 = 1.
  int shift = 0;
  const int rc = MPTGetExtraDataParams(&xOffset, &xScale, &zOffset, &zScale, &heightScale, &heightOffset, &shift);
  if (rc != 0) return rc;
  _MPTPARAMSTRUCT params{};
  engine->GetParam(&params);
  const double* p = params.param;
  const int levels = static_cast<int>(p[kMptParamMaxDepth]);
  // The level shift divides the metres per pixel, as a later change of the
  // y-division or the imagine depth computes the size again.
  const double pixelSize = p[kMptParamMetersPerPixel] * p[kMptParamZoom] / std::ldexp(1.0, shift);
  manager->SetExtraDataParams(1, xOffset, xScale, zOffset, zScale, heightScale, heightOffset, pixelSize, levels,
                              latLong, floatHeights);
  // Installed last: an early return above leaves the callbacks as they were, and the manager has
  // its parameters before set-up registers them.
  engine->SetAddExtraDataCB(&LomixAddExtraDataCB);
  engine->SetRemoveExtraDataCB(&LomixRemoveExtraDataCB);
  return 0;
}
