// The terrain path finder on the engine's globe with heights from a height
// function: the cell it chooses, the slope limits, the smoothing, the search
// rectangle against an independent geodesic library, the coarser-cell
// question, and the points that coincide or ask for cells under a metre.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/view/pathfinder/PFAStar.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"
#include "engine/core/lomix/Lomix.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/view/EngineGlobe.h"

namespace path_finder_test {
namespace {

const GeographicLib::Geodesic kSphere(6378137, 0);

// Metres per degree of longitude and latitude near (10, 45) on the sphere.
double MetresPerDegreeLat() { return 6378137 * M_PI / 180; }
double MetresPerDegreeLon(double lat) { return MetresPerDegreeLat() * std::cos(lat * M_PI / 180); }

class PathFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvtest::OpenEngineGlobe();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      questions.push_back(text);
      return answer;
    });
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    g_GeoSystem.ResetForTest();
    ResetGeoDatabaseForTest();
  }
  // Heights by a function of the point (longitude, latitude).
  void Relief(std::function<double(double, double)> height) {
    finder.SetHeightSource([height](double x, double y, double* h, bool* object) {
      *h = height(x, y);
      *object = false;
      return 0;
    });
  }
  // The cells of the found chain from the goal back to the start.
  std::vector<const PFNode*> Chain() const {
    std::vector<const PFNode*> cells;
    for (const PFNode* n = finder.m_pCurrent; n; n = n->parent) cells.push_back(n);
    return cells;
  }

  orvtest::FakeAppServices app;
  PFAStar finder;
  std::vector<std::string> questions;
  int answer = wxID_YES;
};

TEST_F(PathFinderTest, CellSizeByDistanceAndRequest) {
  Relief([](double, double) { return 100.0; });
  const double lat = 45, lon = 10;
  const struct {
    double metres, cell, expected;
  } rows[] = {
      {10, 20, 5},      // under two cells: half the distance
      {30, 20, 15},     // one and a half cells: half the distance too
      {40, 20, 20},     // two cells: as asked
      {100, 20, 20},    // as asked
      {100, 0, 50},     // a cell of nothing: half the distance, no division by 0
      {1, 0.001, 0.0015},  // an offer under a metre keeps its fraction
  };
  for (const auto& row : rows) {
    questions.clear();
    const double lon2 = lon + row.metres / MetresPerDegreeLon(lat);
    bool empty = true;
    ASSERT_EQ(finder.InitGrid(lon, lat, lon2, lat, row.cell, &empty), 0) << row.metres;
    EXPECT_FALSE(empty);
    EXPECT_NEAR(finder.m_dCellSize / row.expected, 1, 1e-3) << row.metres << " m, cell " << row.cell;
    EXPECT_EQ(questions.size(), row.cell == 0.001 ? 1u : 0u);
    EXPECT_GT(finder.m_nWidth, 2);
    EXPECT_LT(finder.m_nWidth, 1100);
  }
}

TEST_F(PathFinderTest, CoarserCellOfferedAndDeclined) {
  Relief([](double, double) { return 100.0; });
  // 10 km with 1 m cells: 15,000 cells along the rectangle.
  const double lon2 = 10 + 10000 / MetresPerDegreeLon(45);
  answer = wxID_NO;
  EXPECT_EQ(finder.FindPath(10, 45, lon2, 45, 1), PFAStar::kErrDeclined);
  double d = 0;
  kSphere.Inverse(45, 10, 45, lon2, d);
  const double offered = static_cast<int>(d * 1.5 / 1000);
  char distance[64], cell[64];
  std::snprintf(distance, sizeof distance, "%.2f Meters", d);
  std::snprintf(cell, sizeof cell, "%.2f Meters", offered);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find(distance), std::string::npos) << questions[0];
  EXPECT_NE(questions[0].find(cell), std::string::npos) << questions[0];
  answer = wxID_YES;
  bool empty = false;
  ASSERT_EQ(finder.InitGrid(10, 45, lon2, 45, 1, &empty), 0);
  EXPECT_EQ(finder.m_dCellSize, offered) << "int(d x factor / 1000)";
}

