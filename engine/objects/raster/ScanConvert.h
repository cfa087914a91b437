// The polygon scan of the block fillers (see PolyFill.h), calling
// span(row, first, last) for every non-empty span clamped to the block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/objects/raster/BlockRaster.h"
#include "engine/objects/raster/ShellSort.h"

namespace raster {

struct tEdge {
  int top, bottom;  // doubled y of the upper and lower end
  int x;            // doubled x at the current row, up to the error term
  int dx, dy;       // doubled extents, dy > 0
  int error;        // the edge lies at x + 2 error / dy
};

// Coordinates are doubled and truncated toward zero; values beyond this (and
// NaN) are clamped, so that the integer steps cannot overflow.
constexpr double kDoubledLimit = 16777216.0;

inline int Doubled(double v) {
  const double d = 2 * v;
  if (!(d > -kDoubledLimit)) return -int(kDoubledLimit);
  if (d > kDoubledLimit) return int(kDoubledLimit);
  return int(d);
}

// True when edge a lies left of edge b at the current row (exactly, from the
// doubled x and the error terms).
inline bool LeftOf(const tEdge& a, const tEdge& b) {
  if (a.x + 4 <= b.x) return true;
  if (b.x + 4 <= a.x) return false;
  const int64_t lhs = int64_t(a.x - b.x) * a.dy * b.dy + 2 * int64_t(a.error) * b.dy;
  const int64_t rhs = 2 * int64_t(b.error) * a.dy;
  return lhs < rhs;
}

// The first column whose sample point lies at or right of the edge: the
// smallest c with 2c >= x + 2 error / dy.
inline int FirstColumnFrom(const tEdge& e) {
  int c = (e.x + 1) >> 1;
  if (e.error > 0) {
    if (int64_t(2 * c - e.x) * e.dy < 2 * int64_t(e.error)) ++c;
  } else if (int64_t(2 * (c - 1) - e.x) * e.dy >= 2 * int64_t(e.error)) {
    --c;
  }
  return c;
}

// A small work array on the stack, on the heap for large polygons.
template <class T, int kInline = 64>
class WorkArray {
 public:
  explicit WorkArray(int n) : m_p(n <= kInline ? m_inline : (m_heap.resize(size_t(n)), m_heap.data())) {}
  T& operator[](int i) { return m_p[i]; }
  T* data() { return m_p; }

 private:
  T m_inline[kInline];
  std::vector<T> m_heap;
  T* m_p;
};

template <class Span>
int ScanPolygon(const PolyLine2D* polygon, Span span) {
  const int n = polygon ? polygon->m_nSize : 0;
  if (n <= 0 || !polygon->m_pPoints) return 0;
  const dPoint2D* p = polygon->m_pPoints;
  WorkArray<tEdge> edges(n);
  int m = 0;
  int x0 = Doubled(p[0].x), y0 = Doubled(p[0].y);
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    const int x1 = Doubled(p[j].x), y1 = Doubled(p[j].y);
    if (((y0 + 1) >> 1) != ((y1 + 1) >> 1)) {
      tEdge& e = edges[m++];
      if (y0 < y1)
        e = {y0, y1, x0, x1 - x0, y1 - y0, 0};
      else
        e = {y1, y0, x1, x0 - x1, y0 - y1, 0};
    }
    x0 = x1;
    y0 = y1;
  }
  if (m == 0) return 0;
  ShellSort(edges.data(), m, [](const tEdge& a, const tEdge& b) { return a.top < b.top; });

  WorkArray<tEdge*> active(m);
  int live = 0, next = 0;
  int k = std::max(0, (edges[0].top + 1) >> 1);
  const auto byX = [](const tEdge* a, const tEdge* b) { return LeftOf(*a, *b); };
  // Edges that begin above the first row start there, advanced to it.
  while (next < m && edges[next].top < k) {
    if (edges[next].bottom > k) active[live++] = &edges[next];
    ++next;
  }
  if (live > 0) {
    ShellSort(active.data(), live, byX);
    for (int a = 0; a < live; ++a) {
      tEdge& e = *active[a];
      const double advance = std::trunc(double(e.dx) / e.dy * (k - (e.top >> 1)) * 2);
      e.x += int(std::clamp(advance, -4 * kDoubledLimit, 4 * kDoubledLimit));
    }
  }
  while ((live > 0 || next < m) && k < kBlockSide) {
    while (next < m && ((edges[next].top + 1) >> 1) == k) active[live++] = &edges[next++];
    int kept = 0;
    for (int a = 0; a < live; ++a)
      if (((active[a]->bottom + 1) >> 1) != k) active[kept++] = active[a];
    live = kept;
    ShellSort(active.data(), live, byX);
    for (int a = 0; a + 1 < live; a += 2) {
      const int first = std::max(0, FirstColumnFrom(*active[a]));
      const int last = std::min(kBlockSide - 1, FirstColumnFrom(*active[a + 1]) - 1);
      if (first <= last) span(k, first, last);
    }
    for (int a = 0; a < live; ++a) {
      tEdge& e = *active[a];
      e.error += e.dx;
      if (e.dx < 0) {
        if (-e.error >= e.dy) {
          const int steps = -e.error / e.dy;
          e.x -= 2 * steps;
          e.error += steps * e.dy;
        }
      } else if (e.error >= e.dy) {
        const int steps = e.error / e.dy;
        e.x += 2 * steps;
        e.error -= steps * e.dy;
      }
    }
    ++k;
  }
  return 1;
}

// True when the polygon is the whole block square: four points whose codes
// sum to 0.
inline bool IsWholeBlock(const PolyLine2D* polygon) {
  if (!polygon || polygon->m_nSize != 4 || !polygon->m_pCodes) return false;
  const int* c = polygon->m_pCodes;
  return int64_t(c[0]) + c[1] + c[2] + c[3] == 0;
}

}  // namespace raster
