// The polygon scan of the block fillers (see PolyFill.h), calling
// span(row, first, last) for every non-empty span clamped to the block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/geometry/PolyLine2D.h"
#include "engine/objects/raster/BlockRaster.h"

namespace raster {

// Coordinates are doubled and truncated toward zero; values beyond this (and
// NaN) are clamped, so that the integer steps cannot overflow.
constexpr double kDoubledLimit = 16777216.0;

inline int Doubled(double v) {
  const double d = 2 * v;
  if (!(d > -kDoubledLimit)) return -int(kDoubledLimit);
  if (d > kDoubledLimit) return int(kDoubledLimit);
  return int(d);
}

// The pixels of one row at or right of column c, as bits.
inline uint64_t FromColumn(int64_t c) {
  const int at = int(std::clamp<int64_t>(c, 0, kBlockSide));
  return at == kBlockSide ? 0 : ~uint64_t(0) << at;
}

// The smallest integer at or above a / b (b > 0).
inline int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Flips the pixels at or right of the edge in rows k .. end - 1: in row k
// the edge lies at X = topX + dx (2k - topY) / dy (doubled units), taken
// exactly at the row's sample line whether the edge begins on it, half a
// pixel above it or above the block; the first column c with 2c >= X is
// found in 64-bit integers (|X dy| stays below 2^52 for the clamped
// coordinates).
inline void FlipRows(uint64_t* rows, int k, int end, int topX, int topY, int dx, int dy) {
  for (; k < end; ++k) {
    const int64_t num = int64_t(topX) * dy + int64_t(dx) * (2 * int64_t(k) - topY);
    rows[k] ^= FromColumn(CeilDiv(num, 2 * int64_t(dy)));
  }
}

// The scan. Each pixel row k lies between the edges with top <= 2k < bottom:
// an edge enters at row (top + 1) >> 1 and leaves at row (bottom + 1) >> 1;
// an edge that begins above the block is taken into row 0. In every row an
// edge stands where it crosses the row's sample line: an edge that enters
// half a pixel below its top end is not left at its top end's x, which
// would shift a shallow edge sideways by half its run over a row. At each
// row the edges, ordered along the row, bound the spans in pairs: from the
// first column at or right of one to the last column left of the next. The
// boundary column grows with the edge's position, so the spans are the
// pixels that an odd number of edges have at or left of them: each edge
// flips the row's pixels from its boundary column on, which needs no
// ordering of the edges. Each run of pixels left set is one span.
template <class Span>
int ScanPolygon(const PolyLine2D* polygon, Span span) {
  const int n = polygon ? polygon->m_nSize : 0;
  if (n <= 0 || !polygon->m_pPoints) return 0;
  const dPoint2D* p = polygon->m_pPoints;
  uint64_t rows[kBlockSide] = {};
  bool anyEdge = false;
  int x0 = Doubled(p[0].x), y0 = Doubled(p[0].y);
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    const int x1 = Doubled(p[j].x), y1 = Doubled(p[j].y);
    const int topY = std::min(y0, y1), bottomY = std::max(y0, y1);
    const int topX = y0 < y1 ? x0 : x1, bottomX = y0 < y1 ? x1 : x0;
    x0 = x1;
    y0 = y1;
    if (((topY + 1) >> 1) == ((bottomY + 1) >> 1)) continue;  // crosses no pixel row
    anyEdge = true;
    const int dx = bottomX - topX, dy = bottomY - topY;
    // Begins above the block: it starts at row 0.
    if (topY < 0 && bottomY <= 0) continue;
    const int k = std::max((topY + 1) >> 1, 0);
    FlipRows(rows, k, std::min((bottomY + 1) >> 1, kBlockSide), topX, topY, dx, dy);
  }
  if (!anyEdge) return 0;
  for (int k = 0; k < kBlockSide; ++k) {
    uint64_t bits = rows[k];
    while (bits) {
      const int first = __builtin_ctzll(bits);
      const uint64_t from = bits >> first;
      const int length = ~from == 0 ? kBlockSide - first : __builtin_ctzll(~from);
      span(k, first, first + length - 1);
      bits = length + first >= kBlockSide ? 0 : bits & (~uint64_t(0) << (first + length));
    }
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
