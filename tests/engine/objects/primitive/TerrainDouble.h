// A terrain engine double for the primitive tests: it answers heights from a
// height grid of the synthetic test terrain (the grid's column from the
// ground x, its row from the ground z, clamped to its edges), or answers that
// no terrain is there; it records the points asked.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/terrain/engine/MPTEngine.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "tests/support/mpt/TestTerrain.h"

namespace primtest {

class CTerrainDouble : public CMPTEngine {
 public:
  // Ground heights everywhere at height metres (a flat ramp of the test
  // terrain); installed as the process's terrain engine until destroyed.
  explicit CTerrainDouble(int height) : m_grid(orvtest::MakeRampHeights(8, 8, height, height)) {
    g_pMPTEngine = this;
  }
  ~CTerrainDouble() override { g_pMPTEngine = nullptr; }

  int RestartJPEGManager() override { return 0; }
  int RefreshEngine(int) override { return 0; }
  int Render(_MPTVIEWPOINT*, _MPTWORKSURFACE*) override { return 0; }
  int GetHeightWithDepth(_MPTVIEWPOINT* point, double* height, int, double, int*, double*) override {
    if (record) asked.emplace_back(point->x, point->y);
    if (!available) return -20;
    const int col = std::clamp(int(std::floor(point->x)), 0, m_grid.width - 1);
    const int row = std::clamp(int(std::floor(point->y)), 0, m_grid.height - 1);
    *height = m_grid.samples[size_t(row) * size_t(m_grid.width) + size_t(col)];
    return 0;
  }

  bool available = true;
  bool record = true;  // keep the points asked
  std::vector<std::pair<double, double>> asked;

 private:
  mpt::CHeightGrid m_grid;
};

}  // namespace primtest
