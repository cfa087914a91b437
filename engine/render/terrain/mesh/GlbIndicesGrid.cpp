/*
 * Builds all six index tables into one zero-filled array on the first call, then hands out
 * pointers into it. The count functions work from t alone, and entries past 3 *
 * GlbGridTriangles(t) in a table stay zero.
 */
#include "engine/render/terrain/mesh/GlbIndicesGrid.h"

#include <cstddef>
#include <vector>

namespace {

void FillFiveVertexGrid(unsigned short* out) {
  static const unsigned short kFive[12] = {0, 1, 2, 0, 2, 3, 1, 4, 2, 2, 4, 3};
  for (int i = 0; i < 12; ++i) out[i] = kFive[i];
}

// Cells row by row; each quadrant splits its cells along the diagonal that
// points at the grid's centre.
void FillGrid(int t, unsigned short* out) {
  const int n = 1 << t;
  // Needs t >= 1: at t = 0 half would be 0 and the quadrant test would divide by it.
  const int half = n / 2;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const auto tl = static_cast<unsigned short>((n + 1) * r + c);
      const auto tr = static_cast<unsigned short>(tl + 1);
      const auto bl = static_cast<unsigned short>(tl + n + 1);
      const auto br = static_cast<unsigned short>(tl + n + 2);
      // For n = 4, cell r = 0, c = 3 gives 1 + 0, odd, so it splits from tr to bl, towards the
      // centre.
      const bool alongMain = ((c / half) + (r / half)) % 2 == 0;
      const unsigned short cell[6] = {tl, tr, alongMain ? br : bl, alongMain ? tl : tr, br, bl};
      for (int i = 0; i < 6; ++i) *out++ = cell[i];
    }
  }
}

std::vector<unsigned short> BuildTable() {
  // The largest grid, t = 5, fills 6 * 32 * 32 = 6144 entries, well inside its stride.
  std::vector<unsigned short> table(static_cast<size_t>(kGlbGridExponents) * kGlbGridStride, 0);
  FillFiveVertexGrid(table.data());
  for (int t = 1; t < kGlbGridExponents; ++t) FillGrid(t, table.data() + t * kGlbGridStride);
  return table;
}

}  // namespace

const unsigned short* GlbIndicesGrid() {
  static const std::vector<unsigned short> table = BuildTable();
  return table.data();
}

const unsigned short* GlbGridIndices(int t) {
  if (t < 0 || t >= kGlbGridExponents) return nullptr;
  return GlbIndicesGrid() + t * kGlbGridStride;
}

int GlbGridTriangles(int t) {
  if (t < 0 || t >= kGlbGridExponents) return 0;
  if (t == 0) return 4;
  const int n = 1 << t;
  return 2 * n * n;
}

int GlbGridVertices(int t) {
  if (t < 0 || t >= kGlbGridExponents) return 0;
  if (t == 0) return 5;
  const int n = 1 << t;
  return (n + 1) * (n + 1);
}
