/*
 * Holds the terrain engine's parameters and turns each change into the smallest amount of work it
 * needs. Init reads the database through the block cache manager, fills a parameter record and
 * passes it to SetParam, which compares it with the stored values in m_E, acts on the differences
 * and restarts the cache last if that is needed. The derived values m_nShift, m_dP and YDIV then
 * drive the viewpoint, horizon and extra-data conversions. The engine owns the decoded-block
 * cache; ReplaceCache swaps it, and TakeCacheShape connects it to the callbacks, which are kept in
 * globals so that they outlive any one cache.
 */
#include "engine/render/terrain/engine/MPTEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/math/Constants.h"
#include "engine/core/math/Saturate.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/engineiface/EngineGlobals.h"
#include "engine/streaming/mptrender/MPTRender.h"

int YDIV = 16;
double poly_rect[4] = {0.0, 0.0, 0.0, 0.0};

// A borrowed pointer to the cache that an engine owns through m_pCache; ReplaceCache keeps it in
// step.
IEngineBlockCache* CMPTEngine::s_pCache = nullptr;
CMPTEngine::DiskCacheOpenFn CMPTEngine::s_pDiskCacheOpen = nullptr;
void (*pAfterDecompressCallBack)(void*, int, int, int) = nullptr;
void (*pRemoveBlockCallBack)(int, int, int, int) = nullptr;
int (*pAddExtraDataCB)(_ExtraDataCBStruct*) = nullptr;
void (*pRemoveExtraDataCB)(tJPEGCacheBlock*) = nullptr;

namespace {
// A double clamped into 0..4294967295 and truncated.
uint32_t ClampU32(double v) {
  // Written as a negated test so that NaN also gives 0; casting NaN or an out-of-range double to
  // an integer is undefined.
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(v);
}
}  // namespace

CMPTEngine::CMPTEngine() { InitValues(); }

CMPTEngine::~CMPTEngine() {
  // The cache goes first, and with it the enlarged callback that captured this engine.
  ReplaceCache(nullptr);
  // The source set in Init is a lambda that captures this, so the manager must drop it before the
  // engine is gone.
  if (CBlockCacheManager* manager = GetBlockManager()) manager->SetExtraDataParamsSource(nullptr);
}

void CMPTEngine::InitValues() {
  // -1 means "not set yet". Init relies on it: SetParam acts on differences only, so a first
  // record of ordinary values is applied in full.
  for (double& e : m_E) e = -1.0;
  // A marker other than -1, so that a real y division of -1 still counts as a change.
  m_E[kMptParamYDivision] = -1111.0;
  m_E[kValueFogColor] = -1111.0;
  m_E[kMptParamStored18] = 0.0;
  // -1 marks an empty place in the throughput ring; CalculateThroughPut leaves those out of the
  // mean.
  for (double& r : m_Rates) r = -1.0;
}

tEngineCacheCallBacks CMPTEngine::CallBacks() {
  tEngineCacheCallBacks c;
  c.afterDecompress = pAfterDecompressCallBack;
  c.removeBlock = pRemoveBlockCallBack;
  c.addExtraData = pAddExtraDataCB;
  c.removeExtraData = pRemoveExtraDataCB;
  return c;
}

void CMPTEngine::ResetEngineCallBacks() {
  pAfterDecompressCallBack = nullptr;
  pRemoveBlockCallBack = nullptr;
  pAddExtraDataCB = nullptr;
  pRemoveExtraDataCB = nullptr;
}

void CMPTEngine::SetDiskCacheOpen(DiskCacheOpenFn fn) { s_pDiskCacheOpen = fn; }

// Null when there is no global engine or when it is of another type.
CMPTEngine* CMPTEngine::Current() { return dynamic_cast<CMPTEngine*>(g_pMPTEngine); }

void CMPTEngine::ReplaceCache(std::unique_ptr<IEngineBlockCache> cache) {
  // The shared pointer is cleared before the old cache is destroyed, and only when it points to
  // this engine's cache, so another engine's cache stays current.
  if (s_pCache == m_pCache.get()) s_pCache = nullptr;
  m_pCache = std::move(cache);
  if (m_pCache) s_pCache = m_pCache.get();
}

