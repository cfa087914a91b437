// The terrain path finder on the engine's own heights: a flat map 512 m a
// side whose ground rises evenly from 0 m at the west edge to 200 m at the
// east (about 21 degrees), opened through the engine interface. Under an
// uphill limit above the ramp's slope the path climbs it with every step
// within the limit (checked with the height grid's formula); under a lower
// limit there is no path uphill, while downhill the downhill limit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/view/pathfinder/PFAStar.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/support/BuildOnce.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/TestTerrain.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"

namespace path_finder_terrain_test {
namespace {

constexpr int kSide = 512;
constexpr double kLow = 0, kHigh = 200;

// The ramp's height at world x (metres east of the map's west edge).
double Ramp(double x) {
  const double px = x / kSide * kSide - 0.5;
  return kLow + (kHigh - kLow) * std::clamp(px, 0.0, kSide - 1.0) / (kSide - 1);
}

bool RampDatabase(const std::string& path, std::string* error) {
  const auto make = [](const std::string& folder, std::string* e) {
    const mpt::CRgbImage image = orvtest::MakeCellImage(kSide, kSide, 64);
    const mpt::CHeightGrid heights = orvtest::MakeRampHeights(kSide, kSide, int(kLow), int(kHigh));
    mpt::tBuildOptions options;
    options.placement.widthM = options.placement.heightM = kSide;
    options.placement.levels = 3;
    options.quality = 100;
    return mpt::BuildDatabase(image, &heights, options, folder + "/ramp.mpt", nullptr, e) == 0;
  };
  return orvtest::BuildOnce("view-pathfinder-ramp", {{"ramp.mpt", path}}, make, error);
}

class PathFinderTerrain : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(RampDatabase(dir.file("ramp.mpt"), &error)) << error;
    orvtest::tLomixOptions options;
    session = std::make_unique<orvtest::LomixSession>(options);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    ASSERT_EQ(session->Load(dir.file("ramp.mpt")), 0) << session->Error();
    ASSERT_EQ(session->DrawComplete(_MPTVIEWPOINT{kSide / 2.0, 900, -kSide / 2.0, -90, 0, 0}), 0)
        << session->Error();
  }

  orvtest::FakeAppServices app;
  orvtest::TempDir dir;
  std::unique_ptr<orvtest::LomixSession> session;
};

TEST_F(PathFinderTerrain, SlopeLimitsOnTheRamp) {
  const struct {
    double x1, x2, up, down;
    int result;
  } rows[] = {
      {60, 450, 25, 25, 0},   // uphill within the limit
      {60, 450, 15, 25, -1},  // too steep uphill: no path
      {450, 60, 0, 25, 0},    // downhill within the downhill limit
      {450, 60, 25, 15, -1},  // too steep downhill
  };
  for (const auto& row : rows) {
    PFAStar finder;
    finder.SetSlopes(row.up, row.down);
    ASSERT_EQ(finder.FindPath(row.x1, -256, row.x2, -256, 10), row.result) << row.x1 << " " << row.up;
    if (row.result != 0) continue;
    int cells = 0;
    for (const PFNode* n = finder.m_pCurrent; n && n->parent; n = n->parent, ++cells) {
      double cx = 0, cy = 0;
      ASSERT_EQ(finder.CellCentre(n->x, n->y, &cx, &cy), 0);
      EXPECT_NEAR(n->height, Ramp(cx), 1.0) << "the engine's height (whole metres) at " << cx;
      if (!n->parent->parent) continue;  // out of the start: not slope-tested
      const double slope = std::atan((n->height - n->parent->height) / finder.m_dCellSize) * 180 / M_PI;
      EXPECT_LE(slope, row.up + 1e-9);
      EXPECT_GE(slope, -row.down - 1e-9);
    }
    EXPECT_GE(cells, 35);
    int count = 0;
    double* vertices = nullptr;
    finder.GetPathVertices(&count, &vertices, nullptr, nullptr);
    ASSERT_GT(count, 2);
    EXPECT_NEAR(vertices[1], Ramp(row.x2) + 5, 1.0) << "the destination, 5 m over its ground";
    EXPECT_NEAR(vertices[3 * (count - 1) + 1], Ramp(row.x1) + 5, 1.0) << "the origin";
    delete[] vertices;
  }
}

}  // namespace
}  // namespace path_finder_terrain_test
