// The outline analysis: the turn and its tolerance, winding and convexity,
// ear clipping of concave outlines (flat and upright), degenerate outlines,
// the doubled bridge segments of an outline with a hole, an edge list made
// from triangles left alone, and random star polygons whose triangles must
// cover exactly their outline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/math/Constants.h"
#include "engine/objects/primitive/Primitive.h"
#include "tests/support/ParamName.h"

namespace {

// A closed primitive through the (x, z) corners at height y.
std::unique_ptr<CPrimitive> Flat(const std::vector<double>& xz, double y = 0) {
  std::vector<double> v;
  for (size_t i = 0; i < xz.size(); i += 2) v.insert(v.end(), {xz[i], y, xz[i + 1]});
  return std::make_unique<CPrimitive>(int(v.size() / 3), v.data(), 1);
}

double Cross(const double* a, const double* b, const double* c) {
  return (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
}

// Twice the signed area of the ring of the first n vertices, in (x, z).
double RingArea(const CPrimitive& p, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const double* a = p.m_pVertices + 3 * i;
    const double* b = p.m_pVertices + 3 * ((i + 1) % n);
    s += a[0] * b[2] - b[0] * a[2];
  }
  return s;
}

bool InsideRing(const CPrimitive& p, int n, double x, double z) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double* a = p.m_pVertices + 3 * i;
    const double* b = p.m_pVertices + 3 * j;
    if ((a[2] > z) != (b[2] > z) && x < (b[0] - a[0]) * (z - a[2]) / (b[2] - a[2]) + a[0]) in = !in;
  }
  return in;
}

// The triangles turn as the outline does, lie inside it and add up to its
// area: together they cover the outline once.
void ExpectTrianglesCoverTheOutline(const CPrimitive& p, double relative) {
  const int n = p.m_nVertices - 1;
  const double ring = RingArea(p, n);
  ASSERT_GT(p.m_nTriangles, 0);
  double sum = 0;
  for (int t = 0; t < p.m_nTriangles; ++t) {
    const uint16_t* c = p.m_pTriangles + 3 * t;
    const double* a = p.m_pVertices + 3 * c[0];
    const double* b = p.m_pVertices + 3 * c[1];
    const double* d = p.m_pVertices + 3 * c[2];
    const double area = Cross(a, b, d);
    EXPECT_GT(area * ring, 0) << "triangle " << t << " turns against the outline";
    sum += area;
    EXPECT_TRUE(InsideRing(p, n, (a[0] + b[0] + d[0]) / 3, (a[2] + b[2] + d[2]) / 3)) << "triangle " << t;
  }
  EXPECT_NEAR(sum / ring, 1.0, relative);
}

struct tTurn {
  const char* what;
  double tolerance;
  bool reversed;
  int turn;
};

class TurnTolerance : public testing::TestWithParam<tTurn> {};