void CMPTEngine::TakeCacheShape() {
  if (!m_pCache) return;
  // On a globe this width spans 360 degrees, so m_dD is metres per degree: a width of 3600 gives
  // 10. SetViewpointXZ depends on it, so a globe viewpoint needs a cache whose shape has been
  // taken.
  m_nPictureWidthMetres = ClampU32(std::trunc(double(m_pCache->GetPictureWidth()) * MetresPerPixel()));
  m_dD = double(m_nPictureWidthMetres) / 360.0;
  m_E[kMptParamMaxDepth] = m_pCache->GetLevelCount();
  // A new cache knows none of the callbacks yet, so it gets all four; the single setters below
  // pass only their own bit.
  m_pCache->SetCallBacks(CallBacks(), kCacheCbAll);
  if (m_pAbortCB != nullptr) m_pCache->SetAbortCB(m_pAbortCB);
  // A cache that grows on its own (out of records) updates the memory-cache
  // parameter, so that GetParam and a later rebuild see its block count.
  m_pCache->SetEnlargedCallBack([this](int blocks) {
    // The record starts from the current values, so SetParam finds just the block count changed.
    _MPTPARAMSTRUCT record;
    GetParam(&record);
    // GetParam does not fill this entry, and any value but 0 would make SetParam run a refresh.
    record.param[kMptParamRefresh] = 0;
    record.param[kMptParamMemoryCache] = blocks;
    SetParam(&record);
  });
}

int CMPTEngine::SetMatrix(_MPTMATRIX*) { return 0; }

int CMPTEngine::Load(void** out, char* name, unsigned char**, int*) {
  // Without a name the call is a query: it hands out the address of the manager's extra-data
  // layers, or null without a manager. The return value is 0 either way.
  if (name == nullptr && out != nullptr) {
    CBlockCacheManager* manager = GetBlockManager();
    *out = manager != nullptr ? &manager->GetExtraDataLayers() : nullptr;
  }
  return 0;
}

int CMPTEngine::Unload(void*) { return 0; }

int CMPTEngine::SetStaticImageCB(void (*cb)(void*, int, int, int)) {
  // Stored globally first, so that a cache made later gets it from TakeCacheShape; a cache already
  // there is told at once.
  pAfterDecompressCallBack = cb;
  if (m_pCache) m_pCache->SetCallBacks(CallBacks(), kCacheCbAfterDecompress);
  return 0;
}

int CMPTEngine::SetRemoveBlockCB(void (*cb)(int, int, int, int)) {
  pRemoveBlockCallBack = cb;
  if (m_pCache) m_pCache->SetCallBacks(CallBacks(), kCacheCbRemoveBlock);
  return 0;
}

int CMPTEngine::SetAddExtraDataCB(int (*cb)(_ExtraDataCBStruct*)) {
  pAddExtraDataCB = cb;
  if (m_pCache) m_pCache->SetCallBacks(CallBacks(), kCacheCbAddExtraData);
  return 0;
}

int CMPTEngine::SetRemoveExtraDataCB(void (*cb)(tJPEGCacheBlock*)) {
  pRemoveExtraDataCB = cb;
  if (m_pCache) m_pCache->SetCallBacks(CallBacks(), kCacheCbRemoveExtraData);
  return 0;
}

