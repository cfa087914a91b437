// CJPEGGlbBlockCache: the earth model's view (IGlbBlockCache) of the real
// decoded-block cache and of the block cache manager behind it. Requests and
// record data pass straight through; the record fields the model keeps (the
// channel flags, the final detail and its box) are the cache's channel
// state. The cache's height grids are already metres (the data unit is given
// the height step and offset when the cache is made), so no scaling is done
// here. The adapter owns neither object.
//
// Threads: rendering thread only, as the cache.
#pragma once

#include "engine/render/terrain/globe/GlbBlockCache.h"

class CBlockCacheManager;
class CJPEGCacheManager;

class CJPEGGlbBlockCache : public IGlbBlockCache {
 public:
  CJPEGGlbBlockCache(CJPEGCacheManager* cache, CBlockCacheManager* manager) : m_pCache(cache), m_pManager(manager) {}

  int GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) override;
  int TryGetBlockHeightIdx(int x, int y, int level, int maxAge) override;
  int GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode) override;

  void GetMinMax(int index, float* min, float* max, float* largest, float* smallest) override;
  float* GetHeights(int index) override;
  double GetHeightFactor(double* factor, double* offset) override;
  int32_t& ColourFlags(int index) override;
  int32_t& HeightFlags(int index) override;
  int32_t FinalDetail(int index) override;
  void*& Box(int index) override;

  void SetRemoveBlockCallBack(RemoveBlockCB cb) override;
  // Every record the cache can hand out: the blocks and the spares.
  int GetRecordCount() override;
  int GetLevelCount() override;
  int GetShift() override;
  int GetDataFromDisk() override;
  void SetDataFromDisk(int flag) override;

  double GetMeterPerPixel() override;
  double GetMeterPerDegree() override;
  int GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size) override;
  int GetGeoExtent(double* x1, double* y1, double* x2, double* y2) override;
  int IsNetworkSource() override;

 private:
  CJPEGCacheManager* m_pCache;
  CBlockCacheManager* m_pManager;
};
