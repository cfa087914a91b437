/*
 * Splits the model's calls between two objects: block requests, record data and cache settings go
 * to m_pCache, while scale, placement, extent and the network question go to m_pManager. Both must
 * outlive the calls made here.
 */
#include "engine/render/terrain/globecache/JPEGGlbBlockCache.h"

#include "engine/render/terrain/blockcache/JPEGCacheManager.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/mapdata/HeaderInfo.h"

int CJPEGGlbBlockCache::GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) {
  return m_pCache->GetHeightsBlock(x, y, level, extraDepth, mode);
}

int CJPEGGlbBlockCache::TryGetBlockHeightIdx(int x, int y, int level, int maxAge) {
  return m_pCache->TryGetBlockHeightIdx(x, y, level, maxAge);
}

int CJPEGGlbBlockCache::GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode) {
  return m_pCache->GetTextureBlock(x, y, level, extraDepth, mode);
}

void CJPEGGlbBlockCache::GetMinMax(int index, float* min, float* max, float* largest, float* smallest) {
  m_pCache->GetMinMax(index, min, max, largest, smallest);
}

float* CJPEGGlbBlockCache::GetHeights(int index) { return m_pCache->GetHeights(index); }

double CJPEGGlbBlockCache::GetHeightFactor(double* factor, double* offset) {
  return m_pCache->GetHeightFactor(factor, offset);
}

// Returns a reference, so the stale marks RandomRefresh sets land in the cache's own record.
int32_t& CJPEGGlbBlockCache::ColourFlags(int index) { return m_pCache->Channel(index).colourFlags; }

int32_t& CJPEGGlbBlockCache::HeightFlags(int index) { return m_pCache->Channel(index).heightFlags; }

int32_t CJPEGGlbBlockCache::FinalDetail(int index) { return m_pCache->Channel(index).finalDetail; }

// Also a reference: the model stores, deletes and nulls its box through it.
void*& CJPEGGlbBlockCache::Box(int index) { return m_pCache->Channel(index).box; }

void CJPEGGlbBlockCache::SetRemoveBlockCallBack(RemoveBlockCB cb) { m_pCache->SetRemoveBlockCallBack(cb); }

// The model loops over 0 to count - 1 to delete its boxes, so leaving out the spares would miss
// boxes held there. 100 blocks and 8 spares give 108.
int CJPEGGlbBlockCache::GetRecordCount() { return m_pCache->GetBlockCount() + m_pCache->GetSpareCount(); }

int CJPEGGlbBlockCache::GetLevelCount() { return m_pCache->GetLevelCount(); }

int CJPEGGlbBlockCache::GetShift() { return m_pCache->GetShift(); }

int CJPEGGlbBlockCache::GetDataFromDisk() { return m_pCache->GetDataFromDisk(); }

void CJPEGGlbBlockCache::SetDataFromDisk(int flag) { m_pCache->SetDataFromDisk(flag); }

double CJPEGGlbBlockCache::GetMeterPerPixel() { return m_pManager->GetMeterPerPixel(); }

double CJPEGGlbBlockCache::GetMeterPerDegree() { return m_pManager->GetMeterPerDegree(); }

int CJPEGGlbBlockCache::GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size) {
  return m_pManager->GetBaseAndFlip(baseX, baseY, flipX, flipY, size);
}

int CJPEGGlbBlockCache::GetGeoExtent(double* x1, double* y1, double* x2, double* y2) {
  HDR_GEOCOORDSDATA geo{};
  // Zeroed first, so the outputs are defined even if the manager fills nothing in. InitModel
  // ignores the return code, and an all-zero extent gives it a count of 0 and no base boxes.
  const int rc = m_pManager->GetGeoCoords(&geo);
  *x1 = geo.x1;
  *y1 = geo.y1;
  *x2 = geo.x2;
  *y2 = geo.y2;
  return rc;
}

int CJPEGGlbBlockCache::IsNetworkSource() { return m_pManager->IsNetwork(); }