int CMPTEngine::Init(int blocks) {
  CBlockCacheManager* manager = GetBlockManager();
  // Every step below reads the database through the block cache manager:
  // without one there is nothing to set up, and the caller gets the same
  // code as for the other calls that need it.
  if (manager == nullptr) return -23;
  // Resets the stored values, so that the SetParam call below sees the new record as changed and
  // rebuilds the derived state.
  InitValues();
  // The spare records' two zero tables (heights and colour) are the decoded-
  // block cache's own, zero from the start and only ever read: none to zero.
  double yDivision = 0.0;
  manager->GetHeightInfo(&yDivision, &m_dHeightOffset);
  // Zeroed first, so that the units compare as "not a globe" if the manager fills nothing in.
  std::memset(&m_Geo, 0, sizeof m_Geo);
  manager->GetGeoCoords(&m_Geo);
  m_dFactorX = m_dFactorY = 1.0;
  // 13 bytes are the 12 letters and the closing zero, so only the exact name matches, not a longer
  // one that starts with it.
  m_bGlobe = std::memcmp(m_Geo.szUnits, "LatLongGlobe", 13) == 0 ? 1 : 0;
  m_E[kMptParamMetersPerPixel] = manager->GetMeterPerPixel();
  // Needs m_bGlobe, so it must follow the units test.
  manager->GetEngineBaseAndFlip(m_bGlobe, &m_dBaseX, &m_dBaseY, &m_dFlipX, &m_dFlipY);
  m_dFlipX *= m_dFactorX;
  m_dFlipY *= m_dFactorY;
  m_nViewWidth = m_nViewHeight = m_nDepth = 0;

  _MPTPARAMSTRUCT r;
  for (double& v : r.param) v = -1.0;
  r.param[kMptParamQuality] = 0;
  r.param[kMptParamSkyColor] = 0;
  r.param[kMptParamSkyFront] = 6000;
  r.param[kMptParamSkyAlpha] = 6;
  r.param[kMptParamYDivision] = yDivision;
  r.param[kMptParamMatrix] = 0;
  r.param[kMptParamMemoryCache] = blocks;
  r.param[kMptParamImagineDepth] = 0;
  r.param[kMptParamHorizonDist] = 280000;
  r.param[kMptParamAspect] = 1;
  r.param[kMptParamZoom] = 1;
  r.param[kMptParamCorrectClip] = 1;
  r.param[kMptParamRefresh] = 0;
  r.param[kMptParamFading] = 0;
  r.param[kMptParamStored18] = m_E[kMptParamStored18];
  r.param[kMptParamTriangleList] = 0;
  r.param[kMptParamDiskCache] = -1;
  r.param[kMptParamGlobeFeedback] = 0;
  r.param[kMptParamResolutionPercent] = 0;
  r.param[kMptParamFogColor] = 0;
  // Passes the stored value back, so SetParam sees no change here.
  r.param[kMptParamVideoList] = m_E[kValueVideoList];
  r.param[kMptParamMaxTransferRate] = 0;
  r.param[kMptParamVersion] = kVersion;
  const int rc = SetParam(&r);
  m_nRateNext = m_nRateCount = 0;
  // The manager's block estimate maps polygons with this engine's parameters.
  manager->SetExtraDataParamsSource([this](CBlockCacheManager::tExtraDataParams* p) {
    return GetExtraDataParams(&p->xOffset, &p->xScale, &p->yOffset, &p->yScale, nullptr, nullptr, &p->levelOffset);
  });
  return rc;
}

int CMPTEngine::UnInit() {
  ReplaceCache(nullptr);
  if (CBlockCacheManager* manager = GetBlockManager()) manager->SetExtraDataParamsSource(nullptr);
  return 0;
}

int CMPTEngine::SetAbortCB(MPTAbortCallback callback) {
  // Kept as well as passed on, because TakeCacheShape hands it to each later cache.
  m_pAbortCB = callback;
  if (m_pCache) m_pCache->SetAbortCB(callback);
  return 0;
}

int CMPTEngine::SetQuality(double quality) {
  ApplyQuality(std::clamp(quality, 0.0, 100.0));
  return 0;
}

// ---- Parameters ----

bool CMPTEngine::SetMemoryCache(_MPTPARAMSTRUCT* record) {
  // Works on the record itself, so the caller sees the raised minimum. The result is true only
  // when there is no cache yet and one must be made. An existing cache grows in place; a smaller
  // value is only stored.
  double& v = record->param[kMptParamMemoryCache];
  if (v < kMinCacheBlocks) v = kMinCacheBlocks;
  if (v == m_E[kMptParamMemoryCache]) return false;
  const double old = m_E[kMptParamMemoryCache];
  // Stored before Enlarge, because the cache's enlarged callback comes back into SetParam; with
  // the same count it then finds nothing to do.
  m_E[kMptParamMemoryCache] = v;
  if (!m_pCache) return true;
  if (v > old) m_pCache->Enlarge(SaturateCast<int>(v));
  return false;
}

bool CMPTEngine::ImagineDepthFits(double value) {
  // The tests for finite, non-negative and not too many levels come first, so that the cast to int
  // and the shifts below stay in range.
  if (!std::isfinite(value) || value < 0.0) return false;
  CBlockCacheManager* m = GetBlockManager();
  const int dbLevels = m != nullptr ? std::max(m->GetLevelCount(), 0) : 0;
  if (std::trunc(value) > double(kMaxCacheLevels - dbLevels)) return false;
  // Without a manager there is no picture to measure, so the level limit alone decides.
  if (m == nullptr) return true;
  const int shift = static_cast<int>(value);
  const double side = std::ldexp(std::max(m->GetPicturePixels(false), m->GetPicturePixels(true)), shift);
  const double coarsest = std::ldexp(64.0, std::max(dbLevels + shift - 1, 0));
  // The side is rounded up to whole blocks of the coarsest level. With 100000 pixels, 5 database
  // levels and a shift of 2, the side is 400000 and the coarsest block 64 x 2^6 = 4096, which
  // gives 98 blocks or 401408 pixels.
  return std::ceil(side / coarsest) * coarsest < kMaxPicturePixels;
}

