/*
 * Answers the engine's block lookups from a plain vector of records that tests fill, and logs the
 * height and index queries. A block's index is its position in that vector, which Add extends at
 * the end. A restart makes a fresh, empty cache of this kind from the block manager's geometry and
 * level count.
 */
#include "tests/engine/render/terrain/engine/EngineTestDoubles.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/streaming/cachemanager/BlockCacheManager.h"

namespace enginetest {

bool CFakeEngineCache::GetRecord(int i, int* bx, int* by, int* level) {
  const tRecord& r = records[i];
  if (r.bx < 0) return false;
  *bx = r.bx;
  *by = r.by;
  *level = r.level;
  return true;
}

int CFakeEngineCache::MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode) {
  indexAsked.emplace_back(x, y, level, channels != nullptr ? channels : "", mode);
  return 5;
}

int CFakeEngineCache::GetBlock(int x, int y, int level, const char*, uint32_t) {
  // Level pixels become block positions by division by 64: x 130 falls in column 2.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].bx == x / 64 && records[i].by == y / 64 && records[i].level == level) return static_cast<int>(i);
  return -1;
}

int CFakeEngineCache::TryGetBlockHeightIdx(int x, int y, int level, int) {
  tried.emplace_back(x, y, level);
  return GetBlock(x, y, level, nullptr, 0);
}

int CFakeEngineCache::GetHeightsBlock(int x, int y, int level, int, uint32_t) {
  ++decodes;
  tried.emplace_back(x, y, level);
  return GetBlock(x, y, level, nullptr, 0);
}

int CFakeEngineCache::Add(int bx, int by, int level, int32_t flags) {
  tRecord r;
  r.bx = bx;
  r.by = by;
  r.level = level;
  r.colour = r.heights = flags;
  records.push_back(r);
  return static_cast<int>(records.size()) - 1;
}

// The cache's shape as the decoded-block cache has it: the database's levels
// plus the shift, and the picture width in pixels of cache level 0.
int CTestEngine::RestartJPEGManager() {
  ReplaceCache(nullptr);
  CBlockCacheManager* m = GetBlockManager();
  if (m == nullptr) return 0;
  HDR_GEOCOORDSDATA geo;
  std::memset(&geo, 0, sizeof geo);
  m->GetGeoCoords(&geo);
  const double mpp = m->GetMeterPerPixel();
  // The extent's width in metres over metres per pixel gives pixels; fabs keeps a reversed extent
  // from turning a negative double into an unsigned value, which is undefined.
  const auto width = static_cast<uint32_t>(std::trunc(std::fabs(geo.x2 - geo.x1) * m->GetMeterPerDegree() / mpp));
  ReplaceCache(std::make_unique<CFakeEngineCache>(m->GetLevelCount() + m_nShift, m_nShift, width));
  // A new fake starts with fading -1, so the stored parameter is handed over here.
  Fake()->fading = static_cast<int>(Value(kMptParamFading));
  TakeCacheShape();
  ++restarts;
  cacheShift = m_nShift;
  m->SetCurrentMode(1);
  return 0;
}

}  // namespace enginetest