TEST_P(TurnTolerance, TurnOfTheUnitCorner) {
  const tTurn& c = GetParam();
  // (0, 0), (1, 0), (0, 1) in (x, z): half a unit of area.
  const stVector v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(c.reversed ? CPrimitive::TriArea(v, 0, 2, 1, c.tolerance) : CPrimitive::TriArea(v, 0, 1, 2, c.tolerance),
            c.turn);
  const stVertex s[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  if (c.tolerance == 0) {
    EXPECT_EQ(c.reversed ? CPrimitive::TriArea(s, 0, 2, 1) : CPrimitive::TriArea(s, 0, 1, 2), c.turn);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnTolerance,
                         testing::Values(tTurn{"counter clockwise without tolerance", 0, false, -1},
                                         tTurn{"clockwise without tolerance", 0, true, 1},
                                         tTurn{"just below the half area", 0.49, false, -1},
                                         tTurn{"tolerance of the half area", 0.5, false, 0},
                                         tTurn{"tolerance above the half area", 1.0, true, 0}),
                         orvtest::NameFromWhat());

// Strictly inside means off every side and corner; the same side means
// strictly on one side of the line.
TEST(PrimitiveOutline, InsideTriCountsOnlyPointsStrictlyInside) {
  struct tCase {
    const char* what;
    double x, z;
    int inside;
  };
  const tCase cases[] = {{"inside", 1, 1, 1},        {"on a side", 2, 0, 0},    {"at a corner", 0, 0, 0},
                         {"outside", 5, 5, 0},       {"beyond a corner", -1, -1, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const stVector v[4] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {c.x, 7, c.z}};
    EXPECT_EQ(CPrimitive::InsideTri(v, 3, 0, 1, 2), c.inside);
    EXPECT_EQ(CPrimitive::InsideTri(v, 3, 0, 2, 1), c.inside);  // either winding
  }
  const stVector line[4] = {{0, 0, 0}, {4, 0, 0}, {1, 0, 1}, {2, 0, 3}};
  EXPECT_EQ(CPrimitive::SameSide(line, 2, 3, 0, 1), 1);
  const stVector across[4] = {{0, 0, 0}, {4, 0, 0}, {1, 0, 1}, {2, 0, -3}};
  EXPECT_EQ(CPrimitive::SameSide(across, 2, 3, 0, 1), 0);
  const stVector onLine[4] = {{0, 0, 0}, {4, 0, 0}, {1, 0, 1}, {2, 0, 0}};
  EXPECT_EQ(CPrimitive::SameSide(onLine, 2, 3, 0, 1), 0);
}

// AddSubPoly fills the list up to one triangle per vertex; the switches
// exchange the axes of every vertex.
TEST(PrimitiveOutline, AddSubPolyStopsAtTheVertexCountAndSwitchesSwapAxes) {
  auto p = Flat({0, 0, 4, 0, 4, 4, 0, 4});
  ASSERT_EQ(p->m_nVertices, 5);
  p->m_nTriangles = 0;
  p->m_pTriangles = new uint16_t[3 * 5];
  const stVector* v = reinterpret_cast<const stVector*>(p->m_pVertices);
  for (int t = 0; t < 7; ++t) p->AddSubPoly(v, t, t + 1, t + 2);
  EXPECT_EQ(p->m_nTriangles, 5);
  EXPECT_EQ(std::vector<uint16_t>(p->m_pTriangles + 12, p->m_pTriangles + 15), (std::vector<uint16_t>{4, 5, 6}));

  auto q = Flat({1, 3, 5, 3, 5, 7}, 2);
  q->SwitchXY();
  EXPECT_EQ(std::vector<double>(q->m_pVertices, q->m_pVertices + 3), (std::vector<double>{2, 1, 3}));
  q->SwitchZY();
  EXPECT_EQ(std::vector<double>(q->m_pVertices, q->m_pVertices + 3), (std::vector<double>{2, 3, 1}));
  EXPECT_EQ(std::vector<double>(q->m_pVertices + 3, q->m_pVertices + 6), (std::vector<double>{2, 3, 5}));
}

TEST(PrimitiveOutline, SquareWindsByItsDirectionAndIsDrawnAsAFan) {
  auto one = Flat({0, 0, 1, 0, 1, 1, 0, 1});
  auto other = Flat({0, 1, 1, 1, 1, 0, 0, 0});
  int w1 = 0, w2 = 0;
  EXPECT_EQ(one->IsConvex(&w1, 0), 1);
  EXPECT_EQ(other->IsConvex(&w2, 0), 1);
  EXPECT_EQ(w1, -w2);
  EXPECT_NE(w1, 0);
  EXPECT_EQ(one->CheckConvex(0), 0);
  EXPECT_EQ(one->m_nTriangles, 0);
}

const std::vector<double> kL = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};

TEST(PrimitiveOutline, LShapedRingGetsFourTrianglesCoveringExactlyTheL) {
  for (bool reversed : {false, true}) {
    std::vector<double> xz = kL;
    if (reversed)
      for (size_t i = 0, j = xz.size() - 2; i < j; i += 2, j -= 2) std::swap_ranges(&xz[i], &xz[i] + 2, &xz[j]);
    auto p = Flat(xz);
    int w = 0;
    EXPECT_EQ(p->IsConvex(&w, 0), 0);
    p->CheckConvex(0);
    EXPECT_EQ(p->m_nTriangles, 4);
    ExpectTrianglesCoverTheOutline(*p, 1e-12);
    EXPECT_LE(p->m_nMaxIndex, 5);
  }
}

TEST(PrimitiveOutline, UprightWallIsAnalysedAsItsFlatTwin) {
  auto flat = Flat(kL, 3);
  std::vector<double> wall;  // the L standing in the x-y plane
  for (size_t i = 0; i < kL.size(); i += 2) wall.insert(wall.end(), {kL[i], kL[i + 1], 3});
  CPrimitive upright;
  upright.InitVertices(6, wall.data(), 1);
  std::vector<double> before(upright.m_pVertices, upright.m_pVertices + 21);
  flat->CheckConvex(0);
  upright.CheckConvex(0);
  ASSERT_EQ(upright.m_nTriangles, flat->m_nTriangles);
  EXPECT_EQ(std::vector<uint16_t>(upright.m_pTriangles, upright.m_pTriangles + 3 * upright.m_nTriangles),
            std::vector<uint16_t>(flat->m_pTriangles, flat->m_pTriangles + 3 * flat->m_nTriangles));
  EXPECT_EQ(std::vector<double>(upright.m_pVertices, upright.m_pVertices + 21), before);  // swapped back
}

TEST(PrimitiveOutline, CollinearPointsFillNothing) {
  auto p = Flat({0, 0, 1, 0, 2, 0});
  ASSERT_EQ(p->m_nVertices, 4);
  int w = 5;
  EXPECT_EQ(p->IsConvex(&w, 0), 2);
  EXPECT_EQ(w, 0);
  p->CheckConvex(0);
  ASSERT_EQ(p->m_nTriangles, 1);
  const uint16_t* t = p->m_pTriangles;
  EXPECT_EQ(Cross(p->m_pVertices + 3 * t[0], p->m_pVertices + 3 * t[1], p->m_pVertices + 3 * t[2]), 0);
  // Three corners without a closing vertex are not analysed.
  const double open[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  CPrimitive triangle(3, open, 0);
  triangle.CheckConvex(0);
  EXPECT_EQ(triangle.m_nTriangles, 0);
}

TEST(PrimitiveOutline, BridgedSquareWithAHoleLosesExactlyItsTwoBridges) {
  // Outer square, back to its first corner, along a bridge to the hole, round
  // the hole, and back along the bridge (the closing vertex ends it).
  auto p = Flat({0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 3, 6, 6, 6, 6, 3, 3, 3});
  ASSERT_EQ(p->m_nVertices, 11);
  EXPECT_EQ(p->RemoveDuplicateEdges(), 1);
  ASSERT_EQ(p->m_nEdgeIndices, 22);
  for (int e = 0; e < 11; ++e) {
    const bool bridge = e == 4 || e == 9;
    EXPECT_EQ(p->m_pEdges[2 * e] == p->m_pEdges[2 * e + 1], bridge) << "segment " << e;
  }
  // An outline touching itself at a corner without a doubled segment keeps
  // every segment.
  auto bow = Flat({0, 0, 2, 2, 4, 0, 4, 4, 2, 2, 0, 4});
  EXPECT_EQ(bow->RemoveDuplicateEdges(), 0);
}

TEST(PrimitiveOutline, EdgeListMadeFromTrianglesIsLeftAlone) {
  // Vertex 7 repeats vertex 1 and vertex 6 repeats vertex 2, so the outline
  // order runs 1 -> 2 and back 6 -> 7; yet the edge list holds the six
  // segments of two triangles, not the eight of the outline.
  const double v[24] = {0, 0, 0, 1, 0, 0, 2, 0, 1, 3, 0, 0, 4, 0, 1, 5, 0, 0, 2, 0, 1, 1, 0, 0};
  const uint16_t tri[6] = {0, 1, 2, 3, 4, 5};
  CPrimitive p(8, v, 6, tri, 0, nullptr);
  ASSERT_EQ(p.m_nEdgeIndices, 12);
  const std::vector<uint16_t> before(p.m_pEdges, p.m_pEdges + 12);
  EXPECT_EQ(p.RemoveDuplicateEdges(), 0);
  EXPECT_EQ(std::vector<uint16_t>(p.m_pEdges, p.m_pEdges + 12), before);
  EXPECT_EQ(p.m_nEdgeIndices, 12);
}

TEST(PrimitiveOutline, RandomStarPolygonsAreCoveredExactlyByTheirTriangles) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> corners(5, 60);
  std::uniform_real_distribution<double> jitter(0, 0.5), radius(0.2, 1.0);
  for (int shape = 0; shape < 60; ++shape) {
    const int n = corners(rng);
    const double sense = shape % 2 == 0 ? 1 : -1;
    std::vector<double> xz;
    for (int i = 0; i < n; ++i) {
      const double a = sense * 2 * kPi * (i + jitter(rng)) / n, r = radius(rng);
      xz.insert(xz.end(), {100 + 50 * r * std::cos(a), -40 + 50 * r * std::sin(a)});
    }
    auto p = Flat(xz, 12);
    int w = 0;
    if (p->IsConvex(&w, 0) != 0) continue;  // a fan covers a convex star anyway
    SCOPED_TRACE(testing::Message() << "shape " << shape << " of " << n << " corners");
    p->CheckConvex(0);
    EXPECT_EQ(p->m_nTriangles, n - 2);
    ExpectTrianglesCoverTheOutline(*p, 1e-9);
  }
}

}  // namespace