void CMPTEngine::SetImagineDepth(double value) {
  const double old = m_E[kMptParamImagineDepth];
  m_E[kMptParamImagineDepth] = value;
  m_nShift = static_cast<int>(value);
  // Each level of shift takes one off the exponent: y division 0 and shift 2 give 14.
  // GetExtraDataParams relies on this to cancel the shift.
  YDIV = static_cast<int>(16 - m_nShift + m_E[kMptParamYDivision]);
  // Engine pixels per metre: shift 2 at 0.5 metres per pixel gives 8.
  m_dP = std::ldexp(1.0, m_nShift) / MetresPerPixel();
  // The pixel scales follow the change in depth, so going from 1 to 3 multiplies them by 4. On the
  // first call after InitValues there is no old depth to scale from.
  if (old != -1.0) {
    const double scale = std::pow(2.0, value) / std::pow(2.0, old);
    udxpp.store(udxpp.load() * scale);
    udzpp.store(udzpp.load() * scale);
  }
  if (CBlockCacheManager* m = GetBlockManager()) m->SetCurrentMode(1);
}

void CMPTEngine::SetFading(double value) {
  // 0 is off, 2 is on without conditions, and 1 is on only for kinds 2 and 3 with a network
  // database. Only 0 or 1 is stored for these; another request leaves the stored mode as it is.
  if (value == 0.0) {
    m_E[kMptParamFading] = 0.0;
  } else if (value == 2.0) {
    m_E[kMptParamFading] = 1.0;
  } else if (value == 1.0) {
    CBlockCacheManager* m = GetBlockManager();
    const bool streamed = m != nullptr && m->IsNetwork() != 0;
    m_E[kMptParamFading] = (m_nKind == 2 || m_nKind == 3) && streamed ? 1.0 : 0.0;
  }
  if (m_pCache) m_pCache->SetFadingMode(static_cast<int>(m_E[kMptParamFading]));
}

void CMPTEngine::SetDiskCache(_MPTPARAMSTRUCT* record) {
  // A reference into the record, so the corrected size goes back to the caller.
  double& v = record->param[kMptParamDiskCache];
  // NaN is corrected like a value below the least: kept, it would differ
  // from itself and reopen the cache at every later call.
  if (!(v >= kMinDiskCache)) v = kMinDiskCache;
  // Opening happens only on a real change, which is why SetParam can call this every time.
  if (v == m_E[kMptParamDiskCache]) return;
  m_E[kMptParamDiskCache] = v;
  // Saturated: a size past a long long's range has no truncation.
  if (s_pDiskCacheOpen != nullptr) s_pDiskCacheOpen(nullptr, SaturateCast<long long>(v));
}

void CMPTEngine::RecomputeHorizon() {
  if (m_bGlobe) {
    m_E[kMptParamHorizonPixel] = 1.0;
    return;
  }
  // The ratio's logarithm is rounded to the nearest whole level. With a distance of 280000, 1
  // metre per pixel and shift 0, the ratio is 10, log2 is 3.32 and lvl is 3, so the horizon pixel
  // is 8 metres. Shift 2 gives lvl 5 and m_dP 4, again 8 metres.
  const double ratio = m_E[kMptParamHorizonDist] / MetresPerPixel() / 28000.0;
  const int lvl = SaturateCast<int>(std::floor(std::log2(ratio) + 0.5) + m_nShift);
  m_nHorizonLevel = -lvl;
  m_E[kMptParamHorizonPixel] = std::ldexp(1.0, lvl) / m_dP;
}

