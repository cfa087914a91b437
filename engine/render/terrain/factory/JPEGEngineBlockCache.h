// CJPEGEngineBlockCache: the terrain engine's view (IEngineBlockCache) of the
// real decoded-block cache. It owns the cache: the engine makes one for every
// shape (RestartJPEGManager) and destroys it with this adapter. Before the
// cache goes, whoever keeps data in its records (the earth model keeps its
// boxes there) is told through the release hook, so that nothing points into
// a destroyed cache.
//
// Threads: browser thread only, as the cache.
#pragma once

#include <functional>
#include <memory>

#include "engine/render/terrain/engine/EngineBlockCache.h"

class CBlockCacheManager;
class CGraphicManager;
class CJPEGCacheManager;

class CJPEGEngineBlockCache : public IEngineBlockCache {
 public:
  // Makes the cache of that shape on the block cache manager; the terrain
  // drawer gives the texture manager.
  CJPEGEngineBlockCache(CBlockCacheManager* manager, const tEngineCacheShape& shape, CGraphicManager* drawer);
  // Runs the release hook, then destroys the cache.
  ~CJPEGEngineBlockCache() override;

  CJPEGCacheManager* Cache() { return m_pCache.get(); }
  CBlockCacheManager* Manager() { return m_pManager; }
  // Called once, just before the cache is destroyed.
  void SetReleaseHook(std::function<void()> hook) { m_OnRelease = std::move(hook); }

  int GetLevelCount() override;
  uint32_t GetPictureWidth() override;
  int Enlarge(int blocks) override;
  void SetFadingMode(int mode) override;
  int GetResolutionPercent() override;
  void Refresh(int mode) override;
  int GetBaseBudget() override;
  void SetBaseBudget(int budget) override;
  void SetAbortCB(MPTAbortCallback callback) override;
  void SetCallBacks(const tEngineCacheCallBacks& callbacks, unsigned which) override;
  void SetEnlargedCallBack(std::function<void(int blocks)> callback) override;
  // The block records (not the spares).
  int GetRecordCount() override;
  bool GetRecord(int index, int* bx, int* by, int* level) override;
  int32_t& ColourFlags(int index) override;
  int32_t& HeightFlags(int index) override;
  void SetFinalDetail(int index, int32_t value) override;
  int MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode) override;
  int GetBlock(int x, int y, int level, const char* channels, uint32_t mode) override;
  const float* GetHeights(int index) override;
  int TryGetBlockHeightIdx(int x, int y, int level, int maxAge) override;
  int GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) override;
  void Update() override;
  void SetViewpointUnchanged(int unchanged) override;
  void CalculateResolution() override;
  int GetDataFromDisk() override;
  void SetDataFromDisk(int flag) override;
  int GetHeightsLeft() override;
  void SetHeightsLeft(int budget) override;

 private:
  CBlockCacheManager* m_pManager;
  std::unique_ptr<CJPEGCacheManager> m_pCache;
  std::function<void()> m_OnRelease;
};