TEST_F(PathFinderTest, OnePlaceAnswersAnEmptyPath) {
  Relief([](double, double) { return 100.0; });
  EXPECT_EQ(finder.FindPath(10, 45, 10, 45, 20), 0);
  int count = -1;
  double* vertices = reinterpret_cast<double*>(1);
  finder.GetPathVertices(&count, &vertices, nullptr, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(vertices, nullptr);
  EXPECT_TRUE(questions.empty());
}

TEST_F(PathFinderTest, SlopeLimitsZeroRefuseEveryClimbButOutOfTheStart) {
  finder.SetSlopes(0, 0);
  finder.m_dCellSize = 10;
  finder.m_nStartX = 3;
  finder.m_nStartY = 4;
  const struct {
    int parentX;
    double parentHeight, childHeight, cost;
  } rows[] = {
      {3, 100, 130, 40},   // out of the start: never slope-tested
      {3, 100, 70, 40},
      {5, 100, 100.5, -1},  // any climb refused
      {5, 100, 99.5, -1},   // any descent refused
      {5, 100, 100, 10},    // level: the cell
  };
  for (const auto& row : rows) {
    PFNode parent, child;
    parent.x = row.parentX;
    parent.y = 4;
    parent.height = row.parentHeight;
    child.height = row.childHeight;
    EXPECT_DOUBLE_EQ(finder.PFCost(&parent, &child), row.cost) << row.parentX << " " << row.childHeight;
  }
}

// The open list hands out the lowest f first, the newer of equal ones
// first; a node taken back out of it is no longer found there.
TEST_F(PathFinderTest, TheOpenListOrdersByCostNewerFirst) {
  finder.m_nWidth = 8;
  finder.m_nHeight = 4;
  const struct {
    int x;
    double f;
  } cells[] = {{0, 5}, {1, 2}, {2, 5}, {3, 9}, {4, 2}};
  std::vector<PFNode*> nodes;
  for (const auto& c : cells) {
    PFNode* node = finder.GetFreeNode();
    node->x = c.x;
    node->y = 1;
    node->f = c.f;
    finder.AddToOpen(node);
    nodes.push_back(node);
  }
  EXPECT_EQ(finder.CheckList(finder.m_pOpen, 2, 1), nodes[2]);
  EXPECT_EQ(finder.CheckList(finder.m_pOpen, 2, 2), nullptr);
  finder.AddNodeToFree(nodes[0]);
  EXPECT_EQ(finder.CheckList(finder.m_pOpen, 0, 1), nullptr);
  std::vector<int> order;
  while (PFNode* best = finder.GetBest()) order.push_back(best->x);
  EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 3}));
  EXPECT_EQ(finder.m_pOpen, nullptr);
  finder.ClearFreeNodes();
}

// On rough ground a cell in the open list is often reached again more
// cheaply; the node it had leaves the list, so every cell of the search is
// expanded once (a stale node left behind would be expanded again).
TEST_F(PathFinderTest, AReplacedNodeLeavesTheOpenList) {
  const double lat = 45, lon = 10;
  const double perLon = MetresPerDegreeLon(lat), perLat = MetresPerDegreeLat();
  Relief([=](double x, double y) {
    const double east = (x - lon) * perLon, north = (y - lat) * perLat;
    return 100 + 6 * std::sin(east / 17) * std::cos(north / 13) + 3 * std::sin((east + north) / 7);
  });
  finder.SetSlopes(80, 80);
  bool empty = true;
  ASSERT_EQ(finder.InitGrid(lon, lat, lon + 300 / perLon, lat, 10, &empty), 0);
  ASSERT_FALSE(empty);
  ASSERT_EQ(finder.StepInitialize(), 0);
  std::vector<int> expanded(static_cast<std::size_t>(finder.m_nWidth * finder.m_nHeight), 0);
  int rc = 1, steps = 0;
  while (rc == 1 && steps < 100000) {
    rc = finder.Step();
    ++steps;
    if (rc == 1) ++expanded[static_cast<std::size_t>(finder.m_pLastExpanded->y * finder.m_nWidth + finder.m_pLastExpanded->x)];
  }
  ASSERT_EQ(rc, 0) << "the goal is reached";
  EXPECT_GT(steps, 20);
  EXPECT_EQ(*std::max_element(expanded.begin(), expanded.end()), 1) << "a cell expanded twice";
}