int CMPTEngine::SetParam(_MPTPARAMSTRUCT* record) {
  // The record is read and written: the two cache sizes may come back corrected and the refresh
  // request is cleared. The result is -32 for a refused depth, the restart's code when the cache
  // is rebuilt, else 0.
  double* p = record->param;
  // An ImagineDepth whose cache would overflow its hash or shifts refuses
  // the whole record before anything changes.
  if (p[kMptParamImagineDepth] != m_E[kMptParamImagineDepth] && !ImagineDepthFits(p[kMptParamImagineDepth]))
    return -32;
  // Work that several parameters can ask for is only noted here and done once near the end, when
  // the values it reads are in place.
  bool quality = false, horizon = false, restart = false;
  if (p[kMptParamQuality] != m_E[kMptParamQuality]) {
    m_E[kMptParamQuality] = p[kMptParamQuality];
    quality = true;
  }
  if (p[kMptParamSkyColor] != m_E[kMptParamSkyColor]) {
    m_E[kMptParamSkyColor] = p[kMptParamSkyColor];
    m_nSkyColour = SaturateCast<int>(p[kMptParamSkyColor]);
  }
  if (p[kMptParamFogColor] != m_E[kValueFogColor]) {
    m_E[kValueFogColor] = p[kMptParamFogColor];
    // Only the low 24 bits are kept: 0x12345678 becomes 0x345678. Saturating to 64 bits first
    // keeps the conversion defined for huge values.
    m_nPackedSky = static_cast<int>(static_cast<uint32_t>(SaturateCast<int64_t>(p[kMptParamFogColor])) & 0xFFFFFFu);
  }
  // Compared here but stored further down, together with the horizon.
  const bool sky = p[kMptParamSkyFront] != m_E[kMptParamSkyFront] || p[kMptParamSkyAlpha] != m_E[kMptParamSkyAlpha];
  if (p[kMptParamYDivision] != m_E[kMptParamYDivision]) {
    // Adding 0.0 turns a negative zero into a plain zero and changes no other value.
    m_E[kMptParamYDivision] = p[kMptParamYDivision] + 0.0;
    m_nShift = 0;
    YDIV = SaturateCast<int>(16 + p[kMptParamYDivision]);
  }
  if (p[kMptParamMatrix] != m_E[kMptParamMatrix]) {
    m_E[kMptParamMatrix] = p[kMptParamMatrix];
    m_nMatrix = SaturateCast<int>(p[kMptParamMatrix]);
  }
  if (SetMemoryCache(record)) restart = true;
  // Must follow the y-division step, which sets the shift to 0 and YDIV without it. When both
  // change, as in Init, this step gives them their final values.
  if (p[kMptParamImagineDepth] != m_E[kMptParamImagineDepth]) {
    SetImagineDepth(p[kMptParamImagineDepth]);
    restart = horizon = true;
  }
  if (p[kMptParamHorizonDist] != m_E[kMptParamHorizonDist]) {
    m_E[kMptParamHorizonDist] = p[kMptParamHorizonDist];
    horizon = true;
  }
  if (p[kMptParamAspect] != m_E[kMptParamAspect]) {
    m_E[kMptParamAspect] = p[kMptParamAspect];
    // The larger of the height and the aspect-scaled width: 800 x 600 at aspect 1 gives 800.
    m_nViewLarger = std::max(m_nViewHeight, SaturateCast<int>(p[kMptParamAspect] * m_nViewWidth));
    ApplyQuality(std::trunc(p[kMptParamQuality]));
  }
  if (p[kMptParamZoom] != m_E[kMptParamZoom]) {
    m_E[kMptParamZoom] = p[kMptParamZoom];
    SetZoom(static_cast<float>(p[kMptParamZoom]));
    quality = true;
  }
  // A refresh is a one-time request; clearing it keeps a caller that reuses the record from
  // refreshing again.
  if (p[kMptParamRefresh] != 0.0) {
    RefreshEngine(SaturateCast<int>(p[kMptParamRefresh]));
    p[kMptParamRefresh] = 0.0;
  }
  if (p[kMptParamFading] != m_E[kMptParamFading]) SetFading(p[kMptParamFading]);
  if (p[kMptParamStored18] != m_E[kMptParamStored18]) m_E[kMptParamStored18] = p[kMptParamStored18];
  if (p[kMptParamTriangleList] != m_E[kMptParamTriangleList]) {
    m_E[kMptParamTriangleList] = p[kMptParamTriangleList];
    // The sense is turned round: 0 in the record gives flag 1, anything else gives 0.
    m_nTriangleList = SaturateCast<int>(p[kMptParamTriangleList]) == 0 ? 1 : 0;
    SetTriangleList(m_nTriangleList);
  }
  SetDiskCache(record);
  if (p[kMptParamGlobeFeedback] != m_E[kValueGlobeFeedback]) m_E[kValueGlobeFeedback] = p[kMptParamGlobeFeedback];
  if (p[kMptParamVideoList] != m_E[kValueVideoList]) {
    m_E[kValueVideoList] = p[kMptParamVideoList];
    m_nVideoList = SaturateCast<int>(p[kMptParamVideoList]);
  }
  // Reads the distance, m_nShift and m_dP, so it must come after both steps that can change them.
  if (horizon) RecomputeHorizon();
  if (horizon || sky) {
    m_E[kMptParamSkyFront] = p[kMptParamSkyFront];
    m_E[kMptParamSkyAlpha] = p[kMptParamSkyAlpha];
  }
  if (quality) SetQuality(std::trunc(m_E[kMptParamQuality]));
  if (p[kMptParamMaxTransferRate] != m_E[kValueMaxTransferRate]) {
    m_E[kValueMaxTransferRate] = p[kMptParamMaxTransferRate];
    if (CBlockCacheManager* m = GetBlockManager()) m->SetMaxTransferRate(ClampU32(p[kMptParamMaxTransferRate]));
  }
  if (p[kMptParamResolutionPercent] != m_E[kValueResolutionPercent]) {
    m_E[kValueResolutionPercent] = p[kMptParamResolutionPercent];
    // A value of 0 is stored but does not set the manager's render-data flag.
    if (p[kMptParamResolutionPercent] != 0.0)
      if (CBlockCacheManager* m = GetBlockManager()) m->SetRenderDataFlag(1);
  }
  // Comes last, so that a rebuild starts from the complete set of parameters.
  return restart ? RestartJPEGManager() : 0;
}

