/*
 * Serves made-up terrain blocks from a growing list of records, with a map from (column, row,
 * level) to record index. A height or texture request ends in GetHeightsBlock, which returns the
 * known record or fills a free or new one by sampling the height function. Evict frees a record
 * for reuse without removing it from the list, so the other indices stay valid. Test settings such
 * as finestServed and the flags are read at request time.
 */
#include "tests/support/terrain/FakeBlockCache.h"

#include <algorithm>
#include <cmath>

namespace orvtest {

CFakeBlockCache CFakeBlockCache::Flat(int levels, double width, double height) {
  CFakeBlockCache c;
  c.m_Levels = levels;
  c.m_Width = width;
  c.m_Height = height;
  c.m_FinestPixel = 1.0;
  return c;
}

CFakeBlockCache CFakeBlockCache::Globe(int levels) {
  CFakeBlockCache c;
  c.m_Globe = true;
  // With 3 levels the finest pixel is 90 / (64 * 4) degrees, so BlockSide(2) is 90 again.
  c.m_Levels = levels;
  // A box of the coarsest level is 90 degrees.
  c.m_FinestPixel = 90.0 / (64 * std::ldexp(1.0, levels - 1));
  return c;
}

double CFakeBlockCache::BlockSide(int level) const { return 64 * std::ldexp(1.0, level) * m_FinestPixel; }

bool CFakeBlockCache::Served(int column, int row, int level) const {
  if (level < finestServed || level >= m_Levels || column < 0 || row < 0) return false;
  const double side = BlockSide(level);
  if (m_Globe) {
    // Rounding absorbs floating-point error in the side: 45 degrees gives 4 rows and 8 columns.
    const int rows = static_cast<int>(std::lround(180 / side));
    return row < rows && column < 2 * rows;
  }
  // A flat block must fit wholly inside the map; the small allowance keeps the last one from being
  // lost to rounding.
  return (column + 1) * side <= m_Width + 1e-9 && (row + 1) * side <= m_Height + 1e-9;
}

int CFakeBlockCache::Find(int column, int row, int level) const {
  const auto it = m_Index.find({column, row, level});
  return it == m_Index.end() ? -1 : it->second;
}

void CFakeBlockCache::Sample(tRecord& r) {
  const double side = BlockSide(r.level);
  r.heights.assign(32 * 32, 0.0f);
  // Dividing by 31 puts samples on both edges, so neighbouring blocks of a level sample the same
  // positions along their shared border.
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j)
      r.heights[i * 32 + j] = static_cast<float>(height((r.column + j / 31.0) * side, (r.row + i / 31.0) * side));
}

int CFakeBlockCache::GetHeightsBlock(int x, int y, int level, int, uint32_t) {
  // Counts refused and repeated requests too, and those arriving through GetTextureBlock.
  ++heightRequests;
  const int column = x >> 6, row = y >> 6;
  if (!Served(column, row, level)) return -1;
  int index = Find(column, row, level);
  if (index >= 0) return index;
  // A free record (one handed on) is used first.
  for (size_t i = 0; i < m_Records.size() && index < 0; ++i)
    if (m_Records[i].column < 0) index = static_cast<int>(i);
  // Growing the list can move the records, so references from ColourFlags, HeightFlags or Box must
  // not be kept across a request.
  if (index < 0) {
    index = static_cast<int>(m_Records.size());
    m_Records.emplace_back();
  }
  tRecord& r = m_Records[index];
  r.column = column;
  r.row = row;
  r.level = level;
  r.colourFlags = colourFlags;
  r.heightFlags = heightFlags;
  r.finalDetail = level == 0 ? 1 : 0;
  Sample(r);
  m_Index[{column, row, level}] = index;
  return index;
}

// Only looks up: it neither creates a record nor counts as a request.
int CFakeBlockCache::TryGetBlockHeightIdx(int x, int y, int level, int) { return Find(x >> 6, y >> 6, level); }

int CFakeBlockCache::GetTextureBlock(int x, int y, int level, int extraDepth, uint32_t mode) {
  // Clearing the low six bits keeps the block the same: 130 becomes 128, and both are in column 2.
  return GetHeightsBlock(x & ~63, y & ~63, level, extraDepth, mode);
}

void CFakeBlockCache::GetMinMax(int index, float* min, float* max, float* largest, float* smallest) {
  const std::vector<float>& h = m_Records[index].heights;
  *min = *std::min_element(h.begin(), h.end());
  *max = *std::max_element(h.begin(), h.end());
  float lo = 0, hi = 0;
  bool first = true;
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) {
      const float here = h[i * 32 + j];
      // Signed steps to the right and lower neighbours. A border sample stands in for its missing
      // neighbour and gives a step of 0, so largest is at least 0 and smallest at most 0.
      for (const float next : {j < 31 ? h[i * 32 + j + 1] : here, i < 31 ? h[(i + 1) * 32 + j] : here}) {
        const float d = next - here;
        lo = first ? d : std::min(lo, d);
        hi = first ? d : std::max(hi, d);
        first = false;
      }
    }
  }
  *largest = hi;
  *smallest = lo;
}

double CFakeBlockCache::GetHeightFactor(double* factor, double* offset) {
  *factor = 1;
  *offset = 0;
  return 1;
}

double CFakeBlockCache::GetMeterPerPixel() {
  return m_Globe ? m_FinestPixel * kMetresPerDegree : m_FinestPixel;
}

// The size is four coarsest blocks, which on a globe is 360 degrees.
int CFakeBlockCache::GetBaseAndFlip(double* baseX, double* baseY, double* flipX, double* flipY, double* size) {
  *baseX = 0;
  *baseY = southward ? 0 : m_Height;
  *flipX = 1;
  *flipY = southward ? 1 : -1;
  *size = 256 * std::ldexp(1.0, m_Levels - 1) * m_FinestPixel;
  return 0;
}

int CFakeBlockCache::GetGeoExtent(double* x1, double* y1, double* x2, double* y2) {
  *x1 = 0;
  *y1 = southward ? 0 : m_Height;
  *x2 = m_Width;
  *y2 = southward ? m_Height : 0;
  return 0;
}

void CFakeBlockCache::Evict(int index) {
  tRecord& r = m_Records[index];
  // The callback runs while the record still names its block and can be found. The index must
  // belong to a record in use.
  if (m_Remove) m_Remove(r.column, r.row, r.level, index);
  m_Index.erase({r.column, r.row, r.level});
  r.column = r.row = -1;
}

void CFakeBlockCache::Resample(bool mark) {
  for (tRecord& r : m_Records) {
    if (r.column < 0) continue;
    Sample(r);
    if (mark) r.heightFlags |= 8;
  }
}

uint32_t CFakeBlockCache::ColourAt(int index, double u, double v) const {
  const tRecord& r = m_Records[index];
  const double side = BlockSide(r.level);
  // Computed on each call, so a changed colour function takes effect at once.
  return colour((r.column + u) * side, (r.row + v) * side);
}

}  // namespace orvtest
