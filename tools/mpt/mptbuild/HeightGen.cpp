/*
 * Sums six sine waves and eight Gaussian hills into a field of doubles, then stretches that field
 * linearly to whole heights. All random parameters come from one seeded generator before sampling
 * starts, so adding or reordering draws changes the grid a seed gives.
 */
#include "tools/mpt/mptbuild/HeightGen.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mpt {

CHeightGrid MakeSyntheticHeights(int width, int height, int highest, uint32_t seed) {
  CHeightGrid g;
  g.width = std::max(1, width);
  g.height = std::max(1, height);
  g.samples.assign(size_t(g.width) * size_t(g.height), 0);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Wave { double fx, fy, phase, weight; };
  struct Hill { double x, y, r, weight; };
  Wave waves[6];
  Hill hills[8];
  // Braced lists are evaluated left to right, which fixes the order of the four draws.
  for (Wave& w : waves) w = {1 + 5 * unit(rng), 1 + 5 * unit(rng), 6.283185307 * unit(rng), 0.3 + unit(rng)};
  for (Hill& h : hills) h = {unit(rng), unit(rng), 0.04 + 0.12 * unit(rng), 0.5 + 1.5 * unit(rng)};
  std::vector<double> field(g.samples.size());
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      const double u = (x + 0.5) / g.width, v = (y + 0.5) / g.height;
      double f = 0;
      for (const Wave& w : waves) f += w.weight * std::sin(6.283185307 * (w.fx * u + w.fy * v) + w.phase);
      for (const Hill& h : hills) {
        const double d2 = ((u - h.x) * (u - h.x) + (v - h.y) * (v - h.y)) / (h.r * h.r);
        f += h.weight * 3 * std::exp(-d2);
      }
      field[size_t(y) * size_t(g.width) + size_t(x)] = f;
    }
  const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
  // A constant field, such as a 1 by 1 grid, would divide by zero; a span of 1 leaves its samples
  // at 0.
  const double span = *hi - *lo > 0 ? *hi - *lo : 1;
  // With a field from -2 to 6 and highest 4000, a value of 0 becomes 2 / 8 * 4000 = 1000.
  for (size_t i = 0; i < field.size(); ++i)
    g.samples[i] = uint16_t(std::lround((field[i] - *lo) / span * std::clamp(highest, 0, 65535)));
  return g;
}

}  // namespace mpt
