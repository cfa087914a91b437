// IGlbBlockCache: the few calls the earth model makes on the decoded-block
// cache and on the block cache manager behind it. The model asks for a
// block's record index by pixel position and cache level, reads the record's
// heights, bounds and channel flags, keeps its box in the record, and is told
// through the remove-block callback when a record is handed to another block.
// Positions are pixels of the block's cache level (column x 64); level 0 is
// the finest.
//
// Threads: rendering thread only.
#pragma once

#include <cstdint>

class IGlbBlockCache {
 public:
  using RemoveBlockCB = void (*)(int x, int y, int level, int index);

  virtual ~IGlbBlockCache() = default;

  // ---- Block requests: the record index, or -1 when the block is missing ----
  virtual int GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) = 0;
  virtual int TryGetBlockHeightIdx(int x, int y, int level, int maxAge) = 0;
  virtual int GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode) = 0;

  // ---- A record's data ----
  // Lowest and highest height, the largest and the smallest neighbour
  // difference (metres).
  virtual void GetMinMax(int index, float* min, float* max, float* largest, float* smallest) = 0;
  // The 32 x 32 height grid, row by row (metres).
  virtual float* GetHeights(int index) = 0;
  // Metres per height step and the height offset.
  virtual double GetHeightFactor(double* factor, double* offset) = 0;
  virtual int32_t& ColourFlags(int index) = 0;
  virtual int32_t& HeightFlags(int index) = 0;
  virtual int32_t FinalDetail(int index) = 0;
  // The model's box kept in the record, null when none.
  virtual void*& Box(int index) = 0;

  // ---- The cache ----
  virtual void SetRemoveBlockCallBack(RemoveBlockCB cb) = 0;
  virtual int GetRecordCount() = 0;
  virtual int GetLevelCount() = 0;
  virtual int GetShift() = 0;
  virtual int GetDataFromDisk() = 0;
  virtual void SetDataFromDisk(int flag) = 0;
  // Starts the frame's decoding time at 0.
  virtual void ResetDecodeTime() {}

  // ---- The block cache manager ----
  virtual double GetMeterPerPixel() = 0;
  virtual double GetMeterPerDegree() = 0;
  virtual int GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size) = 0;
  // The database's extent x1, y1, x2, y2.
  virtual int GetGeoExtent(double* x1, double* y1, double* x2, double* y2) = 0;
  virtual int IsNetworkSource() = 0;
};
