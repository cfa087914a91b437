// Test doubles for the terrain engine: a decoded-block cache that records
// what the engine asks of it, and an engine whose restart makes that cache.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/terrain/engine/MPTEngine.h"

namespace enginetest {

// One block of the fake cache. ColourFlags and HeightFlags hand out colour and heights by
// reference, so the engine changes them in place and a test reads the result here.
struct tRecord {
  int bx = -1, by = -1, level = -1;  // bx -1: free
  int32_t colour = 0, heights = 0, finalDetail = 1;
  std::vector<float> grid = std::vector<float>(32 * 32, 0.0f);
};

// Stands in for the decoded-block cache: setters store or log their argument, getters give back
// fields that a test may preset, and lookups search records. Record indices are used unchecked, so
// they must be from 0 to below GetRecordCount().
class CFakeEngineCache : public IEngineBlockCache {
 public:
  CFakeEngineCache(int levels, int shift, uint32_t pictureWidth) : levels(levels), shift(shift), width(pictureWidth) {}

  int GetLevelCount() override { return levels; }
  uint32_t GetPictureWidth() override { return width; }
  int Enlarge(int blocks) override {
    enlarged.push_back(blocks);
    return 1;
  }
  void SetFadingMode(int mode) override { fading = mode; }
  int GetResolutionPercent() override { return resolution; }
  void Refresh(int mode) override { refreshed.push_back(mode); }
  int GetBaseBudget() override { return budget; }
  void SetBaseBudget(int b) override { budget = b; }
  void SetAbortCB(MPTAbortCallback cb) override { abort = cb; }
  void SetCallBacks(const tEngineCacheCallBacks& c, unsigned which) override {
    // The bits of which pick the holders to replace and the others keep their value, so four calls
    // with one bit each fill all four.
    if (which & kCacheCbAfterDecompress) callbacks.afterDecompress = c.afterDecompress;
    if (which & kCacheCbRemoveBlock) callbacks.removeBlock = c.removeBlock;
    if (which & kCacheCbAddExtraData) callbacks.addExtraData = c.addExtraData;
    if (which & kCacheCbRemoveExtraData) callbacks.removeExtraData = c.removeExtraData;
  }
  void SetEnlargedCallBack(std::function<void(int)> callback) override { onEnlarged = std::move(callback); }
  int GetRecordCount() override { return static_cast<int>(records.size()); }
  bool GetRecord(int i, int* bx, int* by, int* level) override;
  // The reference ends when Add makes records reallocate.
  int32_t& ColourFlags(int i) override { return records[i].colour; }
  int32_t& HeightFlags(int i) override { return records[i].heights; }
  void SetFinalDetail(int i, int32_t v) override { records[i].finalDetail = v; }
  int MPTGetBlockIndex(int x, int y, int level, const char* channels, uint32_t mode) override;
  int GetBlock(int x, int y, int level, const char*, uint32_t) override;
  const float* GetHeights(int i) override { return records[i].grid.data(); }
  int TryGetBlockHeightIdx(int x, int y, int level, int) override;
  int GetHeightsBlock(int x, int y, int level, int, uint32_t) override;
  void Update() override { ++updates; }
  void SetViewpointUnchanged(int u) override { unchanged = u; }
  void CalculateResolution() override { ++resolutionRuns; }
  int GetDataFromDisk() override { return dataFromDisk; }
  void SetDataFromDisk(int f) override { dataFromDisk = f; }
  int GetHeightsLeft() override { return heightsLeft; }
  void SetHeightsLeft(int b) override { heightsLeft = b; }

  // A decoded block (colour and heights) at (bx, by, level); its index.
  int Add(int bx, int by, int level, int32_t flags = 0x1);

  int levels, shift;
  uint32_t width;
  // fading stays -1 until SetFadingMode is called, as unchanged does until SetViewpointUnchanged.
  int fading = -1, resolution = 57, budget = 150;
  int updates = 0, unchanged = -1, resolutionRuns = 0, dataFromDisk = 0, heightsLeft = 150;
  // Height lookups by (x, y, level) of the block's level pixels; decoding ones.
  std::vector<std::tuple<int, int, int>> tried;
  // Counts GetHeightsBlock calls only; tried logs both kinds of lookup, so tried.size() less
  // decodes is the number of TryGetBlockHeightIdx calls.
  int decodes = 0;
  MPTAbortCallback abort = nullptr;
  tEngineCacheCallBacks callbacks;
  std::function<void(int)> onEnlarged;
  std::vector<int> enlarged, refreshed;
  std::vector<tRecord> records;
  std::vector<std::tuple<int, int, int, std::string, uint32_t>> indexAsked;
};

// Replaces the engine's drawing, height lookup and rebuild with stubs, several of which record
// their arguments, while the parameter handling inherited from CMPTEngine still runs. A rebuild
// makes a new fake, so a pointer taken from Fake() before it must be fetched again.
class CTestEngine : public CMPTEngine {
 public:
  int RestartJPEGManager() override;
  int RefreshEngine(int mode) override {
    refreshModes.push_back(mode);
    return 0;
  }
  int Render(_MPTVIEWPOINT*, _MPTWORKSURFACE*) override { return 0; }
  int GetHeightWithDepth(_MPTVIEWPOINT*, double*, int, double, int*, double*) override { return 7; }
  void SetTriangleList(int flag) override { triangleList.push_back(flag); }
  void SetZoom(float z) override { zoom = z; }

  // The cast is unchecked: it holds only while every cache given to ReplaceCache is a
  // CFakeEngineCache.
  CFakeEngineCache* Fake() { return static_cast<CFakeEngineCache*>(GetCache()); }
  // The database's extent, in database units.
  void SetExtent(double x1, double y1, double x2, double y2) {
    m_Geo.x1 = x1, m_Geo.y1 = y1, m_Geo.x2 = x2, m_Geo.y2 = y2;
  }

  // Counts completed rebuilds; a restart that finds no block manager returns before this is
  // raised.
  int restarts = 0;
  int cacheShift = -1;  // the shift the last cache was made with
  float zoom = 0;
  std::vector<int> refreshModes, triangleList;
  std::vector<double> qualities;
  // The throughput each frame samples, in turn (0 once they run out).
  std::vector<double> throughputs;
  // Index of the next sample; setting it to 0 replays throughputs from the start.
  size_t throughputsTaken = 0;

 protected:
  // Logs the quality as the engine passes it on, after its own limits: a parameter of 250 arrives
  // as 100.
  void ApplyQuality(double q) override { qualities.push_back(q); }
  double FrameThroughput(CBlockCacheManager&) override {
    return throughputsTaken < throughputs.size() ? throughputs[throughputsTaken++] : 0.0;
  }
};

}  // namespace enginetest