TEST_F(PathFinderTest, SplineOfFourPointsGivesFourteenVertices) {
  const double points[] = {0, 0, 0, 10, 5, 0, 10, 5, 10, 20, 0, 10};
  finder.GetSplinePath(4, points);
  int count = 0;
  double* out = nullptr;
  finder.GetPathVertices(&count, &out, nullptr, nullptr);
  ASSERT_EQ(count, 14) << "one vertex, two segments of six samples, the last point";
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[39], 20);
  EXPECT_EQ(out[41], 10);
  // The first segment runs from point 0 towards the midpoint of points 2
  // and 3 through the controls 1 and 2: at t = 1/2 the Bezier average.
  EXPECT_NEAR(out[3 * 3], (0 + 3 * 10 + 3 * 10 + 15) / 8.0, 1e-9);
  delete[] out;
}

// A ramp rising 10 m per 100 m eastwards with a ridge across the straight
// line: an uphill limit keeps every step within it and the path goes round
// the ridge's end.
TEST_F(PathFinderTest, RampUnderLimitAndRidgeGoneRound) {
  const double lat = 45, lon = 10;
  const double perLon = MetresPerDegreeLon(lat), perLat = MetresPerDegreeLat();
  const auto ramp = [=](double x, double y) {
    const double east = (x - lon) * perLon, north = (y - lat) * perLat;
    double h = 100 + east * 0.1;
    // The ridge: 200 m high, 40 m thick, from 150 m south to 60 m north.
    if (east > 230 && east < 270 && north > -150 && north < 60) h += 200;
    return h;
  };
  Relief(ramp);
  finder.SetSlopes(10, 10);
  const double lon2 = lon + 500 / perLon;
  ASSERT_EQ(finder.FindPath(lon, lat, lon2, lat, 10), 0);
  const std::vector<const PFNode*> chain = Chain();
  ASSERT_GT(chain.size(), 50u);
  EXPECT_EQ(chain.front()->x, finder.m_nGoalX);
  EXPECT_EQ(chain.back()->x, finder.m_nStartX);
  bool north = false;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const PFNode* child = chain[i];
    const PFNode* parent = chain[i + 1];
    double cx = 0, cy = 0;
    ASSERT_EQ(finder.CellCentre(child->x, child->y, &cx, &cy), 0);
    EXPECT_NEAR(child->height, ramp(cx, cy), 1e-9) << "the cell's height is the ground's";
    EXPECT_LT(child->height, 250 + 100) << "never on the ridge";
    if ((cy - lat) * perLat > 60) north = true;
    if (parent == chain.back()) continue;
    const double slope = std::atan((child->height - parent->height) / finder.m_dCellSize) * 180 / M_PI;
    EXPECT_LE(slope, 10 + 1e-9);
    EXPECT_GE(slope, -10 - 1e-9);
  }
  EXPECT_TRUE(north) << "round the ridge's northern end, the shorter way";
  int count = 0;
  double* vertices = nullptr;
  finder.GetPathVertices(&count, &vertices, nullptr, nullptr);
  ASSERT_GT(count, 2);
  EXPECT_DOUBLE_EQ(vertices[0], lon2) << "from the destination";
  EXPECT_DOUBLE_EQ(vertices[1], ramp(lon2, lat) + 5);
  EXPECT_DOUBLE_EQ(vertices[3 * (count - 1)], lon) << "back to the origin";
  EXPECT_DOUBLE_EQ(vertices[3 * (count - 1) + 1], ramp(lon, lat) + 5);
  delete[] vertices;
}

TEST_F(PathFinderTest, BlockedStartHasNoPath) {
  finder.SetHeightSource([](double, double, double* h, bool* object) {
    *h = 0;
    *object = true;
    return 0;
  });
  EXPECT_EQ(finder.FindPath(10, 45, 10.01, 45, 20), PFAStar::kErrGeneric);
}

