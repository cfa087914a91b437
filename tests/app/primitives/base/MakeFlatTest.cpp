// Pivot flattening: the three-vertex example in every height mode on a
// projected and a globe terrain, the signs of SignedDist, world to offsets
// and back on the globe for outlines up to 50 km, and an empty vertex list.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/bridge/LomixGeneral.h"
#include "app/primitives/base/MakeFlat.h"
#include "app/primitives/base/SignedDist.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/primitives/base/ShapeTerrain.h"

namespace {

using Mode = CPrimitive2MakeFlat::_CONVERT_HEIGHT_;

// A degree of the engine's sphere (radius 6,378,137 m) in metres.
constexpr double kMetresPerDegree = 2 * M_PI * 6378137.0 / 360;

// The terrain height the fake height entry answers: 100 m plus 1 m per unit
// of x, so each vertex stands on its own ground.
int FakeGround(_MPTVIEWPOINT* at, double* height, int, double, double*, unsigned long, int*, void**) {
  *height = 100 + at->x;
  return 0;
}

class MakeFlatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CLomixGeneral::ResetForTests();
    table = LomixEngineEntries();
    table.MPTGetHeight = FakeGround;
    SetLomixEntries(&table);
    app.lomixGeneral = &bridge;
    CLomixGeneral::m_bTerrainLoaded = 1;
    view.extent.x1 = -1e7;
    view.extent.y1 = -1e7;
    view.extent.x2 = 1e7;
    view.extent.y2 = 1e7;
  }
  void TearDown() override {
    SetLomixEntries(nullptr);
    CLomixGeneral::ResetForTests();
    orvtest::CloseShapeTerrain();
  }
  // Opens a projected ("Meters") or a globe database for the geodesy.
  void OpenTerrain(bool globe) { orvtest::OpenShapeTerrain(view, globe); }

  tLomixEntries table;
  CLomixGeneral bridge;
  orvtest::FakeAppServices app;
  orvtest::FakeViewServices view;
};

TEST_F(MakeFlatTest, SignedDistSigns) {
  OpenTerrain(false);
  EXPECT_GT(SignedDist(10, 0, 0, 0), 0) << "first point east";
  EXPECT_LT(SignedDist(0, 0, 10, 0), 0) << "first point west";
  EXPECT_GT(SignedDist(0, 5, 0, 0), 0) << "first point north";
  EXPECT_GT(SignedDist(0, 0, 10, 10), 0) << "negated twice";
  EXPECT_EQ(SignedDist(3, 4, 0, 0), 5);
  EXPECT_TRUE(std::isnan(SignedDist(std::nan(""), 0, 0, 0)));
}

