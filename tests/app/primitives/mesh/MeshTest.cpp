// The solid meshing: the exact lists of the box, the negative box and the
// pyramid, the ear-clipping path of a non-convex prism, collinear outlines,
// closed and inward-wound prisms over many random simple outlines, and
// failing outlines that must not write past the caller's arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "app/primitives/mesh/ExpandEdge.h"
#include "app/primitives/mesh/ExpandFlat.h"
#include "app/primitives/mesh/MakeTriangles.h"

namespace {

using Indices = std::vector<int>;
using MT = CPrimitive2MakeTriangles;

// An outline of (x, z) points as the shapes hand it over (x, y, z with
// y = 0), with room for the top ring or the apex.
std::vector<double> Outline(const std::vector<std::pair<double, double>>& xz) {
  std::vector<double> v(3 * (2 * xz.size() + 1), 0.0);
  for (size_t i = 0; i < xz.size(); ++i) {
    v[3 * i] = xz[i].first;
    v[3 * i + 2] = xz[i].second;
  }
  return v;
}

struct tSolid {
  int ok = 0;
  Indices triangles, lines;
};

template <typename Expand>
tSolid Mesh(std::vector<double>& v, int n, double h) {
  Expand expand;
  int triangleCount = 0, lineCount = 0;
  unsigned short* triangles = nullptr;
  unsigned short* lines = nullptr;
  tSolid s;
  s.ok = expand.MakeExpand(n, v.data(), triangleCount, triangles, lineCount, lines, h);
  if (s.ok) {
    s.triangles.assign(triangles, triangles + triangleCount);
    s.lines.assign(lines, lines + lineCount);
  }
  delete[] triangles;
  delete[] lines;
  return s;
}

// A square whose first three corners turn +1, and the same one reversed.
const std::vector<std::pair<double, double>> kSquarePlus = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const std::vector<std::pair<double, double>> kSquareMinus = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

const Indices kBoxFirstForm = {0, 1, 2, 6, 5, 4, 0, 2, 3, 7, 6, 4, 0, 4, 1, 1, 4, 5,
                               1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7, 3, 7, 0, 0, 7, 4};
const Indices kBoxSecondForm = {2, 1, 0, 4, 5, 6, 3, 2, 0, 4, 6, 7, 1, 4, 0, 5, 4, 1,
                                2, 5, 1, 6, 5, 2, 3, 6, 2, 7, 6, 3, 0, 7, 3, 4, 7, 0};
const Indices kBoxLines = {0, 1, 4, 5, 0, 4, 1, 2, 5, 6, 1, 5, 2, 3, 6, 7, 2, 6, 3, 0, 7, 4, 3, 7};

TEST(SolidMeshing, BoxListsFollowTheOutlinesTurnAndTheHeightsSign) {
  struct tCase {
    const char* what;
    std::vector<std::pair<double, double>> base;
    double h;
    const Indices& expected;
  } cases[] = {
      {"turn +1, raised", kSquarePlus, 10, kBoxFirstForm},
      {"turn +1, lowered", kSquarePlus, -10, kBoxSecondForm},
      {"turn -1, raised", kSquareMinus, 10, kBoxSecondForm},
      {"turn -1, lowered", kSquareMinus, -10, kBoxFirstForm},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> v = Outline(c.base);
    const tSolid s = Mesh<CPrimitive2ExpandFlat>(v, 4, c.h);
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.triangles, c.expected);
    EXPECT_EQ(s.lines, kBoxLines);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[3 * (4 + i)], v[3 * i]);
      EXPECT_EQ(v[3 * (4 + i) + 1], c.h);
      EXPECT_EQ(v[3 * (4 + i) + 2], v[3 * i + 2]);
    }
  }
}

TEST(SolidMeshing, PyramidListsAndApex) {
  std::vector<double> v = Outline(kSquarePlus);
  const tSolid s = Mesh<CPrimitive2ExpandEdge>(v, 4, 7);
  ASSERT_EQ(s.ok, 1);
  EXPECT_EQ(s.triangles, (Indices{0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0}));
  EXPECT_EQ(s.lines, (Indices{0, 1, 0, 4, 1, 2, 1, 4, 2, 3, 2, 4, 3, 0, 3, 4}));
  EXPECT_EQ(v[12], 0);
  EXPECT_EQ(v[13], 7);
  EXPECT_EQ(v[14], 0);
}

TEST(SolidMeshing, PyramidWithAReflexSecondVertexIsWoundTheOtherWay) {
  // Vertex 1 is reflex: the first three vertices turn against the rest.
  std::vector<double> v = Outline({{0, 0}, {1, 2}, {0, 3}, {4, 3}, {4, 0}});
  EXPECT_EQ(MT::TriArea(v.data(), 0, 1, 2), -MT::TriPoly(5, v.data()));
  const tSolid s = Mesh<CPrimitive2ExpandEdge>(v, 5, 5);
  ASSERT_EQ(s.ok, 1);
  EXPECT_EQ((Indices(s.triangles.begin(), s.triangles.begin() + 3)), (Indices{2, 1, 0}));
  EXPECT_EQ((Indices(s.triangles.end() - 3, s.triangles.end())), (Indices{0, 5, 4}));
}

