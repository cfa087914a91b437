#include "engine/render/terrain/engine/BlockInsidePolygon.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/geometry/PointInPolygon.h"
#include "engine/render/terrain/engine/MPTEngine.h"

namespace {
constexpr double kTolerance = 1e-10;
}  // namespace

int BlockInsidePolygonAt(int levels, unsigned bx, unsigned by, int level, const double* bbox, const double* points,
                         int count, int closed, double width) {
  // The cache has no negative level (its block size would be a shift by a
  // negative count).
  if (level < 0 || level >= levels) return 0;
  const double size = std::ldexp(64.0, level);
  const double w = width / 2.0 + 2.0;
  // In doubles: a 32-bit shift would wrap for a block past 2^32 engine
  // pixels and test a rectangle somewhere else.
  const double x0 = bx * size - w, y0 = by * size - w, x1 = (bx + 1.0) * size + w, y1 = (by + 1.0) * size + w;
  const double corners4[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  std::copy(std::begin(corners4), std::end(corners4), BlockPoly);
  if (points == nullptr || count <= 0 || bbox == nullptr) return 0;
  if (!Is2RectsIntersect(bbox[0], bbox[1], bbox[2], bbox[3], x0, y0, x1, y1, kTolerance)) return 0;
  // A block wider than the polygon's box that the box overlaps.
  if (x1 - x0 > bbox[2] - bbox[0] && x1 - x0 > bbox[3] - bbox[1]) return 1;
  for (int i = 0; i < count; ++i)
    if (IsPointInsideBlock(points[2 * i], points[2 * i + 1], x0, y0, x1, y1, kTolerance)) return 1;
  // The closing segment of a polygon needs no test: when it alone crosses the
  // block, a block corner on its inner side lies inside the polygon.
  for (int i = 0; i + 1 < count; ++i)
    if (LineClip(points[2 * i], points[2 * i + 1], 0, points[2 * i + 2], points[2 * i + 3], 0, x0, y0, x1, y1))
      return 1;
  if (closed == 1) {
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (const auto& c : corners)
      if (IsPointInsidePolygon(count, points, c[0], c[1], kTolerance) != kPolygonOutside) return 1;
  }
  return 0;
}

int BlockInsidePolygon(unsigned bx, unsigned by, int level, const double* bbox, const double* points, int count,
                       int closed, double width) {
  IEngineBlockCache* cache = CMPTEngine::GetJPEGManager();
  const int levels = cache != nullptr ? cache->GetLevelCount() : 0;
  return BlockInsidePolygonAt(levels, bx, by, level, bbox, points, count, closed, width);
}