TEST_F(MakeFlatTest, ThreeVerticesInEveryHeightModeOnBothTerrains) {
  struct tRow {
    const char* name;
    Mode mode;
    double offsetHeights[3];  // towards offsets, pivot height 7 (ground at the pivot x = 1: 101)
    double worldHeights[3];   // the same offsets back around pivot height 7
  } rows[] = {
      {"heights kept", Mode::kHeightsKept, {5, 5, 5}, {5, 5, 5}},
      {"heights flat", Mode::kHeightsFlat, {0, 0, 0}, {7, 7, 7}},
      // (5 + 100 + x) - (7 + 101); back: (o + 108) - (100 + x)
      {"relative to the terrain", Mode::kHeightsRelative, {-3, -1, -2}, {5, 5, 5}},
      // 5 - (7 + 101); back: o + 7
      {"absolute", Mode::kHeightsAbsolute, {-103, -103, -103}, {-96, -96, -96}},
  };
  for (bool globe : {false, true}) {
    OpenTerrain(globe);
    // On the globe the example is scaled to a thousandth of a degree.
    const double unit = globe ? 0.001 : 1;
    for (const tRow& row : rows) {
      SCOPED_TRACE(std::string(globe ? "globe: " : "flat: ") + row.name);
      std::vector<double> v = {0, 5, 0, 2 * unit, 5, 0, 1 * unit, 5, 3 * unit};
      // The fake ground rises with x in degrees too: keep the example's
      // numbers by moving the ground with the unit.
      table.MPTGetHeight = globe ? [](_MPTVIEWPOINT* at, double* h, int, double, double*, unsigned long, int*,
                                      void**) {
        *h = 100 + at->x * 1000;
        return 0;
      }
                                 : FakeGround;
      CPrimitive2MakeFlat flat;
      double x = -1, height = 7, y = -1;
      flat.MakeCoordinatesRealtiveToPivot(v.data(), 3, x, height, y, row.mode);
      EXPECT_NEAR(x, 1 * unit, 1e-12);
      EXPECT_NEAR(y, 1 * unit, 1e-12);
      EXPECT_EQ(height, 7);
      const double metre = globe ? kMetresPerDegree * unit : 1;
      const double wantX[3] = {-1, 1, 0}, wantY[3] = {-1, -1, 2};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[3 * i], wantX[i] * metre, globe ? 1e-3 : 1e-9) << i;
        EXPECT_NEAR(v[3 * i + 2], wantY[i] * metre, globe ? 1e-3 : 1e-9) << i;
        EXPECT_NEAR(v[3 * i + 1], row.offsetHeights[i], 1e-9) << i;
      }
      EXPECT_EQ(flat.MakeAbsoluteCoordinates(v.data(), 3, x, height, y, row.mode), 3);
      const double worldX[3] = {0, 2 * unit, 1 * unit}, worldY[3] = {0, 0, 3 * unit};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[3 * i], worldX[i], 1e-8) << i;
        EXPECT_NEAR(v[3 * i + 2], worldY[i], 1e-8) << i;
        EXPECT_NEAR(v[3 * i + 1], row.worldHeights[i], globe ? 1e-5 : 1e-9) << i;
      }
    }
  }
}

TEST_F(MakeFlatTest, GlobeOutlinesUpTo50KilometresComeBackWithinAMillimetre) {
  OpenTerrain(true);
  std::mt19937 rng(100);
  std::uniform_real_distribution<double> lon(-170, 170), lat(-70, 70), unit(0, 1);
  const double metresPerDegree = kMetresPerDegree;
  for (int polygon = 0; polygon < 200; ++polygon) {
    SCOPED_TRACE(polygon);
    const double cx = lon(rng), cy = lat(rng);
    const double size = 50000 * unit(rng);  // across, in metres
    const int n = 3 + int(unit(rng) * 20);
    std::vector<double> world(3 * n);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, r = size / 2 * (0.3 + 0.7 * unit(rng));
      world[3 * i] = cx + r * std::cos(a) / (metresPerDegree * std::cos(cy * M_PI / 180));
      world[3 * i + 1] = 10 * i;
      world[3 * i + 2] = cy + r * std::sin(a) / metresPerDegree;
    }
    std::vector<double> v = world;
    CPrimitive2MakeFlat flat;
    double x = 0, height = 0, y = 0;
    flat.MakeCoordinatesRealtiveToPivot(v.data(), n, x, height, y, Mode::kHeightsKept);
    flat.MakeAbsoluteCoordinates(v.data(), n, x, height, y, Mode::kHeightsKept);
    for (int i = 0; i < n; ++i) {
      const double dx = (v[3 * i] - world[3 * i]) * metresPerDegree * std::cos(cy * M_PI / 180);
      const double dy = (v[3 * i + 2] - world[3 * i + 2]) * metresPerDegree;
      ASSERT_LT(std::hypot(dx, dy), 0.001) << "vertex " << i << " of a " << size << " m outline";
      ASSERT_EQ(v[3 * i + 1], world[3 * i + 1]);
    }
  }
}

TEST_F(MakeFlatTest, AnEmptyListKeepsThePreviousPivot) {
  OpenTerrain(false);
  CPrimitive2MakeFlat flat;
  std::vector<double> v = {4, 0, 6, 8, 0, 10};
  double x = 0, height = 3, y = 0;
  flat.MakeCoordinatesRealtiveToPivot(v.data(), 2, x, height, y, Mode::kHeightsKept);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 8);
  height = 9;
  flat.MakeCoordinatesRealtiveToPivot(nullptr, 0, x, height, y, Mode::kHeightsRelative);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(height, 9);
  EXPECT_FALSE(std::isnan(flat.m_dPivotX));
}

}  // namespace