TEST_F(PathFinderTest, SearchAreaCornersAreGeodesicMoves) {
  const struct {
    double lon1, lat1, lon2, lat2, factor;
  } rows[] = {{10, 45, 10.05, 45.02, 1.5}, {-70, -30, -70.2, -29.9, 3}, {170, 70, 170.1, 70.05, 5}};
  for (const auto& row : rows) {
    double corners[8] = {};
    ASSERT_EQ(finder.GetSearchArea(row.lon1, row.lat1, row.lon2, row.lat2, row.factor, corners), 0);
    double d = 0, azi = 0, azi2 = 0;
    kSphere.Inverse(row.lat1, row.lon1, row.lat2, row.lon2, d, azi, azi2);
    const double m = static_cast<int>(row.factor * d);
    // A: sideways (to the left, -m/4 to the right) and back along the line.
    const double side = -static_cast<int>(m / 4), back = -(m - d) / 2;
    double aLat = 0, aLon = 0;
    kSphere.Direct(row.lat1, row.lon1, azi + std::atan2(side, back) * 180 / M_PI, std::hypot(side, back), aLat,
                   aLon);
    // The other corners: from A in the start's direction.
    const double aAzi = azi;
    const double half = static_cast<double>(static_cast<int>(m) / 2);
    const double moves[3][2] = {{0, m}, {half, m}, {half, 0}};
    const double got[4][2] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]},
                              {corners[6], corners[7]}};
    double dist = 0;
    kSphere.Inverse(aLat, aLon, got[0][1], got[0][0], dist);
    EXPECT_LT(dist, 0.01) << "corner A";
    for (int k = 0; k < 3; ++k) {
      double lat = 0, lon = 0;
      kSphere.Direct(aLat, aLon, aAzi + std::atan2(moves[k][0], moves[k][1]) * 180 / M_PI,
                     std::hypot(moves[k][0], moves[k][1]), lat, lon);
      kSphere.Inverse(lat, lon, got[k + 1][1], got[k + 1][0], dist);
      EXPECT_LT(dist, 0.01) << "corner " << k + 1 << " of " << row.lon1;
    }
  }
  double corners[8] = {};
  EXPECT_EQ(finder.GetSearchArea(10, 45, 10.1, 45, 6, corners), PFAStar::kErrFactor);
  EXPECT_EQ(finder.GetSearchArea(10, 45, 10.1, 45, 1.5, nullptr), PFAStar::kErrDeclined);
}

// On flat ground the path runs along the geodesic between its ends
// wherever they lie: its ground length (vertex to vertex on the sphere)
// within 0.1 % of the geodesic's, and no vertex off the geodesic by more
// than a cell and a half, across the date line, near a pole and over it.
TEST_F(PathFinderTest, PathsOnFlatGroundFollowTheGeodesicAnywhere) {
  Relief([](double, double) { return 100.0; });
  const struct {
    const char* name;
    double lon, lat, azimuth, metres, cell;
  } rows[] = {
      {"1 km east at 45 N", 10, 45, 90, 1000, 2},
      {"20 km north-east at 45 N", 10, 45, 45, 20000, 20},
      {"2.2 km east across 180 E", 179.99, 0, 90, 2226, 5},
      {"2 km west across 180 E at 60 S", -179.99, -60, 290, 2000, 4},
      {"1.2 km at 89 N", 10, 89, 45, 1200, 2},
      {"1.2 km across 180 E at 89 N", 179.99, 89, 120, 1200, 2},
      {"1.1 km over the North Pole", 0, 89.995, 0, 1113, 2},
      {"3 km at 89.5 S", -100, -89.5, 300, 3000, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double lat2 = 0, lon2 = 0;
    kSphere.Direct(row.lat, row.lon, row.azimuth, row.metres, lat2, lon2);
    ASSERT_EQ(finder.FindPath(row.lon, row.lat, lon2, lat2, row.cell), 0);
    int count = 0;
    double* vertices = nullptr;
    finder.GetPathVertices(&count, &vertices, nullptr, nullptr);
    ASSERT_GT(count, 2);
    EXPECT_EQ(vertices[0], lon2);
    EXPECT_EQ(vertices[2], lat2);
    EXPECT_EQ(vertices[3 * (count - 1)], row.lon);
    EXPECT_EQ(vertices[3 * (count - 1) + 2], row.lat);
    double geodesic = 0, azimuth = 0, unused = 0;
    kSphere.Inverse(lat2, lon2, row.lat, row.lon, geodesic, azimuth, unused);
    double length = 0, off = 0;
    for (int k = 0; k < count; ++k) {
      const double* v = vertices + 3 * k;
      ASSERT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) << k;
      EXPECT_GE(v[0], -180) << k;
      EXPECT_LE(v[0], 180) << k;
      EXPECT_GE(v[1], 100 + 5 - 1e-6) << "never under the lower lift";
      EXPECT_LE(v[1], 100 + 50 + 1e-6) << "never over the higher lift";
      if (k > 0) {
        double step = 0;
        kSphere.Inverse(v[-1], v[-3], v[2], v[0], step);
        length += step;
      }
      // The distance across the geodesic from the destination.
      double s = 0, a = 0;
      kSphere.Inverse(lat2, lon2, v[2], v[0], s, a, unused);
      const double across = std::fabs(std::asin(std::sin(s / 6378137) * std::sin((a - azimuth) * M_PI / 180))) *
                            6378137;
      off = std::max(off, across);
    }
    EXPECT_NEAR(length / geodesic, 1, 1e-3) << length << " m for " << geodesic << " m";
    EXPECT_LT(off, 1.5 * finder.m_dCellSize) << "cell " << finder.m_dCellSize;
    std::printf("%s: %d vertices, %.3f m for %.3f m, %.3f m off with cells of %.3f m\n", row.name, count, length,
                geodesic, off, finder.m_dCellSize);
    delete[] vertices;
  }
}

