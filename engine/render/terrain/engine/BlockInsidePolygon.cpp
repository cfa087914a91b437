#include "engine/render/terrain/engine/BlockInsidePolygon.h"

#include <cmath>

#include "engine/render/terrain/engine/MPTEngine.h"

namespace {
constexpr double kTolerance = 1e-10;

struct tRect {
  double x0, y0, x1, y1;
  bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Clips the segment to the rectangle (Liang-Barsky); true when a part stays.
bool LineClip(const tRect& r, double ax, double ay, double bx, double by) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.x0, r.x1 - ax, ay - r.y0, r.y1 - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  return true;
}

// Even-odd rule.
bool InsidePolygon(const double* pts, int count, double x, double y) {
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}
}  // namespace

int BlockInsidePolygonAt(int levels, int bx, int by, int level, const double* bbox, const double* points, int count,
                         int closed, double width) {
  if (level < 0 || level >= levels || points == nullptr || count <= 0 || bbox == nullptr) return 0;
  const double size = std::ldexp(64.0, level);
  const double w = width / 2.0 + 2.0;
  const tRect r{bx * size - w, by * size - w, (bx + 1) * size + w, (by + 1) * size + w};
  if (bbox[2] < r.x0 - kTolerance || bbox[0] > r.x1 + kTolerance || bbox[3] < r.y0 - kTolerance ||
      bbox[1] > r.y1 + kTolerance)
    return 0;
  if (r.x1 - r.x0 > bbox[2] - bbox[0] && r.y1 - r.y0 > bbox[3] - bbox[1]) return 1;
  for (int i = 0; i < count; ++i)
    if (r.Holds(points[2 * i], points[2 * i + 1])) return 1;
  const int segments = closed == 1 ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    const int j = (i + 1) % count;
    if (LineClip(r, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1])) return 1;
  }
  if (closed == 1) {
    const double corners[4][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}};
    for (const auto& c : corners)
      if (InsidePolygon(points, count, c[0], c[1])) return 1;
  }
  return 0;
}

int BlockInsidePolygon(int bx, int by, int level, const double* bbox, const double* points, int count, int closed,
                       double width) {
  IEngineBlockCache* cache = CMPTEngine::GetJPEGManager();
  const int levels = cache != nullptr ? cache->GetLevelCount() : 0;
  return BlockInsidePolygonAt(levels, bx, by, level, bbox, points, count, closed, width);
}
