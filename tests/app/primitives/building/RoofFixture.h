// What the roof and face-mesh tests share: a projected terrain in metres
// for the geodesy, the footprint shapes (squares, L, U, convex and star
// outlines, random ones among them), and the plane tests the checks use.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/primitives/building/BuildingRoof.h"
#include "app/primitives/mesh/MakeTriangles.h"
#include "engine/core/geo/GeoDatabase.h"
#include "engine/core/geo/GeoSystem.h"

namespace orvtest {

// Footprints are n points (x, z) in metres.
using tPoints = std::vector<double>;

class RoofTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _MPTGEOCOORD coords{};
    std::strcpy(coords.units, "Meters");
    coords.x1 = -1e7;
    coords.x2 = 1e7;
    coords.y1 = 1e7;
    coords.y2 = -1e7;
    GeoDatabaseOpened(&coords);
  }
  void TearDown() override {
    ResetGeoDatabaseForTest();
    g_GeoSystem.ResetForTest();
  }
};

inline std::vector<double> AsVertices(const tPoints& p) {
  std::vector<double> v;
  for (size_t i = 0; i + 1 < p.size(); i += 2) v.insert(v.end(), {p[i], 0.0, p[i + 1]});
  return v;
}

// The orientation a building keeps (TriPoly not negative): clockwise seen
// from above with x east and z north.
inline tPoints Clockwise(tPoints p) {
  const auto v = AsVertices(p);
  if (CPrimitive2MakeTriangles::TriPoly(int(p.size() / 2), v.data()) < 0) {
    tPoints r;
    for (size_t i = p.size(); i >= 2; i -= 2) r.insert(r.end(), {p[i - 2], p[i - 1]});
    return r;
  }
  return p;
}

inline double Cross(double ax, double az, double bx, double bz, double cx, double cz) {
  return (bx - ax) * (cz - az) - (cx - ax) * (bz - az);
}

// Whether segments ab and cd cross or touch.
inline bool SegmentsMeet(const double* a, const double* b, const double* c, const double* d) {
  const double d1 = Cross(a[0], a[1], b[0], b[1], c[0], c[1]), d2 = Cross(a[0], a[1], b[0], b[1], d[0], d[1]);
  const double d3 = Cross(c[0], c[1], d[0], d[1], a[0], a[1]), d4 = Cross(c[0], c[1], d[0], d[1], b[0], b[1]);
  return ((d1 > 0) != (d2 > 0) && d1 != 0 && d2 != 0) && ((d3 > 0) != (d4 > 0) && d3 != 0 && d4 != 0);
}

// The roof's self-crossing test for these tests: two non-adjacent edges
// of the closed outline that cross.
inline bool OutlineCrosses(int n, const double* vertices) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {vertices[3 * i], vertices[3 * i + 2]});
  for (int i = 0; i < n; ++i)
    for (int j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      if (SegmentsMeet(&p[2 * i], &p[2 * ((i + 1) % n)], &p[2 * j], &p[2 * ((j + 1) % n)])) return true;
    }
  return false;
}

inline bool Inside(const tPoints& polygon, double x, double z) {
  const size_t n = polygon.size() / 2;
  bool in = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[2 * i], zi = polygon[2 * i + 1], xj = polygon[2 * j], zj = polygon[2 * j + 1];
    if ((zi > z) != (zj > z) && x < (xj - xi) * (z - zi) / (zj - zi) + xi) in = !in;
  }
  return in;
}

// The distance from (x, z) to the line through a and b.
inline double LineDistance(double x, double z, double ax, double az, double bx, double bz) {
  return std::fabs(Cross(ax, az, bx, bz, x, z)) / std::hypot(bx - ax, bz - az);
}

inline tPoints Rectangle(double w, double h) { return Clockwise({0, 0, w, 0, w, h, 0, h}); }
// An L: 30 by 30 with a 20 by 20 notch out of the north-east.
inline tPoints LShape() { return Clockwise({0, 0, 30, 0, 30, 10, 10, 10, 10, 30, 0, 30}); }

// A random footprint of one of four families, with corners added along its
// walls up to count: convex, L, U or star.
inline tPoints RandomFootprint(std::mt19937& rng, int family, int count) {
  std::uniform_real_distribution<double> size(20, 200), unit(0, 1);
  const double w = size(rng), h = size(rng);
  tPoints base;
  if (family == 0 || family == 3) {
    const int corners = std::max(count, 4);
    const double spike = family == 3 ? 0.5 + 0.3 * unit(rng) : 1.0;
    for (int i = 0; i < corners; ++i) {
      const double a = 2 * M_PI * (i + 0.4 * unit(rng)) / corners;
      const double r = (family == 3 && i % 2) ? spike : 1.0;
      base.insert(base.end(), {w / 2 * r * std::cos(a), h / 2 * r * std::sin(a)});
    }
    return Clockwise(base);
  }
  const double a = 0.3 + 0.4 * unit(rng), b = 0.3 + 0.4 * unit(rng);
  if (family == 1)
    base = {0, 0, w, 0, w, h * a, w * b, h * a, w * b, h, 0, h};
  else
    base = {
        0, 0, w, 0, w, h, w * (0.5 + b / 2), h, w * (0.5 + b / 2), h * a, w * (0.5 - b / 2), h * a, w * (0.5 - b / 2),
        h, 0, h};
  // Extra corners along the walls, spread over them.
  tPoints out;
  const int walls = int(base.size() / 2);
  const int extra = std::max(count - walls, 0);
  for (int c = 0; c < walls; ++c) {
    const int here = extra / walls + (c < extra % walls ? 1 : 0);
    const double* p = &base[2 * size_t(c)];
    const double* q = &base[2 * size_t((c + 1) % walls)];
    for (int k = 0; k <= here; ++k) {
      const double t = double(k) / (here + 1);
      out.insert(out.end(), {p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
    }
  }
  return Clockwise(out);
}

inline const char* FamilyName(int family) {
  static const char* names[] = {"convex", "L", "U", "star"};
  return names[family];
}

}  // namespace orvtest
