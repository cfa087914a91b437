// The engine's work on regions: marking the blocks under a changed polygon
// and building a height map of an area.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/render/terrain/engine/BlockInsidePolygon.h"
#include "engine/render/terrain/engine/MPTEngine.h"

namespace {
constexpr int32_t kFlagStale = 0x8;
constexpr int32_t kFlagClean = 0x4;
// Stale only for the periodic re-check: a change still marks the block.
constexpr int32_t kFlagRecheck = 0x800;
// The most samples a height map may hold (a buffer of 1 GB).
constexpr int64_t kMostHeightSamples = int64_t(1) << 28;
}  // namespace

int CMPTEngine::RefreshPoly(const double* points, int count, int closed, int flags, double width) {
  poly_rect[0] = poly_rect[1] = 1e38;
  poly_rect[2] = poly_rect[3] = -1e38;
  for (int i = 0; i < count; ++i) {
    poly_rect[0] = std::min(poly_rect[0], points[2 * i]);
    poly_rect[1] = std::min(poly_rect[1], points[2 * i + 1]);
    poly_rect[2] = std::max(poly_rect[2], points[2 * i]);
    poly_rect[3] = std::max(poly_rect[3], points[2 * i + 1]);
  }
  if (!m_pCache) return 0;
  const bool all = m_bGlobe && poly_rect[0] < 3 && poly_rect[1] < 3 && poly_rect[2] > 1073741821.0 &&
                   poly_rect[3] > 536870909.0;
  int marked = 0;
  const int records = m_pCache->GetRecordCount();
  for (int i = 0; i < records; ++i) {
    int bx = 0, by = 0, level = 0;
    if (!m_pCache->GetRecord(i, &bx, &by, &level)) continue;
    int32_t& sel = (flags & 0x1000) != 0 ? m_pCache->ColourFlags(i) : m_pCache->HeightFlags(i);
    if (sel == 0 || (sel & kFlagClean) != 0 || (sel & (kFlagStale | kFlagRecheck)) == kFlagStale) continue;
    if (!all && BlockInsidePolygon(bx, by, level, poly_rect, points, count, closed, width) == 0) continue;
    if ((flags & 0x10) != 0 && (flags & 0x2) != 0) {
      sel = (sel | kFlagStale) & ~kFlagRecheck;
    } else {
      m_pCache->SetFinalDetail(i, 0);
      sel = kFlagStale;
    }
    ++marked;
  }
  if (marked > 0 && m_pCache->GetBaseBudget() < marked) m_pCache->SetBaseBudget(m_pCache->GetBaseBudget() + marked + 1);
  return 0;
}

int CMPTEngine::ReleaseHeightsMap(_MPTHEIGHTMAP* map) {
  if (map == nullptr) return 0;
  delete[] map->samples;
  map->samples = nullptr;
  return 0;
}

int CMPTEngine::GetHeightsMap(_MPTHEIGHTMAP* map) {
  if (map == nullptr || m_bGlobe) return 0;
  const double mpp = MetresPerPixel();
  int k = 0;
  double spacing = mpp;
  while (spacing < map->spacing && k < 30) {
    spacing *= 2.0;
    ++k;
  }
  map->actualSpacing = spacing;
  map->columns = map->rows = 0;
  map->samples = nullptr;
  // Database pixels of the finest level (engine pixels over 2^S).
  auto px = [&](double x) { return (x * m_dFlipX + m_dBaseX) / mpp; };
  auto py = [&](double y) { return (y * m_dFlipY + m_dBaseY) / mpp; };
  const double ax = px(map->centerX - map->width / 2), bx = px(map->centerX + map->width / 2);
  const double ay = py(map->centerY - map->depth / 2), by = py(map->centerY + map->depth / 2);
  const double ex0 = std::min(px(m_Geo.x1), px(m_Geo.x2)), ex1 = std::max(px(m_Geo.x1), px(m_Geo.x2));
  const double ey0 = std::min(py(m_Geo.y1), py(m_Geo.y2)), ey1 = std::max(py(m_Geo.y1), py(m_Geo.y2));
  const double x0 = std::max(std::min(ax, bx), ex0), x1 = std::min(std::max(ax, bx), ex1);
  const double y0 = std::max(std::min(ay, by), ey0), y1 = std::min(std::max(ay, by), ey1);
  if (!(x0 < x1) || !(y0 < y1)) return -32;
  const int64_t cx0 = (static_cast<int64_t>(x0) >> k) << k, cx1 = (static_cast<int64_t>(x1) >> k) << k;
  const int64_t cy0 = (static_cast<int64_t>(y0) >> k) << k, cy1 = (static_cast<int64_t>(y1) >> k) << k;
  const int64_t cols = (cx1 - cx0) >> k, rows = (cy1 - cy0) >> k;
  if (cols <= 0 || rows <= 0) return 0;
  // The count comes from the caller's area and spacing: a map beyond
  // kMostHeightSamples (a 1 GB buffer) is refused rather than allocated and
  // filled cell by cell.
  if (cols > kMostHeightSamples / rows) return -32;
  map->samples = new (std::nothrow) float[cols * rows]();
  if (map->samples == nullptr) return 0;
  map->columns = static_cast<int>(cols);
  map->rows = static_cast<int>(rows);
  if (!m_pCache) return 0;
  // A block of cache level k + S holds 64 x 64 pixels of that level, with a
  // 32 x 32 grid of heights in metres: each cell takes the grid's nearest
  // sample, as stored.
  const int level = k + m_nShift;
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < cols; ++c) {
      const int64_t lx = (cx0 >> k) + c, ly = (cy0 >> k) + r;
      const int index = m_pCache->GetBlock(static_cast<int>(lx & ~63), static_cast<int>(ly & ~63), level, "C032H016",
                                           0xFFFFFF00u);
      if (index < 0) continue;
      const float* grid = m_pCache->GetHeights(index);
      if (grid != nullptr) map->samples[r * cols + c] = grid[((ly & 63) >> 1) * 32 + ((lx & 63) >> 1)];
    }
  return 0;
}
