// IDecodedBlockCache: the least the streaming needs of the decoded-block
// cache: the per-frame decode budget that a new position raises, the
// resolution figure that holds back network prefetch, and whether the
// viewpoint stayed the same since the last frame. The real cache implements
// it; the stand-in below answers with the cache's starting values.
#pragma once

#include <atomic>

class IDecodedBlockCache {
 public:
  virtual ~IDecodedBlockCache() = default;

  // The budget of heights the cache may still decode in this frame.
  virtual void SetDecodeBudget(int budget) = 0;
  virtual int GetDecodeBudget() const = 0;
  // The share (0 to 100) of visible tiles shown at their needed resolution.
  virtual int GetResolutionPercent() const = 0;
  // 1 when the viewpoint has not changed since the last frame.
  virtual int IsViewpointUnchanged() const = 0;
};

// The stand-in: a budget that is only kept, full resolution (100) and a
// viewpoint that is taken as changed (0) unless told otherwise.
class CDecodedBlockCacheStandIn : public IDecodedBlockCache {
 public:
  void SetDecodeBudget(int budget) override { m_nBudget.store(budget); }
  int GetDecodeBudget() const override { return m_nBudget.load(); }
  int GetResolutionPercent() const override { return m_nResolution.load(); }
  int IsViewpointUnchanged() const override { return m_nUnchanged.load(); }

  void SetResolutionPercent(int percent) { m_nResolution.store(percent); }
  void SetViewpointUnchanged(int unchanged) { m_nUnchanged.store(unchanged); }

 private:
  std::atomic<int> m_nBudget{0};
  std::atomic<int> m_nResolution{100};
  std::atomic<int> m_nUnchanged{0};
};

// The process's decoded-block cache ("JPEGManager"), or null while there is
// none. The terrain engine sets it when it creates the cache and clears it
// when it destroys it.
IDecodedBlockCache* GetDecodedBlockCache();
void SetDecodedBlockCache(IDecodedBlockCache* cache);
