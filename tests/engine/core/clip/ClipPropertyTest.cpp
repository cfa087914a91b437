// Random simple polygons clipped to a rectangle: the pieces' area equals the
// area of Boost.Geometry's intersection, and every clip passes the invariants
// of ClipCheck. Star-shaped polygons of 3 to 10,000 points, in both
// orientations, with real coordinates and snapped to a grid so that many
// vertices and edges fall on the rectangle's edges and corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "engine/core/clip/ClipPoly.h"
#include "tests/support/clip/BoostGeometry.h"
#include "tests/support/clip/ClipCheck.h"
#include "engine/core/math/Constants.h"

namespace {

double BoostArea(const std::vector<dPoint2D>& points, const dRect2D& r) {
  BPolygon polygon;
  for (const dPoint2D& p : points) bg::append(polygon.outer(), BPoint(p.x, p.y));
  bg::correct(polygon);
  BMulti out;
  bg::intersection(BBox(BPoint(r.x1, r.y1), BPoint(r.x2, r.y2)), polygon, out);
  return bg::area(out);
}

// Points at increasing angles around a centre that lies on no grid line, no
// two angles more than half a turn apart: a simple star-shaped polygon. With a
// grid step the coordinates are whole multiples of it; a snapped polygon that
// is no longer star-shaped around the centre is dropped (empty).
std::vector<dPoint2D> Star(std::mt19937& rng, int n, double spread, double grid) {
  const double cx = 5.0 + 1e-3 * std::sqrt(2.0), cy = 5.0 + 1e-3 * std::sqrt(3.0);
  std::uniform_real_distribution<double> jitter(0, 0.4), radius(0.5, spread);
  std::vector<dPoint2D> out;
  const double phase = jitter(rng) * 10;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * kPi * (i + jitter(rng)) / n, r = radius(rng);
    dPoint2D p{cx + r * std::cos(a), cy + r * std::sin(a)};
    if (grid > 0) p = {std::round(p.x / grid) * grid, std::round(p.y / grid) * grid};
    out.push_back(p);
  }
  double turned = 0;
  for (int i = 0; i < n; ++i) {
    const dPoint2D& a = out[i];
    const dPoint2D& b = out[(i + 1) % n];
    const double step = std::atan2((a.x - cx) * (b.y - cy) - (a.y - cy) * (b.x - cx),
                                   (a.x - cx) * (b.x - cx) + (a.y - cy) * (b.y - cy));
    if (!(step > 0 && step < kPi - 1e-9)) return {};
    turned += step;
  }
  if (std::fabs(turned - 2 * kPi) > 1e-6) return {};
  return out;
}

// An x-monotone polygon on the integer grid: columns 0 .. columns - 1, the
// upper chain left to right above the lower chain right to left. Heights
// range over -2 .. 12, so many vertices and edges lie on the lines y = 1 and
// y = 9 and on the columns of the rectangle's sides. Transposed, it is
// y-monotone.
std::vector<dPoint2D> Monotone(std::mt19937& rng, int columns, bool transposed) {
  std::uniform_int_distribution<int> low(-2, 11);
  std::vector<dPoint2D> upper, lower;
  for (int x = 0; x < columns; ++x) {
    const int l = low(rng);
    const int u = std::uniform_int_distribution<int>(l + 1, 12)(rng);
    upper.push_back({double(x), double(u)});
    lower.push_back({double(x), double(l)});
  }
  std::vector<dPoint2D> out(upper.begin(), upper.end());
  out.insert(out.end(), lower.rbegin(), lower.rend());
  if (transposed)
    for (dPoint2D& p : out) std::swap(p.x, p.y);
  return out;
}

std::string ClipAndCheck(const std::vector<dPoint2D>& polygon, const dRect2D& rect) {
  PolyLine2D p(static_cast<int>(polygon.size()), 1);
  for (size_t i = 0; i < polygon.size(); ++i) p.AddPoint(polygon[i].x, polygon[i].y, static_cast<int>(i));
  dRect2D r = rect;
  PolyLine2D* pieces = nullptr;
  const int count = CClipPoly().PolygonClip(&p, &r, &pieces);
  if (count < 0) return "the clip failed";
  std::string why = clipcheck::CheckPieces(polygon, true, rect, pieces, count);
  double area = 0;
  for (int i = 0; i < count; ++i) area += std::fabs(clipcheck::SignedArea(pieces[i].m_pPoints, pieces[i].m_nCount));
  if (count > 0) delete[] pieces;
  if (!why.empty()) return why;
  const double expected = BoostArea(polygon, rect);
  if (std::fabs(area - expected) > 1e-9 * std::max(expected, 1.0))
    return "area " + std::to_string(area) + " against " + std::to_string(expected);
  return "";
}

std::string Describe(const std::vector<dPoint2D>& polygon) {
  std::string s;
  for (const dPoint2D& p : polygon) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
  return s.size() > 2000 ? s.substr(0, 2000) + "..." : s;
}

struct Family {
  const char* name;
  double spread;
  double grid;
};

TEST(ClipProperty, RandomSimplePolygonsMatchTheIntersectionArea) {
  const std::vector<Family> families = {{"real", 12, 0}, {"grid", 9, 1}, {"fine grid", 8, 0.5}};
  // Snapped to a grid, large stars are seldom star-shaped any more: the grid
  // families run up to 20 points, the monotone grid polygons below go further.
  const std::vector<int> sizes = {3, 4, 5, 6, 8, 12, 20, 50, 200, 1000, 10000};
  std::mt19937 rng(20261214);
  const dRect2D rect = {2, 1, 8, 9};
  for (const Family& f : families) {
    for (int n : sizes) {
      if (f.grid > 0 && n > 20) continue;
      const int rounds = n <= 20 ? 300 : (n <= 1000 ? 20 : 3);
      int clipped = 0;
      for (int round = 0; round < rounds; ++round) {
        std::vector<dPoint2D> polygon = Star(rng, n, f.spread * (n > 1000 && f.grid > 0 ? 20 : 1), f.grid);
        if (polygon.size() < 3) continue;
        ++clipped;
        for (int turn = 0; turn < 2; ++turn) {
          const std::string why = ClipAndCheck(polygon, rect);
          ASSERT_EQ(why, "") << f.name << " n=" << n << " round " << round << " turn " << turn << ": "
                             << Describe(polygon);
          std::reverse(polygon.begin(), polygon.end());
        }
      }
      EXPECT_GE(clipped, rounds / 5) << f.name << " n=" << n << ": too few polygons stayed simple";
    }
  }
}

TEST(ClipProperty, GridPolygonsTouchingTheEdgesAndCornersMatchTheIntersectionArea) {
  std::mt19937 rng(1214);
  for (int columns : {2, 3, 4, 6, 10, 25, 100, 500, 5000}) {
    const int rounds = columns <= 10 ? 400 : (columns <= 500 ? 30 : 3);
    const double x1 = std::round(columns * 0.2), x2 = std::max(x1, std::round(columns * 0.8));
    for (int round = 0; round < rounds; ++round) {
      for (bool transposed : {false, true}) {
        std::vector<dPoint2D> polygon = Monotone(rng, columns, transposed);
        const dRect2D rect = transposed ? dRect2D{1, x1, 9, x2} : dRect2D{x1, 1, x2, 9};
        for (int turn = 0; turn < 2; ++turn) {
          const std::string why = ClipAndCheck(polygon, rect);
          ASSERT_EQ(why, "") << "columns " << columns << " round " << round << " turn " << turn << ": "
                             << Describe(polygon);
          std::reverse(polygon.begin(), polygon.end());
        }
      }
    }
  }
}

}  // namespace