int CMPTEngine::GetParam(_MPTPARAMSTRUCT* record) {
  // The result can go straight back into SetParam once the refresh entry is set. On flat terrain
  // the greatest horizon distance is 28000 x metres per pixel x 2^(9 - depth): at 1 metre,
  // 14336000 for depth 0 and 3584000 for depth 2. RecomputeHorizon gives level 9 for that distance
  // at any whole depth.
  double* p = record->param;
  for (int id : {kMptParamQuality, kMptParamSkyColor, kMptParamSkyFront, kMptParamSkyAlpha, kMptParamYDivision,
                 kMptParamMatrix, kMptParamMemoryCache, kMptParamImagineDepth, kMptParamMaxDepth, kMptParamHorizonPixel,
                 kMptParamHorizonDist, kMptParamAspect, kMptParamMetersPerPixel, kMptParamZoom, kMptParamCorrectClip,
                 kMptParamFading, kMptParamStored18, kMptParamTriangleList, kMptParamDiskCache})
    p[id] = m_E[id];
  // Read from the cache at each call, since the percentage changes without SetParam.
  m_E[kValueResolutionPercent] = m_pCache ? m_pCache->GetResolutionPercent() : 0;
  p[kMptParamGlobeFeedback] = m_E[kValueGlobeFeedback];
  p[kMptParamActualTransferRate] = m_E[kValueActualTransferRate];
  p[kMptParamResolutionPercent] = m_E[kValueResolutionPercent];
  p[kMptParamFogColor] = m_E[kValueFogColor];
  p[kMptParamReadOnly28] = m_E[kValueReadOnly28];
  p[kMptParamVideoList] = m_E[kValueVideoList];
  p[kMptParamMaxTransferRate] = m_E[kValueMaxTransferRate];
  // Ten earth radii on a globe.
  p[kMptParamMaxHorizonDist] =
      m_bGlobe ? 10 * kEarthRadius
               : 28000.0 * MetresPerPixel() * std::ldexp(1.0, 9 - static_cast<int>(m_E[kMptParamImagineDepth]));
  p[kMptParamVersion] = kVersion;
  return 0;
}

int CMPTEngine::SetRenderState(int mode, int value) {
  // Also guards the array index below: only modes 0, 1 and 2 get through, and mode 2 takes no
  // value but 0.
  const bool ok = ((mode == 0 || mode == 1) && value >= 0 && value <= 1000) || (mode == 2 && value == 0);
  if (!ok) return -32;
  m_nRenderMode = mode;
  m_nRenderValues[mode] = value;
  return 0;
}

int CMPTEngine::GetVideoIntersect(double*, void** out) {
  if (out != nullptr) *out = nullptr;
  return 0;
}

// ---- Viewpoints ----

