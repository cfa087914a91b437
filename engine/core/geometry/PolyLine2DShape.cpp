// PolyLine2D: the polygon's turning direction, convexity and triangulation.
#include <cstddef>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"

namespace {

bool Same(const dPoint2D& a, const dPoint2D& b) { return a.x == b.x && a.y == b.y; }

// The working copy of the ear clipping: the points in order without a point
// equal to the one taken before it, nor the point before the last when it
// equals the first; and each working point's index in the polygon.
void WorkingCopy(const PolyLine2D& poly, std::vector<dPoint2D>* points, std::vector<int>* index) {
  for (int i = 0; i < poly.m_nCount; ++i) {
    const dPoint2D& p = poly.m_pPoints[i];
    if (!points->empty() && Same(p, points->back())) continue;
    if (i == poly.m_nCount - 2 && !points->empty() && Same(p, points->front())) continue;
    points->push_back(p);
    index->push_back(i);
  }
}

// True when a working point other than the candidate's corners (s, s + 1,
// s + 2) lies in the candidate (corners and edges count as inside).
bool AnyPointInside(const std::vector<dPoint2D>& w, int s) {
  const int m = int(w.size());
  const dPoint2D& a = w[std::size_t(s)];
  const dPoint2D& b = w[std::size_t((s + 1) % m)];
  const dPoint2D& c = w[std::size_t((s + 2) % m)];
  for (int k = 3; k < m; ++k)
    if (is_point_inside_triangle(w[std::size_t((s + k) % m)], a, b, c) == 1) return true;
  return false;
}

}  // namespace

int PolyLine2D::GetDirection() const {
  const int n = m_nCount;
  if (n <= 0) return 0;
  int corner[4] = {0, 0, 0, 0};  // smallest x, smallest y, largest y, largest x
  for (int i = 1; i < n; ++i) {
    const dPoint2D& p = m_pPoints[i];
    if (p.x < m_pPoints[corner[0]].x) corner[0] = i;
    if (p.y < m_pPoints[corner[1]].y) corner[1] = i;
    if (p.y > m_pPoints[corner[2]].y) corner[2] = i;
    if (p.x > m_pPoints[corner[3]].x) corner[3] = i;
  }
  for (int i : corner) {
    const int dir = direction_of_triangle2D(m_pPoints[(i + n - 1) % n], m_pPoints[i], m_pPoints[(i + 1) % n]);
    if (dir != 0) return dir;
  }
  return 0;
}

int PolyLine2D::IsConvex(int* dir) const {
  *dir = 0;
  const int n = m_nCount;
  if (n <= 2) return kDegenerate;
  *dir = GetDirection();
  if (*dir == 0) return kDegenerate;
  for (int i = 0; i < n; ++i) {
    const int turn = direction_of_triangle2D(m_pPoints[i], m_pPoints[(i + 1) % n], m_pPoints[(i + 2) % n]);
    if (turn != 0 && turn != *dir) return kNotConvex;
  }
  return kConvex;
}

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
  return ClipEars(dir, triangles, count);
}

// Ear clipping: the start moves one place in the polygon's direction per
// attempt; a candidate turning the polygon's way is an ear when no other
// working point lies in it. Fails after a full round of wrong turns, or after
// more rejections in a row than there are points.
int PolyLine2D::ClipEars(int dir, int* triangles, int* count) const {
  std::vector<dPoint2D> w;
  std::vector<int> index;
  WorkingCopy(*this, &w, &index);
  int m = int(w.size());
  if (m < 3) return 0;
  int n = 0, s = 0, rejections = 0;
  auto emit = [&](int a, int b, int c) {
    triangles[3 * n] = index[std::size_t(a)];
    triangles[3 * n + 1] = index[std::size_t(b)];
    triangles[3 * n + 2] = index[std::size_t(c)];
    ++n;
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
  *count = n;
  return 1;
}
