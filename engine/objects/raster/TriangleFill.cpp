// Triangles with heights into one terrain block.
#include "engine/objects/raster/TriangleFill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/objects/raster/BlockRaster.h"

namespace {

// Truncation toward zero of a block coordinate, clamped so that the integer
// arithmetic below cannot overflow (NaN gives the lower bound).
int WholePixel(double v) {
  constexpr double kLimit = 1 << 24;
  if (!(v > -kLimit)) return -(1 << 24);
  if (v > kLimit) return 1 << 24;
  return int(v);
}

// One corner as the fills use it: x and y are whole pixels, z is the height and w the blend
// weight. Keeping w in the struct lets a weight follow its corner through the sort.
struct tCorner {
  int x, y;
  double z, w;
};

// Sorted by y: corners 0 and 1, then 0 and 2, then 1 and 2.
void SortByY(tCorner* c) {
  // The first two swaps bring the smallest y to corner 0 and the third orders the rest: y 5, 3, 1
  // becomes 3, 5, 1, then 1, 5, 3, then 1, 3, 5.
  if (c[1].y < c[0].y) std::swap(c[0], c[1]);
  if (c[2].y < c[0].y) std::swap(c[0], c[2]);
  if (c[2].y < c[1].y) std::swap(c[1], c[2]);
}

// The value at row r of an edge from corner a to corner b (constant for an
// edge without height).
struct tEdgeAt {
  // Held by reference, so the corner array must outlive the edge and stay unsorted while it is in
  // use.
  const tCorner& a;
  double dx, dz, dw;
  tEdgeAt(const tCorner& from, const tCorner& to) : a(from), dx(0), dz(0), dw(0) {
    if (to.y != from.y) {
      const double rows = to.y - from.y;
      dx = (to.x - from.x) / rows;
      dz = (to.z - from.z) / rows;
      dw = (to.w - from.w) / rows;
    }
  }
  // Each row is computed from the corner instead of summed step by step, so rows cut off above the
  // block need no stepping: with a.y = -10, row 0 gives a.x + 10 dx.
  double X(int r) const { return a.x + dx * (r - a.y); }
  double Z(int r) const { return a.z + dz * (r - a.y); }
  double W(int r) const { return a.w + dw * (r - a.y); }
};

// Calls row(r, short edge, long edge) for the rows of the upper part (corner 0
// to corner 1) and the lower part (corner 1 to corner 2), clipped to the block.
template <class Row>
void ForEachRow(const tCorner* c, Row row) {
  const tEdgeAt longEdge(c[0], c[2]);
  const tEdgeAt upper(c[0], c[1]);
  const tEdgeAt lower(c[1], c[2]);
  // The end row is left out of each part, so corner 1's row belongs to the lower part alone and
  // corner 2's row is not drawn. With y 2, 5, 9 the upper part is rows 2 to 4 and the lower 5 to
  // 8; three equal y give no row.
  for (int r = std::max(c[0].y, 0); r <= std::min(c[1].y - 1, kBlockSide - 1); ++r) row(r, upper, longEdge);
  for (int r = std::max(c[1].y, 0); r <= std::min(c[2].y - 1, kBlockSide - 1); ++r) row(r, lower, longEdge);
}

bool OutsideBlock(const tCorner* c) {
  // Tests the bounding box only and relies on the corners being sorted by y.
  const int minX = std::min({c[0].x, c[1].x, c[2].x}), maxX = std::max({c[0].x, c[1].x, c[2].x});
  return c[2].y < 0 || c[0].y >= kBlockSide || maxX < 0 || minX >= kBlockSide;
}

bool ReadCorners(const PolyLine3D* triangle, tCorner* c, bool truncateZ) {
  if (!triangle || triangle->m_nSize < 3 || !triangle->m_pPoints) return false;
  for (int i = 0; i < 3; ++i) {
    const dPoint3D& p = triangle->m_pPoints[i];
    c[i] = {WholePixel(p.x), WholePixel(p.y), truncateZ ? double(WholePixel(p.z)) : p.z,
            triangle->m_pCodes ? double(triangle->m_pCodes[i]) : 1.0};
  }
  SortByY(c);
  return true;
}

}  // namespace

