// The fixed triangulations: counts, one winding, and side triangles whose
// third vertex lies inside the grid.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/terrain/mesh/GlbIndicesGrid.h"

namespace indices_grid_test {
namespace {

// (u, v) of grid t's vertices in its numbering.
std::vector<std::pair<double, double>> Layout(int t) {
  // Exponent 0 is not a 1 x 1 grid of two triangles, whose third vertices would be corners. It has
  // four triangles, and vertex 2 is the centre, off all four sides.
  if (t == 0) return {{0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {1, 1}};
  // Other grids run row by row, so vertex r * (n + 1) + c lies at (c / n, r / n). For t = 2,
  // vertex 7 is row 1, column 2: (0.5, 0.25).
  const int n = 1 << t;
  std::vector<std::pair<double, double>> uv;
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c <= n; ++c) uv.emplace_back(double(c) / n, double(r) / n);
  }
  return uv;
}

bool OnSide(const std::pair<double, double>& p, int side) {
  switch (side) {
    case 0: return p.second == 0;
    case 1: return p.first == 1;
    case 2: return p.second == 1;
    default: return p.first == 0;
  }
}

bool OnAnySide(const std::pair<double, double>& p) {
  return OnSide(p, 0) || OnSide(p, 1) || OnSide(p, 2) || OnSide(p, 3);
}

class IndicesGrid : public ::testing::TestWithParam<int> {};

TEST_P(IndicesGrid, CountsWindingAndInnerApexes) {
  const int t = GetParam();
  const std::vector<std::pair<double, double>> uv = Layout(t);
  const int n = 1 << t;
  const int triangles = GlbGridTriangles(t);
  EXPECT_EQ(triangles, t == 0 ? 4 : 2 * n * n);
  EXPECT_EQ(GlbGridVertices(t), static_cast<int>(uv.size()));
  EXPECT_EQ(GlbGridIndices(t), GlbIndicesGrid() + t * kGlbGridStride);
  const unsigned short* idx = GlbGridIndices(t);
  for (int i = 0; i < triangles; ++i) {
    const unsigned short* tri = idx + 3 * i;
    // This stops the test, because the lines below index uv with these values.
    for (int k = 0; k < 3; ++k) ASSERT_LT(tri[k], uv.size());
    const auto& a = uv[tri[0]];
    const auto& b = uv[tri[1]];
    const auto& c = uv[tri[2]];
    // Twice the signed area: positive when a, b, c turn from +u towards +v. A degenerate triangle
    // gives 0 and fails too.
    const double area = (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
    EXPECT_GT(area, 0) << "triangle " << i << " of grid " << t;
    for (int side = 0; side < 4; ++side) {
      int on = 0, apex = -1;
      for (int k = 0; k < 3; ++k) {
        if (OnSide(uv[tri[k]], side)) {
          ++on;
        } else {
          apex = tri[k];
        }
      }
      // Two vertices on a side mean an edge on it, and apex is then the one vertex left. A
      // triangle filling a grid corner fails here, as its apex lies on the neighbouring side.
      if (on == 2) {
        EXPECT_FALSE(OnAnySide(uv[apex])) << "triangle " << i << " side " << side << " grid " << t;
      }
    }
  }
}

// Range leaves out its end, so this runs exponents 0 to 5; the test below takes the values just
// outside, -1 and 6.
INSTANTIATE_TEST_SUITE_P(EveryExponent, IndicesGrid, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Exponent" + std::to_string(info.param);
                         });

TEST(IndicesGridTable, UnknownExponentsHaveNoTable) {
  for (int t : {-1, 6}) {
    EXPECT_EQ(GlbGridIndices(t), nullptr);
    EXPECT_EQ(GlbGridTriangles(t), 0);
  }
}

}  // namespace
}  // namespace indices_grid_test