int CMPTEngine::SetViewpointXZ(const _MPTVIEWPOINT* viewpoint, double* x, double* y) {
  // The caller's x and y stay untouched in this case, although the result is still 0.
  if (viewpoint == nullptr) return 0;
  m_bViewpointSet = 1;
  if (m_bGlobe) {
    // Degrees become metres through m_dD and engine pixels through m_dP, counted from longitude
    // -180 and latitude 90. With m_dD 10 and m_dP 1, the point (0, 0) lands at (1800, 900). Height
    // and angles are not updated on a globe.
    m_dCamX = (180.0 + viewpoint->x) * m_dD * m_dP;
    m_dCamY = (90.0 - viewpoint->y) * m_dD * m_dP;
  } else {
    // The flip is applied before the base is added, in metres; GetExtraDataParams hands out the
    // same mapping as a separate scale and offset.
    m_dCamX = (viewpoint->x * m_dFlipX + m_dBaseX) * m_dP;
    m_dCamH = viewpoint->height * m_dP;
    m_dCamY = (viewpoint->y * m_dFlipY + m_dBaseY) * m_dP;
    m_dYaw = viewpoint->yaw * kPi / 180.0;
    m_dPitch = viewpoint->pitch * kPi / 180.0;
    m_dRoll = viewpoint->roll * kPi / 180.0;
  }
  if (x != nullptr) *x = m_dCamX;
  if (y != nullptr) *y = m_dCamY;
  return 0;
}

// ---- Queries ----

int CMPTEngine::GetHeight(_MPTVIEWPOINT* viewpoint, double* height, int kind, double spacing, double* cellSize) {
  // GetHeightWithDepth reports a level too, which this form drops.
  int level = 0;
  return GetHeightWithDepth(viewpoint, height, kind, spacing, &level, cellSize);
}

int CMPTEngine::GetExtraDataParams(double* xBase, double* xScale, double* yBase, double* yScale, double* heightUnit,
                                   double* heightOffset, int* shift) {
  if (GetBlockManager() == nullptr) return -23;
  const double k = std::ldexp(1.0, m_nShift) / MetresPerPixel();
  if (xBase != nullptr) *xBase = k * m_dBaseX;
  if (xScale != nullptr) *xScale = k * m_dFlipX;
  if (yBase != nullptr) *yBase = k * m_dBaseY;
  if (yScale != nullptr) *yScale = k * m_dFlipY;
  // The shift cancels out: with y division 0, shift 2 and 0.5 metres per pixel, YDIV is 14 and
  // m_dP is 8, so the unit is 65536 / 16384 / 8 = 0.5, the same as with shift 0.
  if (heightUnit != nullptr) *heightUnit = 65536.0 / std::ldexp(1.0, YDIV) / m_dP;
  if (heightOffset != nullptr) *heightOffset = m_dHeightOffset;
  if (shift != nullptr) *shift = m_nShift;
  return 0;
}

int CMPTEngine::GetBlockIndex(unsigned x, unsigned y, int level, int mode, char* channels, int* index) {
  if (!m_pCache) return -23;
  const int i = m_pCache->MPTGetBlockIndex(static_cast<int>(x), static_cast<int>(y), level, channels,
                                           static_cast<uint32_t>(mode));
  // A lookup that finds no block still returns 0; the caller must check the index for -1.
  if (index != nullptr) *index = i;
  return 0;
}

double CMPTEngine::FrameThroughput(CBlockCacheManager& manager) { return manager.GetThroughput(); }

void CMPTEngine::CalculateThroughPut() {
  CBlockCacheManager* m = GetBlockManager();
  // A local database has no transfer rate, so 0 is reported and the ring is left as it is.
  if (m == nullptr || m->IsNetwork() == 0) {
    m_E[kValueActualTransferRate] = 0.0;
    return;
  }
  m_Rates[m_nRateNext] = FrameThroughput(*m);
  // The ring overwrites its oldest entry once it is full, so the mean covers the last kRates
  // calls.
  m_nRateNext = (m_nRateNext + 1) % kRates;
  m_nRateCount = std::min(m_nRateCount + 1, kRates);
  double sum = 0.0;
  int n = 0;
  for (double r : m_Rates)
    if (r != -1.0) {
      sum += r;
      ++n;
    }
  // The mean of the filled places only: 100 and 200 with the rest still -1 give 150.
  m_E[kValueActualTransferRate] = n > 0 ? sum / n : 0.0;
}
