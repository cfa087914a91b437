// Patterned lines into one terrain block.
#include "engine/objects/raster/LineDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/objects/raster/BlockRaster.h"

namespace {

bool InBlock(int x, int y) { return unsigned(x) < unsigned(kBlockSide) && unsigned(y) < unsigned(kBlockSide); }

// The per-position step of the minor axis in 16.16, clamped to one pixel.
int32_t MinorStep(int delta, int n) {
  if (n == 0) return 0;
  const int64_t step = (int64_t(delta) * 65536) / n;
  return int32_t(step > 65536 ? 65536 : (step < -65536 ? -65536 : step));
}

}  // namespace

void light(uint32_t* colours, uint32_t colour, int x, int y) {
  if (InBlock(x, y)) colours[kBlockSide * y + x] = colour;
}

void light2(uint32_t* colours, uint32_t colour, int x, int y) {
  if (!InBlock(x, y)) return;
  uint32_t& p = colours[kBlockSide * y + x];
  const uint32_t a = colour >> 24, keep = 255 - a;
  const uint32_t r = ((((p >> 16) & 0xFF) * keep + ((colour >> 16) & 0xFF) * a) >> 8) & 0xFF;
  const uint32_t g = ((((p >> 8) & 0xFF) * keep + ((colour >> 8) & 0xFF) * a) >> 8) & 0xFF;
  const uint32_t b = (((p & 0xFF) * keep + (colour & 0xFF) * a) >> 8) & 0xFF;
  p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

int __rotate_pattern(uint32_t* pattern) {
  const uint32_t top = *pattern >> 31;
  *pattern = (*pattern << 1) | top;
  return int(top);
}

int DrawLine(uint32_t* colours, int x0, int y0, int x1, int y1, uint32_t colour, int /*unused*/, uint32_t pattern) {
  const uint32_t a = colour >> 24;
  if (a == 0) return 0;
  x0 = int16_t(x0);
  y0 = int16_t(y0);
  x1 = int16_t(x1);
  y1 = int16_t(y1);
  const int ex = std::abs(x1 - x0), ey = std::abs(y1 - y0);
  int32_t x = x0 * 65536, y = y0 * 65536, sx, sy;
  int n;
  if (ex > ey) {
    n = ex;
    sx = x1 > x0 ? 65536 : -65536;
    sy = MinorStep(y1 - y0, n);
  } else {
    n = ey;
    sy = y1 > y0 ? 65536 : (y1 < y0 ? -65536 : 0);
    sx = MinorStep(x1 - x0, n);
  }
  int any = 0;
  for (int i = 0; i <= n; ++i, x += sx, y += sy) {
    if (!__rotate_pattern(&pattern)) continue;
    any = 1;
    const int px = x >> 16, py = y >> 16;
    if (a == 255)
      light(colours, colour, px, py);
    else
      light2(colours, colour, px, py);
  }
  return any;
}

int DrawLineThrough(uint32_t* colours, double x0, double y0, double x1, double y1, uint32_t colour,
                    uint32_t pattern) {
  const uint32_t a = colour >> 24;
  if (a == 0 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return 0;
  // Far outside the 16-bit pixel range nothing is drawn in a block.
  constexpr double kFar = 32767;
  if (std::fabs(x0) > kFar || std::fabs(y0) > kFar || std::fabs(x1) > kFar || std::fabs(y1) > kFar) return 0;
  const bool xMajor = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
  // Along the major axis u from u0 to u1, the minor axis v.
  const double u0 = xMajor ? x0 : y0, u1 = xMajor ? x1 : y1, v0 = xMajor ? y0 : x0, v1 = xMajor ? y1 : x1;
  const int first = int(std::floor(u0)), last = int(std::floor(u1));
  const int step = last >= first ? 1 : -1, n = std::abs(last - first);
  const double lo = std::min(u0, u1), hi = std::max(u0, u1);
  const double slope = u1 != u0 ? (v1 - v0) / (u1 - u0) : 0;
  auto draw = [&](int u, int v) {
    const int px = xMajor ? u : v, py = xMajor ? v : u;
    if (a == 255)
      light(colours, colour, px, py);
    else
      light2(colours, colour, px, py);
  };
  int any = 0;
  for (int i = 0; i <= n; ++i) {
    if (!__rotate_pattern(&pattern)) continue;
    any = 1;
    const int u = first + i * step;
    // One sample at most a pixel from the last: the line has no gap.
    const double at = std::clamp(u + 0.5, lo, hi);
    const int v = int(std::floor(v0 + (at - u0) * slope));
    draw(u, v);
    // The ends' own pixels as well (each pixel once): where the outline
    // turns at a corner, the corner's pixel closes it between its edges.
    const int start = int(std::floor(v0)), end = int(std::floor(v1));
    if (i == 0 && start != v) draw(u, start);
    if (i == n && end != v && !(n == 0 && end == start)) draw(u, end);
  }
  return any;
}

namespace {

enum : int { kAbove = 1, kBelow = 2, kRight = 4, kLeft = 8 };  // y < 0, y > 63, x > 63, x < 0

int OutCode(int x, int y) {
  const int last = kBlockSide - 1;
  return (y < 0 ? kAbove : 0) | (y > last ? kBelow : 0) | (x > last ? kRight : 0) | (x < 0 ? kLeft : 0);
}

// Moves the end (x, y) of the segment to (ox, oy) onto the boundary its
// first code bit names, in the order y = 63, y = 0, x = 63, x = 0; the other
// coordinate is measured from the moved end, in integers with truncating
// division.
void MoveOnto(int code, int& x, int& y, int ox, int oy) {
  const int last = kBlockSide - 1;
  if (code & (kBelow | kAbove)) {
    const int to = (code & kBelow) ? last : 0;
    x = int(x + int64_t(ox - x) * (to - y) / (oy - y));
    y = to;
  } else {
    const int to = (code & kRight) ? last : 0;
    y = int(y + int64_t(oy - y) * (to - x) / (ox - x));
    x = to;
  }
}

}  // namespace

int LineClipAndDraw(int& x0, int& y0, int& x1, int& y1) {
  int c0 = OutCode(x0, y0), c1 = OutCode(x1, y1);
  // Each move puts an end on a boundary line, so each end moves at most twice.
  for (int moves = 0; (c0 | c1) != 0; ++moves) {
    if ((c0 & c1) != 0 || moves >= 4) return 0;
    if (c0) {
      MoveOnto(c0, x0, y0, x1, y1);
      c0 = OutCode(x0, y0);
    } else {
      MoveOnto(c1, x1, y1, x0, y0);
      c1 = OutCode(x1, y1);
    }
  }
  return 1;
}