// A ridge across the line, 40 m thick and from 150 m on one side to 60 m
// on the other, with an uphill limit: the path goes round its nearer end,
// across the date line and near the North Pole as at 45 N, and comes back
// a path of the ground near the line, not one the long way round the globe.
TEST_F(PathFinderTest, RidgeGoneRoundAcrossTheDateLineAndNearThePole) {
  const struct {
    const char* name;
    double lon, lat, azimuth;
  } rows[] = {
      {"at 45 N", 10, 45, 90},
      {"across 180 E", 179.997, 0, 90},
      {"across 180 E at 89.5 N", 179.98, 89.5, 100},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const double metres = 600;
    double lat2 = 0, lon2 = 0, midLat = 0, midLon = 0, midAzimuth = 0;
    kSphere.Direct(row.lat, row.lon, row.azimuth, metres, lat2, lon2);
    kSphere.Direct(row.lat, row.lon, row.azimuth, metres / 2, midLat, midLon, midAzimuth);
    // Along the line from its middle and across it (positive to the left).
    const auto local = [&](double x, double y, double* along, double* across) {
      double s = 0, a = 0, unused = 0;
      kSphere.Inverse(midLat, midLon, y, x, s, a, unused);
      *along = s * std::cos((a - midAzimuth) * M_PI / 180);
      *across = -s * std::sin((a - midAzimuth) * M_PI / 180);
    };
    const auto ground = [&](double x, double y) {
      double along = 0, across = 0;
      local(x, y, &along, &across);
      return std::fabs(along) < 20 && across > -150 && across < 60 ? 300.0 : 100.0;
    };
    Relief(ground);
    finder.SetSlopes(10, 10);
    ASSERT_EQ(finder.FindPath(row.lon, row.lat, lon2, lat2, 10), 0);
    bool left = false;
    for (const PFNode* cell : Chain()) {
      double cx = 0, cy = 0, along = 0, across = 0;
      ASSERT_EQ(finder.CellCentre(cell->x, cell->y, &cx, &cy), 0);
      EXPECT_EQ(cell->height, 100) << "never on the ridge";
      local(cx, cy, &along, &across);
      if (across > 60) left = true;
    }
    EXPECT_TRUE(left) << "round the ridge's nearer end";
    int count = 0;
    double* vertices = nullptr;
    finder.GetPathVertices(&count, &vertices, nullptr, nullptr);
    ASSERT_GT(count, 14);
    double length = 0, farthest = 0;
    for (int k = 0; k < count; ++k) {
      const double* v = vertices + 3 * k;
      double along = 0, across = 0;
      local(v[0], v[2], &along, &across);
      farthest = std::max(farthest, std::hypot(along, across));
      if (k > 0) {
        double step = 0;
        kSphere.Inverse(v[-1], v[-3], v[2], v[0], step);
        length += step;
      }
    }
    EXPECT_LT(farthest, metres) << "every vertex near the line";
    EXPECT_GT(length, metres);
    EXPECT_LT(length, 1.5 * metres);
    std::printf("%s: %d vertices, %.1f m, the farthest %.1f m from the middle\n", row.name, count, length, farthest);
    delete[] vertices;
  }
}

}  // namespace
}  // namespace path_finder_test
