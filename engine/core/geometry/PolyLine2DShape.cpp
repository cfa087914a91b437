// The polygon routines on point arrays (PolygonShape.h) and PolyLine2D's
// direction, convexity, triangulation, point-in-polygon test and area.
#include <cstddef>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/core/geometry/PolygonShape.h"

namespace {

bool Same(const dPoint2D& a, const dPoint2D& b) { return a.x == b.x && a.y == b.y; }

// The working copy of the ear clipping: the points in order without a point
// equal to the one taken before it, nor the point before the last when it
// equals the first; and each working point's index in the polygon.
void WorkingCopy(const dPoint2D* p, int n, std::vector<dPoint2D>* points, std::vector<int>* index) {
  for (int i = 0; i < n; ++i) {
    if (!points->empty() && Same(p[i], points->back())) continue;
    if (i == n - 2 && !points->empty() && Same(p[i], points->front())) continue;
    points->push_back(p[i]);
    index->push_back(i);
  }
}

// The z component of (b - a) x (p - a), as the side tests of Geometry2D
// compute it.
double SideOf(const dPoint2D& a, const dPoint2D& b, const dPoint2D& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// True when a working point other than the candidate's corners (s, s + 1,
// s + 2) lies in the candidate (corners and edges count as inside): the test
// of is_point_inside_triangle, with each corner's side of the opposite edge
// computed once for the candidate.
bool AnyPointInside(const std::vector<dPoint2D>& w, int s) {
  const int m = int(w.size());
  const dPoint2D& a = w[std::size_t(s)];
  const dPoint2D& b = w[std::size_t((s + 1) % m)];
  const dPoint2D& c = w[std::size_t((s + 2) % m)];
  const double sideB = SideOf(a, c, b), sideA = SideOf(b, c, a), sideC = SideOf(a, b, c);
  for (int k = 3; k < m; ++k) {
    const dPoint2D& p = w[std::size_t((s + k) % m)];
    if (SideOf(a, c, p) * sideB >= 0 && SideOf(b, c, p) * sideA >= 0 && SideOf(a, b, p) * sideC >= 0) return true;
  }
  return false;
}

}  // namespace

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

// The start moves one place in the polygon's direction per attempt; fails
// after a full round of wrong turns, or after more rejections in a row than
// there are points.
int polygon_clip_ears(const dPoint2D* p, int n, int dir, int* triangles, int* count) {
  *count = 0;
  std::vector<dPoint2D> w;
  std::vector<int> index;
  WorkingCopy(p, n, &w, &index);
  int m = int(w.size());
  if (m < 3) return 0;
  int emitted = 0, s = 0, rejections = 0;
  auto emit = [&](int a, int b, int c) {
    triangles[3 * emitted] = index[std::size_t(a)];
    triangles[3 * emitted + 1] = index[std::size_t(b)];
    triangles[3 * emitted + 2] = index[std::size_t(c)];
    ++emitted;
  };
  while (m > 3) {
    int attempts = 0;
    for (;;) {
      s = (m + s + dir) % m;
      if (direction_of_triangle2D(w[std::size_t(s)], w[std::size_t((s + 1) % m)], w[std::size_t((s + 2) % m)]) != dir) {
        if (++attempts >= m) return 0;
        continue;
      }
      if (AnyPointInside(w, s)) {
        if (rejections > m) return 0;
        ++rejections;
        continue;
      }
      break;
    }
    emit(s, (s + 1) % m, (s + 2) % m);
    w.erase(w.begin() + (s + 1) % m);
    index.erase(index.begin() + (s + 1) % m);
    --m;
    rejections = 0;
  }
  if (direction_of_triangle2D(w[0], w[1], w[2]) == dir) emit(0, 1, 2);
  *count = emitted;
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