void HGradientLine(uint16_t* heights, int row, int xa, int xb, double va, double vb) {
  if (row < 0 || row >= kBlockSide) return;
  if (xb < xa) {
    std::swap(xa, xb);
    std::swap(va, vb);
  }
  // Both end columns are included. From 100 at column 2 to 200 at column 6 the step is 25, so
  // column 3 gets 125. The offset c - xa keeps the slope right when the left end is clipped.
  const double step = xb == xa ? 0 : (vb - va) / (xb - xa);
  uint16_t* line = heights + kBlockSide * row;
  for (int c = std::max(xa, 0); c <= std::min(xb, kBlockSide - 1); ++c) {
    const double v = va + step * (c - xa);
    // Clamping comes before the conversion, because converting a double outside the 16-bit range
    // is undefined; 70000 is stored as 65535.
    line[c] = uint16_t(std::clamp(std::trunc(v), 0.0, 65535.0));
  }
}

void HGradientLine2(const float* source, float* destination, int row, int x0, int x1, double z0, double z1, double w0,
                    double w1, int mode) {
  if (row < 0 || row >= kBlockSide || mode < 1 || mode > 3) return;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(z0, z1);
    std::swap(w0, w1);
  }
  const double dz = x1 == x0 ? 0 : (z1 - z0) / (x1 - x0);
  const double dw = x1 == x0 ? 0 : (w1 - w0) / (x1 - x0);
  for (int c = std::max(x0, 0); c <= std::min(x1, kBlockSide - 1); ++c) {
    // Two by two pixels share a cell, so a cell can be written up to four times. Each write blends
    // from source, so with separate arrays the last pixel's result stands and blends do not add
    // up.
    const int cell = (row / 2) * kFloatBlockSide + c / 2;
    const double z = z0 + dz * (c - x0), w = w0 + dw * (c - x0);
    const double src = source[cell];
    // With z 100, w 0.25 and source 40 the blend is 25 + 30 = 55; mode 2 keeps 55, mode 3 keeps
    // 40. The weight is not limited to 0..1.
    const double blend = z * w + src * (1 - w);
    double out = blend;
    if (mode == 2) out = std::max(src, blend);
    if (mode == 3) out = std::min(src, blend);
    destination[cell] = float(out);
  }
}

int DrawClippedTriangle(uint16_t* heights, const PolyLine3D* triangle) {
  tCorner c[3];
  if (!ReadCorners(triangle, c, true) || OutsideBlock(c)) return 1;
  ForEachRow(c, [&](int r, const tEdgeAt& side, const tEdgeAt& longEdge) {
    HGradientLine(heights, r, WholePixel(side.X(r)), WholePixel(longEdge.X(r)), std::trunc(side.Z(r)),
                  std::trunc(longEdge.Z(r)));
  });
  return 1;
}

int DrawClippedTriangle2(const float* source, float* destination, const PolyLine3D* triangle, int mode, int* touched) {
  tCorner c[3];
  if (!ReadCorners(triangle, c, false) || c[2].y < 0 || c[0].y > kBlockSide - 1 || OutsideBlock(c)) return 1;
  // Set once the box test passes, before any row is filled, and not cleared otherwise, so the
  // caller must initialise it.
  if (touched) *touched = 1;
  ForEachRow(c, [&](int r, const tEdgeAt& side, const tEdgeAt& longEdge) {
    HGradientLine2(source, destination, r, WholePixel(side.X(r)), WholePixel(longEdge.X(r)), side.Z(r), longEdge.Z(r),
                   side.W(r), longEdge.W(r), mode);
  });
  return 1;
}
