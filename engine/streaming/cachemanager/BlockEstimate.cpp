// The block cache manager's block estimate: how many 256 x 256 blocks cover
// polygons of the database at their resolutions.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/streaming/cachemanager/BlockCacheManager.h"

namespace {

constexpr int kMostPolygons = 3;
constexpr double kBlockArea = 256.0 * 256.0;
constexpr double kPerimeterPerBlock = 512.0;

// The polygon's corners in database units: its own points, or the corners
// of the database's extent when it has none. Empty when it has none usable.
std::vector<dPoint2D> Corners(const _MPTPOLYGON& polygon, CBlockCacheManager* manager) {
  std::vector<dPoint2D> out;
  if (polygon.count == 0) {
    HDR_GEOCOORDSDATA geo{};
    if (manager->GetGeoCoords(&geo) != 0) return out;
    return {{geo.x1, geo.y1}, {geo.x2, geo.y1}, {geo.x2, geo.y2}, {geo.x1, geo.y2}};
  }
  if (polygon.count < 0 || polygon.points == nullptr) return out;
  for (int i = 0; i < polygon.count; ++i) out.push_back({polygon.points[2 * i], polygon.points[2 * i + 1]});
  return out;
}

// The area of the triangulated polygon (0 when it cannot be triangulated)
// plus its perimeter, both in pixels.
void Measure(const PolyLine2D& polygon, double* area, double* perimeter) {
  const int n = polygon.m_nCount;
  std::vector<int> triangles(size_t(3 * std::max(n - 2, 1)));
  int count = 0;
  *area = 0;
  if (polygon.MakeTriangles(triangles.data(), &count))
    for (int t = 0; t < count; ++t)
      *area += std::fabs(triangle2D_area(polygon.m_pPoints[triangles[size_t(3 * t)]],
                                         polygon.m_pPoints[triangles[size_t(3 * t + 1)]],
                                         polygon.m_pPoints[triangles[size_t(3 * t + 2)]]));
  *perimeter = 0;
  for (int i = 0; i < n; ++i) {
    const dPoint2D& a = polygon.m_pPoints[i];
    const dPoint2D& b = polygon.m_pPoints[(i + 1) % n];
    *perimeter += distance_point2D_point2D(a.x, a.y, b.x, b.y);
  }
}

// The blocks of one level: area / 65536 + perimeter / 512, each truncated;
// -1 when either is not a finite number.
double BlocksAtLevel(const std::vector<dPoint2D>& corners, const CBlockCacheManager::tExtraDataParams& p, int level) {
  const double pixel = std::ldexp(1.0, level + p.levelOffset);
  PolyLine2D polygon(int(corners.size()), 0);
  for (const dPoint2D& c : corners)
    polygon.AddPoint((c.x * p.xScale + p.xOffset) / pixel, (c.y * p.yScale + p.yOffset) / pixel, 0);
  double area = 0, perimeter = 0;
  Measure(polygon, &area, &perimeter);
  if (!std::isfinite(area) || !std::isfinite(perimeter)) return -1;
  return std::trunc(area / kBlockArea) + std::trunc(perimeter / kPerimeterPerBlock);
}

// The level whose pixels match the resolution: the finest level whose pixel
// is not finer than it, within the database's levels.
int StartLevel(double resolution, const CBlockCacheManager::tExtraDataParams& p, int levels) {
  const double finest = std::ldexp(1.0, p.levelOffset) / std::fabs(p.xScale);  // units per finest pixel
  const double steps = std::floor(std::log2(resolution / finest));
  return int(std::clamp(steps, 0.0, double(levels - 1)));
}

}  // namespace

int CBlockCacheManager::CalculateNumBlocksInPolygons(int count, const _MPTPOLYGON* polygons) {
  if (count <= 0 || polygons == nullptr) return 0;
  std::vector<const _MPTPOLYGON*> order;
  for (int i = 0; i < std::min(count, kMostPolygons); ++i) order.push_back(&polygons[i]);
  std::stable_sort(order.begin(), order.end(),
                   [](const _MPTPOLYGON* a, const _MPTPOLYGON* b) { return a->resolution < b->resolution; });
  for (const _MPTPOLYGON* p : order)
    if (!(p->resolution > 0) || !std::isfinite(p->resolution)) return 0;
  tExtraDataParams params;
  if (!m_ExtraDataParams || m_ExtraDataParams(&params) != 0) return 0;
  if (!std::isfinite(params.xScale) || !std::isfinite(params.yScale) || params.xScale == 0 || params.yScale == 0)
    return 0;
  const int levels = GetLevelCount();
  if (levels <= 0) return 0;
  double total = 0;
  for (const _MPTPOLYGON* p : order) {
    const std::vector<dPoint2D> corners = Corners(*p, this);
    if (corners.empty()) continue;
    for (int level = StartLevel(p->resolution, params, levels); level < levels; ++level) {
      const double blocks = BlocksAtLevel(corners, params, level);
      if (blocks < 0) break;
      total += blocks;
      if (blocks < 2) break;
    }
  }
  return int(std::min(total, double(INT_MAX)));
}
