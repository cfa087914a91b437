// The polygon routines on point arrays (PolygonShape.h) and PolyLine2D's
// direction, convexity, triangulation, point-in-polygon test and area.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/geometry/EarClip.h"
#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolygonShape.h"

int polygon_direction(const dPoint2D* p, int n) {
  if (n <= 0) return 0;
  int corner[4] = {0, 0, 0, 0};  // smallest x, smallest y, largest y, largest x
  for (int i = 1; i < n; ++i) {
    if (p[i].x < p[corner[0]].x) corner[0] = i;
    if (p[i].y < p[corner[1]].y) corner[1] = i;
    if (p[i].y > p[corner[2]].y) corner[2] = i;
    if (p[i].x > p[corner[3]].x) corner[3] = i;
  }
  for (int i : corner) {
    const int dir = direction_of_triangle2D(p[(i + n - 1) % n], p[i], p[(i + 1) % n]);
    if (dir != 0) return dir;
  }
  return 0;
}

int polygon_convexity(const dPoint2D* p, int n, int* dir) {
  *dir = 0;
  if (n <= 2) return kPolygonDegenerate;
  *dir = polygon_direction(p, n);
  if (*dir == 0) return kPolygonDegenerate;
  for (int i = 0; i < n; ++i) {
    const int turn = direction_of_triangle2D(p[i], p[(i + 1) % n], p[(i + 2) % n]);
    if (turn != 0 && turn != *dir) return kPolygonNotConvex;
  }
  return kPolygonConvex;
}

// The working copy drops repeated corners and a second to last corner equal
// to the first; the start moves one place in the polygon's direction per
// attempt and keeps its number after a cut; nothing is kept after a full
// round of wrong turns since the last cut, or after more rejections in a row
// than there are corners.
int polygon_clip_ears(const dPoint2D* p, int n, int dir, int* triangles, int* count) {
  *count = 0;
  tEarClipOptions options;
  options.step = dir;
  options.duplicates = eEarDuplicates::kRepeatsAndSecond;
  std::vector<int> out;
  if (ClipEars(p, n, dir, options, &out) != eEarResult::kClipped) return 0;
  std::copy(out.begin(), out.end(), triangles);
  *count = int(out.size() / 3);
  return 1;
}

int PolyLine2D::GetDirection() const { return polygon_direction(m_pPoints, m_nCount); }

int PolyLine2D::IsConvex(int* dir) const { return polygon_convexity(m_pPoints, m_nCount, dir); }

int PolyLine2D::MakeTriangles(int* triangles, int* count) const {
  *count = 0;
  if (m_nCount < 3) return 0;
  int dir = 0;
  const int shape = IsConvex(&dir);
  if (shape == kDegenerate) return 0;
  if (shape == kConvex) {
    for (int i = 0; i < m_nCount - 2; ++i) {
      triangles[3 * i] = 0;
      triangles[3 * i + 1] = i + 1;
      triangles[3 * i + 2] = i + 2;
    }
    *count = m_nCount - 2;
    return 1;
  }
  return polygon_clip_ears(m_pPoints, m_nCount, dir, triangles, count);
}

int PolyLine2D::IsPointInsidePolygon(double x, double y, double tolerance) const {
  return point_in_ring(m_pPoints, m_nCount, x, y, tolerance);
}

double PolyLine2D::Area() const {
  if (m_nCount < 3) return -1;
  int dir = 0;
  const int shape = IsConvex(&dir);
  if (shape == kDegenerate) return -1;
  double area = 0;
  if (shape == kConvex) {
    for (int i = 0; i + 2 < m_nCount; ++i) area += triangle2D_area(m_pPoints[0], m_pPoints[i + 1], m_pPoints[i + 2]);
    return area;
  }
  std::vector<int> triangles(std::size_t(3 * (m_nCount - 2)));
  int n = 0;
  if (!polygon_clip_ears(m_pPoints, m_nCount, dir, triangles.data(), &n)) return -1;
  for (int t = 0; t < n; ++t)
    area += triangle2D_area(m_pPoints[triangles[std::size_t(3 * t)]], m_pPoints[triangles[std::size_t(3 * t + 1)]],
                            m_pPoints[triangles[std::size_t(3 * t + 2)]]);
  return area;
}
