/*
 * Adapts the decoded-block cache to the interface the terrain engine works with. Construction
 * builds one cache of a given shape, and most calls then go straight to it, so results and index
 * rules are the cache's own. The exceptions are two budgets written to the shared words of
 * DecodedBlockWords(), which do not belong to this one cache. Destruction first tells the hook's
 * owner to let go, then destroys the cache.
 */
#include "engine/render/terrain/factory/JPEGEngineBlockCache.h"

#include "engine/render/terrain/blockcache/DecodedBlockWords.h"
#include "engine/render/terrain/blockcache/JPEGCacheManager.h"

CJPEGEngineBlockCache::CJPEGEngineBlockCache(CBlockCacheManager* manager, const tEngineCacheShape& shape,
                                             CGraphicManager* drawer)
    : m_pManager(manager),
      m_pCache(std::make_unique<CJPEGCacheManager>(manager, shape.blocks, shape.spares, shape.levels, shape.shift,
                                                   shape.scratchSize, shape.fadingMode, drawer)) {}

// The order matters: the hook runs while the cache is still whole, because the terrain model's
// hook releases the boxes it keeps in the cache's records and drops its pointer to this adapter. A
// hook must not call SetReleaseHook here, since that would replace the function while it runs.
CJPEGEngineBlockCache::~CJPEGEngineBlockCache() {
  if (m_OnRelease) m_OnRelease();
  m_pCache.reset();
}

int CJPEGEngineBlockCache::GetLevelCount() { return m_pCache->GetLevelCount(); }

uint32_t CJPEGEngineBlockCache::GetPictureWidth() { return m_pCache->GetPictureWidth(); }

int CJPEGEngineBlockCache::Enlarge(int blocks) { return m_pCache->Enlarge(blocks); }

void CJPEGEngineBlockCache::SetFadingMode(int mode) { m_pCache->SetFadingMode(mode); }

int CJPEGEngineBlockCache::GetResolutionPercent() { return m_pCache->GetResolutionPercent(); }

void CJPEGEngineBlockCache::Refresh(int mode) { m_pCache->Refresh(mode); }

// The base budget is one of the cache's long-lived words.
int CJPEGEngineBlockCache::GetBaseBudget() { return DecodedBlockWords().baseBudget.load(); }

// Stores into the shared word and not into m_pCache, so the value is not tied to this adapter's
// lifetime.
void CJPEGEngineBlockCache::SetBaseBudget(int budget) { DecodedBlockWords().baseBudget.store(budget); }

void CJPEGEngineBlockCache::SetAbortCB(MPTAbortCallback callback) { m_pCache->SetAbortCB(callback); }

// Each bit of which selects one callback to hand over. With only kCacheCbAddExtraData set, the
// other three setters are not called, so those callbacks stay as they were.
void CJPEGEngineBlockCache::SetCallBacks(const tEngineCacheCallBacks& callbacks, unsigned which) {
  if (which & kCacheCbAfterDecompress) m_pCache->SetAfterDecompressCallBack(callbacks.afterDecompress);
  if (which & kCacheCbRemoveBlock) m_pCache->SetInterfaceRemoveBlockCallBack(callbacks.removeBlock);
  if (which & kCacheCbAddExtraData) m_pCache->SetAddExtraDataCB(callbacks.addExtraData);
  if (which & kCacheCbRemoveExtraData) m_pCache->SetRemoveExtraDataCB(callbacks.removeExtraData);
}

void CJPEGEngineBlockCache::SetEnlargedCallBack(std::function<void(int blocks)> callback) {
  m_pCache->SetEnlargedCallBack(std::move(callback));
}

int CJPEGEngineBlockCache::GetRecordCount() { return m_pCache->GetBlockCount(); }

bool CJPEGEngineBlockCache::GetRecord(int index, int* bx, int* by, int* level) {
  const tJPEGCacheBlock& b = m_pCache->Block(index);
  // State -1 marks a record with nothing to report: the three outputs are left untouched, so
  // callers must test the result before reading them.
  if (b.state == -1) return false;
  *bx = b.x;
  *by = b.y;
  *level = b.level;
  return true;
}

// The reference leads into the cache's own channel record, so a write changes the cache directly,
// and it must not be kept beyond the cache's life.
int32_t& CJPEGEngineBlockCache::ColourFlags(int index) { return m_pCache->Channel(index).colourFlags; }

int32_t& CJPEGEngineBlockCache::HeightFlags(int index) { return m_pCache->Channel(index).heightFlags; }

void CJPEGEngineBlockCache::SetFinalDetail(int index, int32_t value) { m_pCache->Channel(index).finalDetail = value; }

int CJPEGEngineBlockCache::MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode) {
  return m_pCache->MPTGetBlockIndex(x, y, level, channels, mode);
}

int CJPEGEngineBlockCache::GetBlock(int x, int y, int level, const char* channels, uint32_t mode) {
  // The cache's extra argument before mode is fixed at 0, as this interface has no parameter for
  // it.
  return m_pCache->GetBlock(x, y, level, channels, 0, mode);
}

const float* CJPEGEngineBlockCache::GetHeights(int index) { return m_pCache->GetHeights(index); }

int CJPEGEngineBlockCache::TryGetBlockHeightIdx(int x, int y, int level, int maxAge) {
  return m_pCache->TryGetBlockHeightIdx(x, y, level, maxAge);
}

int CJPEGEngineBlockCache::GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) {
  return m_pCache->GetHeightsBlock(x, y, level, extraDepth, mode);
}

void CJPEGEngineBlockCache::Update() { m_pCache->Update(); }

void CJPEGEngineBlockCache::SetViewpointUnchanged(int unchanged) { m_pCache->SetViewpointUnchanged(unchanged); }

void CJPEGEngineBlockCache::CalculateResolution() { m_pCache->CalculateResolution(); }

int CJPEGEngineBlockCache::GetDataFromDisk() { return m_pCache->GetDataFromDisk(); }

void CJPEGEngineBlockCache::SetDataFromDisk(int flag) { m_pCache->SetDataFromDisk(flag); }

int CJPEGEngineBlockCache::GetHeightsLeft() { return m_pCache->GetHeightsLeft(); }

// Writes the shared word directly, whereas GetHeightsLeft asks the cache.
void CJPEGEngineBlockCache::SetHeightsLeft(int budget) { DecodedBlockWords().heightsLeft.store(budget); }
