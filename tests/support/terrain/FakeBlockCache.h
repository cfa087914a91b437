// A decoded-block cache that serves synthetic blocks to the earth model, for
// the model's tests before it meets real databases. A flat map of square
// pixels or a globe; every block of a served level exists, with a 32 x 32
// height grid sampled from a height function of the map position and a
// colour from a colour function. Levels finer than `finestServed` are
// missing (-1), as blocks that have not arrived yet. Records are kept by
// (column, row, level) and may be handed on (Evict), which calls the
// model's remove-block callback.
//
// Map positions: flat, metres from the map's left edge (x) and top edge (y,
// rows run south); globe, degrees east of 180 W (x) and south of the north
// pole (y).
//
// Threads: one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/render/terrain/globe/GlbBlockCache.h"

namespace orvtest {

class CFakeBlockCache : public IGlbBlockCache {
 public:
  using HeightFn = std::function<double(double x, double y)>;
  using ColourFn = std::function<uint32_t(double x, double y)>;  // 0xRRGGBB

  // A flat map of levels cache levels, 1 m pixels, width x height metres
  // (multiples of the coarsest block). Its map y runs north: the top-left
  // corner is at map (0, height), the bottom-right at (width, 0) (y1 > y2, a
  // left-handed database). With southward set before the model is made, y
  // runs south instead: corners (0, 0) and (width, height), a right-handed
  // database.
  static CFakeBlockCache Flat(int levels, double width, double height);
  // A globe of levels cache levels.
  static CFakeBlockCache Globe(int levels);

  // ---- IGlbBlockCache ----
  int GetHeightsBlock(int x, int y, int level, int extraDepth, uint32_t mode) override;
  int TryGetBlockHeightIdx(int x, int y, int level, int maxAge) override;
  int GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode) override;
  void GetMinMax(int index, float* min, float* max, float* largest, float* smallest) override;
  float* GetHeights(int index) override { return m_Records[index].heights.data(); }
  double GetHeightFactor(double* factor, double* offset) override;
  int32_t& ColourFlags(int index) override { return m_Records[index].colourFlags; }
  int32_t& HeightFlags(int index) override { return m_Records[index].heightFlags; }
  int32_t FinalDetail(int index) override { return m_Records[index].finalDetail; }
  void*& Box(int index) override { return m_Records[index].box; }
  void SetRemoveBlockCallBack(RemoveBlockCB cb) override { m_Remove = cb; }
  int GetRecordCount() override { return static_cast<int>(m_Records.size()); }
  int GetLevelCount() override { return m_Levels; }
  int GetShift() override { return 0; }
  int GetDataFromDisk() override { return m_DataFromDisk; }
  void SetDataFromDisk(int flag) override { m_DataFromDisk = flag; }
  double GetMeterPerPixel() override;
  double GetMeterPerDegree() override { return kMetresPerDegree; }
  int GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size) override;
  int GetGeoExtent(double* x1, double* y1, double* x2, double* y2) override;
  int IsNetworkSource() override { return 0; }

  // ---- For tests ----
  // Side of a block of the cache level in map units.
  double BlockSide(int level) const;
  // The record of a block, -1 when it was never served.
  int Find(int column, int row, int level) const;
  // Hands record index on: the model's callback is told, the record forgets
  // its block and is served again afresh on the next request.
  void Evict(int index);
  // Samples every record's heights again (the terrain changed) and marks
  // them stale (height flag 8) when mark is set.
  void Resample(bool mark);
  int LevelOf(int index) const { return m_Records[index].level; }
  // The colour of a record's block at (u, v) in its texture.
  uint32_t ColourAt(int index, double u, double v) const;
  // The distance from the top edge (the y of the height and colour
  // functions) of a flat map's y.
  double FromTop(double mapY) const { return southward ? mapY : m_Height - mapY; }

  HeightFn height = [](double, double) { return 0.0; };
  ColourFn colour = [](double, double) { return 0xFFFFFFu; };
  int finestServed = 0;  // cache levels below this are missing
  int heightFlags = 0;   // height flags of every new record
  int colourFlags = 1;   // colour flags of every new record
  bool southward = false;  // a flat map's y runs south (see Flat)
  long heightRequests = 0;


 private:
  struct tRecord {
    int column = 0, row = 0, level = 0;
    int32_t colourFlags = 0, heightFlags = 0, finalDetail = 0;
    void* box = nullptr;
    std::vector<float> heights;
  };
  bool Served(int column, int row, int level) const;
  void Sample(tRecord& r);

  bool m_Globe = false;
  int m_Levels = 1;
  double m_Width = 0, m_Height = 0;  // flat extent, metres
  double m_FinestPixel = 1;          // metres (flat) or degrees (globe)
  int m_DataFromDisk = 0;
  RemoveBlockCB m_Remove = nullptr;
  std::vector<tRecord> m_Records;
  std::map<std::tuple<int, int, int>, int> m_Index;
};

}  // namespace orvtest
