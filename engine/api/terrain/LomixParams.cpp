/*
 * Takes changes to the terrain parameters by id, checks them against the rule for that id and
 * carries them to the objects that depend on them. LomixSetParam asks SetBeforeLoad first, which
 * settles the ids that need no database and, until one is loaded, keeps initial values in globals;
 * after a load the remaining ids go to SetLoaded. A rule that pushes the block does so before it
 * updates the sky, fog, depth scale or extra data, so a refused push leaves those as they were.
 * Apart from the block count, LomixGetParam refreshes the whole block before it reads an entry.
 */
#include "engine/api/terrain/LomixParams.h"

#include <cmath>

#include "engine/api/mpt/MPTEngineApi.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/objects/extradata/ExtraDataManager.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/mpt/SystemMemory.h"

namespace {

// The memory cache is kept in blocks of this many bytes, while callers give and receive bytes:
// 2,570,000 bytes become 100 whole blocks, which read back as 2,560,000.
constexpr double kBlockBytes = 25600.0;
constexpr long long kSystemReserve = 10485760;
constexpr double kDiskCacheMin = 1024000.0, kDiskCacheMax = 102400000000.0;
constexpr double kHorizonFloor = 1024.0;
constexpr unsigned int kFogUnset = 4294966185u;  // -1111: the terrain engine's unset fog colour
constexpr double kFogNone = 4294967295.0;
constexpr int kParamsNoDepthScale = 0x40;
constexpr int kYDivisionBelow = -16, kYDivisionAbove = 15;

double& Entry(int id) { return g_MPTps[id]; }

// Null without an objects manager, and also when the object found is not a CSkyObj, so callers
// test the result before use.
CSkyObj* SkyObject() {
  CLomixObjectsManager* objects = LomixObjects();
  return objects != nullptr ? dynamic_cast<CSkyObj*>(objects->GetObject(kVisualSky, 0)) : nullptr;
}

int ApplySceneFog() { return g_pGraphicsManager != nullptr ? g_pGraphicsManager->SetSceneFog(MPTParamBlock()) : 0; }

// Answers 0 without pushing when the start parameters carry bit 0x40 or there is no graphics
// manager; callers cannot tell that from a successful push.
int PushDepthScale() {
  if ((g_StartParams & kParamsNoDepthScale) || g_pGraphicsManager == nullptr) return 0;
  return g_pGraphicsManager->SetMptZbufferScale(Entry(kMptParamHorizonDist), Entry(kMptParamImagineDepth),
                                                Entry(kMptParamHorizonPixel));
}

// The extra-data manager gets the database's block-to-world values again
// after the levels changed (y-division, imagine depth).
void UpdateExtraDataParams() {
  CExtraDataManager* extra = LomixExtraData();
  if (extra == nullptr) return;
  double v[6] = {};
  int shift = 0;
  if (MPTGetExtraDataParams(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &shift) != 0) return;
  // Each step of shift halves the value: an entry product of 2 with shift 3 gives 2 / 8 = 0.25.
  const double pixel = Entry(kMptParamMetersPerPixel) * Entry(kMptParamZoom) / std::ldexp(1.0, shift);
  const CGraphicsManager* gm = g_pGraphicsManager;
  extra->SetExtraDataParams(0, v[0], v[1], v[2], v[3], v[4], v[5], pixel, SaturateCast<int>(Entry(kMptParamMaxDepth)),
                            gm != nullptr && gm->m_LatLongEngine, gm != nullptr && gm->m_PolygonalEngine);
}

// Sets the entry when the value differs from it, and pushes: the push's
// result, 0 for an equal value.
int SetWhenDifferent(int id, double value) {
  if (value == Entry(id)) return 0;
  Entry(id) = value;
  return LomixMPTSetParam();
}

// The ids that may be set before a database is loaded: 0 when one applied
// (its result in *rc).
bool SetBeforeLoad(int id, double value, int* rc);
int SetLoaded(int id, double value);

// The quotient is cut to whole blocks, and a count below the present one is refused, so the cache
// cannot shrink before a load either. A value exactly at the limit still passes.
int SetMemoryCacheBeforeLoad(double value) {
  if (!FitsWhole<long long>(value)) return LOMIX_OUT_OF_RANGE;
  if (static_cast<long long>(value) > LomixMemoryCacheLimit()) return LOMIX_OUT_OF_RANGE;
  const long long blocks = static_cast<long long>(value / kBlockBytes);
  if (blocks < g_MPTCacheSize) return LOMIX_OUT_OF_RANGE;
  g_MPTCacheSize = blocks;
  return 0;
}

// After a load the cache only grows, and a refused size is not reported.
int SetMemoryCacheLoaded(double value) {
  if (!FitsWhole<long long>(value)) return LOMIX_OUT_OF_RANGE;
  // Zero asks for the default block count. It is turned back into bytes below so that the default
  // has to pass the same limit test as an explicit size.
  const long long blocks = value == 0 ? g_MPTDefaultCacheSize : static_cast<long long>(std::floor(value / kBlockBytes));
  if (blocks == g_MPTCacheSize) return 0;
  const double bytes = value == 0 ? static_cast<double>(blocks) * kBlockBytes : value;
  if (bytes >= static_cast<double>(LomixMemoryCacheLimit())) return 0;
  if (blocks <= g_MPTCacheSize) return 0;
  g_MPTCacheSize = blocks;
  // The entry holds blocks, not bytes; LomixGetParam multiplies by the block size again.
  Entry(kMptParamMemoryCache) = static_cast<double>(blocks);
  return LomixMPTSetParam();
}

int SetSkyColour(double value) {
  if (std::isnan(value)) value = 0;
  // The entry is compared as a saturated whole number, so a value with a fraction never counts as
  // equal and is pushed again.
  if (value != static_cast<double>(SaturateCast<unsigned int>(Entry(kMptParamSkyColor)))) {
    Entry(kMptParamSkyColor) = value;
    if (const int rc = LomixMPTSetParam(); rc != 0) return rc;
    if (CSkyObj* sky = SkyObject()) sky->SetSkyColor(SaturateCast<unsigned int>(value));
  }
  // The sky colour stands for the fog colour while none is set.
  const unsigned int fog = SaturateCast<unsigned int>(Entry(kMptParamFogColor));
  if (fog != 0 && fog != kFogUnset) return 0;
  Entry(kMptParamFogColor) = kFogNone;
  if (const int rc = LomixMPTSetParam(); rc != 0) return rc;
  return ApplySceneFog();
}

int SetFogColour(double value) {
  if (std::isnan(value)) value = 0;
  if (value != static_cast<double>(SaturateCast<unsigned int>(Entry(kMptParamFogColor)))) {
    Entry(kMptParamFogColor) = value;
    if (const int rc = LomixMPTSetParam(); rc != 0) return rc;
    if (CSkyObj* sky = SkyObject()) sky->SetFogColor(SaturateCast<unsigned int>(value));
  }
  // Runs for an unchanged colour too, so setting the same fog colour again still reapplies the
  // scene fog.
  return ApplySceneFog();
}

int SetYDivision(double value) {
  if (!FitsWhole<int>(value)) return LOMIX_OUT_OF_RANGE;
  // The y-division may lie from 16 below to 15 above the imagine depth: with a depth of 20, values
  // 4 to 35 pass. The difference is taken in 64 bits so that two extreme ints cannot overflow it.
  // This test comes before the one for an equal value.
  const long long step = static_cast<long long>(value) - SaturateCast<int>(Entry(kMptParamImagineDepth));
  if (step < kYDivisionBelow || step > kYDivisionAbove) return LOMIX_OUT_OF_RANGE;
  if (value == SaturateCast<int>(Entry(kMptParamYDivision))) return 0;
  Entry(kMptParamYDivision) = value;
  if (const int rc = LomixMPTSetParam(); rc != 0) return rc;
  // Object heights and the extra-data values depend on the levels, so they are renewed only after
  // the terrain engine has taken the new division.
  if (CLomixObjectsManager* objects = LomixObjects()) objects->RestoreHeights();
  UpdateExtraDataParams();
  g_Refresh = 1;
  return 0;
}

int SetImagineDepth(double value) {
  if (!FitsWhole<int>(value)) return LOMIX_OUT_OF_RANGE;
  if (value == SaturateCast<int>(Entry(kMptParamImagineDepth))) return 0;
  Entry(kMptParamImagineDepth) = value;
  if (int rc = LomixMPTSetParam(); rc != 0) return rc;
  // The depth scale is computed from the entry as read back, so it has to follow the push. A
  // failure here ends the change before the extra data and its cache are renewed.
  if (int rc = PushDepthScale(); rc != 0) return rc;
  UpdateExtraDataParams();
  if (CExtraDataManager* extra = LomixExtraData()) extra->RefreshCache(1);
  LomixSetParam(kMptParamRefresh, 0);
  return 0;
}

int SetHorizon(double value) {
  // A negative distance becomes 1024 with any engine type; type 1 also raises smaller positive
  // ones. So 500 stays 500 unless the type is 1, and -1 becomes 1024 in both cases.
  if (value < 0) value = kHorizonFloor;
  if (g_iEngineType == 1 && value < kHorizonFloor) value = kHorizonFloor;
  Entry(kMptParamHorizonDist) = value;
  if (const int rc = LomixMPTSetParam(); rc != 0) return rc;
  return PushDepthScale();
}

int SetRefreshRequest(double value) {
  Entry(kMptParamRefresh) = value;
  if (const int rc = LomixMPTSetParam(); rc != 0) return rc;
  // The request is cleared once pushed; otherwise every later push of the whole block would carry
  // it again.
  Entry(kMptParamRefresh) = 0;
  return 0;
}

int SetAtmosphere(double value) {
  // Entry 21 gets no push of its own here; it travels with the next push of the block. The sky
  // object is told only for machine types 2 and 3.
  if (value == Entry(21)) return 0;
  Entry(21) = value;
  if ((g_iMachineType == 2 || g_iMachineType == 3)) {
    if (CSkyObj* sky = SkyObject()) sky->SetSky(SaturateCast<int>(value));
  }
  return 0;
}

// True means the id was dealt with here, even when *rc holds a refusal; false sends LomixSetParam
// on to the loaded rules. The ids in the switch are taken only while no database is loaded, after
// which they fall through.
bool SetBeforeLoad(int id, double value, int* rc) {
  *rc = 0;
  if (!g_MPTLoaded) {
    switch (id) {
      case kMptParamQuality: g_fInitialQuality = value; return true;
      case kMptParamHorizonDist: g_fInitialHorizonDist = value; return true;
      case kMptParamImagineDepth:
        if (!FitsWhole<int>(value)) *rc = LOMIX_OUT_OF_RANGE;
        else g_fInitialImagineDepth = value;
        return true;
      case kMptParamMemoryCache: *rc = SetMemoryCacheBeforeLoad(value); return true;
      // Accepted only before a load: SetLoaded has no case for this id and answers out of range.
      case kMptParamMaxTransferRate: g_fLomixMaxTRansferRate = value; return true;
      default: break;
    }
  }
  if (id == 25) {
    if (g_MPTLoaded) *rc = LOMIX_ERR_CACHE_SIZE_FIXED;
    else if (!FitsWhole<int>(value)) *rc = LOMIX_OUT_OF_RANGE;
    else g_nBlockManagerBlocks = static_cast<int>(value);
    return true;
  }
  // Pushed in either state, so the push's own result decides whether it worked without a database.
  if (id == kMptParamVideoList) {
    Entry(id) = value;
    *rc = LomixMPTSetParam();
    return true;
  }
  return false;
}

int SetLoaded(int id, double value) {
  switch (id) {
    case kMptParamQuality:
      if (value == Entry(id)) return 0;
      // The initial value follows along, so the global that the path before a load fills does not
      // keep an older quality.
      g_fInitialQuality = value;
      return SetWhenDifferent(id, value);
    case kMptParamSkyColor: return SetSkyColour(value);
    case kMptParamSkyFront:
    case kMptParamSkyAlpha:
      // The fog is reapplied even when the entry was already equal; only a refused push skips it.
      if (const int rc = SetWhenDifferent(id, value); rc != 0) return rc;
      return ApplySceneFog();
    case kMptParamYDivision: return SetYDivision(value);
    case kMptParamMemoryCache: return SetMemoryCacheLoaded(value);
    case kMptParamImagineDepth: return SetImagineDepth(value);
    case kMptParamHorizonDist: return SetHorizon(value);
    case kMptParamAspect: Entry(id) = value; return LomixMPTSetParam();
    case kMptParamCorrectClip:
    case kMptParamFading:
    case kMptParamTriangleList:
    case kMptParamGlobeFeedback:
    case kMptParamResolutionPercent: return SetWhenDifferent(id, value);
    case kMptParamRefresh: return SetRefreshRequest(value);
    case kMptParamDiskCache:
      if (value == Entry(id)) return 0;
      // Written as a negated range test so that a NaN, for which both comparisons are false, is
      // refused as well.
      if (!(value >= kDiskCacheMin && value <= kDiskCacheMax)) return LOMIX_OUT_OF_RANGE;
      return SetWhenDifferent(id, value);
    case 21: return SetAtmosphere(value);
    case kMptParamFogColor: return SetFogColour(value);
    default: return LOMIX_OUT_OF_RANGE;
  }
}

}  // namespace