TEST(SolidMeshing, LShapedPrismClipsItsCapsBottomsFirst) {
  const std::vector<std::pair<double, double>> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<double> v = Outline(l);
  int o = 0;
  EXPECT_EQ(MT::IsConvex(&o, 6, v.data()), 0);
  const tSolid s = Mesh<CPrimitive2ExpandFlat>(v, 6, 3);
  ASSERT_EQ(s.ok, 1);
  ASSERT_EQ(s.triangles.size(), 60u);
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    for (int k = 0; k < 3; ++k) EXPECT_LT(s.triangles[3 * t + k], 6) << "bottom cap first";
    // The top triangle t is the bottom triangle t raised and reversed.
    EXPECT_EQ(s.triangles[12 + 3 * t], s.triangles[3 * t + 2] + 6);
    EXPECT_EQ(s.triangles[12 + 3 * t + 1], s.triangles[3 * t + 1] + 6);
    EXPECT_EQ(s.triangles[12 + 3 * t + 2], s.triangles[3 * t] + 6);
  }
}

TEST(SolidMeshing, CollinearOutlinesCountAsConvex) {
  struct tCase {
    const char* what;
    std::vector<std::pair<double, double>> xz;
    int orientation;
  } cases[] = {
      {"all on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0},
      {"three consecutive collinear", {{0, 0}, {0, 1}, {0, 2}, {2, 2}, {2, 0}}, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = int(c.xz.size());
    std::vector<double> v = Outline(c.xz);
    int o = 5;
    EXPECT_EQ(MT::IsConvex(&o, n, v.data()), 1);
    EXPECT_EQ(o, c.orientation);
    const tSolid s = Mesh<CPrimitive2ExpandFlat>(v, n, 1);
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(int(s.triangles.size()), 12 * n - 12);
  }
  // With orientation 0 the fan takes its second form.
  std::vector<double> v = Outline({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  const tSolid s = Mesh<CPrimitive2ExpandFlat>(v, 4, 1);
  EXPECT_EQ((Indices(s.triangles.begin(), s.triangles.begin() + 6)), (Indices{2, 1, 0, 4, 5, 6}));
}

TEST(SolidMeshing, PlanarTests) {
  std::vector<double> v = Outline({{0, 0}, {4, 0}, {0, 4}, {1, 1}, {2, 2}, {5, 5}, {4, 0}});
  EXPECT_EQ(MT::InsideTri(v.data(), 3, 0, 1, 2), 1);
  EXPECT_EQ(MT::InsideTri(v.data(), 4, 0, 1, 2), 1) << "on the edge counts as inside";
  EXPECT_EQ(MT::InsideTri(v.data(), 6, 0, 1, 2), 1) << "on a corner counts as inside";
  EXPECT_EQ(MT::InsideTri(v.data(), 5, 0, 1, 2), 0);
  EXPECT_EQ(MT::SameSide(v.data(), 3, 5, 1, 2), 0);
  EXPECT_EQ(MT::SameSide(v.data(), 3, 0, 1, 2), 1);
  EXPECT_EQ(MT::TriAreaSize(v.data(), 0, 2, 1), 8.0);
  // The two-dimensional test turns as the outline test does.
  const double flat[] = {0, 0, 0, 1, 1, 0};
  std::vector<double> same = Outline({{0, 0}, {0, 1}, {1, 0}});
  EXPECT_EQ(MT::TriArea2DVec(flat, 0, 1, 2), 1);
  EXPECT_EQ(MT::TriArea(same.data(), 0, 1, 2), 1);
  const double nan = std::nan("");
  std::vector<double> bad = Outline({{0, 0}, {nan, 1}, {1, 0}});
  EXPECT_EQ(MT::TriArea(bad.data(), 0, 1, 2), 0);
  std::vector<double> square = Outline(kSquareMinus);
  const double inside[] = {5, 0, 5, 0.5, 0, 0.5};
  EXPECT_EQ(MT::InsidePoly(4, square.data(), 1, inside), 0);
  EXPECT_EQ(MT::InsidePoly(4, square.data(), 2, inside), 1);
}

// Random simple outlines: star-shaped (random radii at rising angles) and
// spiral strips (an outer spiral out and an inner one back).
std::vector<std::pair<double, double>> Star(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> unit(0, 1);
  // Jittered angles keep every gap below half a turn, so the origin sees
  // the whole outline.
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.9 * unit(rng)) / n;
    const double r = 10 + 90 * unit(rng);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

std::vector<std::pair<double, double>> Spiral(std::mt19937& rng, int half) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double turns = 1 + 2 * unit(rng), b = 20 / (2 * M_PI), width = 8 + 8 * unit(rng);
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < half; ++i) {
    const double t = turns * 2 * M_PI * i / (half - 1), r = 30 + b * t;
    p.push_back({r * std::cos(t), r * std::sin(t)});
  }
  for (int i = half - 1; i >= 0; --i) {
    const double t = turns * 2 * M_PI * i / (half - 1), r = 30 + b * t - width;
    p.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return p;
}

double Area(const std::vector<std::pair<double, double>>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& q = p[i];
    const auto& r = p[(i + 1) % p.size()];
    a += q.first * r.second - r.first * q.second;
  }
  return std::fabs(a) / 2;
}

TEST(SolidMeshing, RandomSimplePrismsAreClosedAndWoundInwards) {
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> count(4, 60);
  for (int shape = 0; shape < 2000; ++shape) {
    SCOPED_TRACE(shape);
    std::vector<std::pair<double, double>> xz =
        shape % 2 == 0 ? Star(rng, count(rng)) : Spiral(rng, count(rng) / 2 + 3);
    if (rng() % 2) std::reverse(xz.begin(), xz.end());
    const double h = (rng() % 2 ? 1 : -1) * (1 + rng() % 50);
    const int n = int(xz.size());
    std::vector<double> v = Outline(xz);
    const tSolid s = Mesh<CPrimitive2ExpandFlat>(v, n, h);
    ASSERT_EQ(s.ok, 1);
    ASSERT_EQ(int(s.triangles.size()), 12 * n - 12);
    // Each directed edge once, and its reverse once.
    std::map<std::pair<int, int>, int> edges;
    double volume6 = 0;
    for (size_t t = 0; t < s.triangles.size(); t += 3) {
      const int a = s.triangles[t], b = s.triangles[t + 1], c = s.triangles[t + 2];
      ++edges[{a, b}];
      ++edges[{b, c}];
      ++edges[{c, a}];
      const double* A = &v[3 * a];
      const double* B = &v[3 * b];
      const double* C = &v[3 * c];
      // A . (B x C): six times the signed volume the triangle spans with the
      // origin; outward normals sum to +V, inward ones to -V.
      volume6 += A[0] * (B[1] * C[2] - B[2] * C[1]) - A[1] * (B[0] * C[2] - B[2] * C[0]) +
                 A[2] * (B[0] * C[1] - B[1] * C[0]);
    }
    for (const auto& [edge, uses] : edges) {
      ASSERT_EQ(uses, 1) << edge.first << "-" << edge.second;
      ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    const double volume = Area(xz) * std::fabs(h);
    ASSERT_NEAR(volume6 / 6, -volume, 1e-6 * volume) << "normals point into the solid";
  }
}

TEST(SolidMeshing, DegenerateOutlinesFailWithinTheirArrays) {
  struct tCase {
    const char* what;
    std::vector<std::pair<double, double>> xz;
  } cases[] = {
      {"two vertices", {{0, 0}, {1, 0}}},
      {"a vertex repeated across a notch", {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {2, 1}, {2, 1}}},
      {"a reflex corner on a spike", {{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = int(c.xz.size());
    std::vector<double> v = Outline(c.xz);
    // Room for the n - 2 triangles at most, then guard values.
    const size_t room = n >= 2 ? 3 * size_t(n - 2) : 0;
    std::vector<unsigned short> out(room + 6, 0xBEEF);
    int indexCount = -1;
    const int ok = MT::MakeTriangles(out.data(), n, v.data(), &indexCount);
    for (size_t i = room; i < out.size(); ++i) EXPECT_EQ(out[i], 0xBEEF) << "written past the triangles at " << i;
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(indexCount, -1) << "no count on failure";
    if (n >= 3) {
      EXPECT_EQ(Mesh<CPrimitive2ExpandFlat>(v, n, 1).ok, 0) << "no prism";
    }
  }
}

// Fewer than two base vertices make no solid: no lists are allocated (and
// nothing is written past lists of no entries).
TEST(SolidMeshing, FewerThanTwoVerticesMakeNothing) {
  for (const int n : {-1, 0, 1}) {
    SCOPED_TRACE(n);
    std::vector<double> v = Outline({{0, 0}, {1, 0}, {1, 1}});
    const std::vector<double> before = v;
    // Runs one expansion; its answer, with no lists and no counts made.
    auto expand = [&](auto&& solid) {
      int triangleCount = -1, lineCount = -1;
      unsigned short* triangles = nullptr;
      unsigned short* lines = nullptr;
      const int answer = solid.MakeExpand(n, v.data(), triangleCount, triangles, lineCount, lines, 2);
      EXPECT_EQ(triangleCount, 0);
      EXPECT_EQ(lineCount, 0);
      EXPECT_EQ(triangles, nullptr);
      EXPECT_EQ(lines, nullptr);
      delete[] triangles;
      delete[] lines;
      return answer;
    };
    EXPECT_EQ(expand(CPrimitive2ExpandFlat()), 0);
    EXPECT_EQ(expand(CPrimitive2ExpandEdge()), 1);
    EXPECT_EQ(v, before) << "no top ring or apex written";
  }
}

}  // namespace