// With 8 GiB of physical memory: (8,589,934,592 - 10,485,760) / 4 = 2,144,862,208 bytes.
long long LomixMemoryCacheLimit() { return (GetTotalPhysMemory() - kSystemReserve) / 4; }

int LomixSetParam(LomixParamId id, double value) {
  int rc = 0;
  if (SetBeforeLoad(id, value, &rc)) return rc;
  if (!g_MPTLoaded) return LOMIX_MPT_NOT_LOADED;
  return SetLoaded(id, value);
}

int LomixGetParam(LomixParamId id, double* value) {
  if (value == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (id == 25) {
    *value = g_nBlockManagerBlocks;
    return 0;
  }
  if (!g_MPTLoaded) return LOMIX_MPT_NOT_LOADED;
  // Fills the whole block, not just the entry asked for, so the cases below read current values.
  if (const int rc = MPTGetParam(MPTParamBlock()); rc != 0) return rc;
  switch (id) {
    case kMptParamMemoryCache: *value = kBlockBytes * Entry(id); return 0;
    case kMptParamActualTransferRate:
      // The download pool's throughput on top of the terrain engine's rate
      // as just read back, so repeated reads do not add up.
      if (g_Inet3DPool != nullptr) Entry(id) += g_Inet3DPool->GetThroughput();
      *value = Entry(id);
      return 0;
    // Readable is not the same as settable: kMptParamMaxDepth and kMptParamMetersPerPixel answer
    // here although LomixSetParam refuses them, while kMptParamAspect can be set but not read.
    case kMptParamQuality: case kMptParamSkyColor: case kMptParamSkyFront: case kMptParamSkyAlpha:
    case kMptParamYDivision: case kMptParamImagineDepth: case kMptParamMaxDepth: case kMptParamHorizonDist:
    case kMptParamMetersPerPixel: case kMptParamCorrectClip: case kMptParamFading: case kMptParamStored18:
    case kMptParamGlobeFeedback: case kMptParamResolutionPercent: case kMptParamFogColor:
    case kMptParamMaxHorizonDist: case kMptParamReadOnly28:
    case kMptParamDiskCache:
      *value = Entry(id);
      return 0;
    default: return LOMIX_OUT_OF_RANGE;
  }
}

int LomixMPTSetParam() {
  // The push has to come first: the read-back overwrites the block, so reading earlier would lose
  // the entry just written.
  if (const int rc = MPTSetParam(MPTParamBlock()); rc != 0) return rc;
  return MPTGetParam(MPTParamBlock());
}

// Hands out the block as it stands, without asking the terrain engine first, so it also answers
// with no database loaded.
int LomixMPTGetParam(_MPTPARAMSTRUCT* out) {
  if (out == nullptr) return LOMIX_INSTANCE_IS_NULL;
  *out = *MPTParamBlock();
  return 0;
}

int LomixMPTGetCorrectClip(int* value) {
  if (value == nullptr) return LOMIX_INSTANCE_IS_NULL;
  *value = SaturateCast<int>(Entry(kMptParamCorrectClip));
  return 0;
}
